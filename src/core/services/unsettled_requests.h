#pragma once

#include "core/services/unsettled_kept_aside.h"
#include "core/services/unsettled_request.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class Clock;
class JobRunner;
class MessageCenter;
class RecheckTimers;

// The one record of the till's requests whose outcome is still open: every payment, split part,
// move, correction, closure, voucher sale, expense and special booking from the moment before it
// leaves the till until a reply or a re-read of the server it went to settles it. It is written
// to a file beside the preferences (owner only, replaced atomically) before the request leaves
// and again whenever it changes, so a crash, a power cut or a restart forgets nothing: a started
// till holds the same seats, invoices and buttons at once and reads each entry again at its time.
//
// The record only keeps: each kind's road sends, re-reads and says what came of it (its own
// texts), and the holders the screens ask (unsettled payments, moves, corrections, closures, the
// checked-first gates) are views of it. Three rules are the record's own, the same for every road:
// - An entry is read again only while the till uses the server it went to. At a change of server
//   the old server's entries end with one message that names them and where to check them; once
//   the till uses that server again they are read again at once and settle as any re-read.
// - No hold lasts for ever: an entry whose re-reads still fail `checkBound` after its re-read time
//   (read at the till's start: not before it) ends with a message that stays, and its place asks
//   "Zuerst prüfen" before the next request of its kind.
// - A damaged file never stops the till: what an entry's road reads is checked, with its types,
//   when the record is read, before any screen asks a hold; an entry that does not fit leaves the
//   record for a file of its own (UnsettledKeptAside) and every read of an entry gives way.
// Owned by AppServices.
class UnsettledRequests : public QObject {
    Q_OBJECT
public:
    // What a re-read made of its entry: settled (the road wrote what it found: the entry gone, or
    // asking first), or not known yet (the server could not be read), to be read again.
    enum class Reread { settled, readAgain };
    using Recheck = std::function<QCoro::Task<Reread>()>;
    // A road's re-read of an entry made from the entry alone: what a restarted till runs.
    using RereadOf = std::function<Recheck(const UnsettledRequest &)>;

    // A re-read that could not read the server runs again after this long.
    static constexpr std::chrono::seconds readAgainDelay{15};
    // How long after its re-read time an entry may stay unread before it ends as unchecked, and
    // how long after the till's start at least (a till started long after the request has had no
    // chance to read yet).
    static constexpr std::chrono::minutes checkBound{10};

    // What a road reads of its entries, given at start before the record is read.
    struct EntryRules {
        // Reads every field of the entry and of its details that the road and the holds of its
        // kind read, with its type; throws (JsonReadError) for an entry that does not fit.
        std::function<void(const UnsettledRequest &)> check;
        // When a request of the entry's kind sent at `sentAt` can no longer land: the re-read time
        // the road writes (sent + its road's delay).
        std::function<QDateTime(const UnsettledRequest &, const QDateTime &sentAt)> readAt;
    };

    struct Pieces {
        Clock &clock;
        RecheckTimers &rechecks;
        JobRunner &jobs;
        MessageCenter &messages;
        // The server the till uses now (the base address of every request).
        std::function<QString()> server;
    };

    UnsettledRequests(QString filePath, Pieces pieces, QObject *parent = nullptr);

    // "unsettled-requests.json" in the folder of the preferences file.
    static QString fileBeside(const QString &preferencesFile);
    QString filePath() const { return _filePath; }

    // The re-read of an entry its road cannot read (UnsettledEntries::readOrNothing gave none): it
    // tells nothing, and the entry ends unchecked at its bound, asking first.
    static Recheck unreadableEntry();

    // Start-up, before `load`: what the road of `kind` reads of its entries.
    void setRules(UnsettledKind kind, EntryRules rules);

    // Start-up, once the server in use is known: reads the file. A missing file is an empty
    // record. An unreadable one is said at once in a message that stays, kept aside
    // ("….unreadable") for whoever checks it, and the record starts empty; false then. An entry
    // that cannot be read, or does not fit its road's rules, is kept aside in a file of its own
    // and named in a message that stays; where its place can be read, a stand-in keeps it asking
    // first (UnsettledKeptAside). The other entries hold as before. Each entry that holds is read
    // again at the earliest of its re-read time, its send plus its road's delay and the start plus
    // that delay (a clock that was wrong when it was written holds no place for ever), and not
    // before the start. Entries that still held for another server end as at a change of server;
    // those a change had left unchecked on the server in use are read again, as at a return to it.
    bool load();
    bool isLoaded() const { return _loaded; }

    // A road's re-read after a restart, for its kind. Entries of the kind that were loaded and
    // still hold are read again at their time (at once when it has passed).
    void setRoad(UnsettledKind kind, RereadOf rereadOf);

    // Adds the entry or replaces the one with its key, on disk before it returns. The server is
    // the one in use when the entry names none. False when it could not be written: the road
    // then sends nothing.
    bool write(UnsettledRequest entry);
    // The entry's outcome is known: it leaves the record (on disk before it returns, so that
    // a receipt, drawer or message acts only on what a restart would not undo).
    bool settle(const QString &key);
    // The entry holds no longer, but the next request of its kind at its place asks first.
    bool askFirst(const QString &key, UnsettledRequest::AskReason reason);

    // Runs `recheck` at the entry's re-read time (at once when that has passed), as a job that
    // outlives every screen, while the entry still holds and the till uses its server. A re-read
    // that cannot tell runs again after readAgainDelay; once past its bound the entry ends as
    // unchecked. A newer call for the key replaces the older one.
    void rereadAt(const QString &key, Recheck recheck);
    // The same, not before `notBefore`: a road that has just read and could not tell reads again
    // only after a pause, also when the re-read time has passed.
    void rereadAt(const QString &key, Recheck recheck, const QDateTime &notBefore);

    // When the entry is read next: its re-read time, or a little after a read that could not tell.
    // Invalid while its read runs and when none is scheduled.
    QDateTime nextReadAt(const QString &key) const;

    // Entries of the server in use now; others are kept for when the till comes back to theirs.
    std::optional<UnsettledRequest> find(const QString &key) const;
    QList<UnsettledRequest> entries(const std::function<bool(const UnsettledRequest &)> &which) const;
    // The entry that holds a seat (branch and seat with or without their prefix): a payment, a
    // split part, a move (its source and, named in its details as "targetSeat", its target), a
    // restore (the table it goes back to), a voucher sale or special booking.
    std::optional<UnsettledRequest> seatHold(const QString &branch, const QString &seat) const;
    // The same, of the kinds `kinds` only (every kind when empty).
    std::optional<UnsettledRequest> seatHold(const QString &branch, const QString &seat,
                                             const QList<UnsettledKind> &kinds) const;
    // The correction that holds an invoice (cancel, restore, change of payment).
    std::optional<UnsettledRequest> invoiceHold(const QString &invoiceId) const;
    // The entry of `kind` that asks first at the place `where` names.
    std::optional<UnsettledRequest> askingFirst(const std::function<bool(const UnsettledRequest &)> &where) const;

    // The message of an entry that ended unchecked: "<label> konnte nicht geprüft werden – bitte
    // unter „Rechnungen“ prüfen".
    static QString uncheckableText(const UnsettledRequest &entry);
    // The message of the entries that ended at a change of server: what they were and on which
    // server staff look for them.
    static QString otherServerText(const QList<UnsettledRequest> &entries);
    // The topic of that message.
    static inline const QString otherServerTopic = QStringLiteral("unsettled-other-server");
    // What a place held by an entry says while it is read again after the till came back to its
    // server (`now`: the time of that return).
    static QString readAfterReturnText(const UnsettledRequest &entry, const QDateTime &now);

public slots:
    // The till uses another server (or none) from now on: the entries of the server it left end
    // unchecked, and those the last changes had left unchecked on the server it uses now are read
    // again.
    void serverChanged();

signals:
    // An entry was written, settled or ended; `key` names it.
    void changed(const QString &key);

private:
    bool save();
    // Load: the entries that cannot be read or do not fit their road leave for files of their own.
    void keepAside(QList<UnsettledKeptAside::Unfit> unfit);
    void startRereadTimes();
    // The latest an entry that holds from `from` on (the start, a return to its server) is read:
    // the earliest of its re-read time, its send plus its road's delay and `from` plus that delay.
    QDateTime readAtLatest(const UnsettledRequest &entry, const QDateTime &from) const;
    bool isOfServerInUse(const UnsettledRequest &entry) const;
    void scheduleBound(const UnsettledRequest &entry);
    void endAsUnchecked(const QString &key);
    void endOtherServers();
    void readAgainOnReturn();
    void namedEntryChanged(const QString &key);
    std::optional<UnsettledRequest> findOn(const QString &key, const QString &server) const;
    void resume(const UnsettledRequest &entry);
    static QCoro::Task<> runRecheck(QPointer<UnsettledRequests> self, QString key, Recheck recheck);
    static QString timerKeyOf(const QString &key) { return QStringLiteral("unsettled|") + key; }
    static QString boundKeyOf(const QString &key) { return QStringLiteral("unsettled-bound|") + key; }

    QString _filePath;
    Pieces _pieces;
    bool _loaded = false;
    QDateTime _startedAt;
    QHash<int, RereadOf> _roads; // per UnsettledKind
    QHash<int, EntryRules> _rules; // per UnsettledKind
    // In the order they were written.
    QList<UnsettledRequest> _entries;
    quint64 _lastRevision = 0;
    // The entries the change-of-server message names, while it shows or waits: each leaves it once
    // its server has told its outcome (or its bound ended it).
    QList<UnsettledRequest> _namedAtChange;
};
