/*
 * Finds out whether a shift closure with an unknown outcome was stored after all. SentShiftClosure
 * holds what is needed to recognise it and converts to and from the details of an unsettled
 * request. findSent() compares it with a newly read history, and settle() bundles that search, the
 * printing and the message texts into the Road that ClosureRecheck::settle works through.
 * startRoad() leads to the same settle() from a recorded entry, without printing.
 */
#include "features/shift_closure/shift_closure_recheck.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/settling_message.h"
#include "core/error/snack_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "features/closing/closing_texts.h"
#include "features/shift_closure/shift_closure_receipt_printing.h"
#include "features/shift_closure/shift_closure_view_model.h"
#include "shared/closures/closure_recheck.h"

namespace {
const QString shiftClosureRecheckComponent = QStringLiteral("ShiftClosure");

QString shiftClosureRecheckStaff(const QStringList &names) {
    return names.isEmpty() ? QStringLiteral("ohne Namen") : names.join(QStringLiteral(", "));
}

// Both parameters are copied into the coroutine's frame, so the lambda that started it need not
// outlive the search.
QCoro::Task<std::optional<ClosureRecheck::Found>> shiftClosureRecheckFind(AppServices *app, SentShiftClosure sent) {
    // Read anew because a cached list may date from before the request and would lack the closure
    // looked for.
    const ShiftClosureHistory history =
        co_await ClosureRecheck::readAnew(app->shiftClosureProviders().history(), sent.branchId);
    const std::optional<ShiftClosureHistoryEntry> found = ShiftClosureRecheck::findSent(history, sent);
    if (!found)
        co_return std::nullopt;
    // Named as its card shows it.
    const QVariantMap card = ShiftClosureViewModel::historyCard(*found);
    // A card with a time gives "title, 14:30 Uhr"; one without a time gives the title alone.
    QString when = card.value(QStringLiteral("title")).toString();
    if (const QString time = card.value(QStringLiteral("time")).toString(); !time.isEmpty())
        when += QStringLiteral(", ") + time + QStringLiteral(" Uhr");
    // Both values go into one arg() call, so a "%1" or "%2" inside the first text is not taken for
    // a placeholder.
    co_return ClosureRecheck::Found{found->id, QStringLiteral("Geprüft: Der Zwischenabschluss vom %1 (%2) wurde erstellt.")
                                                   .arg(when, card.value(QStringLiteral("subtitle")).toString())};
}
} // namespace

Json SentShiftClosure::details() const {
    // The set has no fixed order, so the array's order may differ between runs; it is read back
    // into a set, where order does not matter.
    Json ids = Json::array();
    for (const QString &id : before)
        ids.push_back(id.toStdString());
    Json names = Json::array();
    for (const QString &name : staffNames)
        names.push_back(name.toStdString());
    Json json = Json::object();
    json["branchId"] = ::toJson(branchId);
    json["date"] = ::toJson(date);
    json["staffNames"] = std::move(names);
    json["before"] = std::move(ids);
    json["print"] = print;
    return json;
}

// Entry details without a branch take the one passed in, and absent lists become empty. An empty
// `before` excludes no stored closure from the match, so findSent() then goes by date and names
// alone.
SentShiftClosure SentShiftClosure::fromEntry(const UnsettledRequest &entry, const QString &branchId) {
    const JsonReader reader(entry.details, QStringLiteral("shift closure"));
    SentShiftClosure sent;
    sent.branchId = reader.optionalString(QStringLiteral("branchId"), branchId);
    sent.date = reader.optionalString(QStringLiteral("date"));
    sent.staffNames = reader.nullableStringList(QStringLiteral("staffNames")).value_or(QStringList());
    for (const QString &id : reader.nullableStringList(QStringLiteral("before")).value_or(QStringList()))
        sent.before.insert(id);
    sent.print = reader.optionalBool(QStringLiteral("print"));
    return sent;
}

std::optional<SentShiftClosure> SentShiftClosure::read(const UnsettledRequest &entry, const QString &branchId) {
    return UnsettledEntries::readOrNothing(
        entry, [&branchId](const UnsettledRequest &each) { return fromEntry(each, branchId); });
}

namespace ShiftClosureRecheck {

const CheckedFirstForm &askFirstForm() {
    // Built on the first call and kept for the run, so the returned reference stays valid.
    static const CheckedFirstForm form =
        ClosureRecheck::askFirstForm(QStringLiteral("closure-shift"), UnsettledKind::shiftClosure,
                                     QStringLiteral("Zwischenabschluss"),
                                     QStringLiteral("in der Liste der Zwischenabschlüsse"));
    return form;
}

std::optional<ShiftClosureHistoryEntry> findSent(const ShiftClosureHistory &history, const SentShiftClosure &sent) {
    // Copies are sorted so that order does not count: sent "B, A" matches stored "A, B". Length
    // and repeats do count, so "A" alone or "A, A, B" does not match.
    QStringList wanted = sent.staffNames;
    wanted.sort();
    for (const ShiftClosureHistoryEntry &entry : history) {
        QStringList named = entry.staffNames;
        named.sort();
        // The id test keeps an earlier closure of the same day and staff from being taken for the
        // sent one. The first entry that passes wins.
        if (!sent.before.contains(entry.id) && named == wanted && isClosingDay(entry.date, sent.date))
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, SentShiftClosure sent, bool printNow) {
    // This function is no coroutine: it returns the task and its locals end. The lambdas therefore
    // hold a pointer and their own copies, never references to `sent` or `road`.
    AppServices *services = &app;
    ClosureRecheck::Road road;
    road.kind = UnsettledClosures::Kind::shiftClosure;
    road.component = shiftClosureRecheckComponent;
    road.branchId = sent.branchId;
    road.print = sent.print;
    road.find = [services, sent] { return shiftClosureRecheckFind(services, sent); };
    road.printStored = [services, branchId = sent.branchId](QString closureId) {
        return ShiftClosureReceiptPrinting::printStored(*services, branchId, std::move(closureId));
    };
    road.readFailedLog = QStringLiteral("❌ Shift closures not read for the check: ");
    road.foundLog = QStringLiteral("Shift closure found after all: ");
    road.notMadeLog = QStringLiteral("Shift closure of %1 not made").arg(sent.date);
    road.notMadeText = QStringLiteral("Geprüft: Der Zwischenabschluss für %1 wurde nicht erstellt. Er kann jetzt "
                                      "erneut erstellt werden.")
                           .arg(shiftClosureRecheckStaff(sent.staffNames));
    // This "%1" stays open here, unlike the one in notMadeText, because the reason is known only
    // once printing has failed. The leading space lets the sentence follow another.
    road.printFailedText = QStringLiteral(" Sein Bon wurde nicht gedruckt (%1): ein Tippen auf seine Karte druckt ihn.");
    road.printedText = QStringLiteral(" Sein Bon wurde gedruckt.");
    road.notPrintedText = QStringLiteral(" Ein Tippen auf seine Karte druckt seinen Bon.");
    return ClosureRecheck::settle(app, std::move(road), printNow);
}

void startRoad(AppServices &app) {
    AppServices *services = &app;
    app.unsettledRequests().setRoad(UnsettledKind::shiftClosure,
                                    [services](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
                                        // The entry is decoded when its recheck is asked for, not
                                        // when that recheck runs; one that cannot be decoded gets
                                        // the stand-alone answer for unreadable entries.
                                        const std::optional<SentShiftClosure> sent = SentShiftClosure::read(entry, entry.branch);
                                        if (!sent)
                                            return UnsettledRequests::unreadableEntry();
                                        return [services, sent = *sent] { return settle(*services, sent, false); };
                                    });
}

UnsettledRequests::EntryRules entryRules(AppServices &app) {
    // The decoded closure is discarded on purpose: the rule only needs to know whether fromEntry()
    // throws for the entry.
    return ClosureRecheck::entryRules(
        app, [](const UnsettledRequest &entry) { SentShiftClosure::fromEntry(entry, entry.branch); });
}

} // namespace ShiftClosureRecheck
