#include "core/services/print_in_order.h"

#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <exception>

namespace {

// One document in its turn: after the one before it is past its hand-over, and its own hand-over
// ended when it ends, whatever way it ended, so the next one never waits longer than it runs.
QCoro::Task<> printInTurn(std::optional<PrintOutput> before, PrintOutput job, PrintInOrder::Document document) {
    if (before) {
        QCoro::Task<> waiting = before->handedOver();
        co_await std::move(waiting);
    }
    try {
        QCoro::Task<> printing = document(job);
        co_await std::move(printing);
    } catch (...) {
        Log::line(QStringLiteral("PrintOutput"),
                  QStringLiteral("❌ A document failed: ") + exceptionText(std::current_exception()));
    }
    job.endHandOver();
}

} // namespace

QCoro::Task<> PrintInOrder::start(Document document) {
    const PrintOutput job = _output.job();
    _documents.push_back(printInTurn(_last, job, std::move(document)));
    _last = job;
    QCoro::Task<> handing = job.handedOver();
    co_await std::move(handing);
}

QCoro::Task<> PrintInOrder::finish() {
    // Documents started while it waits are waited for too.
    for (std::size_t i = 0; i < _documents.size(); ++i) {
        QCoro::Task<> document = std::move(_documents[i]);
        co_await std::move(document);
    }
    _documents.clear();
}
