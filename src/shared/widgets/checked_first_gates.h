#pragma once

#include <QHash>
#include <QObject>
#include <QString>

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
    bool isOpen(const QString &key) const { return _open.contains(key); }
    // A send begins: its outcome stays open until `settle` with the number returned.
    quint64 begin(const QString &key);
    // The reply proved the outcome (booked, or refused). A later send's outcome stays open.
    void settle(const QString &key, quint64 send);
    // Staff checked and said to send again.
    void checked(const QString &key) { _open.remove(key); }

private:
    explicit CheckedFirstGates(QObject *parent) : QObject(parent) {}

    QHash<QString, quint64> _open;
    quint64 _lastSend = 0;
};
