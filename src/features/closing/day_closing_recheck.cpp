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

namespace {
const QString dayClosingRecheckComponent = QStringLiteral("Closing");

QString dayClosingRecheckTopic(const SentDayClosing &sent) {
    return UnsettledClosures::keyOf(UnsettledClosures::Kind::dayClosing, sent.branchId);
}

QString sentDay(const SentDayClosing &sent) {
    return QDate::fromString(sent.date, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
}

// Staff's "Bon drucken" of a closing found after a restart.
QCoro::Task<> dayClosingRecheckPrint(AppServices *app, QString branchId, QString turnoverId) {
    QCoro::Task<std::optional<QString>> printing = TurnoverReceiptPrinting::printStored(*app, branchId, turnoverId);
    const std::optional<QString> problem = co_await std::move(printing);
    if (problem)
        showAppToast(app->messages(), *problem, ToastType::Error);
}
} // namespace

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

namespace DayClosingRecheck {

const CheckedFirstForm &askFirstForm() {
    static const CheckedFirstForm form{
        QStringLiteral("closure-day"), UnsettledKind::dayClosing, QStringLiteral("der Tagesabschluss"),
        QStringLiteral("unter „Bisherige Abschlüsse“"),
        QStringLiteral("Beim letzten Tagesabschluss ist unklar geblieben, ob er erstellt wurde. Bitte zuerst unter "
                       "„Bisherige Abschlüsse“ prüfen und nur erneut erstellen, wenn er dort fehlt.")};
    return form;
}

std::optional<TurnoverHistoryEntry> findSent(const TurnoverHistory &history, const SentDayClosing &sent) {
    for (const TurnoverHistoryEntry &entry : history) {
        if (!sent.before.contains(entry.id) && !entry.isAutomated && entry.staffName == sent.staffName &&
            isClosingDay(entry.date, sent.date))
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, SentDayClosing sent, bool printNow) {
    ClosingProviders &providers = app.closingProviders();
    KeyedCache<TurnoverHistory> &stored = providers.turnoverHistory();
    // Through the cache, so a screen that shows the list shows this read too.
    stored.invalidate(sent.branchId);
    TurnoverHistory history;
    try {
        history = co_await stored.read(sent.branchId);
    } catch (...) {
        Log::line(dayClosingRecheckComponent, QStringLiteral("❌ Stored closings not read for the check: ") +
                                                  caughtErrorText(std::current_exception()));
        co_return UnsettledClosures::Reread::readAgain;
    }
    // The day's open figures change with a closing made and show the check's result.
    providers.closingData().invalidateAll();
    UnsettledClosures &closures = app.unsettledClosures();
    // Ended meanwhile (the till changed server): its outcome is not this server's to tell.
    if (!closures.isHeld(UnsettledClosures::Kind::dayClosing, sent.branchId))
        co_return UnsettledClosures::Reread::settled;
    // Out of the record before anything acts on it: a restart must not tell or print it again.
    if (!closures.release(UnsettledClosures::Kind::dayClosing, sent.branchId))
        co_return UnsettledClosures::Reread::readAgain;
    const QString topic = dayClosingRecheckTopic(sent);
    const std::optional<TurnoverHistoryEntry> found = findSent(history, sent);
    if (!found) {
        Log::line(dayClosingRecheckComponent, QStringLiteral("Day closing of %1 not made").arg(sent.date));
        showSettlingMessage(app.messages(), topic,
                            QStringLiteral("Geprüft: Der Tagesabschluss für den %1 wurde nicht erstellt. Er kann "
                                           "jetzt erneut erstellt werden.")
                                .arg(sentDay(sent)),
                            ErrorColors::orange, QStringLiteral("info_outline"));
        co_return UnsettledClosures::Reread::settled;
    }
    Log::line(dayClosingRecheckComponent, QStringLiteral("Day closing found after all: ") + found->id);
    QString text = QStringLiteral("Geprüft: Der Tagesabschluss %1 von %2 wurde erstellt.")
                       .arg(formatTurnoverDateRange(*found, app.clock().now()), found->staffName);
    if (sent.print && !printNow) {
        // A restarted till prints nothing by itself: staff decide whether the report is wanted now.
        AppServices *services = &app;
        const QString branchId = sent.branchId;
        const QString turnoverId = found->id;
        SnackBar message;
        message.text = text + QStringLiteral(" Sein Bon wurde nicht gedruckt: „Bon drucken“ druckt ihn.");
        message.backgroundColor = successGreen;
        message.icon = QStringLiteral("check_circle");
        message.topic = topic;
        message.action = SnackBarAction{QStringLiteral("Bon drucken"), [services, branchId, turnoverId] {
                                            services->jobs().run(dayClosingRecheckComponent, [services, branchId, turnoverId] {
                                                return dayClosingRecheckPrint(services, branchId, turnoverId);
                                            });
                                        }};
        app.messages().showSnackBarFirst(message);
        co_return UnsettledClosures::Reread::settled;
    }
    std::optional<QString> problem;
    if (sent.print) {
        problem = co_await TurnoverReceiptPrinting::printStored(app, sent.branchId, found->id);
        text += problem ? QStringLiteral(" Sein Bon wurde nicht gedruckt (%1): bitte über „Bon drucken“ auf seiner "
                                         "Karte drucken.")
                              .arg(*problem)
                        : QStringLiteral(" Sein Bon wurde gedruckt.");
    } else {
        text += QStringLiteral(" Sein Bon lässt sich über „Bon drucken“ auf seiner Karte drucken.");
    }
    // A receipt that did not print is told in orange: staff still have to print it.
    showSettlingMessage(app.messages(), topic, text, problem ? ErrorColors::orange : successGreen,
                        problem ? QStringLiteral("warning_amber") : QStringLiteral("check_circle"));
    co_return UnsettledClosures::Reread::settled;
}

void startRoad(AppServices &app) {
    AppServices *services = &app;
    app.unsettledRequests().setRoad(UnsettledKind::dayClosing,
                                    [services](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
                                        const SentDayClosing sent = SentDayClosing::fromEntry(entry, entry.branch);
                                        return [services, sent] { return settle(*services, sent, false); };
                                    });
}

} // namespace DayClosingRecheck
