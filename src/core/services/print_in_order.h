#pragma once

#include "core/services/print_output.h"

#include <QCoroTask>
#include <functional>
#include <optional>
#include <vector>

// The documents of one output that staff expect on paper in one order (after a payment: the
// drawer kick, the kitchen's and the bar's slip, the receipt). Each is started once the one before
// it is past its hand-over: handed to the spooler, refused, printed elsewhere, or done without a
// job. So they reach a shared printer in their order, and none waits for another to be followed:
// a spooler that follows its jobs (CUPS) follows them side by side within the output's one bound
// and withdraws them together (SpoolerWait). A network printer's document is handed over by
// printing it, so the next one starts after it, as before.
class PrintInOrder {
public:
    // Prints one document as the given job of the output. Never throws.
    using Document = std::function<QCoro::Task<>(PrintOutput job)>;

    explicit PrintInOrder(PrintOutput output) : _output(std::move(output)) {}

    // Starts `document` as the output's next job once the one started before it is past its
    // hand-over, and resumes once this one is past its own. The document goes on (its follow)
    // until it ends; the caller need not wait for it here, but awaits `finish` before it leaves
    // the output.
    QCoro::Task<> start(Document document);
    // Resumes once every document started has ended.
    QCoro::Task<> finish();

private:
    PrintOutput _output;
    std::optional<PrintOutput> _last;
    std::vector<QCoro::Task<>> _documents;
};
