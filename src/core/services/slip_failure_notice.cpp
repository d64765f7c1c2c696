#include "core/services/slip_failure_notice.h"

#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/services/document_printing.h"
#include "core/services/printing_context.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"

#include <QPointer>
#include <QStringList>

namespace SlipFailureNotice {
namespace {
const QString slipFailureNoticeComponent = QStringLiteral("SlipFailure");

QString tableOf(const KitchenSlip &slip) {
    return slip.tableName.isEmpty() || !slip.showTableName ? QString() : QStringLiteral(" (") + slip.tableName + QLatin1Char(')');
}

void showAgain(const QPointer<MessageCenter> &messages, const QPointer<PrintingContext> &printing,
               const QPointer<JobRunner> &jobs, FailedSlip failed, const QString &hint = {}) {
    if (messages && printing && jobs)
        show(Links{*messages, *printing, *jobs}, std::move(failed), hint);
}

QCoro::Task<> reprint(QPointer<MessageCenter> messages, QPointer<PrintingContext> printing,
                      QPointer<JobRunner> jobs, FailedSlip failed) {
    if (!printing)
        co_return;
    const std::shared_ptr<HeldUnits> held = failed.held;
    if (held) {
        // A send or the checkout may have printed these units since the message came.
        KitchenSlip asFailed = failed.slip;
        try {
            KitchenSlip due = co_await held->stillUnprinted(std::move(asFailed));
            failed.slip = std::move(due);
        } catch (...) {
            Log::line(slipFailureNoticeComponent, failed.slip.title + QStringLiteral(": the table's cart could not be read: ") +
                                                      exceptionText(std::current_exception()));
            showAgain(messages, printing, jobs, std::move(failed),
                      QStringLiteral("Der Warenkorb des Tisches konnte nicht gelesen werden – bitte Verbindung prüfen "
                                     "und erneut drucken."));
            co_return;
        }
        if (failed.slip.items.isEmpty()) {
            Log::line(slipFailureNoticeComponent, failed.slip.title + QStringLiteral(": nothing left unprinted, not printed again"));
            if (messages)
                messages->showToast(slipName(failed.station) + tableOf(failed.slip) +
                                        QStringLiteral(" nicht erneut gedruckt: die Positionen sind bereits gedruckt, "
                                                       "bezahlt oder entfernt"),
                                    ToastType::Info, std::chrono::seconds(4));
            co_return;
        }
        if (!printing)
            co_return;
    }
    // Staff asked for this attempt: a failure a moment ago must not make it give up unseen.
    printing->networkPrinting().availability().forgetFailures();
    KitchenSlip slip = failed.slip;
    const std::shared_ptr<SpoolerWait> wait = SpoolerWait::create();
    SlipTarget target = SlipTarget::stationChoice(failed.printer, wait);
    if (failed.findTarget) {
        QCoro::Task<std::optional<SlipTarget>> finding = failed.findTarget();
        std::optional<SlipTarget> found = co_await std::move(finding);
        if (!found) {
            Log::line(slipFailureNoticeComponent, failed.slip.title + QStringLiteral(": still no printer"));
            showAgain(messages, printing, jobs, std::move(failed));
            co_return;
        }
        target = std::move(*found);
    }
    if (!printing)
        co_return;
    const SlipOutcome outcome = co_await printKitchenSlip(*printing, std::move(slip), std::move(target));
    const bool printed = outcome == SlipOutcome::printed;
    Log::line(slipFailureNoticeComponent, failed.slip.title + (printed ? QStringLiteral(": printed again from the message")
                                                                       : QStringLiteral(": still not printed")));
    if (!printed) {
        showAgain(messages, printing, jobs, std::move(failed), notReadyHint(wait->notReady()));
        co_return;
    }
    if (held)
        co_await held->markPrinted();
    if (messages)
        messages->showToast(slipName(failed.station) + QStringLiteral(" wurde gedruckt"), ToastType::Success);
}
} // namespace

QString slipName(Station station) {
    return station == Station::kitchen ? QStringLiteral("Küchenbon") : QStringLiteral("Thekenbon");
}

QString notReadyHint(const QString &notReady) {
    return notReady.isEmpty() ? QString() : notReady + QStringLiteral(". Bitte Drucker prüfen und erneut drucken.");
}

QString title(Station station) { return slipName(station) + QStringLiteral(" nicht gedruckt"); }

QString itemsText(const KitchenSlip &slip) {
    QStringList items;
    for (const ReceiptItem &item : slip.items)
        items.append(QString::number(item.quantity) + QStringLiteral("x ") + item.productName);
    const QString list = items.join(QStringLiteral(", "));
    // A kiosk order's slip has no table.
    return slip.tableName.isEmpty() || !slip.showTableName ? list : slip.tableName + QStringLiteral(": ") + list;
}

void show(Links links, FailedSlip failed, const QString &hint) {
    Log::line(slipFailureNoticeComponent, QStringLiteral("⚠️ ") + title(failed.station) +
                                              (failed.origin.isEmpty() ? QString() : QStringLiteral(" (") + failed.origin + QLatin1Char(')')) +
                                              QStringLiteral(" – ") +
                                              itemsText(failed.slip));
    SnackBar notice;
    notice.title = title(failed.station) + (failed.origin.isEmpty() ? QString() : QStringLiteral(" – ") + failed.origin);
    notice.topic = failed.topic;
    notice.text = itemsText(failed.slip) + QLatin1Char('\n') +
                  (hint.isEmpty() ? QStringLiteral("Bitte Drucker prüfen und erneut drucken.") : hint);
    notice.icon = QStringLiteral("print_disabled");
    notice.backgroundColor = ErrorColors::red;
    const QPointer<MessageCenter> messages(&links.messages);
    const QPointer<PrintingContext> printing(&links.printing);
    const QPointer<JobRunner> jobs(&links.jobs);
    notice.action = SnackBarAction{QStringLiteral("Erneut drucken"), [messages, printing, jobs, failed] {
                                       if (!jobs)
                                           return;
                                       if (failed.printAgain)
                                           jobs->run(slipFailureNoticeComponent, failed.printAgain);
                                       else
                                           jobs->run(slipFailureNoticeComponent, [messages, printing, jobs, failed] {
                                               return reprint(messages, printing, jobs, failed);
                                           });
                                   }};
    // Shown at once, not behind a notice that waits for its action (a guest's QR order): staff
    // are looking at the till now, and the kitchen waits for this.
    links.messages.showSnackBarFirst(notice);
}

} // namespace SlipFailureNotice
