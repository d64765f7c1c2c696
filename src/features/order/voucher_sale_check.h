#pragma once

#include "core/services/document_printing.h"
#include "core/services/unsettled_requests.h"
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
// the screen, which staff may have left, and across a restart: its entry in the record of
// unsettled requests holds the sale's gate until it can no longer land, "Geprüft" only looks
// again meanwhile, and then the till reads the order history once more by itself. A value
// voucher's sale is an invoice there; found, its code is shown in a message that stays and its
// receipt printed, as after a sale (after a restart the message offers "Bon drucken" instead),
// and the gate closes.
struct PendingVoucherSale {
    QString branchId;
    QString seatId; // the voucher-sale seat, whose invoices the order history lists
    QString type;   // "value" or "percentage"
    double amount = 0;
    QDateTime sentAt;
    QString send; // its id at the sale's gate (the record entry's)
    // What the receipt takes from the form as it was at the sale: the amount typed, the
    // payment's name and whether the table shows.
    VoucherSaleRules::ReceiptInputs receipt;

    // What the record keeps of it, and the sale read back from its entry: strictly, throwing for
    // details this road did not write (the record's check when it is read), or never throwing.
    Json details() const;
    static PendingVoucherSale fromEntry(const UnsettledRequest &entry);
    static std::optional<PendingVoucherSale> read(const UnsettledRequest &entry);
};

namespace VoucherSaleCheck {

// The sale's gate, one per branch: open while a sale's outcome is.
const CheckedFirstForm &gateForm();
QString gateKey(const QString &branchId);

// What a sale was, as staff read it: "Gutscheinverkauf über €25,00".
QString labelOf(const QString &type, double amount);
// What "Geprüft" says while the sale may still land (until `at`).
QString waitText(const QString &type, const QDateTime &at);

// What the order history says of a sale: sold (as the reply would have said it: "code",
// "invoiceNumber", "amount"), not there, nothing certain (an unreadable invoice, several that
// fit), or not read at all.
struct Look {
    enum class Outcome { sold, notThere, unclear, notRead };
    Outcome outcome = Outcome::notRead;
    std::optional<Json> sale;
};
// A value voucher's sale as the order history shows it: its invoice on this seat since `sentAt`
// with this amount.
QCoro::Task<Look> lookInOrderHistory(AppServices &app, QString branchId, QString seatId, QDateTime sentAt,
                                     double amount);

// When a sale sent at `sentAt` can no longer land.
QDateTime settledAt(AppServices &app, const QDateTime &sentAt);

// The sale's outcome was said as unknown: its gate holds until `settledAt`, and the sale is read
// once more then (`reread`).
void keepOpen(AppServices &app, const PendingVoucherSale &sale);

// The sale's outcome is unknown: `text` says what to check, red, until staff close it or the
// next word on the sale takes its place.
void tellUnknown(AppServices &app, const QString &branchId, const QString &text);

// The sale found: its code in a message that stays, whatever screen is open. `printNow`: its
// receipt printed, as the reply would have, and its outcome said; otherwise the message offers
// "Bon drucken" (a restarted till prints nothing by itself).
QCoro::Task<> handOver(AppServices &app, PendingVoucherSale sale, Json found, bool printNow);

// Staff said "Geprüft" while the sale may still land: a value voucher's sale is looked for in
// the order history; found, it is handed over and its gate closes, and the answer is true.
QCoro::Task<bool> lookAgain(AppServices &app, PendingVoucherSale sale);

// The re-read once the sale can no longer land (also on a restarted till): found, handed over;
// not there, the gate asks first and staff are told; a history that cannot be read is read again.
QCoro::Task<UnsettledRequests::Reread> reread(AppServices &app, PendingVoucherSale sale);

// What a restarted till runs for a voucher sale left open.
void startRoad(AppServices &app);
// What the road reads of its entries, for the record's check when it is read at start.
UnsettledRequests::EntryRules entryRules(AppServices &app);

// The voucher receipt of a sale's reply, or of the sale found for it: the selected local
// printers, each handing on to the next when it fails, then the branch record's network
// printer. A receipt a printer may hold goes no further and is told in its own message. Throws
// what reading the reply or the branch record throws.
QCoro::Task<ReceiptResult> printReceipt(AppServices &app, Json sale, QString branchId,
                                        VoucherSaleRules::ReceiptInputs form);

} // namespace VoucherSaleCheck
