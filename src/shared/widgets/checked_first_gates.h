#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class AppServices;
class UnsettledRequests;

// The gates of the send-once forms (expense, voucher sale, special booking) and of the closures,
// per form and place (a branch; a branch and seat): a view of the record of unsettled requests,
// whose entry under the gate's key is the send whose outcome is open. A form left while its last
// send was unproven, reopened by other staff, or opened on a restarted till still asks first.
// What the record cannot know is kept here for the run: which sends this run has on their way,
// and what a look found when it settled a send, so that a question asked before it and answered
// after names it. One per AppServices, made when first asked for.
class CheckedFirstGates : public QObject {
    Q_OBJECT
public:
    static CheckedFirstGates &of(AppServices &app);

    // "expense|mitte": the ids' prefixes ("/branch/", "/seat/") do not count.
    static QString keyOf(const QString &form, const QString &branchId, const QString &seatId = QString());

    UnsettledRequests &record() const { return _record; }

    // A send at `key` ran without a proven outcome, or still runs: its entry is in the record.
    bool isOpen(const QString &key) const;
    // The send at `key` is on its way from this run: nothing can be checked yet. A send an
    // earlier run left on its way only waits for its re-read.
    bool isSending(const QString &key) const;
    // Whether this run sent `send` (a restarted till prints nothing by itself for a send it finds).
    bool sentHere(const QString &send) const { return _sentHere.contains(send); }

    // The send went out from this run, or its request ended.
    void sending(const QString &send);
    void ended(const QString &send) { _running.remove(send); }

    // A look found the send at `key` booked and settled it; `text` is what staff were told.
    void found(const QString &key, const QString &text);
    // Counts what was found so far: a question remembers it and learns afterwards what was found
    // since (`foundSince`).
    quint64 foundCount() const { return _foundCount; }
    std::optional<QString> foundSince(const QString &key, quint64 count) const;

private:
    CheckedFirstGates(UnsettledRequests &record, QObject *parent);

    struct Found {
        quint64 count = 0;
        QString text;
    };

    UnsettledRequests &_record;
    QSet<QString> _running;  // sends of this run whose request has not ended
    QSet<QString> _sentHere; // every send of this run
    QHash<QString, Found> _found;
    quint64 _foundCount = 0;
};
