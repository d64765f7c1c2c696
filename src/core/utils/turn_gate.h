#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

class AsyncEvent;

// The run's one way to keep sections of coroutines from running beside each other for the same
// key (a seat's cart writes, a seat's slip prints, the jobs of one turn of the job runner): they
// wait their turn here, in the order they asked. A turn is held by its pass and ends when the
// pass goes. A gate that goes wakes every waiter without a turn (its pass is none), so nothing
// waits for a gate that no longer exists.
class TurnGate : public QObject {
    Q_OBJECT
public:
    class Pass {
    public:
        ~Pass();
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;

    private:
        friend class TurnGate;
        using Held = std::pair<QString, std::shared_ptr<AsyncEvent>>;
        Pass(QPointer<TurnGate> gate, QList<Held> held);
        QPointer<TurnGate> _gate;
        QList<Held> _held; // in the order taken
    };

    explicit TurnGate(QObject *parent = nullptr);
    ~TurnGate() override;

    // Resumes once every earlier pass of `key` has gone; at once when none is held. None when the
    // gate went meanwhile: the caller holds no turn and ends.
    QCoro::Task<std::shared_ptr<Pass>> enter(QString key);
    // The turns of all `keys` in one pass, taken one after another in the sorted order of the
    // keys (each key once): two callers that need two of the same keys never hold one each and
    // wait for the other's. None when the gate went meanwhile.
    QCoro::Task<std::shared_ptr<Pass>> enter(QStringList keys);

private:
    struct Shared;
    QCoro::Task<std::shared_ptr<AsyncEvent>> take(QString key);
    void ended(const QString &key, const std::shared_ptr<AsyncEvent> &end);

    std::shared_ptr<Shared> _shared;
};
