#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class AppServices;

// The open outcomes of the run's send-once forms, per form and place (a branch; a branch and
// seat), kept beyond their screens: a form left while its last send was unproven, or reopened by
// other staff, still asks first. One per AppServices, made when first asked for.
class CheckedFirstGates : public QObject {
    Q_OBJECT
public:
    static CheckedFirstGates &of(AppServices &app);

    // "expense|mitte": the ids' prefixes ("/branch/", "/seat/") do not count.
    static QString keyOf(const QString &form, const QString &branchId, const QString &seatId = QString());

    // A send at `key` ran without a proven outcome, or still runs.
    bool isOpen(const QString &key) const { return !_open.value(key).isEmpty(); }
    // A send at `key` is still on its way: nothing can be checked yet.
    bool isSending(const QString &key) const;
    // A send begins: its outcome stays open until `settle` with the number returned.
    quint64 begin(const QString &key);
    // Its request ended without a proven outcome: it stays open, and can now be checked.
    void ended(quint64 send) { _running.remove(send); }
    // The reply proved the outcome (booked, or refused). Other sends' outcomes stay open. False
    // when the send was no longer open: another look settled it first.
    bool settle(const QString &key, quint64 send);
    // Staff checked and said to send again: the sends that have ended count as checked, one still
    // on its way does not.
    void checked(const QString &key);

    // A send whose request ended unproven, which the backend may still act on until `until`
    // (a held request lands late). Until then "Geprüft" sends nothing: it looks again (`lookAgain`,
    // true when it found the send booked and settled it; none: nothing can be looked at) and
    // otherwise says `waitText`. The hold ends with the send's outcome, or at its time.
    struct Hold {
        quint64 send = 0;
        QDateTime until;
        std::function<QCoro::Task<bool>()> lookAgain;
        QString waitText;
    };
    void hold(const QString &key, Hold hold);
    // The hold at `key` while `now` is before its time; none otherwise.
    std::optional<Hold> holdAt(const QString &key, const QDateTime &now) const;

private:
    explicit CheckedFirstGates(QObject *parent) : QObject(parent) {}

    QHash<QString, Hold> _holds;
    QHash<QString, QSet<quint64>> _open; // per key, the sends whose outcome is not proven
    QSet<quint64> _running;              // the sends whose request has not ended
    quint64 _lastSend = 0;
};
