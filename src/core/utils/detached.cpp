#include "core/utils/detached.h"

#include "core/utils/exception_text.h"
#include "core/utils/log.h"

namespace {
QCoro::Task<> guarded(QCoro::Task<> task, QString component) {
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        Log::line(component, QStringLiteral("❌ ") + exceptionText(error));
    } catch (...) {
        Log::line(component, QStringLiteral("❌ unknown error"));
    }
}
} // namespace

void runDetached(QCoro::Task<> task, const QString &component) {
    // The frame of a QCoro task outlives its Task object and frees itself when it finishes.
    auto keep = guarded(std::move(task), component);
    Q_UNUSED(keep);
}
