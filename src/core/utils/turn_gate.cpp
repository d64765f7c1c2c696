#include "core/utils/turn_gate.h"

#include "core/utils/async_event.h"

#include <algorithm>

// What waiters keep of the gate: whether it has gone, and the end of every pass of each key that
// has not ended, oldest first (the gate wakes them all when it goes).
struct TurnGate::Shared {
    bool gone = false;
    QHash<QString, QList<std::shared_ptr<AsyncEvent>>> ends;
    // Ends of passes that have gone whose waiters start on the next turn of the event loop.
    QList<std::shared_ptr<AsyncEvent>> releasing;
};

TurnGate::Pass::Pass(QPointer<TurnGate> gate, QList<Held> held) : _gate(std::move(gate)), _held(std::move(held)) {}

TurnGate::Pass::~Pass() {
    for (auto held = _held.crbegin(); held != _held.crend(); ++held) {
        if (_gate)
            _gate->ended(held->first, held->second);
        else
            held->second->set(); // the gate has gone: its waiters were woken and hold no turn
    }
}

TurnGate::TurnGate(QObject *parent) : QObject(parent), _shared(std::make_shared<Shared>()) {}

TurnGate::~TurnGate() {
    _shared->gone = true;
    QList<std::shared_ptr<AsyncEvent>> waiting;
    for (const QList<std::shared_ptr<AsyncEvent>> &ends : std::as_const(_shared->ends))
        waiting.append(ends);
    waiting.append(_shared->releasing);
    _shared->ends.clear();
    _shared->releasing.clear();
    // A release queued on this gate never runs now: every waiter is woken here, sees the gate gone
    // and ends without a turn.
    for (const std::shared_ptr<AsyncEvent> &end : std::as_const(waiting))
        end->set();
}

QCoro::Task<std::shared_ptr<AsyncEvent>> TurnGate::take(QString key) {
    const std::shared_ptr<Shared> shared = _shared;
    QList<std::shared_ptr<AsyncEvent>> &ends = shared->ends[key];
    const std::shared_ptr<AsyncEvent> before = ends.isEmpty() ? nullptr : ends.last();
    auto end = std::make_shared<AsyncEvent>();
    ends.append(end);
    if (before)
        co_await before->wait();
    if (shared->gone)
        co_return std::shared_ptr<AsyncEvent>();
    co_return end;
}

QCoro::Task<std::shared_ptr<TurnGate::Pass>> TurnGate::enter(QString key) {
    return enter(QStringList{std::move(key)});
}

QCoro::Task<std::shared_ptr<TurnGate::Pass>> TurnGate::enter(QStringList keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const std::shared_ptr<Shared> shared = _shared;
    const QPointer<TurnGate> self(this);
    QList<Pass::Held> held;
    for (const QString &key : std::as_const(keys)) {
        QCoro::Task<std::shared_ptr<AsyncEvent>> taking = take(key);
        std::shared_ptr<AsyncEvent> end = co_await std::move(taking);
        if (!end || shared->gone) {
            for (const Pass::Held &taken : std::as_const(held))
                taken.second->set();
            co_return std::shared_ptr<Pass>();
        }
        held.append(Pass::Held{key, std::move(end)});
    }
    co_return std::shared_ptr<Pass>(new Pass(self, std::move(held)));
}

void TurnGate::ended(const QString &key, const std::shared_ptr<AsyncEvent> &end) {
    auto ends = _shared->ends.find(key);
    if (ends != _shared->ends.end()) {
        ends->removeOne(end);
        if (ends->isEmpty())
            _shared->ends.erase(ends); // nobody waits behind this one
    }
    // The next holder starts on a later turn of the event loop, never inside the destructor of
    // the pass before it (its frame may be ending). Should the gate go first, it wakes them.
    _shared->releasing.append(end);
    QMetaObject::invokeMethod(
        this,
        [shared = _shared, end] {
            shared->releasing.removeOne(end);
            end->set();
        },
        Qt::QueuedConnection);
}
