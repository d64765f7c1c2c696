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

namespace {
const QString shiftClosureRecheckComponent = QStringLiteral("ShiftClosure");

QString shiftClosureRecheckStaff(const QStringList &names) {
    return names.isEmpty() ? QStringLiteral("ohne Namen") : names.join(QStringLiteral(", "));
}

// Staff's "Bon drucken" of a closure found after a restart.
QCoro::Task<> shiftClosureRecheckPrint(AppServices *app, QString branchId, QString closureId) {
    QCoro::Task<std::optional<QString>> printing = ShiftClosureReceiptPrinting::printStored(*app, branchId, closureId);
    const std::optional<QString> problem = co_await std::move(printing);
    if (problem)
        showAppToast(app->messages(), *problem, ToastType::Error);
}
} // namespace

Json SentShiftClosure::details() const {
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

namespace ShiftClosureRecheck {

const CheckedFirstForm &askFirstForm() {
    static const CheckedFirstForm form{
        QStringLiteral("closure-shift"), UnsettledKind::shiftClosure, QStringLiteral("der Zwischenabschluss"),
        QStringLiteral("in der Liste der Zwischenabschlüsse"),
        QStringLiteral("Beim letzten Zwischenabschluss ist unklar geblieben, ob er erstellt wurde. Bitte zuerst in der "
                       "Liste der Zwischenabschlüsse prüfen und nur erneut erstellen, wenn er dort fehlt.")};
    return form;
}

std::optional<ShiftClosureHistoryEntry> findSent(const ShiftClosureHistory &history, const SentShiftClosure &sent) {
    QStringList wanted = sent.staffNames;
    wanted.sort();
    for (const ShiftClosureHistoryEntry &entry : history) {
        QStringList named = entry.staffNames;
        named.sort();
        if (!sent.before.contains(entry.id) && named == wanted && isClosingDay(entry.date, sent.date))
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, SentShiftClosure sent, bool printNow) {
    KeyedCache<ShiftClosureHistory> &stored = app.shiftClosureProviders().history();
    // Through the cache, so a screen that shows the list shows this read too.
    stored.invalidate(sent.branchId);
    ShiftClosureHistory history;
    try {
        history = co_await stored.read(sent.branchId);
    } catch (...) {
        Log::line(shiftClosureRecheckComponent, QStringLiteral("❌ Shift closures not read for the check: ") +
                                                    caughtErrorText(std::current_exception()));
        co_return UnsettledClosures::Reread::readAgain;
    }
    UnsettledClosures &closures = app.unsettledClosures();
    // Ended meanwhile (the till changed server): its outcome is not this server's to tell.
    if (!closures.isHeld(UnsettledClosures::Kind::shiftClosure, sent.branchId))
        co_return UnsettledClosures::Reread::settled;
    // Out of the record before anything acts on it: a restart must not tell or print it again.
    if (!closures.release(UnsettledClosures::Kind::shiftClosure, sent.branchId))
        co_return UnsettledClosures::Reread::readAgain;
    const QString topic = UnsettledClosures::keyOf(UnsettledClosures::Kind::shiftClosure, sent.branchId);
    const std::optional<ShiftClosureHistoryEntry> found = findSent(history, sent);
    if (!found) {
        Log::line(shiftClosureRecheckComponent, QStringLiteral("Shift closure of %1 not made").arg(sent.date));
        showSettlingMessage(app.messages(), topic,
                            QStringLiteral("Geprüft: Der Zwischenabschluss für %1 wurde nicht erstellt. Er kann "
                                           "jetzt erneut erstellt werden.")
                                .arg(shiftClosureRecheckStaff(sent.staffNames)),
                            ErrorColors::orange, QStringLiteral("info_outline"));
        co_return UnsettledClosures::Reread::settled;
    }
    Log::line(shiftClosureRecheckComponent, QStringLiteral("Shift closure found after all: ") + found->id);
    // Named as its card shows it.
    const QVariantMap card = ShiftClosureViewModel::historyCard(*found);
    QString when = card.value(QStringLiteral("title")).toString();
    if (const QString time = card.value(QStringLiteral("time")).toString(); !time.isEmpty())
        when += QStringLiteral(", ") + time + QStringLiteral(" Uhr");
    QString text = QStringLiteral("Geprüft: Der Zwischenabschluss vom %1 (%2) wurde erstellt.")
                       .arg(when, card.value(QStringLiteral("subtitle")).toString());
    if (sent.print && !printNow) {
        // A restarted till prints nothing by itself: staff decide whether the report is wanted now.
        AppServices *services = &app;
        const QString branchId = sent.branchId;
        const QString closureId = found->id;
        SnackBar message;
        message.text = text + QStringLiteral(" Sein Bon wurde nicht gedruckt: „Bon drucken“ druckt ihn.");
        message.backgroundColor = successGreen;
        message.icon = QStringLiteral("check_circle");
        message.topic = topic;
        message.action = SnackBarAction{QStringLiteral("Bon drucken"), [services, branchId, closureId] {
                                            services->jobs().run(shiftClosureRecheckComponent, [services, branchId, closureId] {
                                                return shiftClosureRecheckPrint(services, branchId, closureId);
                                            });
                                        }};
        app.messages().showSnackBarFirst(message);
        co_return UnsettledClosures::Reread::settled;
    }
    std::optional<QString> problem;
    if (sent.print) {
        problem = co_await ShiftClosureReceiptPrinting::printStored(app, sent.branchId, found->id);
        text += problem ? QStringLiteral(" Sein Bon wurde nicht gedruckt (%1): ein Tippen auf seine Karte druckt ihn.")
                              .arg(*problem)
                        : QStringLiteral(" Sein Bon wurde gedruckt.");
    } else {
        text += QStringLiteral(" Ein Tippen auf seine Karte druckt seinen Bon.");
    }
    // A receipt that did not print is told in orange: staff still have to print it.
    showSettlingMessage(app.messages(), topic, text, problem ? ErrorColors::orange : successGreen,
                        problem ? QStringLiteral("warning_amber") : QStringLiteral("check_circle"));
    co_return UnsettledClosures::Reread::settled;
}

void startRoad(AppServices &app) {
    AppServices *services = &app;
    app.unsettledRequests().setRoad(UnsettledKind::shiftClosure,
                                    [services](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
                                        const SentShiftClosure sent = SentShiftClosure::fromEntry(entry, entry.branch);
                                        return [services, sent] { return settle(*services, sent, false); };
                                    });
}

} // namespace ShiftClosureRecheck
