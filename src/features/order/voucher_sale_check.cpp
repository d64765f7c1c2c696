/*
 * Finds out what became of a voucher sale whose reply was lost, and keeps the next sale of the
 * branch behind a gate until that is known. The sale is rebuilt from its entry in the record of
 * unsettled requests and looked up among the branch's invoices, either by staff's tap (lookAgain)
 * or by the till's own timed look (reread). Both decide first whether to print, then claim the
 * entry, and only then hand the sale over; this order keeps two looks from announcing or printing
 * it twice. If the sale is not found, reread turns the gate into a question or asks for another
 * read. Percentage vouchers have no invoice, so for them only the waiting time counts.
 */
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

QString voucherSaleCheckClock(const QDateTime &at) {
    return RecheckTimers::clockText(at);
}

// The one message about the sale being checked, under its record entry's key as the record's own
// words on it: a newer word on it takes the older one's place.
void voucherSaleCheckTell(AppServices &app, const QString &branchId, const QString &text, const QColor &colour,
                          const QString &icon, std::optional<SnackBarAction> action = std::nullopt) {
    SnackBar snackBar;
    snackBar.text = text;
    snackBar.title = QStringLiteral("Gutscheinverkauf");
    snackBar.backgroundColor = colour;
    // Without an action of its own the message gets an "OK" button with an empty callback.
    snackBar.action = action ? std::move(action) : SnackBarAction{QStringLiteral("OK"), {}};
    snackBar.icon = icon;
    snackBar.topic = VoucherSaleCheck::gateKey(branchId);
    app.messages().showSnackBarFirst(snackBar);
}

QString voucherSaleFoundText(const PendingVoucherSale &sale, const QString &invoice, const std::optional<QString> &code) {
    // When the invoice gave no code, the text sends staff to „Rechnungen“ for it, so the message
    // never shows an empty code.
    return QStringLiteral("Geprüft: Der Gutschein über %1 wurde verkauft, obwohl die Antwort ausblieb (Rechnung %2).\n"
                          "Gutschein-Code: %3")
        .arg(formatCurrency(sale.amount), invoice, code.value_or(QStringLiteral("siehe „Rechnungen“")));
}

// The receipt of a sale found, on staff's "Bon drucken" after a restart; its outcome in a toast.
QCoro::Task<> voucherSaleCheckPrintFound(AppServices *app, PendingVoucherSale sale, Json found) {
    // Both ways out of the try set `said`, so staff get a toast after a failure too. The
    // parameters are taken by value because the button's callback that started this may be gone
    // before the printing ends.
    QString said;
    bool onPaper = false;
    try {
        QCoro::Task<ReceiptResult> printing = VoucherSaleCheck::printReceipt(*app, found, sale.branchId, sale.receipt);
        const ReceiptResult result = co_await std::move(printing);
        // A result that does not say whether it printed counts as not on paper and colours the
        // toast red.
        onPaper = result.printed.value_or(false);
        said = receiptResultText(result, ReceiptWording::marked);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        voucherSaleCheckLog(QStringLiteral("Error printing voucher receipt: ") + exceptionText(error));
        said = QStringLiteral("❌ Fehler beim Drucken: ") + caughtErrorText(error);
    }
    showSnackBarText(app->messages(), said, onPaper ? successGreen : ErrorColors::red);
}

// A sale found prints its receipt by itself only in the run that sold it and while staff may
// still be at hand: not after a restart, nor once the till came back to its server after a change.
bool voucherSaleCheckPrintsNow(AppServices &app, const PendingVoucherSale &sale) {
    // This reads the entry, so it has to be asked before voucherSaleCheckClaim takes the entry
    // out. Without an entry only the run that sent the sale decides.
    const std::optional<UnsettledRequest> entry =
        CheckedFirstGuard::entryOf(app.unsettledRequests(), VoucherSaleCheck::gateKey(sale.branchId), sale.send);
    return CheckedFirstGates::of(app).sentHere(sale.send) && !(entry && entry->readAfterReturn());
}

// Only one look hands a sale over (staff's tap and the till's own may meet): the one that takes
// it out of the record, before anything acts on it. False when another look had taken it, it
// ended meanwhile, or the record could not be written.
bool voucherSaleCheckClaim(AppServices &app, const PendingVoucherSale &sale) {
    UnsettledRequests &record = app.unsettledRequests();
    const QString key = VoucherSaleCheck::gateKey(sale.branchId);
    // The key names only the form and the branch, so the send is compared as well: a look for an
    // older sale must not settle the entry of a newer one. Nothing is awaited between this check
    // and settle, so no other look on the same thread can come in between.
    if (!CheckedFirstGuard::entryOf(record, key, sale.send))
        return false;
    return record.settle(key);
}

} // namespace

Json PendingVoucherSale::details() const {
    // The keys have to match those fromEntry reads. Branch, send time and send are not written
    // here, because fromEntry takes them from the entry itself.
    Json json = Json::object();
    json["seatId"] = ::toJson(seatId);
    json["type"] = ::toJson(type);
    json["amount"] = amount;
    json["formAmount"] = receipt.formAmount;
    json["paymentName"] = ::toJson(receipt.paymentName);
    json["showTableName"] = receipt.showTableName;
    return json;
}

PendingVoucherSale PendingVoucherSale::fromEntry(const UnsettledRequest &entry) {
    // Also serves as the check for stored entries (entryRules), where the result is dropped, so an
    // entry that cannot be used has to show by an exception from here.
    const JsonReader reader(entry.details, QStringLiteral("voucher sale"));
    CheckedFirstGuard::checkSend(entry);
    PendingVoucherSale sale;
    sale.branchId = entry.branch;
    sale.seatId = reader.optionalString(QStringLiteral("seatId"));
    sale.type = reader.optionalString(QStringLiteral("type"));
    sale.amount = reader.optionalDouble(QStringLiteral("amount"));
    sale.sentAt = entry.sentAt;
    sale.send = CheckedFirstGuard::sendOf(entry);
    // An entry without a form amount takes the sale's amount, which therefore has to be read
    // before this line.
    sale.receipt.formAmount = reader.optionalDouble(QStringLiteral("formAmount"), sale.amount);
    sale.receipt.paymentName = reader.nullableString(QStringLiteral("paymentName"));
    sale.receipt.showTableName = reader.optionalBool(QStringLiteral("showTableName"), true);
    return sale;
}

std::optional<PendingVoucherSale> PendingVoucherSale::read(const UnsettledRequest &entry) {
    // For callers that have to go on with an entry they cannot read: lookAgain's form then answers
    // false and the road reports the entry as unreadable.
    return UnsettledEntries::readOrNothing(entry, &PendingVoucherSale::fromEntry);
}

namespace VoucherSaleCheck {

const CheckedFirstForm &gateForm() {
    // Built on the first call and shared from then on. gateKey takes its id from here and waitText
    // the place to check, so the gate and its texts cannot drift apart.
    static const CheckedFirstForm form{
        .id = QStringLiteral("voucher-sale"),
        .kind = UnsettledKind::voucherSale,
        .what = QStringLiteral("der Gutschein"),
        .whereToCheck = QStringLiteral("unter „Rechnungen“ bzw. in der „Administration“"),
        .lookAgain = [](AppServices &app, UnsettledRequest entry) -> QCoro::Task<bool> {
            // The entry is a by-value parameter and the lambda captures nothing, so the coroutine
            // owns what it reads while it is suspended.
            const std::optional<PendingVoucherSale> sale = PendingVoucherSale::read(entry);
            if (!sale)
                co_return false; // nothing to look for: staff are told until when to wait
            // Calls the namespace's function, not the form's member of the same name.
            QCoro::Task<bool> looking = lookAgain(app, *sale);
            co_return co_await std::move(looking);
        },
        .last = QStringLiteral("Der letzte Gutscheinverkauf")};
    return form;
}

QString gateKey(const QString &branchId) { return CheckedFirstGates::keyOf(gateForm().id, branchId); }

QString labelOf(const QString &type, double amount) {
    if (type == QLatin1String("value"))
        return QStringLiteral("Gutscheinverkauf über %1").arg(formatCurrency(amount));
    // Each type other than "value" is shown as a percentage: an amount of 15 reads
    // "Gutscheinverkauf über 15 %". No digit follows the last percent sign, so arg leaves it in
    // the text.
    return QStringLiteral("Gutscheinverkauf über %1 %").arg(QString::number(amount));
}

QString waitText(const QString &type, const QDateTime &at) {
    const QString until = voucherSaleCheckClock(at);
    // The two texts promise different things, in step with reread: for a percentage voucher staff
    // have to check themselves, while for a value voucher the till looks again.
    if (type != QLatin1String("value"))
        return QStringLiteral("Der Server kann den letzten Verkauf noch verspätet buchen: bitte bis %1 Uhr warten, dann "
                              "%2 prüfen. Bis dahin wird nichts erneut gesendet.")
            .arg(until, gateForm().whereToCheck);
    return QStringLiteral("Der letzte Verkauf ist unter „Rechnungen“ noch nicht zu sehen. Der Server kann ihn aber noch "
                          "verspätet buchen: bitte bis %1 Uhr warten, dann sieht die Kasse noch einmal nach. Bis dahin "
                          "wird nichts erneut gesendet.")
        .arg(until);
}

QCoro::Task<Look> lookInOrderHistory(AppServices &app, QString branchId, QString seatId, QDateTime sentAt,
                                     double amount) {
    // Only the last path segment is compared, here and for the orders below, so a seat given as a
    // path such as "a/b/12" matches a plain "12".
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
            Look unclear;
            unclear.outcome = Look::Outcome::unclear;
            co_return unclear;
        }
        // Candidates are invoices of the same seat and the same total that are not cancelled and
        // not older than the sale. Totals are compared in whole cents, so floating point
        // remainders do not matter. A sale sent at 12:00:05.700 is compared from 12:00:05.000 on,
        // so an invoice dated 12:00:05 still counts.
        for (const Order &order : read.orders) {
            if (order.seatId.section(QLatin1Char('/'), -1) == seat && !order.isCanceled &&
                std::llround(order.total * 100) == std::llround(amount * 100) && order.createdAtDate() >= sent)
                matches.append(order);
        }
    } catch (...) {
        voucherSaleCheckLog(QStringLiteral("Order history not read after a voucher sale: ") +
                            exceptionText(std::current_exception()));
        // A failed read must not end as notThere: that would tell staff the sale is not booked,
        // although nobody has looked.
        const Look notRead;
        co_return notRead;
    }
    voucherSaleCheckLog(QStringLiteral("Voucher sales of %1 since the lost reply: %2").arg(seat).arg(matches.size()));
    Look look;
    // Two or more matches stay unclear, because equal vouchers sold at one seat cannot be told
    // apart here. Exactly one match goes on and becomes sold below.
    look.outcome = matches.isEmpty() ? Look::Outcome::notThere : Look::Outcome::unclear;
    if (matches.size() != 1)
        co_return look;
    const Order &order = matches.first();
    Json sale = Json::object();
    // The invoice's one line names the voucher ("Gutschein GUT-2026-0101").
    const QString prefix = QStringLiteral("Gutschein ");
    // "Gutschein GUT-2026-0101" gives "GUT-2026-0101". With a different first line the key stays
    // out, and handOver's message names „Rechnungen“ instead of a code.
    if (!order.items.isEmpty() && order.items.first().productName.startsWith(prefix))
        sale["code"] = order.items.first().productName.mid(prefix.size()).trimmed().toStdString();
    sale["invoiceNumber"] = order.fullInvoiceNumber().toStdString();
    sale["amount"] = order.total;
    // The outcome and `sale` are set together; callers dereference look.sale on sold without
    // asking again.
    look.outcome = Look::Outcome::sold;
    look.sale = std::move(sale);
    co_return look;
}

QDateTime settledAt(AppServices &app, const QDateTime &sentAt) {
    // The wait is derived from the send time and the client's receive timeout, not from now, so
    // the same entry gives the same time after a restart as long as the timeout is unchanged.
    return RecheckTimers::recheckAt(sentAt, app.apiClient().receiveTimeout());
}

void keepOpen(AppServices &app, const PendingVoucherSale &sale) {
    const QDateTime at = settledAt(app, sale.sentAt);
    const CheckedFirstGuard gate(app, gateForm(), sale.branchId);
    AppServices *services = &app;
    // The hold and its text use the same `at`, so staff read the very time at which the till acts.
    // The callback runs long after this function has returned, so it holds a copy of the sale and
    // a pointer to the services, which have to outlive it.
    gate.holdUntil(sale.send, at, waitText(sale.type, at), [services, sale] { return reread(*services, sale); });
}

void tellUnknown(AppServices &app, const QString &branchId, const QString &text) {
    voucherSaleCheckTell(app, branchId, text, ErrorColors::red, QStringLiteral("warning_amber"));
}

QCoro::Task<> handOver(AppServices &app, PendingVoucherSale sale, Json found, bool printNow) {
    // The caller must have claimed the entry before: nothing from here on asks whether another
    // look is handing over the same sale.
    const std::optional<QString> code =
        JsonReader(found, QStringLiteral("voucher sale")).nullableString(QStringLiteral("code"));
    const QString invoice = JsonText::asText(found.value("invoiceNumber", Json()));
    voucherSaleCheckLog(QStringLiteral("Voucher sale found late: invoice %1").arg(invoice));
    const QString text = voucherSaleFoundText(sale, invoice, code);
    // The gate gets the result before the printing starts, so a slow or failing printer does not
    // delay it.
    CheckedFirstGates::of(app).found(gateKey(sale.branchId), text);
    if (!printNow) {
        // A restarted till prints nothing by itself: staff decide whether the voucher needs its
        // receipt now.
        AppServices *services = &app;
        voucherSaleCheckTell(app, sale.branchId,
                             text + QStringLiteral("\nSein Bon wurde nicht gedruckt: „Bon drucken“ druckt ihn."),
                             successGreen, QStringLiteral("card_giftcard"),
                             SnackBarAction{QStringLiteral("Bon drucken"), [services, sale, found] {
                                                // Staff may tap long after this coroutine has ended,
                                                // so both lambdas hold copies of the sale and the
                                                // found invoice. Running it as a job gives the
                                                // printing an owner of its own.
                                                services->jobs().run(voucherSaleCheckComponent, [services, sale, found] {
                                                    return voucherSaleCheckPrintFound(services, sale, found);
                                                });
                                            }});
        co_return;
    }
    QString printed;
    bool onPaper = false;
    try {
        QCoro::Task<ReceiptResult> printing = printReceipt(app, found, sale.branchId, sale.receipt);
        const ReceiptResult result = co_await std::move(printing);
        onPaper = result.printed.value_or(false);
        printed = receiptResultText(result, ReceiptWording::marked);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        voucherSaleCheckLog(QStringLiteral("Error printing voucher receipt: ") + exceptionText(error));
        printed = QStringLiteral("❌ Fehler beim Drucken: ") + caughtErrorText(error);
    }
    // The sale stands whatever the printer did: invoice and code are told either way, and a
    // receipt not on paper only turns the message orange.
    voucherSaleCheckTell(app, sale.branchId, text + QLatin1Char('\n') + printed,
                         onPaper ? successGreen : ErrorColors::orange, QStringLiteral("card_giftcard"));
}

QCoro::Task<bool> lookAgain(AppServices &app, PendingVoucherSale sale) {
    // A percentage voucher is no invoice: nothing to look at, only the wait.
    if (sale.type != QLatin1String("value"))
        co_return false;
    // True means the sale was found, false that the look settled nothing. Unlike reread, this
    // leaves the entry and its gate untouched when nothing is found and shows no message of its
    // own, so the caller has to tell staff.
    QCoro::Task<Look> looking = lookInOrderHistory(app, sale.branchId, sale.seatId, sale.sentAt, sale.amount);
    const Look look = co_await std::move(looking);
    if (look.outcome != Look::Outcome::sold)
        co_return false;
    // Decided before the claim, which removes the entry this depends on.
    const bool printNow = voucherSaleCheckPrintsNow(app, sale);
    if (!voucherSaleCheckClaim(app, sale))
        co_return true; // another look has handed it over
    const Json found = *look.sale;
    co_await handOver(app, sale, found, printNow);
    co_return true;
}

QCoro::Task<UnsettledRequests::Reread> reread(AppServices &app, PendingVoucherSale sale) {
    // `settled` means that the till has nothing more to read by itself, not that the sale went
    // through; the entry may remain and make the next sale ask first. `readAgain` asks for another
    // look later.
    UnsettledRequests &record = app.unsettledRequests();
    const QString key = gateKey(sale.branchId);
    if (sale.type != QLatin1String("value")) {
        // Nothing to look at: from now on the next sale asks first and then sends.
        if (CheckedFirstGuard::entryOf(record, key, sale.send))
            record.askFirst(key, UnsettledRequest::AskReason::notLookedUp);
        co_return UnsettledRequests::Reread::settled;
    }
    QCoro::Task<Look> looking = lookInOrderHistory(app, sale.branchId, sale.seatId, sale.sentAt, sale.amount);
    const Look look = co_await std::move(looking);
    // Ended meanwhile (handed over by staff's look, or the till changed server): nothing more is said.
    const std::optional<UnsettledRequest> entry = CheckedFirstGuard::entryOf(record, key, sale.send);
    // The record is asked again because the look above was awaited. An entry that is still there
    // but no longer holds has been dealt with too, and a second message would contradict the
    // first.
    if (!entry || !entry->holds())
        co_return UnsettledRequests::Reread::settled;
    const QString amount = formatCurrency(sale.amount);
    switch (look.outcome) {
    case Look::Outcome::sold: {
        const bool printNow = voucherSaleCheckPrintsNow(app, sale);
        // Either another look took the entry, and the next read ends at the check above, or the
        // record could not be written, and the next read tries the claim again. Nothing is
        // announced or printed before the claim succeeds.
        if (!voucherSaleCheckClaim(app, sale))
            co_return UnsettledRequests::Reread::readAgain;
        const Json found = *look.sale;
        co_await handOver(app, sale, found, printNow);
        co_return UnsettledRequests::Reread::settled;
    }
    case Look::Outcome::notThere: {
        // The gate stays: the next sale still asks first, with the time of this read, and now
        // sends once staff confirm.
        const QDateTime readAt = CheckedFirstGuard::askFirstNotBooked(app, key);
        // Shows the time askFirstNotBooked returned, so that message and gate name the same read.
        voucherSaleCheckTell(app, sale.branchId,
                             QStringLiteral("Geprüft um %1 Uhr: Der Gutschein über %2 ist unter „Rechnungen“ nicht zu "
                                            "finden, der Verkauf ist nicht gebucht. Er kann erneut verkauft werden.")
                                 .arg(voucherSaleCheckClock(readAt), amount),
                             ErrorColors::orange, QStringLiteral("info"));
        co_return UnsettledRequests::Reread::settled;
    }
    case Look::Outcome::unclear:
        // The next sale still asks first, but with a reason of its own: here the text must not say
        // that the voucher can be sold again, as the one for notThere does.
        record.askFirst(key, UnsettledRequest::AskReason::uncheckable);
        voucherSaleCheckTell(app, sale.branchId,
                             QStringLiteral("Ob der Gutschein über %1 verkauft wurde, ließ sich unter „Rechnungen“ "
                                            "nicht klären. Bitte dort prüfen, bevor Sie erneut verkaufen.")
                                 .arg(amount),
                             ErrorColors::red, QStringLiteral("warning_amber"));
        co_return UnsettledRequests::Reread::settled;
    case Look::Outcome::notRead:
        // Nobody is told and the entry keeps its hold; the read is simply tried again.
        break;
    }
    co_return UnsettledRequests::Reread::readAgain;
}

void startRoad(AppServices &app) {
    AppServices *services = &app;
    // keepOpen hands over its own callback, which does not survive a restart. The road rebuilds
    // the same reread from the stored entry, so a sale left open by an earlier run is looked up in
    // the same way.
    app.unsettledRequests().setRoad(UnsettledKind::voucherSale,
                                    [services](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
                                        const std::optional<PendingVoucherSale> sale = PendingVoucherSale::read(entry);
                                        if (!sale)
                                            return UnsettledRequests::unreadableEntry();
                                        // The sale is copied into the callback, because the entry
                                        // is only a reference for the duration of the call.
                                        return [services, sale = *sale] { return reread(*services, sale); };
                                    });
}

UnsettledRequests::EntryRules entryRules(AppServices &app) {
    UnsettledRequests::EntryRules rules;
    // The rebuilt sale is thrown away; what counts is whether fromEntry throws.
    rules.check = [](const UnsettledRequest &entry) { PendingVoucherSale::fromEntry(entry); };
    // Uses settledAt like keepOpen, so an entry read from the record waits exactly as long as one
    // held in this run. The lambda refers to `app`, so the rules must not outlive the services.
    rules.readAt = [&app](const UnsettledRequest &, const QDateTime &sentAt) { return settledAt(app, sentAt); };
    return rules;
}

QCoro::Task<ReceiptResult> printReceipt(AppServices &app, Json sale, QString branchId,
                                        VoucherSaleRules::ReceiptInputs form) {
    const CurrentStaff member = co_await app.currentStaff().read();
    const std::optional<Json> branch = co_await app.printerProviders().branchDetailsProvider().read(branchId);
    // `form` brings what was stored with the sale: form amount, payment name and whether to show
    // the table name. Branch, staff name, time and base URL are filled in now, so a receipt
    // printed late gets the staff member and the time of printing, not of the sale.
    VoucherSaleRules::ReceiptInputs inputs = form;
    inputs.branch = branch;
    inputs.staffName = staffIdentity(member, app.authState().notifier().state(), QStringLiteral("POS")).name;
    inputs.now = app.clock().now();
    inputs.baseUrl = app.apiConfig().baseUrl();
    const CustomerReceipt receipt = VoucherSaleRules::voucherReceipt(sale, inputs);

    ReceiptTarget target;
    target.backend = ClosingReceiptPrinting::backendPrinterOf(branch);
    target.route = ReceiptRoute::voucherSale;
    // Copied before the target is moved into the print call, since the notice below needs it to
    // print the receipt again.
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
