#include "core/utils/queued_work.h"

#include <QCoreApplication>
#include <QEvent>

void runQueuedWork() {
    if (!QCoreApplication::instance())
        return;
    // What runs here may queue more of the same (a resumed coroutine drops its socket with
    // deleteLater): a few rounds, not a loop until nothing is left, which a repeating timer
    // would never reach.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Outside an event loop, deleteLater waits for an explicit request.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
