/*
 * Settles a closure whose create reply proved nothing, by looking for it among the stored
 * closures. The entry stays in the record until a read succeeds, then leaves it before any message
 * or print. From there the road's texts and callbacks decide what staff are told and whether the
 * receipt is printed at once, offered as a button or left out. The result tells the record's owner
 * whether to read again.
 */
#include "shared/closures/closure_recheck.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/settling_message.h"
#include "core/error/snack_text.h"
#include "core/network/api_client.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"

namespace {

using PrintStored = std::function<QCoro::Task<std::optional<QString>>(QString)>;

// Staff's "Bon drucken" of a closure found after a restart.
QCoro::Task<> closureRecheckPrint(AppServices *app, PrintStored printStored, QString closureId) {
    // The callback and id are parameters by value, so the coroutine keeps its own copies while the
    // print is awaited, even after the message's action has returned.
    QCoro::Task<std::optional<QString>> printing = printStored(closureId);
    const std::optional<QString> problem = co_await std::move(printing);
    if (problem)
        showAppToast(app->messages(), *problem, ToastType::Error);
}

} // namespace

namespace ClosureRecheck {

CheckedFirstForm askFirstForm(QString id, UnsettledKind kind, const QString &name, const QString &whereToCheck) {
    // The name is put behind "der" and "Beim letzten", so it must be a masculine German noun;
    // whereToCheck stands mid-sentence after "Bitte zuerst".
    return CheckedFirstForm{
        .id = std::move(id),
        .kind = kind,
        .what = QStringLiteral("der ") + name,
        .whereToCheck = whereToCheck,
        .unclear = QStringLiteral("Beim letzten %1 ist unklar geblieben, ob er erstellt wurde.").arg(name),
        .checkThen = QStringLiteral("Bitte zuerst %1 prüfen und nur erneut erstellen, wenn er dort fehlt.")
                         .arg(whereToCheck),
        .last = QStringLiteral("Der letzte ") + name};
}

UnsettledRequests::EntryRules entryRules(AppServices &app, std::function<void(const UnsettledRequest &)> check) {
    UnsettledRequests::EntryRules rules;
    rules.check = std::move(check);
    // The app is captured by reference and must outlive these rules. The timeout is read at each
    // call, so the time follows the setting in force then.
    rules.readAt = [&app](const UnsettledRequest &, const QDateTime &sentAt) {
        return RecheckTimers::recheckAt(sentAt, app.apiClient().receiveTimeout());
    };
    return rules;
}

// The road is taken by value because find and the print suspend, and its texts and callbacks are
// needed afterwards. printNow only matters when the road prints at all; false turns the print into
// an offer.
QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, Road road, bool printNow) {
    std::optional<Found> found;
    try {
        // An empty result is an answer: the read worked and the closure is not there. A failed
        // read throws instead, and must not be taken for "not made", or staff could create the
        // closure twice.
        QCoro::Task<std::optional<Found>> finding = road.find();
        found = co_await std::move(finding);
    } catch (...) {
        // Nothing is released here, so the branch stays held until a later read gives an answer.
        Log::line(road.component, road.readFailedLog + caughtErrorText(std::current_exception()));
        co_return UnsettledClosures::Reread::readAgain;
    }
    UnsettledClosures &closures = app.unsettledClosures();
    // Ended meanwhile (the till changed server): its outcome is not this server's to tell.
    if (!closures.isHeld(road.kind, road.branchId))
        co_return UnsettledClosures::Reread::settled;
    // Out of the record before anything acts on it: a restart must not tell or print it again.
    if (!closures.release(road.kind, road.branchId))
        co_return UnsettledClosures::Reread::readAgain;
    // The same key as the waiting message of ClosureCreate::holdUntilSettled, so wait and outcome
    // share one topic.
    const QString topic = UnsettledClosures::keyOf(road.kind, road.branchId);
    if (!found) {
        Log::line(road.component, road.notMadeLog);
        showSettlingMessage(app.messages(), topic, road.notMadeText, ErrorColors::orange,
                            QStringLiteral("info_outline"));
        co_return UnsettledClosures::Reread::settled;
    }
    Log::line(road.component, road.foundLog + found->id);
    QString text = found->text;
    if (road.print && !printNow) {
        // A restarted till prints nothing by itself: staff decide whether the report is wanted now.
        AppServices *services = &app;
        // Copied out of the road, which ends with this coroutine, while staff may press the button
        // much later.
        const QString component = road.component;
        const PrintStored printStored = road.printStored;
        const QString closureId = found->id;
        SnackBar message;
        message.text = text + QStringLiteral(" Sein Bon wurde nicht gedruckt: „Bon drucken“ druckt ihn.");
        message.backgroundColor = successGreen;
        message.icon = QStringLiteral("check_circle");
        message.topic = topic;
        message.action = SnackBarAction{QStringLiteral("Bon drucken"), [services, component, printStored, closureId] {
                                            services->jobs().run(component, [services, printStored, closureId] {
                                                return closureRecheckPrint(services, printStored, closureId);
                                            });
                                        }};
        app.messages().showSnackBarFirst(message);
        co_return UnsettledClosures::Reread::settled;
    }
    // Stays empty when the road does not print, so a receipt left out on purpose is told in green
    // like a printed one.
    std::optional<QString> problem;
    if (road.print) {
        QCoro::Task<std::optional<QString>> printing = road.printStored(found->id);
        // The closure is already out of the record, so a failed print is not retried here; its
        // reason goes into the text through the placeholder in printFailedText.
        problem = co_await std::move(printing);
        text += problem ? road.printFailedText.arg(*problem) : road.printedText;
    } else {
        text += road.notPrintedText;
    }
    // A receipt that did not print is told in orange: staff still have to print it.
    showSettlingMessage(app.messages(), topic, text, problem ? ErrorColors::orange : successGreen,
                        problem ? QStringLiteral("warning_amber") : QStringLiteral("check_circle"));
    // Settled even when the print failed: the closure's existence was the open question, and that
    // is answered.
    co_return UnsettledClosures::Reread::settled;
}

} // namespace ClosureRecheck
