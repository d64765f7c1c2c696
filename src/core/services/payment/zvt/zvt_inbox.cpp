/*
 * Lets an operation sleep until the inbox reports news or its deadline passes.
 */
#include "core/services/payment/zvt/zvt_inbox.h"

#include "core/utils/signal_wait.h"

#include <algorithm>

QCoro::Task<> ZvtInbox::waitForNews(QDeadlineTimer deadline) {
    // remainingTime() is -1 for a deadline that never expires, so callers need a finite one.
    const auto remaining = std::max<qint64>(0, deadline.remainingTime());
    co_await nextSignal(this, std::chrono::milliseconds(remaining), &ZvtInbox::changed);
}
