/*
 * Keeps the requests whose outcome is still open in a list that is mirrored to a JSON file, and
 * uses timers to have them read again. An entry is written before its request leaves, re-read by
 * its kind's road once it can no longer land, and then either settled and removed, retried, or
 * turned into one that asks first when its bound runs out. Key and server together identify an
 * entry, and lookups by key see the server in use. Rules have to be set before `load`, which
 * applies them, while roads may be added before or after it. Changes are announced through
 * `changed` once they have been saved or the attempt was logged.
 */
#include "core/services/unsettled_requests.h"

#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/settling_message.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/job_runner.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "core/utils/private_file.h"
#include "core/utils/recheck_timers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace {

const QString unsettledRequestsComponent = QStringLiteral("UnsettledRequests");
const QString fileName = QStringLiteral("unsettled-requests.json");
// A file with another number is moved aside as a whole by `load`, so raising this gives up the
// open entries of older files unless they are converted.
constexpr int fileVersion = 1;

void unsettledLog(const QString &message) { Log::line(unsettledRequestsComponent, message); }

// Reduces an id to its last segment, the form in which entries store branch and seat, so that ids
// with and without a prefix compare equal.
QString placeKey(const QString &id) { return Ids::branchKey(id); }

const QString warningIcon = QStringLiteral("warning");

} // namespace

UnsettledRequests::UnsettledRequests(QString filePath, Pieces pieces, QObject *parent)
    : QObject(parent), _filePath(std::move(filePath)), _pieces(std::move(pieces)) {
    // The record listens to its own signal, so the message about a changed server follows each
    // settled or rewritten entry without the callers having to think of it.
    connect(this, &UnsettledRequests::changed, this, &UnsettledRequests::namedEntryChanged);
}

QString UnsettledRequests::fileBeside(const QString &preferencesFile) {
    return QFileInfo(preferencesFile).absoluteDir().filePath(fileName);
}

// A re-read that asks nobody and reports that it must be tried again. The entry goes on holding
// its place until its bound ends it as unchecked.
UnsettledRequests::Recheck UnsettledRequests::unreadableEntry() {
    return []() -> QCoro::Task<Reread> { co_return Reread::readAgain; };
}

// A second call for a kind replaces its rules. Entries already loaded are not checked again, so
// this belongs before `load`.
void UnsettledRequests::setRules(UnsettledKind kind, EntryRules rules) { _rules.insert(int(kind), std::move(rules)); }

// Replaces the list in memory with the file's content and starts its timers. A missing file counts
// as an empty record and gives true. False means the file as a whole could not be read; whether
// requests may still be written then depends on `_loaded`.
bool UnsettledRequests::load() {
    _entries.clear();
    // Set before reading: an unreadable file that could be moved aside still leaves a usable,
    // empty record. The failed rename below is what takes it back.
    _loaded = true;
    // The bound of an entry that fell due while the till was off is counted from here, and so is
    // its shortened re-read time.
    _startedAt = _pieces.clock.now();
    QFile file(_filePath);
    if (!file.exists())
        return true;
    // Failing to restrict access is logged and no more; refusing to load would lose sight of the
    // open requests.
    if (QString why; !PrivateFile::restrictExisting(_filePath, &why))
        unsettledLog(QStringLiteral("⚠️ Cannot restrict access to %1: %2").arg(_filePath, why));
    QString problem;
    QList<UnsettledRequest> loaded;
    QList<UnsettledKeptAside::Unfit> unfit;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        try {
            const Json document = JsonText::parse(file.readAll());
            const JsonReader reader(document, QStringLiteral("UnsettledRequests"));
            // Thrown outside the inner try, so a wrong version makes the whole file unreadable
            // instead of costing single entries.
            if (reader.requireInt(QStringLiteral("version")) != fileVersion)
                throw JsonReadError(QStringLiteral("UnsettledRequests.version: not %1").arg(fileVersion));
            for (JsonValue element : reader.requireArray(QStringLiteral("requests"))) {
                // One entry that does not fit costs that entry, never the others.
                UnsettledKeptAside::Unfit entry{Json(element.tree()), std::nullopt, QString()};
                try {
                    entry.entry = UnsettledRequest::fromJson(element);
                    const auto rules = _rules.constFind(int(entry.entry->kind));
                    if (!entry.entry->isKeptAside() && rules != _rules.cend() && rules->check)
                        rules->check(*entry.entry);
                    loaded.append(*entry.entry);
                } catch (...) {
                    entry.why = exceptionText(std::current_exception());
                    unfit.append(std::move(entry));
                }
            }
        } catch (...) {
            problem = exceptionText(std::current_exception());
        }
    }
    // Closed before the rename below, which some platforms refuse while the file is open.
    file.close();
    if (!problem.isEmpty()) {
        // Kept for whoever checks what the last run left open, never over an earlier one; a new
        // record starts beside it.
        QString aside = _filePath + QStringLiteral(".unreadable");
        // The first copy is named ".unreadable", the next ".unreadable-2", then ".unreadable-3":
        // the loop stops at the first name not taken.
        for (int n = 2; QFile::exists(aside); ++n)
            aside = _filePath + QStringLiteral(".unreadable-") + QString::number(n);
        if (!QFile::rename(_filePath, aside)) {
            // It cannot be moved: writing over it would lose it for good, so nothing is sent
            // that would need the record.
            _loaded = false;
            unsettledLog(QStringLiteral("❌ %1 unreadable (%2) and not moved aside: no request is sent").arg(_filePath, problem));
        } else {
            unsettledLog(QStringLiteral("❌ %1 unreadable (%2): kept as %3").arg(_filePath, problem, aside));
        }
        showSettlingMessage(_pieces.messages, QStringLiteral("unsettled-record"),
                            QStringLiteral("Die Liste der ungeklärten Buchungen des letzten Laufs ist unlesbar. Was "
                                           "damals offen war, ist unbekannt – bitte unter „Rechnungen“ prüfen, "
                                           "bevor Sie erneut buchen."),
                            ErrorColors::red, warningIcon, QStringLiteral("Ungeklärte Buchungen"));
        return false;
    }
    _entries = loaded;
    // Revisions are not in the file, so loaded entries get new ones. They have to differ from each
    // other and grow for a later comparison to show a write.
    for (UnsettledRequest &entry : _entries)
        entry.revision = ++_lastRevision;
    unsettledLog(QStringLiteral("Loaded %1 unsettled requests").arg(_entries.size()));
    keepAside(std::move(unfit));
    startRereadTimes();
    endOtherServers();
    for (const UnsettledRequest &entry : std::as_const(_entries)) {
        if (entry.holds() && isOfServerInUse(entry)) {
            // The bound is set even if the entry's road is not in place yet, so an entry whose
            // road does not come still ends some day.
            scheduleBound(entry);
            resume(entry);
        }
    }
    // Started on a server a change had left with entries unchecked: the till is back on it.
    readAgainOnReturn();
    return true;
}

void UnsettledRequests::keepAside(QList<UnsettledKeptAside::Unfit> unfit) {
    if (unfit.isEmpty())
        return;
    const QDateTime now = _pieces.clock.now();
    QStringList labels;
    QStringList asking;
    for (const UnsettledKeptAside::Unfit &entry : std::as_const(unfit)) {
        const QString label = UnsettledKeptAside::labelOf(entry);
        labels.append(label);
        const QString keptAs = UnsettledKeptAside::write(_filePath, entry, now, unsettledRequestsComponent);
        if (keptAs.isEmpty()) {
            // Not lost: the console keeps it for whoever checks.
            unsettledLog(QStringLiteral("❌ Entry not readable (%1) and not kept aside: %2")
                             .arg(entry.why, QString::fromUtf8(JsonText::dump(entry.asRead))));
        } else {
            unsettledLog(QStringLiteral("❌ Entry not readable (%1): kept as %2").arg(entry.why, keptAs));
        }
        // Appended before the `save` below, so the same write that drops the damaged entry from
        // the file brings in the one that keeps its place asking.
        if (std::optional<UnsettledRequest> standIn = UnsettledKeptAside::standInOf(entry, keptAs, now)) {
            standIn->revision = ++_lastRevision;
            _entries.append(*standIn);
            asking.append(label);
        }
    }
    if (!save())
        unsettledLog(QStringLiteral("❌ The record without its unreadable entries could not be written"));
    showSettlingMessage(_pieces.messages, QStringLiteral("unsettled-kept-aside"),
                        UnsettledKeptAside::message(labels, asking), ErrorColors::red, warningIcon,
                        QStringLiteral("Ungeklärte Buchungen"));
}

// Brings forward re-read times that lie too far ahead of this start, and saves once if any
// changed. Entries of another server are skipped, because `endOtherServers` ends them right
// afterwards.
void UnsettledRequests::startRereadTimes() {
    bool changedAny = false;
    for (UnsettledRequest &entry : _entries) {
        if (!entry.holds() || !isOfServerInUse(entry))
            continue;
        const QDateTime at = readAtLatest(entry, _startedAt);
        // `readAtLatest` does not give a time after the stored one, so a difference here means an
        // earlier re-read.
        if (at == entry.recheckAt)
            continue;
        unsettledLog(QStringLiteral("%1: re-read time %2 taken as %3")
                         .arg(entry.key, entry.recheckAt.toString(Qt::ISODate), at.toString(Qt::ISODate)));
        entry.recheckAt = at;
        entry.revision = ++_lastRevision;
        changedAny = true;
    }
    if (changedAny && !save())
        unsettledLog(QStringLiteral("❌ The entries' re-read times could not be written"));
}

// The earliest of the stored time, the road's time counted from sending, and the road's time
// counted from `from`. Suppose the road adds ten minutes and the entry was written by a clock two
// hours fast, sent 14:00 and due 14:10. With a start at 12:05 the three are 14:10, 14:10 and
// 12:15, so it is read at 12:15. A kind without such a rule keeps its stored time.
QDateTime UnsettledRequests::readAtLatest(const UnsettledRequest &entry, const QDateTime &from) const {
    const auto rules = _rules.constFind(int(entry.kind));
    if (rules == _rules.cend() || !rules->readAt)
        return entry.recheckAt;
    // A till whose clock was off when it wrote the entry would otherwise hold its place for as
    // long as the clock was off.
    return std::min({entry.recheckAt, rules->readAt(entry, entry.sentAt), rules->readAt(entry, from)});
}

// Also picks up entries loaded before the road was there, for which `resume` had returned without
// doing anything. If the road comes first, the list is still empty and `load` resumes them itself.
void UnsettledRequests::setRoad(UnsettledKind kind, RereadOf rereadOf) {
    _roads.insert(int(kind), std::move(rereadOf));
    for (const UnsettledRequest &entry : std::as_const(_entries)) {
        if (entry.kind == kind && entry.holds() && isOfServerInUse(entry))
            resume(entry);
    }
}

void UnsettledRequests::resume(const UnsettledRequest &entry) {
    const auto road = _roads.constFind(int(entry.kind));
    if (road == _roads.cend())
        return; // its road is put in place later at start-up
    unsettledLog(QStringLiteral("%1 is read again at %2").arg(entry.key, RecheckTimers::clockText(entry.recheckAt)));
    // The road builds the re-read from the entry as it is now; `rereadAt` then looks the entry up
    // by key and takes its time from there.
    rereadAt(entry.key, (*road)(entry));
}

bool UnsettledRequests::isOfServerInUse(const UnsettledRequest &entry) const {
    return entry.server == _pieces.server();
}

// Adds the entry, or replaces the one with the same key and server, and returns true once it is on
// disk. On false the list is as it was before, so a caller must not send a request that relies on
// the entry. The re-read is not planned here: that takes a call of `rereadAt`.
bool UnsettledRequests::write(UnsettledRequest entry) {
    // `_loaded` is asked twice because `load` changes it. When the old file was unreadable but
    // moved aside, `load` returns false with `_loaded` true, and the write goes on into a new
    // record. It stops when the old file could not be moved.
    if (!_loaded && !load() && !_loaded)
        return false;
    if (entry.server.isEmpty())
        entry.server = _pieces.server();
    entry.revision = ++_lastRevision;
    // Kept to undo the change if it cannot be saved; memory would otherwise hold a place that a
    // restart knows nothing of.
    QList<UnsettledRequest> before = _entries;
    // The same key may stand for another request on another server, so the key alone would
    // overwrite an entry whose outcome is still open there.
    const auto same = std::find_if(_entries.begin(), _entries.end(), [&entry](const UnsettledRequest &each) {
        return each.key == entry.key && each.server == entry.server;
    });
    // Replaced where it stands, so the order of entries stays, and with it which of several
    // matching ones a lookup returns first.
    if (same != _entries.end())
        *same = entry;
    else
        _entries.append(entry);
    if (!save()) {
        _entries = std::move(before);
        return false;
    }
    // Each write of a holding entry counts the bound anew from its current `recheckAt`. One that
    // now asks first has nothing left to run out.
    if (entry.holds())
        scheduleBound(entry);
    else
        _pieces.rechecks.cancel(boundKeyOf(entry.key));
    emit changed(entry.key);
    return true;
}

// Removes the entry of the server in use. True also when there was none, so settling twice does no
// harm. False means the removal could not be saved: the entry is back in the list and goes on
// holding.
bool UnsettledRequests::settle(const QString &key) {
    const QString server = _pieces.server();
    QList<UnsettledRequest> before = _entries;
    const qsizetype removed = _entries.removeIf([&](const UnsettledRequest &each) {
        return each.key == key && each.server == server;
    });
    if (removed == 0)
        return true;
    if (!save()) {
        _entries = std::move(before);
        return false;
    }
    // The timers are stopped after the save has succeeded, so an entry that had to be put back
    // keeps its re-read and its bound.
    _pieces.rechecks.cancel(timerKeyOf(key));
    _pieces.rechecks.cancel(boundKeyOf(key));
    unsettledLog(QStringLiteral("%1 settled").arg(key));
    emit changed(key);
    return true;
}

// Ends the hold and makes the place ask before its next request. False when the key has no entry
// on the server in use or the change could not be saved.
bool UnsettledRequests::askFirst(const QString &key, UnsettledRequest::AskReason reason) {
    std::optional<UnsettledRequest> entry = find(key);
    if (!entry)
        return false;
    entry->state = UnsettledRequest::State::askFirst;
    entry->askReason = reason;
    entry->askingSince = _pieces.clock.now();
    // Stops the re-read timer here; `write` stops the bound itself, since the entry no longer
    // holds.
    _pieces.rechecks.cancel(timerKeyOf(key));
    return write(*entry);
}

void UnsettledRequests::rereadAt(const QString &key, Recheck recheck) {
    rereadAt(key, std::move(recheck), QDateTime());
}

// Plans the re-read for the later of the entry's own time and `notBefore`: due 12:10 with
// `notBefore` 12:12 gives 12:12. An invalid `notBefore` sets no lower limit. Nothing is planned
// for an entry that is gone or no longer holds.
void UnsettledRequests::rereadAt(const QString &key, Recheck recheck, const QDateTime &notBefore) {
    const std::optional<UnsettledRequest> entry = find(key);
    if (!entry || !entry->holds())
        return;
    const QDateTime at = notBefore.isValid() ? std::max(entry->recheckAt, notBefore) : entry->recheckAt;
    // The timer may fire after the record has been destroyed, so it holds a guarded pointer
    // instead of `this`.
    QPointer<UnsettledRequests> self(this);
    _pieces.rechecks.schedule(timerKeyOf(key), at, [self, key, recheck = std::move(recheck)] {
        if (self)
            self->_pieces.jobs.run(unsettledRequestsComponent,
                                   [self, key, recheck] { return runRecheck(self, key, recheck); });
    });
}

// Runs one re-read and acts on its outcome. Record, key and recheck come by value because the
// coroutine outlives the call that started it; references would dangle at the first wait.
QCoro::Task<> UnsettledRequests::runRecheck(QPointer<UnsettledRequests> self, QString key, Recheck recheck) {
    {
        const std::optional<UnsettledRequest> entry = self ? self->find(key) : std::nullopt;
        // Settled meanwhile, ended, or the till uses another server now: nothing is read.
        if (!entry || !entry->holds())
            co_return;
    }
    // Stays at "read again" when the recheck throws, so a failed read is repeated and not taken
    // for an answer.
    Reread outcome = Reread::readAgain;
    try {
        // Called on this coroutine's own copy, which keeps whatever the recheck captured alive
        // until the wait is over.
        QCoro::Task<Reread> reading = recheck();
        outcome = co_await std::move(reading);
    } catch (...) {
        unsettledLog(QStringLiteral("❌ Re-read of %1 failed: %2").arg(key, exceptionText(std::current_exception())));
    }
    if (!self)
        co_return;
    // Looked up afresh, because during the wait the entry may have been settled, rewritten or
    // ended, or the server changed. The lookup before the wait says nothing about now.
    const std::optional<UnsettledRequest> entry = self->find(key);
    if (!entry || !entry->holds())
        co_return; // the road settled it, or it ended meanwhile
    if (outcome == Reread::settled) {
        // The road said it settled it but left it holding: it holds no longer.
        self->settle(key);
        co_return;
    }
    // There is no count of attempts. The repetition ends when the road settles the entry or when
    // its bound runs out and cancels this timer through `askFirst`.
    const QDateTime again = self->_pieces.clock.now().addSecs(readAgainDelay.count());
    unsettledLog(QStringLiteral("⚠️ %1 could not be read: again at %2").arg(key, RecheckTimers::clockText(again)));
    QPointer<UnsettledRequests> owner = self;
    self->_pieces.rechecks.schedule(timerKeyOf(key), again, [owner, key, recheck] {
        if (owner)
            owner->_pieces.jobs.run(unsettledRequestsComponent,
                                    [owner, key, recheck] { return runRecheck(owner, key, recheck); });
    });
}

// Plans the moment at which an entry still holding is given up. With a start at 14:00, an entry
// due at 11:50 has its bound counted from 14:00, and one due at 14:05 from 14:05, so time the till
// was off does not use up the bound.
void UnsettledRequests::scheduleBound(const UnsettledRequest &entry) {
    // Counted from the entry's re-read time; one that passed while the till was off is read at
    // its start, and counted from then.
    const QDateTime readAt = _startedAt.isValid() ? std::max(entry.recheckAt, _startedAt) : entry.recheckAt;
    const QDateTime at = readAt.addSecs(std::chrono::seconds(checkBound).count());
    QPointer<UnsettledRequests> self(this);
    const QString key = entry.key;
    _pieces.rechecks.schedule(boundKeyOf(key), at, [self, key] {
        if (self)
            self->endAsUnchecked(key);
    });
}

void UnsettledRequests::endAsUnchecked(const QString &key) {
    // A copy taken before `askFirst` changes the entry; its label is still needed for the message.
    // An entry settled or ended in the meantime is left alone.
    const std::optional<UnsettledRequest> entry = find(key);
    if (!entry || !entry->holds())
        return;
    unsettledLog(QStringLiteral("❌ %1 could not be checked: ends unchecked").arg(key));
    askFirst(key, UnsettledRequest::AskReason::uncheckable);
    showSettlingMessage(_pieces.messages, key, uncheckableText(*entry), ErrorColors::red, warningIcon);
}

// Has to be called when `_pieces.server()` already gives the new address, since both steps compare
// entries with it.
void UnsettledRequests::serverChanged() {
    endOtherServers();
    readAgainOnReturn();
}

// Turns holding entries of any server but the one in use into ones that ask first, and names them
// in one message. They stay in the record under their own server, so `readAgainOnReturn` can take
// them up later.
void UnsettledRequests::endOtherServers() {
    QList<UnsettledRequest> ended;
    const QDateTime now = _pieces.clock.now();
    for (UnsettledRequest &entry : _entries) {
        if (!entry.holds() || isOfServerInUse(entry))
            continue;
        _pieces.rechecks.cancel(timerKeyOf(entry.key));
        _pieces.rechecks.cancel(boundKeyOf(entry.key));
        entry.state = UnsettledRequest::State::askFirst;
        entry.askReason = UnsettledRequest::AskReason::otherServer;
        entry.askingSince = now;
        entry.revision = ++_lastRevision;
        ended.append(entry);
    }
    if (ended.isEmpty())
        return;
    // Not undone on failure, unlike in `write`: these entries' timers are already stopped, and
    // holding again they would wait for a read that does not come.
    if (!save())
        unsettledLog(QStringLiteral("❌ The ended requests of the other server could not be written"));
    // Entries the message named before and whose server has not told their outcome yet (read
    // again after a return that failed) stay named beside those ending now.
    QList<UnsettledRequest> named;
    // If staff have closed the earlier message, its entries are not brought up again and the new
    // one names just those ending now.
    if (_pieces.messages.holds(otherServerTopic)) {
        for (const UnsettledRequest &before : std::as_const(_namedAtChange)) {
            const std::optional<UnsettledRequest> still = findOn(before.key, before.server);
            // An entry that was read again after a return and ends a second time is in both lists;
            // it is left out here so that it is named once.
            const bool endsNow = std::any_of(ended.cbegin(), ended.cend(), [&before](const UnsettledRequest &entry) {
                return entry.key == before.key && entry.server == before.server;
            });
            if (still && still->askReason == UnsettledRequest::AskReason::otherServer && !endsNow)
                named.append(*still);
        }
    }
    named += ended;
    // Set before the signals below, because `namedEntryChanged` runs on each of them and compares
    // with this list. The entries still carry the reason `otherServer`, so it removes none.
    _namedAtChange = named;
    for (const UnsettledRequest &entry : std::as_const(ended)) {
        unsettledLog(QStringLiteral("⚠️ %1 of %2 ends unchecked: the till uses another server").arg(entry.key, entry.server));
        // Its own word spoke of a wait on a server that is no longer read: the one message below
        // takes its place, so no wait with a past clock time comes back.
        _pieces.messages.withdraw(entry.key);
        emit changed(entry.key);
    }
    showSettlingMessage(_pieces.messages, otherServerTopic, otherServerText(named), ErrorColors::red, warningIcon,
                        QStringLiteral("Server gewechselt"));
}

// Takes up the entries that a change of server had left unchecked and whose server is in use
// again: they hold their places once more and are planned for a re-read. Entries that ask first
// for another reason are left as they are.
void UnsettledRequests::readAgainOnReturn() {
    const QDateTime now = _pieces.clock.now();
    const QList<UnsettledRequest> before = _entries;
    QList<UnsettledRequest> back;
    for (UnsettledRequest &entry : _entries) {
        if (entry.state != UnsettledRequest::State::askFirst ||
            entry.askReason != UnsettledRequest::AskReason::otherServer || !isOfServerInUse(entry))
            continue;
        // Read as any entry whose reply proved nothing, not before it can no longer land (a quick
        // return) and no later than its road's delay after the return; its bound counts from then.
        entry.state = UnsettledRequest::State::unsettled;
        // For a request sent at 12:00, due at 12:10, with a road that adds ten minutes: a return
        // at 12:04 leaves 12:10, while a return at 15:00 gives 15:00, because the time must not
        // lie in the past.
        entry.recheckAt = std::max(readAtLatest(entry, now), now);
        // Made after `recheckAt` has been set, since the text names that time.
        entry.waitText = readAfterReturnText(entry, now);
        entry.revision = ++_lastRevision;
        back.append(entry);
    }
    if (back.isEmpty())
        return;
    if (!save()) {
        // Not written, a restart would not know they are read: they keep asking first.
        _entries = before;
        unsettledLog(QStringLiteral("❌ The requests left unchecked on %1 could not be written: they ask first")
                         .arg(_pieces.server()));
        return;
    }
    // Goes through the copies, as a listener of `changed` may alter `_entries`.
    for (const UnsettledRequest &entry : std::as_const(back)) {
        unsettledLog(QStringLiteral("%1 is read again: the till uses %2 again").arg(entry.key, entry.server));
        // Set before the signal, so that a listener who settles the entry cancels the bound too.
        // `resume` comes last and plans nothing if the entry is gone by then.
        scheduleBound(entry);
        emit changed(entry.key);
        resume(entry);
    }
}

// Shortens the message about the changed server when an entry it names has been settled or asks
// first for another reason, and withdraws it with the last one.
void UnsettledRequests::namedEntryChanged(const QString &key) {
    const auto named = [&key](const UnsettledRequest &entry) { return entry.key == key; };
    if (std::none_of(_namedAtChange.cbegin(), _namedAtChange.cend(), named))
        return;
    // Named while its server has not told what came of it: the outcome is its own message now.
    QList<UnsettledRequest> still;
    for (const UnsettledRequest &before : std::as_const(_namedAtChange)) {
        const std::optional<UnsettledRequest> now = findOn(before.key, before.server);
        // The current entry is kept, not the old copy, so a later message uses its present label.
        if (now && now->askReason == UnsettledRequest::AskReason::otherServer)
            still.append(*now);
    }
    // The list can only shrink here, so an equal size means the message already names the right
    // entries.
    const bool fewer = still.size() != _namedAtChange.size();
    _namedAtChange = still;
    if (!fewer || !_pieces.messages.holds(otherServerTopic))
        return; // closed by staff: it does not come back
    if (still.isEmpty())
        _pieces.messages.withdraw(otherServerTopic);
    else
        showSettlingMessage(_pieces.messages, otherServerTopic, otherServerText(still), ErrorColors::red, warningIcon,
                            QStringLiteral("Server gewechselt"));
}

// Unlike `find`, this searches a given server, which entries left behind by a change need.
std::optional<UnsettledRequest> UnsettledRequests::findOn(const QString &key, const QString &server) const {
    for (const UnsettledRequest &entry : _entries) {
        if (entry.key == key && entry.server == server)
            return entry;
    }
    return std::nullopt;
}

// Writes the complete list each time, in its present order and with the entries of other servers.
// It changes nothing in memory, so on false the caller decides whether to undo its change.
bool UnsettledRequests::save() {
    Json requests = Json::array();
    for (const UnsettledRequest &entry : std::as_const(_entries))
        requests.push_back(entry.toJson());
    Json document = Json::object();
    document["version"] = fileVersion;
    document["requests"] = std::move(requests);
    return PrivateFile::write(_filePath, JsonText::dump(document), unsettledRequestsComponent);
}

// The timer's time, which differs from the entry's `recheckAt` after a failed read or when the
// read was put off with `notBefore`.
QDateTime UnsettledRequests::nextReadAt(const QString &key) const { return _pieces.rechecks.dueAt(timerKeyOf(key)); }

// Returns a copy: changes to it count once they are passed to `write`.
std::optional<UnsettledRequest> UnsettledRequests::find(const QString &key) const {
    const QString server = _pieces.server();
    for (const UnsettledRequest &entry : _entries) {
        if (entry.key == key && entry.server == server)
            return entry;
    }
    return std::nullopt;
}

// `which` is asked just for entries of the server in use, so the holds and questions built on this
// ignore the other servers without testing for it.
QList<UnsettledRequest> UnsettledRequests::entries(const std::function<bool(const UnsettledRequest &)> &which) const {
    QList<UnsettledRequest> found;
    const QString server = _pieces.server();
    for (const UnsettledRequest &entry : _entries) {
        if (entry.server == server && which(entry))
            found.append(entry);
    }
    return found;
}

// An empty list of kinds stands for no restriction, not for no match.
std::optional<UnsettledRequest> UnsettledRequests::seatHold(const QString &branch, const QString &seat) const {
    return seatHold(branch, seat, {});
}

// Finds the first entry that holds the seat, as its own seat or as the target of a move. With a
// move from "t4" to "t7" on its way, asking for either of the two finds it.
std::optional<UnsettledRequest> UnsettledRequests::seatHold(const QString &branch, const QString &seat,
                                                            const QList<UnsettledKind> &kinds) const {
    const QString branchKey = placeKey(branch);
    const QString seatKey = placeKey(seat);
    const QList<UnsettledRequest> found = entries([&](const UnsettledRequest &entry) {
        // The entry's branch is compared as stored, and so is its seat below. Whoever writes an
        // entry must put in the last segments, or its hold is not found.
        if (!entry.holds() || entry.branch != branchKey || (!kinds.isEmpty() && !kinds.contains(entry.kind)))
            return false;
        if (entry.seat == seatKey)
            return true;
        // A move holds its target too: a change there would be taken for the moved cart.
        return entry.kind == UnsettledKind::move && placeKey(entry.detailText("targetSeat")) == seatKey;
    });
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

// Cancel, restore and change of payment share one hold per invoice, so any of them still open is
// found here. The id is compared as it is, without being reduced to its last segment.
std::optional<UnsettledRequest> UnsettledRequests::invoiceHold(const QString &invoiceId) const {
    const QList<UnsettledRequest> found = entries([&](const UnsettledRequest &entry) {
        return entry.holds() && UnsettledKinds::isCorrection(entry.kind) && entry.invoiceId == invoiceId;
    });
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

// The counterpart of the holds: `where` picks the place and kind, and the first match in the order
// of the record is the one asked about.
std::optional<UnsettledRequest>
UnsettledRequests::askingFirst(const std::function<bool(const UnsettledRequest &)> &where) const {
    const QList<UnsettledRequest> found = entries([&](const UnsettledRequest &entry) {
        return entry.state == UnsettledRequest::State::askFirst && where(entry);
    });
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QString UnsettledRequests::uncheckableText(const UnsettledRequest &entry) {
    return QStringLiteral("%1 konnte nicht geprüft werden – bitte unter „Rechnungen“ prüfen").arg(entry.label);
}

// With one server among the entries, it is named once in the closing sentence and the labels stand
// alone. With two or more, each label gets its own, as in "Zahlung Tisch 4 (Server …)", and the
// sentence refers to the respective server. Expects at least one entry.
QString UnsettledRequests::otherServerText(const QList<UnsettledRequest> &entries) {
    QStringList servers;
    for (const UnsettledRequest &entry : entries) {
        if (!servers.contains(entry.server))
            servers.append(entry.server);
    }
    // The server the till uses now is not where they went: each is named with its own.
    QStringList labels;
    for (const UnsettledRequest &entry : entries)
        labels.append(servers.size() == 1 ? entry.label
                                          : entry.label + QStringLiteral(" (Server ") + entry.server + QLatin1Char(')'));
    const QString where = servers.size() == 1 ? QStringLiteral("auf dem Server ") + servers.first()
                                              : QStringLiteral("auf dem jeweiligen Server");
    return QStringLiteral("Nicht geprüft, weil der Server gewechselt wurde: %1. Ob gebucht wurde, ist unbekannt – "
                          "bitte %2 unter „Rechnungen“ prüfen.")
        .arg(labels.join(QStringLiteral(", ")), where);
}

// Names a clock time while the re-read still lies ahead: due 12:10, seen at 12:04, says to wait
// until 12:10. When it is due at once, a time would already be past, so none is given.
QString UnsettledRequests::readAfterReturnText(const UnsettledRequest &entry, const QDateTime &now) {
    if (entry.recheckAt > now)
        return QStringLiteral("%1 wird noch geprüft – bitte bis %2 Uhr warten")
            .arg(entry.label, RecheckTimers::clockText(entry.recheckAt));
    return entry.label + QStringLiteral(" wird noch geprüft – bitte warten");
}
