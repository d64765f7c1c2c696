#pragma once

#include "core/utils/async_event.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

// Deletes a QObject on the next event-loop turn: objects whose signals resume coroutines must not
// be deleted inside their own signal.
struct DeleteLater {
    void operator()(QObject *object) const {
        if (object)
            object->deleteLater();
    }
};
template <typename T> using LaterDeleted = std::unique_ptr<T, DeleteLater>;

// Waits until one of the given signals of `sender` fires (true) or `limit` passes (false). The
// caller resumes from the event loop, never inside the sender's signal, so it may close, reuse or
// drop the sender right away. Loop on the state you wait for: a signal only says "look again".
// The wait also ends (false) when the sender is destroyed, so that no waiting frame is lost with
// it: a caller that does not own the sender must check that it still exists.
template <typename Sender, typename... Signals>
QCoro::Task<bool> nextSignal(Sender *sender, std::optional<std::chrono::milliseconds> limit,
                             Signals... watched) {
    auto event = std::make_shared<AsyncEvent>();
    auto fired = std::make_shared<bool>(false);
    LaterDeleted<QObject> context(new QObject);
    (QObject::connect(
         sender, watched, context.get(),
         [event, fired] {
             *fired = true;
             event->set();
         },
         Qt::QueuedConnection),
     ...);
    QObject::connect(sender, &QObject::destroyed, context.get(), [event] { event->set(); },
                     Qt::QueuedConnection);
    if (limit) {
        auto *timer = new QTimer(context.get());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, context.get(), [event] { event->set(); },
                         Qt::QueuedConnection);
        timer->start(std::max(*limit, std::chrono::milliseconds(0)));
    }
    co_await event->wait();
    co_return bool(*fired);
}
