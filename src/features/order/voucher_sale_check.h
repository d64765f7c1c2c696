#pragma once

#include "core/services/document_printing.h"
#include "core/utils/json.h"
#include "features/order/voucher_sale_rules.h"
#include "shared/widgets/checked_first_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

class AppServices;

// A voucher sale whose reply did not prove its outcome (a lost connection, a gateway's page, a
// time-out). The backend may still sell it after the till stopped waiting, so it is settled off
// the screen, which staff may have left: until it can no longer land the sale's gate sends
// nothing, and "Geprüft" only looks again; then the till reads the order history once more by
// itself. A value voucher's sale is an invoice there; found, its code is shown in a message that
// stays and its receipt printed, as after a sale, and the gate closes.
struct PendingVoucherSale {
    QString branchId;
    QString seatId; // the voucher-sale seat, whose invoices the order history lists
    QString type;   // "value" or "percentage"
    double amount = 0;
    QDateTime sentAt;
    quint64 send = 0; // its number at the sale's gate
    // What the receipt takes from the form as it was at the sale: the amount typed, the
    // payment's name and whether the table shows.
    VoucherSaleRules::ReceiptInputs receipt;
};

namespace VoucherSaleCheck {

// The sale's gate, one per branch: open while a sale's outcome is.
const CheckedFirstForm &gateForm();

// What the order history says of a sale: sold (as the reply would have said it: "code",
// "invoiceNumber", "amount"), not there, or nothing certain (not read, an unreadable invoice,
// several that fit).
struct Look {
    enum class Outcome { sold, notThere, unclear };
    Outcome outcome = Outcome::unclear;
    std::optional<Json> sale;
};
// A value voucher's sale as the order history shows it: its invoice on this seat since `sentAt`
// with this amount.
QCoro::Task<Look> lookInOrderHistory(AppServices &app, QString branchId, QString seatId, QDateTime sentAt,
                                     double amount);

// When a sale sent at `sentAt` can no longer land.
QDateTime settledAt(AppServices &app, const QDateTime &sentAt);

// The sale's outcome was said as unknown: its gate holds until `settledAt`, and a value
// voucher's sale is looked for once more then.
void keepOpen(AppServices &app, const PendingVoucherSale &sale);

// The sale's outcome is unknown: `text` says what to check, red, until staff close it or the
// next word on the sale takes its place.
void tellUnknown(AppServices &app, const QString &branchId, const QString &text);

// The sale found: its code in a message that stays, whatever screen is open, and its receipt,
// whose outcome the message says.
QCoro::Task<> handOver(AppServices &app, PendingVoucherSale sale, Json found);

// Looks for the sale in the order history; found, hands it over (the code in a message that
// stays, the receipt) and closes the gate, and the answer is true. `last`: the look at the time
// the sale can no longer land, which also says what it did not find.
QCoro::Task<bool> lookAgain(AppServices &app, PendingVoucherSale sale, bool last);

// The voucher receipt of a sale's reply, or of the sale found for it: the selected local
// printers, each handing on to the next when it fails, then the branch record's network
// printer. A receipt a printer may hold goes no further and is told in its own message. Throws
// what reading the reply or the branch record throws.
QCoro::Task<ReceiptResult> printReceipt(AppServices &app, Json sale, QString branchId,
                                        VoucherSaleRules::ReceiptInputs form);

} // namespace VoucherSaleCheck
