#pragma once

#include "core/services/printing/spooler_wait.h"

#include <memory>

class PrintingContext;

// One output of the till: the print jobs that one action of staff starts, printed through the
// station's printing (the pay step's slips at "Bezahlen"; the drawer kick, the slips after
// payment and the receipt at "Bon drucken"). Its jobs share one bound on a system spooler, so the
// output holds staff up at most once by it. Every document call takes the output it belongs to;
// an action that prints one document alone starts an output of its own.
//
// A value: copies are the same output. `job()` is one job of it, which also notes what became of
// that job (SpoolerWait::verdict) and which printer had it.
class PrintOutput {
public:
    explicit PrintOutput(PrintingContext &printing, SpoolerLimits limits = SpoolerLimits())
        : _printing(&printing), _spooler(SpoolerWait::create(limits)) {}

    PrintingContext &printing() const { return *_printing; }

    // One job of this output: the output's bound, a note of its own.
    PrintOutput job() const { return PrintOutput(_printing, _spooler->forJob()); }
    // The job's handle for a system spooler, and what it noted.
    const std::shared_ptr<SpoolerWait> &spooler() const { return _spooler; }
    const SpoolerVerdict &verdict() const { return _spooler->verdict(); }
    // The printer that had the job, as staff know it ("KassenDrucker", "192.168.1.50").
    const QString &printer() const { return _spooler->printer(); }
    void notePrinter(const QString &printer) const { _spooler->setPrinter(printer); }

    // The job's document is past its hand-over, and the output's next document may go (see
    // PrintInOrder and SpoolerWait::endHandOver).
    void endHandOver() const { _spooler->endHandOver(); }
    QCoro::Task<> handedOver() const { return _spooler->untilHandedOver(); }

private:
    PrintOutput(PrintingContext *printing, std::shared_ptr<SpoolerWait> spooler)
        : _printing(printing), _spooler(std::move(spooler)) {}

    PrintingContext *_printing;
    std::shared_ptr<SpoolerWait> _spooler;
};
