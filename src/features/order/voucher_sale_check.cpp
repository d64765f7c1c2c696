#include "features/order/voucher_sale_check.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/auth/staff_identity.h"
#include "core/config/api_config.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/models/order.h"
#include "core/network/api_client.h"
#include "core/services/branch_order_list.h"
#include "core/providers/current_staff_provider.h"
#include "core/services/closing_receipt_printing.h"
#include "core/services/printer_provider.h"
#include "core/services/receipt_print_notice.h"
#include "core/utils/clock.h"
#include "core/utils/currency_text.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "shared/widgets/checked_first_gates.h"

#include <cmath>

namespace {

const QString voucherSaleCheckComponent = QStringLiteral("OrderScreen");

void voucherSaleCheckLog(const QString &message) { Log::line(voucherSaleCheckComponent, message); }

QString voucherSaleCheckKey(const QString &branchId) {
    return CheckedFirstGates::keyOf(VoucherSaleCheck::gateForm().id, branchId);
}

QString voucherSaleCheckClock(const QDateTime &at) {
    return RecheckTimers::clockText(at);
}

// The one message about the sale being checked: a newer word on it takes the older one's place.
void voucherSaleCheckTell(AppServices &app, const QString &branchId, const QString &text, const QColor &colour,
                          const QString &icon) {
    SnackBar snackBar;
    snackBar.text = text;
    snackBar.title = QStringLiteral("Gutscheinverkauf");
    snackBar.backgroundColor = colour;
    snackBar.action = SnackBarAction{QStringLiteral("OK"), {}};
    snackBar.icon = icon;
    snackBar.topic = QStringLiteral("voucher-sale-check:") + voucherSaleCheckKey(branchId);
    app.messages().showSnackBarFirst(snackBar);
}

// The look at the time the sale can no longer land.
QCoro::Task<> voucherSaleCheckAtTheTime(AppServices &app, PendingVoucherSale sale) {
    co_await VoucherSaleCheck::lookAgain(app, std::move(sale), true);
}

} // namespace

namespace VoucherSaleCheck {

const CheckedFirstForm &gateForm() {
    static const CheckedFirstForm form{QStringLiteral("voucher-sale"), QStringLiteral("der Gutschein"),
                                       QStringLiteral("unter „Rechnungen“ bzw. in der „Administration“")};
    return form;
}

QCoro::Task<Look> lookInOrderHistory(AppServices &app, QString branchId, QString seatId, QDateTime sentAt,
                                     double amount) {
    const QString seat = seatId.section(QLatin1Char('/'), -1);
    QList<Order> matches;
    try {
        QCoro::Task<OrderListRead> reading = readBranchOrderList(app.apiClient(), branchId);
        const OrderListRead read = co_await std::move(reading);
        // The backend dates its invoices to the second.
        const QDateTime sent = sentAt.addMSecs(-sentAt.time().msec());
        if (!read.unreadable.isEmpty()) {
            // An unreadable invoice may be the sale: neither finding nor missing it is certain.
            voucherSaleCheckLog(QStringLiteral("Order history has %1 unreadable invoice(s) after a voucher sale")
                                    .arg(read.unreadable.size()));
            const Look unclear;
            co_return unclear;
        }
        for (const Order &order : read.orders) {
            if (order.seatId.section(QLatin1Char('/'), -1) == seat && !order.isCanceled &&
                std::llround(order.total * 100) == std::llround(amount * 100) && order.createdAtDate() >= sent)
                matches.append(order);
        }
    } catch (...) {
        voucherSaleCheckLog(QStringLiteral("Order history not read after a voucher sale: ") +
                            exceptionText(std::current_exception()));
        const Look unclear;
        co_return unclear;
    }
    voucherSaleCheckLog(QStringLiteral("Voucher sales of %1 since the lost reply: %2").arg(seat).arg(matches.size()));
    Look look;
    if (matches.isEmpty())
        look.outcome = Look::Outcome::notThere;
    if (matches.size() != 1)
        co_return look;
    const Order &order = matches.first();
    Json sale = Json::object();
    // The invoice's one line names the voucher ("Gutschein GUT-2026-0101").
    const QString prefix = QStringLiteral("Gutschein ");
    if (!order.items.isEmpty() && order.items.first().productName.startsWith(prefix))
        sale["code"] = order.items.first().productName.mid(prefix.size()).trimmed().toStdString();
    sale["invoiceNumber"] = order.fullInvoiceNumber().toStdString();
    sale["amount"] = order.total;
    look.outcome = Look::Outcome::sold;
    look.sale = std::move(sale);
    co_return look;
}

QDateTime settledAt(AppServices &app, const QDateTime &sentAt) {
    return RecheckTimers::recheckAt(sentAt, app.apiClient().receiveTimeout());
}

void keepOpen(AppServices &app, const PendingVoucherSale &sale) {
    const QDateTime at = settledAt(app, sale.sentAt);
    const CheckedFirstGuard gate(app, gateForm(), sale.branchId);
    const QString until = voucherSaleCheckClock(at);
    if (sale.type != QLatin1String("value")) {
        // A percentage voucher is no invoice: nothing to look at, only the wait.
        gate.holdUntil(sale.send, at, {},
                       QStringLiteral("Der Server kann den letzten Verkauf noch verspätet buchen: bitte bis %1 Uhr "
                                      "warten, dann %2 prüfen. Bis dahin wird nichts erneut gesendet.")
                           .arg(until, gateForm().whereToCheck));
        return;
    }
    AppServices *services = &app;
    gate.holdUntil(sale.send, at, [services, sale] { return lookAgain(*services, sale, false); },
                   QStringLiteral("Der letzte Verkauf ist unter „Rechnungen“ noch nicht zu sehen. Der Server kann ihn "
                                  "aber noch verspätet buchen: bitte bis %1 Uhr warten, dann sieht die Kasse noch "
                                  "einmal nach. Bis dahin wird nichts erneut gesendet.")
                       .arg(until));
    app.rechecks().schedule(voucherSaleCheckKey(sale.branchId), at, [services, sale] {
        services->jobs().run(voucherSaleCheckComponent,
                             [services, sale] { return voucherSaleCheckAtTheTime(*services, sale); });
    });
}

void tellUnknown(AppServices &app, const QString &branchId, const QString &text) {
    voucherSaleCheckTell(app, branchId, text, ErrorColors::red, QStringLiteral("warning_amber"));
}

QCoro::Task<> handOver(AppServices &app, PendingVoucherSale sale, Json found) {
    const std::optional<QString> code =
        JsonReader(found, QStringLiteral("voucher sale")).nullableString(QStringLiteral("code"));
    const QString invoice = JsonText::asText(found.value("invoiceNumber", Json()));
    voucherSaleCheckLog(QStringLiteral("Voucher sale found late: invoice %1").arg(invoice));
    QString printed;
    bool onPaper = false;
    try {
        const ReceiptResult result = co_await printReceipt(app, found, sale.branchId, sale.receipt);
        onPaper = result.printed.value_or(false);
        printed = receiptResultText(result, ReceiptWording::marked);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        voucherSaleCheckLog(QStringLiteral("Error printing voucher receipt: ") + exceptionText(error));
        printed = QStringLiteral("❌ Fehler beim Drucken: ") + caughtErrorText(error);
    }
    voucherSaleCheckTell(app, sale.branchId,
                         QStringLiteral("Geprüft: Der Gutschein über %1 wurde verkauft, obwohl die Antwort ausblieb "
                                        "(Rechnung %2).\nGutschein-Code: %3\n%4")
                             .arg(formatCurrency(sale.amount), invoice,
                                  code.value_or(QStringLiteral("siehe „Rechnungen“")), printed),
                         onPaper ? successGreen : ErrorColors::orange, QStringLiteral("card_giftcard"));
}

QCoro::Task<bool> lookAgain(AppServices &app, PendingVoucherSale sale, bool last) {
    const Look look = co_await lookInOrderHistory(app, sale.branchId, sale.seatId, sale.sentAt, sale.amount);
    const CheckedFirstGuard gate(app, gateForm(), sale.branchId);
    if (look.outcome == Look::Outcome::sold) {
        // Only one look hands the sale over: the staff's tap and the till's own may meet.
        if (!gate.settle(sale.send))
            co_return true;
        app.rechecks().cancel(voucherSaleCheckKey(sale.branchId));
        const Json found = *look.sale;
        co_await handOver(app, sale, found);
        co_return true;
    }
    if (!last)
        co_return false;
    // The gate stays: the next sale still asks first, and now sends once staff confirm.
    const QString amount = formatCurrency(sale.amount);
    if (look.outcome == Look::Outcome::notThere)
        voucherSaleCheckTell(app, sale.branchId,
                             QStringLiteral("Geprüft: Der Gutschein über %1 ist unter „Rechnungen“ nicht zu finden, der "
                                            "Verkauf ist nicht gebucht. Er kann erneut verkauft werden.")
                                 .arg(amount),
                             ErrorColors::orange, QStringLiteral("info"));
    else
        voucherSaleCheckTell(app, sale.branchId,
                             QStringLiteral("Ob der Gutschein über %1 verkauft wurde, ließ sich unter „Rechnungen“ "
                                            "nicht klären. Bitte dort prüfen, bevor Sie erneut verkaufen.")
                                 .arg(amount),
                             ErrorColors::red, QStringLiteral("warning_amber"));
    co_return false;
}

QCoro::Task<ReceiptResult> printReceipt(AppServices &app, Json sale, QString branchId,
                                        VoucherSaleRules::ReceiptInputs form) {
    const CurrentStaff member = co_await app.currentStaff().read();
    const std::optional<Json> branch = co_await app.printerProviders().branchDetailsProvider().read(branchId);
    VoucherSaleRules::ReceiptInputs inputs = form;
    inputs.branch = branch;
    inputs.staffName = staffIdentity(member, app.authState().notifier().state(), QStringLiteral("POS")).name;
    inputs.now = app.clock().now();
    inputs.baseUrl = app.apiConfig().baseUrl();
    const CustomerReceipt receipt = VoucherSaleRules::voucherReceipt(sale, inputs);

    ReceiptTarget target;
    target.backend = ClosingReceiptPrinting::backendPrinterOf(branch);
    target.route = ReceiptRoute::voucherSale;
    const ReceiptTarget again = target;
    const PrintOutput output(app.printing());
    const ReceiptResult result = co_await printCustomerReceipt(output, receipt, std::move(target));
    // A receipt the printer may hold goes nowhere else; staff print it again from its message.
    if (result.maybePrinted)
        ReceiptPrintNotice::show({app.messages(), app.printing(), app.jobs()},
                                 ReceiptPrintNotice::MaybePrinted{receipt, again, result.printerName});
    co_return result;
}

} // namespace VoucherSaleCheck
