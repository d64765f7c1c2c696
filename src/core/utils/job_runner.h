#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AsyncEvent;

// Work that must finish after the screen that started it has gone (cancellation prints, the
// steps after a payment, leaving a seat, saving a change of server). The runner lives for the
// whole run; jobs capture what they need by value, never the screen.
class JobRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<>()>;

    explicit JobRunner(QObject *parent = nullptr) : QObject(parent) {}

    void run(const QString &component, Job job);
    // As run, but jobs of the same turn (e.g. one cart's id) run one after another, in the order
    // they were given, each after the one before has ended (also when that one failed). Jobs of
    // other turns run beside them.
    void runInTurn(const QString &turn, const QString &component, Job job);
    int pending() const { return _pending; }

signals:
    void idle();

private:
    int _pending = 0;
    // The end of the newest job of each turn that has not ended yet.
    QHash<QString, std::shared_ptr<AsyncEvent>> _turnEnds;
};
