#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// What kind of request a record entry stands for. Each kind has one road that sends it, re-reads
// it and says what came of it; the record only keeps it.
enum class UnsettledKind {
    payment,        // a checkout of a seat's whole cart
    splitPart,      // a checkout of some units of a seat's cart
    move,           // a whole-table move ("Umbuchen")
    cancel,         // an invoice cancelled ("Rechnung stornieren")
    restore,        // an invoice restored to its table
    changePayment,  // an invoice's payment method changed
    dayClosing,     // "Tagesabschluss"
    shiftClosure,   // "Schichtabschluss"
    voucherSale,    // a gift voucher sold
    expense,        // an expense recorded
    specialBooking, // a special order of a special seat
};

namespace UnsettledKinds {
// The kind's name in the record's file ("payment", "splitPart", ...).
QString name(UnsettledKind kind);
std::optional<UnsettledKind> fromName(const QString &name);
// Cancel, restore and change of payment: one of them at a time per invoice.
bool isCorrection(UnsettledKind kind);
} // namespace UnsettledKinds

// One request that books or changes money, invoices, carts, tables or closings, from the moment
// before it leaves the till until its outcome is known. Kept in the record of unsettled requests
// (`UnsettledRequests`), on disk, so that a restart, another screen or another member of staff
// finds it as it was.
struct UnsettledRequest {
    enum class State {
        // On its way: no reply yet. After a restart it is read again like an unsettled one.
        sending,
        // Its reply proved nothing (a lost connection, a cut body, a gateway error, a time-out):
        // the backend may still act on it until `recheckAt`, when it is read again.
        unsettled,
        // Its outcome could not be read (its re-reads kept failing, or it went to another server
        // than the one in use): the next request of its kind at its place asks "Zuerst prüfen".
        askFirst,
    };
    // Why an entry asks first.
    enum class AskReason {
        none,
        uncheckable, // its re-reads kept failing past their bound
        otherServer, // the till changed to another server before it was settled
        notBooked,   // a re-read found it not booked; the backend may still book it late
        notLookedUp, // it can no longer land, but it cannot be looked up (an expense, a percentage voucher)
    };

    // The road's key, unique in the record ("payment|mitte|t4").
    QString key;
    UnsettledKind kind = UnsettledKind::payment;
    State state = State::sending;
    AskReason askReason = AskReason::none;
    // The server it went to (the base address the request used) and what it names: branch and
    // seat as their last segments ("mitte", "t4"), the cart, the invoice (id and number as staff
    // read it) and the staff member. Empty where the kind names none.
    QString server;
    QString branch;
    QString seat;
    QString cartId;
    QString invoiceId;
    QString invoiceNumber;
    QString staffId;
    QDateTime sentAt;
    // From then on the request can no longer land: its re-read settles it either way.
    QDateTime recheckAt;
    // What it was, as staff read it in a message of the record ("Zahlung Tisch 4 (€12,50)").
    QString label;
    // What a place it holds says meanwhile ("Zahlung wird noch geprüft – bitte warten").
    QString waitText;
    // What its road needs to read it again and to finish it when found: the road's own.
    Json details = Json::object();
    // Since when it asks first: the read that found it not booked, the end of its bound, the change
    // of server. Its question says it, also after a restart.
    QDateTime askingSince;
    // Counted up by the record at every write of the entry: a question asked about it can tell
    // afterwards whether anything came of it meanwhile.
    quint64 revision = 0;

    bool holds() const { return state == State::sending || state == State::unsettled; }
    // Left unchecked by a change of server and read again since the till came back to its server:
    // its road finishes it as one from an earlier run (nothing printed or opened by itself).
    bool readAfterReturn() const { return holds() && askReason == AskReason::otherServer; }

    // A text of `details`: empty when absent or not a text. It never throws, so the holds and
    // gates that every screen asks read it whatever a damaged file put there.
    QString detailText(const char *name) const;
    // The record's stand-in for an entry that did not fit its road and was kept aside when the
    // record was read: it names the entry's place and label and only asks "Zuerst prüfen"; no
    // road reads its details.
    bool isKeptAside() const;

    Json toJson() const;
    // Throws JsonReadError on an entry that cannot be read.
    static UnsettledRequest fromJson(JsonValue json);
};

namespace UnsettledEntries {

// The text field `name` of `object` (an entry or its details as a file holds them): empty when
// absent, not a text, or `object` is no object. It never throws.
QString textIn(const Json &object, const char *name);

void logUnreadable(const UnsettledRequest &entry, const std::exception_ptr &error);

// A road's strict reading of its entry (`read` throws for one that does not fit) that never
// throws: nothing for an entry that does not fit (said in the console) or for a kept-aside
// stand-in. The record keeps entries that do not fit aside when it is read, so this is only what
// a road does should one get past that.
template <typename Read>
auto readOrNothing(const UnsettledRequest &entry, Read &&read)
    -> std::optional<std::decay_t<std::invoke_result_t<Read, const UnsettledRequest &>>> {
    if (entry.isKeptAside())
        return std::nullopt;
    try {
        return std::forward<Read>(read)(entry);
    } catch (...) {
        logUnreadable(entry, std::current_exception());
        return std::nullopt;
    }
}

} // namespace UnsettledEntries
