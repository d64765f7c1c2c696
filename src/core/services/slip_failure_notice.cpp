/*
 * Tells staff about a slip that failed to print and runs the reprint they ask for. notice() puts a
 * copy of the failed slip into the button's callback, and a tap runs either the slip's own
 * `printAgain` or reprint() as a job. reprint() works in a fixed order: enter the turn, claim the
 * units still unprinted, find a printer, print, then settle the claim by the outcome. Unless the
 * slip was printed or nothing was left to print, it shows an updated message from which staff can
 * try again.
 */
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

// For a toast: " (Terrasse 4)" with its leading space, or nothing when the slip has no table or
// hides it.
QString tableOf(const KitchenSlip &slip) {
    return slip.tableName.isEmpty() || !slip.showTableName ? QString() : QStringLiteral(" (") + slip.tableName + QLatin1Char(')');
}

// Does nothing once one of the run's objects has gone, since Links needs all three as references.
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
    // Declared outside the block below so that the turn is kept until the coroutine ends, covering
    // the claim, the print and the release. Dropped earlier, it would no longer span the time
    // between claiming and settling.
    std::shared_ptr<void> turn;
    if (held) {
        // A send, the checkout or another till may have printed these units since the message
        // came: what is still unprinted is claimed on the cart before it prints.
        QCoro::Task<std::shared_ptr<void>> entering = held->enterTurn();
        turn = co_await std::move(entering);
        // claim() consumes a copy. If it throws, `failed.slip` is still complete for the new
        // message, and nothing has been printed.
        KitchenSlip asFailed = failed.slip;
        try {
            QCoro::Task<KitchenSlip> claiming = held->claim(std::move(asFailed));
            KitchenSlip due = co_await std::move(claiming);
            // From here on the slip holds only what was claimed. If one of three units was printed
            // elsewhere meanwhile, two are printed now, and a further failure message lists two.
            failed.slip = std::move(due);
        } catch (...) {
            Log::line(slipFailureNoticeComponent, failed.slip.title + QStringLiteral(": the table's cart could not be read or written: ") +
                                                      exceptionText(std::current_exception()));
            showAgain(messages, printing, jobs, std::move(failed),
                      QStringLiteral("Der Warenkorb des Tisches konnte nicht gelesen werden – bitte Verbindung prüfen "
                                     "und erneut drucken."));
            co_return;
        }
        // An empty claim means there is nothing to print, so the coroutine ends before a printer
        // is looked for and no new message appears.
        if (failed.slip.items.isEmpty()) {
            Log::line(slipFailureNoticeComponent, failed.slip.title + QStringLiteral(": nothing left unprinted, not printed again"));
            if (messages)
                messages->showToast(slipName(failed.station) + tableOf(failed.slip) +
                                        QStringLiteral(" nicht erneut gedruckt: die Positionen sind bereits gedruckt, "
                                                       "bezahlt oder entfernt"),
                                    ToastType::Info, std::chrono::seconds(4));
            co_return;
        }
    }
    std::optional<SlipTarget> target;
    // The context may have gone while the claim was awaited. `target` then stays empty and the
    // code below still gives the claim back.
    if (printing) {
        // Staff asked for this attempt: a failure a moment ago must not make it give up unseen.
        printing->networkPrinting().availability().forgetFailures();
        target = SlipTarget::of(SlipPrinterRule::SlipRoad::orderScreen, failed.printer);
        // A slip with its own search uses that result alone: if the search finds nothing, the
        // remembered printer is not used as a fallback.
        if (failed.findTarget) {
            QCoro::Task<std::optional<SlipTarget>> finding = failed.findTarget();
            target = co_await std::move(finding);
            if (!target)
                Log::line(slipFailureNoticeComponent, failed.slip.title + QStringLiteral(": still no printer"));
        }
    }
    // This start value stands when nothing could be tried, because the context has gone or no
    // target was found. The code below then handles it like a failed print.
    SlipOutcome outcome = SlipOutcome::noPrinter;
    QString reason;
    if (printing && target) {
        // The reprint is an output of its own.
        const PrintOutput job(*printing);
        // Printing consumes its slip; `failed.slip` is kept for the log and the next message.
        KitchenSlip slip = failed.slip;
        QCoro::Task<SlipOutcome> printingSlip = printKitchenSlip(job, std::move(slip), std::move(*target));
        outcome = co_await std::move(printingSlip);
        // The next message must name the printer of this attempt, which may differ from the one
        // that failed before.
        failed.printerName = job.printer();
        reason = job.verdict().reason;
        Log::line(slipFailureNoticeComponent,
                  failed.slip.title + (outcome == SlipOutcome::printed        ? QStringLiteral(": printed again from the message")
                                       : outcome == SlipOutcome::maybePrinted ? QStringLiteral(": the printer may hold it")
                                                                              : QStringLiteral(": still not printed")));
    }
    if (outcome == SlipOutcome::maybePrinted) {
        // Its units stay counted printed: a claim is kept, and the next reprint prints them as they are.
        failed.maybePrinted = true;
        // ClaimedUnits replaces the cart's claim because its claim() returns the slip unchanged.
        // Asking the cart again would find these units counted as printed and leave nothing for a
        // deliberate reprint.
        if (held)
            failed.held = std::make_shared<ClaimedUnits>();
        showAgain(messages, printing, jobs, std::move(failed));
        co_return;
    }
    // Clears the mark of an earlier uncertain attempt, so that a definite failure now is not shown
    // as perhaps printed.
    failed.maybePrinted = false;
    if (outcome != SlipOutcome::printed) {
        // The claim is given back, so a later send of the table may print the units; what cannot
        // be given back stays with this message alone.
        QString hint = notReadyHint(reason);
        // Released before the message is shown and whether or not it can be shown, so units are
        // given back even if the message center has gone.
        if (held) {
            QCoro::Task<bool> releasing = held->release();
            const bool released = co_await std::move(releasing);
            if (!released) {
                // The units still count as printed on the cart, so the next tap must print them
                // without claiming. The hint about this replaces the printer's reason.
                failed.held = std::make_shared<ClaimedUnits>();
                hint = claimKeptHint();
            }
        }
        showAgain(messages, printing, jobs, std::move(failed), hint);
        co_return;
    }
    if (messages)
        messages->showToast(slipName(failed.station) + QStringLiteral(" wurde gedruckt"), ToastType::Success);
}
} // namespace

// ClaimedUnits stands for units that are already claimed and stay so: there is no turn to wait
// for, and an empty pointer is returned.
QCoro::Task<std::shared_ptr<void>> ClaimedUnits::enterTurn() { co_return std::shared_ptr<void>(); }

QCoro::Task<KitchenSlip> ClaimedUnits::claim(KitchenSlip slip) { co_return slip; }

// False tells reprint() that nothing was given back, so the message keeps the units and shows
// claimKeptHint() after each further failure.
QCoro::Task<bool> ClaimedUnits::release() { co_return false; }

QString claimKeptHint() {
    return QStringLiteral("Der Tisch zählt diese Positionen schon als gedruckt; „Erneut drucken“ druckt sie trotzdem. "
                          "Bitte Drucker prüfen.");
}

QString slipName(Station station) {
    return station == Station::kitchen ? QStringLiteral("Küchenbon") : QStringLiteral("Thekenbon");
}

QString notReadyHint(const QString &notReady) {
    return notReady.isEmpty() ? QString() : notReady + QStringLiteral(". Bitte Drucker prüfen und erneut drucken.");
}

QString title(Station station) { return slipName(station) + QStringLiteral(" nicht gedruckt"); }

QString title(const FailedSlip &failed) {
    const QString slip = slipName(failed.station) +
                         (failed.origin.isEmpty() ? QString() : QStringLiteral(" (") + failed.origin + QLatin1Char(')'));
    // The printer is left out of this title because notice() names it in the last line of the
    // text. A definite failure names it here instead, as in "Küchenbon an Bar nicht gedruckt".
    if (failed.maybePrinted)
        return slip + QStringLiteral(" möglicherweise gedruckt");
    return slip + (failed.printerName.isEmpty() ? QString() : QStringLiteral(" an ") + failed.printerName) +
           QStringLiteral(" nicht gedruckt");
}

// Two colas and a soup for Terrasse 4 give "Terrasse 4: 2x Cola, 1x Suppe".
QString itemsText(const KitchenSlip &slip) {
    QStringList items;
    for (const ReceiptItem &item : slip.items)
        items.append(QString::number(item.quantity) + QStringLiteral("x ") + item.productName);
    const QString list = items.join(QStringLiteral(", "));
    // A kiosk order's slip has no table.
    return slip.tableName.isEmpty() || !slip.showTableName ? list : slip.tableName + QStringLiteral(": ") + list;
}

SnackBar notice(Links links, FailedSlip failed, const QString &hint) {
    SnackBar notice;
    notice.title = title(failed);
    notice.topic = failed.topic;
    QString lastLine = hint.isEmpty() ? QStringLiteral("Bitte Drucker prüfen und erneut drucken.") : hint;
    // A slip that may be on paper overrides the hint: staff must look at the printer before they
    // print again.
    if (failed.maybePrinted)
        lastLine = maybePrintedText(failed.printerName, QStringLiteral("den ") + slipName(failed.station));
    notice.text = itemsText(failed.slip) + QLatin1Char('\n') + lastLine;
    notice.icon = failed.maybePrinted ? QStringLiteral("warning_amber") : QStringLiteral("print_disabled");
    notice.backgroundColor = failed.maybePrinted ? ErrorColors::orange : ErrorColors::red;
    const QPointer<MessageCenter> messages(&links.messages);
    const QPointer<PrintingContext> printing(&links.printing);
    const QPointer<JobRunner> jobs(&links.jobs);
    // The callback owns a copy of the failed slip, but copies share the same `held` object, so a
    // reprint works on the claim state of the original failure.
    notice.action = SnackBarAction{QStringLiteral("Erneut drucken"), [messages, printing, jobs, failed] {
                                       if (!jobs)
                                           return;
                                       // A slip that brings its own way of printing again bypasses
                                       // reprint() altogether, including its claim and its
                                       // follow-up messages.
                                       if (failed.printAgain)
                                           jobs->run(slipFailureNoticeComponent, failed.printAgain);
                                       else
                                           jobs->run(slipFailureNoticeComponent, [messages, printing, jobs, failed] {
                                               return reprint(messages, printing, jobs, failed);
                                           });
                                   }};
    return notice;
}

void show(Links links, FailedSlip failed, const QString &hint) {
    // Title and items are logged before `failed` is moved into the notice.
    Log::line(slipFailureNoticeComponent, QStringLiteral("⚠️ ") + title(failed) + QStringLiteral(" – ") + itemsText(failed.slip));
    // Shown at once, not behind a notice that waits for its action (a guest's QR order): staff
    // are looking at the till now, and the kitchen waits for this.
    links.messages.showSnackBarFirst(notice(links, std::move(failed), hint));
}

} // namespace SlipFailureNotice
