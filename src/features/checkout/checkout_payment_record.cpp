/*
 * Turns a checkout booking with an unknown outcome into an UnsettledRequest entry and back, so
 * that its check can go on from the entry alone. On the way out, entryOf builds the seat's key,
 * the texts for staff and, through detailsOf, a JSON copy of the booking; on the way back,
 * bookingOf has bookingOfDetails read that JSON and then adds branch and seat from the entry.
 * Writer and reader are tied together only by the spelled-out JSON names, so a field added or
 * renamed on one side must follow on the other. The functions share no changing state.
 */
#include "features/checkout/checkout_payment_record.h"

#include "core/services/unsettled_payments.h"
#include "core/utils/currency_text.h"
#include "core/utils/ids.h"
#include "core/utils/json_reader.h"
#include "core/utils/recheck_timers.h"
#include "features/checkout/checkout_rules.h"

namespace CheckoutPaymentRecord {

namespace {

// A key is recognised by this prefix alone. The closing bar belongs to it, so a key that merely
// begins with "checkout-later" does not match.
const QString paymentRecordLateLandingPrefix = QStringLiteral("checkout-late|");

// An absent value is written as null instead of an empty text or 0, so the reader can tell the two
// apart: a tip of 0 comes back as 0, no tip as an unset optional.
Json paymentRecordOptionalText(const std::optional<QString> &text) { return text ? toJson(*text) : Json(nullptr); }
Json paymentRecordOptionalNumber(const std::optional<double> &value) { return value ? Json(*value) : Json(nullptr); }
// Written in UTC with milliseconds, so the text names the same instant whatever time zone the
// device has when it is read: 14:30:00.250 at UTC+2 becomes 12:30:00.250Z. An invalid time gives
// an empty text, which paymentRecordReadTime refuses.
QString paymentRecordTimeText(const QDateTime &at) { return at.toUTC().toString(Qt::ISODateWithMs); }

QDateTime paymentRecordReadTime(const JsonReader &reader, const QString &key) {
    const QString text = reader.requireString(key);
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Qt reports an unreadable text only through an invalid QDateTime, which would otherwise pass
    // on silently as the time sent or the time to settle.
    if (!at.isValid())
        reader.fail(key, QStringLiteral("not a time"));
    return at;
}

Json paymentRecordSplitItemsOf(const QList<CheckoutSplitItem> &items) {
    Json list = Json::array();
    for (const CheckoutSplitItem &item : items)
        list.push_back(item.toJson());
    return list;
}

// The names read here must match what CheckoutSplitItem::toJson writes, as the writing side leaves
// them to that method. The order of the units is kept.
QList<CheckoutSplitItem> paymentRecordReadSplitItems(JsonValue list) {
    QList<CheckoutSplitItem> items;
    for (JsonValue element : list) {
        const JsonReader reader(element, QStringLiteral("CheckoutSplitItem"));
        items.append(CheckoutSplitItem{reader.requireString(QStringLiteral("identifier")),
                                       reader.requireInt(QStringLiteral("count"))});
    }
    return items;
}

// Reads back what CheckoutRequest::toJson wrote. Some JSON names differ from the fields: "payment"
// holds paymentMethodId, and "paymentId" the method of each payment split.
CheckoutRequest paymentRecordReadRequest(JsonValue json) {
    const JsonReader reader(json, QStringLiteral("CheckoutRequest"));
    CheckoutRequest request;
    request.seat = reader.requireString(QStringLiteral("seat"));
    request.paymentMethodId = reader.optionalString(QStringLiteral("payment"));
    request.cartId = reader.nullableString(QStringLiteral("cartId"));
    request.customerId = reader.nullableString(QStringLiteral("customerId"));
    // A missing or empty list leaves splitItems unset, so a request for the whole cart does not
    // come back as a split of no units.
    if (const QList<CheckoutSplitItem> items = paymentRecordReadSplitItems(reader.optionalArray(QStringLiteral("splitItems")));
        !items.isEmpty())
        request.splitItems = items;
    request.transactionCode = reader.nullableString(QStringLiteral("transactionCode"));
    request.tipAmount = reader.nullableDouble(QStringLiteral("tipAmount"));
    QList<CheckoutPaymentSplit> splits;
    for (JsonValue element : reader.optionalArray(QStringLiteral("paymentSplits"))) {
        const JsonReader split(element, QStringLiteral("CheckoutPaymentSplit"));
        splits.append(CheckoutPaymentSplit{split.requireString(QStringLiteral("paymentId")),
                                           split.requireDouble(QStringLiteral("amount"))});
    }
    // As with the units: without any split the optional stays unset and paymentMethodId alone
    // names the payment.
    if (!splits.isEmpty())
        request.paymentSplits = splits;
    return request;
}

// Method, transaction code and tip may be unknown and are then null; provider, name and amount are
// always written, and paymentRecordReadCharge requires them.
Json paymentRecordChargeOf(const CheckoutCardCharge &charge) {
    Json json = Json::object();
    json["providerId"] = toJson(charge.providerId);
    json["displayName"] = toJson(charge.displayName);
    json["methodId"] = paymentRecordOptionalText(charge.methodId);
    json["transactionCode"] = paymentRecordOptionalText(charge.transactionCode);
    json["tipAmount"] = paymentRecordOptionalNumber(charge.tipAmount);
    json["amount"] = charge.amount;
    return json;
}

CheckoutCardCharge paymentRecordReadCharge(JsonValue json) {
    const JsonReader reader(json, QStringLiteral("CheckoutCardCharge"));
    CheckoutCardCharge charge;
    charge.providerId = reader.requireString(QStringLiteral("providerId"));
    charge.displayName = reader.requireString(QStringLiteral("displayName"));
    charge.methodId = reader.nullableString(QStringLiteral("methodId"));
    charge.transactionCode = reader.nullableString(QStringLiteral("transactionCode"));
    charge.tipAmount = reader.nullableDouble(QStringLiteral("tipAmount"));
    charge.amount = reader.requireDouble(QStringLiteral("amount"));
    return charge;
}

} // namespace

// One key for each branch and seat, whether the whole bill or a part is paid. The screen looks up
// its wait text with the same key.
QString keyOf(const QString &branch, const QString &seat) { return UnsettledPayments::recordKeyOf(branch, seat); }

// Differs from keyOf for the same seat, so an entry under this key can stand beside the seat's
// payment entry.
QString lateLandingKeyOf(const QString &branch, const QString &seat) {
    return paymentRecordLateLandingPrefix + Ids::branchKey(branch) + QLatin1Char('|') + Ids::branchKey(seat);
}

bool isLateLandingKey(const QString &key) { return key.startsWith(paymentRecordLateLandingPrefix); }

// Names the booking for staff. Without a seat name, a seat whose last segment is 5 becomes "Tisch
// 5", giving "Teilzahlung Tisch 5" and the total in brackets. A special booking shows no amount,
// since the screen sets no gross total for it.
QString labelOf(const CheckoutBookingData &data, bool specialBooking) {
    const QString seat = data.output.seatName.value_or(QStringLiteral("Tisch ") + CheckoutRules::lastSegment(data.seat));
    if (specialBooking)
        return QStringLiteral("Sonderbuchung %1").arg(seat);
    const QString what = data.request.isSplit() ? QStringLiteral("Teilzahlung") : QStringLiteral("Zahlung");
    // All three values go into one arg call, so a percent sign with a digit in a seat name is not
    // taken for a placeholder.
    return QStringLiteral("%1 %2 (%3)").arg(what, seat, formatCurrency(data.grossTotal));
}

// The time is fixed in the text when the entry is made; a later settling time shows only once a
// new entry is built.
QString waitTextOf(const QDateTime &until, bool specialBooking) {
    return QStringLiteral("%1 wird noch geprüft – bitte bis %2 Uhr warten")
        .arg(specialBooking ? QStringLiteral("Sonderbuchung") : QStringLiteral("Zahlung"),
             RecheckTimers::clockText(until));
}

// Branch and seat are left out because the entry carries them. The receipt's cart and voucher are
// left out too, as they repeat fields of the booking data and are copied from there on reading.
Json detailsOf(const CheckoutUncertainBooking &booking, const QString &run) {
    const CheckoutBookingData &data = booking.data;
    Json json = Json::object();
    json["run"] = toJson(run);
    json["prefix"] = toJson(booking.prefix);
    json["reason"] = toJson(booking.why.reason);
    json["serverWords"] = toJson(booking.why.serverWords);
    json["request"] = data.request.toJson();
    json["split"] = data.split;
    json["mode"] = toJson(data.mode);
    json["grossTotal"] = data.grossTotal;
    json["voucherDiscount"] = data.voucherDiscount;
    json["voucherCode"] = paymentRecordOptionalText(data.voucherCode);
    json["voucherBalance"] = paymentRecordOptionalNumber(data.voucherBalance);
    json["selectedMethodId"] = paymentRecordOptionalText(data.selectedMethodId);
    json["isCash"] = data.isCash;
    json["seatName"] = paymentRecordOptionalText(data.output.seatName);
    json["paymentMethodName"] = paymentRecordOptionalText(data.output.receipt.paymentMethodName);
    json["isKioskMode"] = data.output.receipt.isKioskMode;
    // This cart may be missing and is then null, whereas "before" is always written and required
    // on reading.
    json["cartBefore"] = data.cartBefore ? data.cartBefore->toJson() : Json(nullptr);
    json["before"] = booking.before.toJson();
    json["paidUnits"] = booking.paidUnits ? paymentRecordSplitItemsOf(*booking.paidUnits) : Json(nullptr);
    json["sentAt"] = toJson(paymentRecordTimeText(booking.sentAt));
    json["settleNotBefore"] = toJson(paymentRecordTimeText(booking.settleNotBefore));
    json["specialBooking"] = booking.specialBooking;
    json["cardCharge"] = data.cardCharge ? paymentRecordChargeOf(*data.cardCharge) : Json(nullptr);
    return json;
}

UnsettledRequest entryOf(const CheckoutUncertainBooking &booking, UnsettledRequest::State state, const QString &run) {
    const CheckoutBookingData &data = booking.data;
    UnsettledRequest entry;
    entry.key = keyOf(data.branch, data.seat);
    // The kind follows the request itself, not the screen's data.split flag.
    entry.kind = data.request.isSplit() ? UnsettledKind::splitPart : UnsettledKind::payment;
    entry.state = state;
    // Branch and seat are stored in their key form, and that form is what bookingOf later puts
    // into the booking.
    entry.branch = Ids::branchKey(data.branch);
    entry.seat = Ids::branchKey(data.seat);
    entry.cartId = data.request.cartId.value_or(QString());
    entry.sentAt = booking.sentAt;
    // The same moment that waitText tells staff, so the two must be set from one value.
    entry.recheckAt = booking.settleNotBefore;
    entry.label = labelOf(data, booking.specialBooking);
    entry.waitText = waitTextOf(booking.settleNotBefore, booking.specialBooking);
    entry.details = detailsOf(booking, run);
    return entry;
}

// Fills everything but branch and seat, which the caller must add.
CheckoutUncertainBooking bookingOfDetails(JsonValue details, const QString &run) {
    const JsonReader reader(details, QStringLiteral("CheckoutPayment"));
    CheckoutUncertainBooking booking;
    // Details written under run "a" and read under run "b" count as restarted; read under "a"
    // again they do not.
    booking.restarted = reader.requireString(QStringLiteral("run")) != run;
    booking.prefix = reader.requireString(QStringLiteral("prefix"));
    booking.why.reason = reader.optionalString(QStringLiteral("reason"));
    booking.why.serverWords = reader.optionalString(QStringLiteral("serverWords"));
    CheckoutBookingData &data = booking.data;
    data.request = paymentRecordReadRequest(reader.requireObject(QStringLiteral("request")));
    data.split = reader.requireBool(QStringLiteral("split"));
    data.mode = reader.requireString(QStringLiteral("mode"));
    data.grossTotal = reader.requireDouble(QStringLiteral("grossTotal"));
    data.voucherDiscount = reader.optionalDouble(QStringLiteral("voucherDiscount"));
    data.voucherCode = reader.nullableString(QStringLiteral("voucherCode"));
    data.voucherBalance = reader.nullableDouble(QStringLiteral("voucherBalance"));
    data.selectedMethodId = reader.nullableString(QStringLiteral("selectedMethodId"));
    data.isCash = reader.requireBool(QStringLiteral("isCash"));
    if (const JsonValue cart = reader.optionalObject(QStringLiteral("cartBefore")); !cart.is_null())
        data.cartBefore = Cart::fromJson(cart);
    if (const JsonValue charge = reader.optionalObject(QStringLiteral("cardCharge")); !charge.is_null())
        data.cardCharge = paymentRecordReadCharge(charge);
    booking.before = Cart::fromJson(reader.requireObject(QStringLiteral("before")));
    // Null, missing and empty all leave paidUnits unset, so an empty list does not survive the
    // round trip as a list.
    if (const JsonValue paid = reader.optionalArray(QStringLiteral("paidUnits")); !paid.empty())
        booking.paidUnits = paymentRecordReadSplitItems(paid);
    booking.sentAt = paymentRecordReadTime(reader, QStringLiteral("sentAt"));
    booking.settleNotBefore = paymentRecordReadTime(reader, QStringLiteral("settleNotBefore"));
    booking.specialBooking = reader.requireBool(QStringLiteral("specialBooking"));
    data.output.seatName = reader.nullableString(QStringLiteral("seatName"));
    data.output.receipt.paymentMethodName = reader.nullableString(QStringLiteral("paymentMethodName"));
    // Kept since the receipt of a booking found after a restart is printed from the record; an
    // entry written before has none and shows the table, as a checkout does before its seat is read.
    data.output.receipt.isKioskMode = reader.optionalBool(QStringLiteral("isKioskMode"));
    // Must come after the cart and voucher reads above: these are copies of their results, just as
    // outputValues fills both from the same screen fields.
    data.output.receipt.cart = data.cartBefore;
    data.output.receipt.voucherCode = data.voucherCode;
    data.output.receipt.voucherDiscount = data.voucherDiscount;
    return booking;
}

CheckoutUncertainBooking bookingOf(const UnsettledRequest &entry, const QString &run) {
    CheckoutUncertainBooking booking = bookingOfDetails(entry.details, run);
    // Staff have long left its screen: found, it is named and offered for printing as after a
    // restart.
    if (entry.readAfterReturn()) {
        // The run may still be the one that wrote the entry, so comparing runs alone could leave
        // this false.
        booking.restarted = true;
        booking.afterServerChange = true;
    }
    // The booking and its output each hold their own branch and seat, so both are filled. The seat
    // name read from the details stays as it is.
    booking.data.branch = entry.branch;
    booking.data.seat = entry.seat;
    booking.data.output.branch = entry.branch;
    booking.data.output.seat = entry.seat;
    return booking;
}

} // namespace CheckoutPaymentRecord
