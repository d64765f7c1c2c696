#pragma once

#include "core/utils/turn_gate.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Work that must finish after the screen that started it has gone (cancellation prints, the
// steps after a payment, leaving a seat, saving a change of server). The runner lives for the
// whole run; jobs capture what they need by value, never the screen.
class JobRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<>()>;

    explicit JobRunner(QObject *parent = nullptr);
    ~JobRunner() override;

    void run(const QString &component, Job job);
    // As run, but jobs of the same turn (e.g. one cart's id) run one after another, in the order
    // they were given, each after the one before has ended (also when that one failed). Jobs of
    // other turns run beside them.
    void runInTurn(const QString &turn, const QString &component, Job job);
    // As runInTurn, in the turns of all `turns` at once (taken in the gate's fixed order).
    void runInTurns(const QStringList &turns, const QString &component, Job job);
    int pending() const { return _pending; }
    // The run's turns: the jobs' and those that sections of coroutines take themselves.
    TurnGate &turns() { return *_turns; }

signals:
    void idle();

private:
    int _pending = 0;
    std::unique_ptr<TurnGate> _turns;
};
