/*
 * Checks whether a day closing that was sent, but whose outcome stayed open, is among the stored
 * closings. SentDayClosing is what the till remembers of the sending; it travels as JSON in an
 * unsettled request and is read back from there. startRoad registers how such an entry becomes a
 * check, and settle fills a ClosureRecheck::Road with the callbacks and texts that the check uses.
 * The callbacks keep the address of AppServices, so it has to outlive them.
 */
#include "features/closing/day_closing_recheck.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/settling_message.h"
#include "core/error/snack_text.h"
#include "core/utils/clock.h"
#include "core/utils/job_runner.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "features/closing/closing_texts.h"
#include "features/closing/turnover_receipt_printing.h"
#include "shared/closures/closure_recheck.h"

namespace {
const QString dayClosingRecheckComponent = QStringLiteral("Closing");

QString sentDay(const SentDayClosing &sent) {
    return QDate::fromString(sent.date, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
}

// `sent` is taken by value because the coroutine suspends at co_await: a copy lives in its frame,
// whereas a reference could outlast the caller's object.
QCoro::Task<std::optional<ClosureRecheck::Found>> dayClosingRecheckFind(AppServices *app, SentDayClosing sent) {
    ClosingProviders &providers = app->closingProviders();
    const TurnoverHistory history = co_await ClosureRecheck::readAnew(providers.turnoverHistory(), sent.branchId);
    // The day's open figures change with a closing made and show the check's result.
    providers.closingData().invalidateAll();
    const std::optional<TurnoverHistoryEntry> found = DayClosingRecheck::findSent(history, sent);
    // Nothing here means that the history was read and holds no match. The invalidation above has
    // already run, so the open figures are refreshed in this case too.
    if (!found)
        co_return std::nullopt;
    // Both values go into one arg call, so a "%1" inside a staff name is not taken for a
    // placeholder.
    co_return ClosureRecheck::Found{found->id,
                                    QStringLiteral("Geprüft: Der Tagesabschluss %1 von %2 wurde erstellt.")
                                        .arg(formatTurnoverDateRange(*found, app->clock().now()), found->staffName)};
}
} // namespace

// The keys must stay the same as in fromEntry, which reads them back. The order of the ids has no
// meaning, since findSent only asks whether an id is contained.
Json SentDayClosing::details() const {
    Json ids = Json::array();
    for (const QString &id : before)
        ids.push_back(id.toStdString());
    Json json = Json::object();
    json["branchId"] = ::toJson(branchId);
    json["date"] = ::toJson(date);
    json["staffName"] = ::toJson(staffName);
    json["before"] = std::move(ids);
    json["print"] = print;
    return json;
}

// An entry without its own branch takes `branchId`. A missing "before" becomes an empty set, and
// findSent then treats every stored closing as new.
SentDayClosing SentDayClosing::fromEntry(const UnsettledRequest &entry, const QString &branchId) {
    const JsonReader reader(entry.details, QStringLiteral("day closing"));
    SentDayClosing sent;
    sent.branchId = reader.optionalString(QStringLiteral("branchId"), branchId);
    sent.date = reader.optionalString(QStringLiteral("date"));
    sent.staffName = reader.optionalString(QStringLiteral("staffName"));
    for (const QString &id : reader.nullableStringList(QStringLiteral("before")).value_or(QStringList()))
        sent.before.insert(id);
    sent.print = reader.optionalBool(QStringLiteral("print"));
    return sent;
}

// The form for callers that must notice an unreadable entry: the result is empty then, which
// fromEntry's plain return value cannot express.
std::optional<SentDayClosing> SentDayClosing::read(const UnsettledRequest &entry, const QString &branchId) {
    return UnsettledEntries::readOrNothing(
        entry, [&branchId](const UnsettledRequest &each) { return fromEntry(each, branchId); });
}

namespace DayClosingRecheck {

const CheckedFirstForm &askFirstForm() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const CheckedFirstForm form =
        ClosureRecheck::askFirstForm(QStringLiteral("closure-day"), UnsettledKind::dayClosing,
                                     QStringLiteral("Tagesabschluss"), QStringLiteral("unter „Bisherige Abschlüsse“"));
    return form;
}

std::optional<TurnoverHistoryEntry> findSent(const TurnoverHistory &history, const SentDayClosing &sent) {
    for (const TurnoverHistoryEntry &entry : history) {
        // The ids known before sending rule out an earlier closing of the same person on the same
        // day. With "a" and "b" known and a history of a, b and c, only c can match, and only if
        // it is not automated and staff name and day agree.
        if (!sent.before.contains(entry.id) && !entry.isAutomated && entry.staffName == sent.staffName &&
            isClosingDay(entry.date, sent.date))
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, SentDayClosing sent, bool printNow) {
    AppServices *services = &app;
    ClosureRecheck::Road road;
    road.kind = UnsettledClosures::Kind::dayClosing;
    road.component = dayClosingRecheckComponent;
    road.branchId = sent.branchId;
    road.print = sent.print;
    // Each call hands a new copy of `sent` to the coroutine, so the running task does not depend
    // on this lambda staying alive.
    road.find = [services, sent] { return dayClosingRecheckFind(services, sent); };
    road.printStored = [services, branchId = sent.branchId](QString turnoverId) {
        return TurnoverReceiptPrinting::printStored(*services, branchId, std::move(turnoverId));
    };
    road.readFailedLog = QStringLiteral("❌ Stored closings not read for the check: ");
    road.foundLog = QStringLiteral("Day closing found after all: ");
    road.notMadeLog = QStringLiteral("Day closing of %1 not made").arg(sent.date);
    road.notMadeText = QStringLiteral("Geprüft: Der Tagesabschluss für den %1 wurde nicht erstellt. Er kann jetzt "
                                      "erneut erstellt werden.")
                           .arg(sentDay(sent));
    // "%1" stays open here, because the reason is known only once printing has failed.
    road.printFailedText = QStringLiteral(" Sein Bon wurde nicht gedruckt (%1): bitte über „Bon drucken“ auf seiner "
                                          "Karte drucken.");
    road.printedText = QStringLiteral(" Sein Bon wurde gedruckt.");
    road.notPrintedText = QStringLiteral(" Sein Bon lässt sich über „Bon drucken“ auf seiner Karte drucken.");
    return ClosureRecheck::settle(app, std::move(road), printNow);
}

void startRoad(AppServices &app) {
    AppServices *services = &app;
    app.unsettledRequests().setRoad(UnsettledKind::dayClosing,
                                    [services](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
                                        const std::optional<SentDayClosing> sent = SentDayClosing::read(entry, entry.branch);
                                        if (!sent)
                                            return UnsettledRequests::unreadableEntry();
                                        // The inner function needs its own copy, since `entry` is
                                        // only borrowed for the outer call. printNow is false on
                                        // this road whatever sent.print says; settle still passes
                                        // sent.print on.
                                        return [services, sent = *sent] { return settle(*services, sent, false); };
                                    });
}

UnsettledRequests::EntryRules entryRules(AppServices &app) {
    // The parsed value is dropped on purpose: running fromEntry only shows whether the entry can
    // be read, by the same parsing that SentDayClosing::read uses.
    return ClosureRecheck::entryRules(
        app, [](const UnsettledRequest &entry) { SentDayClosing::fromEntry(entry, entry.branch); });
}

} // namespace DayClosingRecheck
