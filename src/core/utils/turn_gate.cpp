#include "core/utils/turn_gate.h"

#include "core/utils/async_event.h"

#include <QPointer>

TurnGate::Pass::Pass(QPointer<TurnGate> gate, QString key, std::shared_ptr<AsyncEvent> end)
    : _gate(std::move(gate)), _key(std::move(key)), _end(std::move(end)) {}

TurnGate::Pass::~Pass() {
    if (_gate) {
        _gate->ended(_key, _end);
        return;
    }
    _end->set(); // the gate has gone with the run: nobody waits in its order any more
}

QCoro::Task<std::shared_ptr<TurnGate::Pass>> TurnGate::enter(QString key) {
    const std::shared_ptr<AsyncEvent> before = _ends.value(key);
    auto end = std::make_shared<AsyncEvent>();
    _ends.insert(key, end);
    const QPointer<TurnGate> self(this);
    if (before)
        co_await before->wait();
    co_return std::shared_ptr<Pass>(new Pass(self, key, end));
}

void TurnGate::ended(const QString &key, const std::shared_ptr<AsyncEvent> &end) {
    if (_ends.value(key) == end)
        _ends.remove(key); // nobody waits behind this one
    // The next holder starts on a later turn of the event loop, never inside the destructor of
    // the pass before it (its frame may be ending).
    QMetaObject::invokeMethod(this, [end] { end->set(); }, Qt::QueuedConnection);
}
