#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

// Work that must finish after the screen that started it has gone (cancellation prints, the
// steps after a payment, leaving a seat, saving a change of server). The runner lives for the
// whole run; jobs capture what they need by value, never the screen.
class JobRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<>()>;

    explicit JobRunner(QObject *parent = nullptr) : QObject(parent) {}

    void run(const QString &component, Job job);
    int pending() const { return _pending; }

signals:
    void idle();

private:
    int _pending = 0;
};
