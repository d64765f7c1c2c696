// What a booked checkout leaves behind: the kitchen and bar slips of units never printed, the
// customer receipt, the A4 invoice and the digital receipt link. Each job works on copies; toasts
// show only while the screen is shown.
#include "features/checkout/checkout_output.h"

#include "core/app_services.h"
#include "core/config/api_config.h"
#include "core/error/error_info.h"
#include "core/models/order_output_mode.h"
#include "core/platform/receipt_link_opener.h"
#include "core/platform/share_sheet.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/slip_inputs.h"
#include "core/services/invoice_pdf_print_service.h"
#include "core/services/pos_settings_service.h"
#include "core/services/document_printing.h"
#include "core/services/receipt_link.h"
#include "core/services/receipt_print_notice.h"
#include "core/services/printing/receipt_item_of.h"
#include "core/services/slip_failure_notice.h"
#include "core/services/station_slips.h"
#include "core/utils/job_runner.h"
#include "core/utils/exception_text.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "features/checkout/checkout_toast.h"
#include "shared/widgets/screen_state.h"

#include <QUrl>

namespace {

const QString checkoutOutputComponent = QStringLiteral("CheckoutScreen");

void checkoutOutputLog(const QString &message) { Log::line(checkoutOutputComponent, message); }

void toastIfShown(AppServices &app, const CheckoutProgressLink &screen, const QString &text, ToastType type) {
    if (screen.shown())
        showAppToast(app.messages(), text, type);
}

// Open units (quantity − printed) of each line of the paid cart, as a slip shows them.
QList<StationSlips::Line> unprintedSlipLines(const Cart &cart) {
    QList<StationSlips::Line> lines;
    for (const CartItem &line : cart.items) {
        const int open = line.quantity - line.printedQuantity.value_or(0);
        if (open >= 1)
            lines.append(StationSlips::Line{line.productId, line.tax, receiptItemOf(line, open, ReceiptLineTotal::productOnly)});
    }
    return lines;
}

// How a station's slip ended, in the log. A slip that the station's printer did not take, or for
// which no printer was found, is told to staff in a message that can print it again: after
// payment nothing else will.
void tellSlipOutcome(AppServices &app, const StationSlips::StationResult &station) {
    const QString &title = station.slip.title;
    if (station.outcome == SlipOutcome::noStationPrinter) {
        checkoutOutputLog(QStringLiteral("No ") + title + QStringLiteral(" printer in the settings: ") +
            QString::number(station.slip.items.size()) + QStringLiteral(" line(s) not printed"));
        return;
    }
    if (station.outcome == SlipOutcome::printed) {
        checkoutOutputLog(title + QStringLiteral(": slip printed"));
        return;
    }
    SlipFailureNotice::FailedSlip failed{station.station, station.slip, station.printer};
    failed.printerName = station.printerName;
    if (station.outcome == SlipOutcome::maybePrinted) {
        // Its units stay as the payment left them: the message alone prints it again, when staff ask.
        checkoutOutputLog(title + QStringLiteral(": the printer may hold the slip"));
        failed.maybePrinted = true;
        SlipFailureNotice::show({app.messages(), app.printing(), app.jobs()}, std::move(failed));
        return;
    }
    checkoutOutputLog(title + (station.outcome == SlipOutcome::noPrinter ? QStringLiteral(": no printer found")
                                                                         : QStringLiteral(": the printer did not take the slip")));
    SlipFailureNotice::show({app.messages(), app.printing(), app.jobs()}, std::move(failed),
                            SlipFailureNotice::notReadyHint(station.reason));
}

} // namespace

CheckoutOutput::CheckoutOutput(ScreenState &screen, CheckoutProgress &progress)
    : QObject(&screen), _progress(progress), _screen(screen, progress) {}

QCoro::Task<> CheckoutOutput::printReceipt(AppServices &app, Json reply, CheckoutOutputValues values,
                                            PrintOutput output, CheckoutProgressLink screen) {
    try {
        const CheckoutReceipt::Job job =
            CheckoutReceipt::build(reply, values.receipt, app.clock().now(), app.apiConfig().baseUrl());
        QCoro::Task<ReceiptPrinted> printing = printReceiptJob(app, job, output.job());
        const ReceiptPrinted printed = co_await std::move(printing);
        // The guest is still waiting for it: its message offers it again.
        if (printed.told)
            co_return;
        const ReceiptResult &result = printed.result;
        if (!result.printed) {
            checkoutOutputLog(QStringLiteral("Receipt: no printer configured"));
            toastIfShown(app, screen, receiptResultText(result, ReceiptWording::checkout), ToastType::Warning);
            co_return;
        }
        const bool onPaper = *result.printed;
        checkoutOutputLog(QStringLiteral("Receipt ") + job.receipt.invoiceNumber + (onPaper ? QStringLiteral(" printed") : QStringLiteral(" not printed")));
        toastIfShown(app, screen, receiptResultText(result, ReceiptWording::checkout),
                     onPaper ? ToastType::Success : ToastType::Error);
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        checkoutOutputLog(QStringLiteral("❌ Receipt failed: ") + text);
        toastIfShown(app, screen, QStringLiteral("Fehler beim Drucken: ") + text, ToastType::Error);
    }
}

QCoro::Task<CheckoutOutput::ReceiptPrinted> CheckoutOutput::printReceiptJob(AppServices &app, CheckoutReceipt::Job job,
                                                                             PrintOutput output) {
    ReceiptTarget target;
    target.backend = job.printer;
    target.windowsModel = job.usbModel;
    const ReceiptTarget again = target;
    QCoro::Task<ReceiptResult> printing = printCustomerReceipt(output, job.receipt, std::move(target));
    const ReceiptResult result = co_await std::move(printing);
    const ReceiptPrintNotice::Links links{app.messages(), app.printing(), app.jobs()};
    if (result.maybePrinted) {
        // Never printed again by the till itself: staff look at the printer first.
        ReceiptPrintNotice::show(links, ReceiptPrintNotice::MaybePrinted{job.receipt, again, result.printerName});
        co_return ReceiptPrinted{result, true};
    }
    if (ReceiptPrintNotice::notPrintedOnTheSpooler(result)) {
        ReceiptPrintNotice::show(links, ReceiptPrintNotice::NotPrinted{job.receipt, again,
                                                                       ReceiptPrintNotice::notPrintedReason(result)});
        co_return ReceiptPrinted{result, true};
    }
    co_return ReceiptPrinted{result, false};
}

QCoro::Task<> CheckoutOutput::printKitchenReceiptsForUnprintedItems(AppServices &app, CheckoutOutputValues values,
                                                                     PrintOutput output) {
    const std::optional<Cart> &screenCart = values.receipt.cart;
    if (!screenCart || screenCart->items.isEmpty() || values.receipt.isKioskMode)
        co_return;
    try {
        const SlipInputs::FailureNote staffUnknown = [](const QString &reason) {
            checkoutOutputLog(QStringLiteral("Slips: staff unknown: ") + reason);
        };
        const SlipInputs::Values inputs = co_await SlipInputs::read(app.posSettingsService(), app.currentStaff(),
                                                                    values.branch, unknownStaffName, staffUnknown);
        const POSSettings &settings = inputs.settings;
        if (!OrderOutputMode::printsSlips(settings, OrderOutputMode::SlipRoad::afterPayment)) {
            checkoutOutputLog(QStringLiteral("Slips: the monitor shows the items (mode ") + OrderOutputMode::effective(settings) +
                QLatin1Char(')'));
            co_return;
        }
        if (!settings.kitchenPrinter && !settings.barPrinter) {
            checkoutOutputLog(QStringLiteral("Slips: no kitchen or bar printer in the settings"));
            co_return;
        }
        // Without the catalogue each line goes by its own rate: the slips still print.
        const SlipInputs::FailureNote catalogueMissing = [](const QString &reason) {
            checkoutOutputLog(QStringLiteral("Slips: catalogue not loaded, lines go by their own rates: ") + reason);
        };
        const CatalogueDataProvider::Value catalogue =
            co_await SlipInputs::catalogueOrNone(app.catalogueData(), catalogueMissing);
        // The units of this checkout that no slip has shown, as the screen loaded them before the
        // booking (for a split part: its parked lines). A cart read now would be the wrong one:
        // the pay step has just saved it as "checkout" (also when its slips failed), the backend
        // may have removed the paid cart, and a split part is only some of the seat's units.
        QList<StationSlips::Line> lines = unprintedSlipLines(*screenCart);
        const StationSlips::Header header{inputs.staffName, StationSlips::tableName(values.seatName, values.seat),
                                          !values.receipt.isKioskMode};
        // After payment exactly 10 % goes to the kitchen, every other rate to the bar; the
        // kitchen's slip prints first.
        QCoro::Task<QList<StationSlips::StationResult>> printing = StationSlips::printOrderSlips(
            output, settings, std::move(lines), catalogue.get(), header, SlipStation::Routing::kitchenAtTenPercent,
            StationSlips::StationOrder::kitchenThenBar);
        const QList<StationSlips::StationResult> stations = co_await std::move(printing);
        if (stations.isEmpty())
            checkoutOutputLog(QStringLiteral("Slips: every unit was printed before"));
        for (const StationSlips::StationResult &station : stations)
            tellSlipOutcome(app, station);
    } catch (...) {
        checkoutOutputLog(QStringLiteral("❌ Slips failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<> CheckoutOutput::printInvoicePdf(AppServices &app, Json reply, CheckoutProgressLink screen) {
    QString number;
    const auto it = reply.is_object() ? reply.find("invoiceNumber") : reply.end();
    if (it != reply.end() && !it->is_null())
        number = JsonText::asText(*it);
    try {
        InvoicePdfPrintService service(app.apiClient(), app.pdfPrintDialog());
        co_await service.printInvoice(number);
        toastIfShown(app, screen, QStringLiteral("A4 Rechnung wurde an den Systemdruck übergeben"), ToastType::Success);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        toastIfShown(app, screen, QStringLiteral("Fehler beim A4-Druck: ") + exceptionText(error), ToastType::Error);
        std::rethrow_exception(error);
    }
}

QCoro::Task<> CheckoutOutput::shareDigitalReceipt(AppServices &app, Json reply, QString mode,
                                                   CheckoutProgressLink screen) {
    try {
        const JsonReader values(reply, QStringLiteral("checkout"));
        const QString invoiceNumber = values.optionalString(QStringLiteral("invoiceNumber"), QStringLiteral("N/A"));
        const QString hash = values.optionalString(QStringLiteral("receiptHash"));
        const QString link =
            ReceiptLink::buildReceiptUrl(app.apiConfig().baseUrl(), invoiceNumber, hash);
        const QString message = ReceiptLink::message(invoiceNumber, link);
        const QString channelLink = ReceiptLink::channelLink(mode, invoiceNumber, message);
        bool opened = false;
        if (!channelLink.isEmpty()) {
            const QUrl url = QUrl::fromEncoded(channelLink.toLatin1(), QUrl::StrictMode);
            ReceiptLinkOpener &opener = app.receiptLinkOpener();
            if (co_await opener.canOpen(url))
                opened = opener.open(url);
            if (!opened)
                checkoutOutputLog(QStringLiteral("No program for ") + mode + QStringLiteral(": the share sheet takes the link"));
        }
        if (!opened) {
            QCoro::Task<> sharing = app.shareSheet().share(message, ReceiptLink::subject(invoiceNumber));
            co_await std::move(sharing);
        }
        if (screen.shown())
            CheckoutToast::toast(app.messages(), QStringLiteral("✅ Rechnung wurde geteilt"), CheckoutToast::successGreen);
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        checkoutOutputLog(QStringLiteral("❌ Sharing failed: ") + text);
        if (screen.shown())
            CheckoutToast::toast(app.messages(), QStringLiteral("Fehler beim Teilen: ") + text, ErrorColors::red);
    }
}
