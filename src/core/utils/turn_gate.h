#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class AsyncEvent;

// Sections of coroutines that must not run beside each other for the same key (a seat's slip
// prints: a send's print and its marks, a reprint's claim, print and give-back) wait their turn
// here, in the order they asked. A turn is held by its pass and ends when the pass goes.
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
        Pass(QPointer<TurnGate> gate, QString key, std::shared_ptr<AsyncEvent> end);
        QPointer<TurnGate> _gate;
        QString _key;
        std::shared_ptr<AsyncEvent> _end;
    };

    explicit TurnGate(QObject *parent = nullptr) : QObject(parent) {}

    // Resumes once every earlier pass of `key` has gone.
    QCoro::Task<std::shared_ptr<Pass>> enter(QString key);
    bool isHeld(const QString &key) const { return _ends.contains(key); }

private:
    void ended(const QString &key, const std::shared_ptr<AsyncEvent> &end);

    // The end of the newest pass of each key that has not gone yet.
    QHash<QString, std::shared_ptr<AsyncEvent>> _ends;
};
