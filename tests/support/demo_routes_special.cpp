/*
 * Books what leaves the till outside a normal table sale: goods given out without payment, and
 * vouchers. Each route checks the request, adds a record to a list of its own in the backend's
 * state and, except for percentage vouchers, puts an invoice at the front of "orders". There the
 * closings count it, and the receipt page can find it by its number and receiptHash. The lists are
 * copied out of the state, extended and inserted again, so a step that leaves out the last insert
 * changes nothing.
 */
#include "demo_ids.h"
#include "demo_routes.h"

#include "fake_backend.h"
#include "shared/widgets/pos_sidebar_drawer_paths.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

// Leaves the given list alone and returns a longer copy, which the caller has to insert into the
// state itself.
QJsonArray appended(const QJsonArray &list, const QJsonValue &entry) {
    QJsonArray copy = list;
    copy.append(entry);
    return copy;
}

// Turns the id of a payment method into the name that invoices carry. An unknown id is returned as
// it is, so the invoice still says how it was paid.
QString voucherPaymentName(const QJsonObject &state, const QString &paymentId) {
    for (const QJsonValue &method : state.value(QStringLiteral("paymentMethods")).toArray()) {
        if (method[QStringLiteral("id")].toString() == paymentId)
            return method[QStringLiteral("name")].toString();
    }
    return paymentId;
}

// A special seat of a branch (the voucher sale, a special booking) as the map has it; its section
// is what every invoice names.
QJsonObject specialSeatRecord(const QJsonObject &state, const QString &seatId) {
    // The full seat id is compared as it stands, so callers must build it exactly as the seat list
    // has it. An empty object means no such seat, and callers then fall back to fixed texts.
    for (const QJsonValue &seat : state.value(QStringLiteral("seats")).toArray()) {
        if (seat[QStringLiteral("id")].toString() == seatId)
            return seat.toObject();
    }
    return {};
}

// The invoice of a value voucher's sale: money taken by the chosen method, but no revenue (its
// one line is a voucher), so the day closing counts it under vouchers sold.
QJsonObject voucherSaleInvoice(const QJsonObject &state, const QJsonObject &sale) {
    const double amount = sale.value(QStringLiteral("amount")).toDouble();
    const QString number = demoText(sale, "invoiceNumber");
    // Taken once and used for createdAt, completedAt and the receipt hash, so the three agree.
    const QString createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const QString branchId = QStringLiteral("/branch/") + demoIdKey(demoText(sale, "branchId"));
    const QString seatId = QStringLiteral("/seat/special-voucher-") + demoIdKey(branchId);
    const QJsonObject seat = specialSeatRecord(state, seatId);
    // For a voucher of 50 the subtotal and total are both 50 and the tax is 0. The line's
    // isVoucher flag keeps it out of the tax rows of the receipt page. The receiptHash is the
    // first 16 hex digits of a SHA-1 over number and time, and a link to the receipt must repeat
    // it. Without a seat in the state the section falls back to "special-bookings".
    QJsonObject invoice{
        {QStringLiteral("id"), QStringLiteral("inv-") + number},
        {QStringLiteral("invoiceNumber"), number},
        {QStringLiteral("invoicePrefix"), QString()},
        {QStringLiteral("branchId"), branchId},
        {QStringLiteral("seatId"), seatId},
        {QStringLiteral("sectionId"), seat.value(QStringLiteral("section")).toString(QStringLiteral("special-bookings"))},
        {QStringLiteral("seatName"), QStringLiteral("Gutscheinverkauf")},
        {QStringLiteral("sectionName"), QStringLiteral("Sonderbuchungen")},
        {QStringLiteral("subtotal"), amount},
        {QStringLiteral("tax"), 0.0},
        {QStringLiteral("total"), amount},
        {QStringLiteral("tip"), 0.0},
        {QStringLiteral("isPaid"), true},
        {QStringLiteral("isCanceled"), false},
        {QStringLiteral("paymentMethod"), voucherPaymentName(state, demoText(sale, "paymentId"))},
        {QStringLiteral("staffName"), demoText(sale, "staffName")},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("completedAt"), createdAt},
        {QStringLiteral("receiptHash"),
         QString::fromLatin1(
             QCryptographicHash::hash((number + createdAt).toUtf8(), QCryptographicHash::Sha1).toHex().left(16))},
        {QStringLiteral("items"),
         QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Gutschein ") + demoText(sale, "code")},
                                {QStringLiteral("quantity"), 1},
                                {QStringLiteral("unitPrice"), amount},
                                {QStringLiteral("total"), amount},
                                {QStringLiteral("tax"), 0.0},
                                {QStringLiteral("taxRate"), 0.0},
                                {QStringLiteral("isVoucher"), true}}}},
    };
    // The signature is made from the invoice, so this comes after all its other fields are set.
    // When there is none the field is left out, not stored empty.
    if (const QString signature = demoReceiptSignature(state, invoice); !signature.isEmpty())
        invoice.insert(QStringLiteral("qrCodeData"), signature);
    return invoice;
}

// A special booking as the demo's own special bookings are kept: an invoice marked
// "isSpecialOrder", which the day closing lists under "Sonderbuchungen" and not as revenue.
QJsonObject specialBookingInvoice(QJsonObject &state, const QJsonObject &booking) {
    // The booking's type is looked up among the drawer's special bookings to get its display text.
    // A type not found there keeps the general name "Sonderbuchung".
    const QString kind = demoText(booking, "type");
    QString category = QStringLiteral("Sonderbuchung");
    for (const DrawerPaths::SpecialBooking &entry : DrawerPaths::specialBookings()) {
        if (entry.kind == kind)
            category = entry.text;
    }
    const QString branchId = QStringLiteral("/branch/") + demoIdKey(demoText(booking, "branchId"));
    // Both values go into one arg call, which fills the markers in a single pass, so a percent
    // sign within the type is not taken for a marker.
    const QString seatId = QStringLiteral("/seat/special-%1-%2").arg(kind, demoIdKey(branchId));
    const QJsonObject seat = specialSeatRecord(state, seatId);
    QJsonArray items;
    double total = 0, tax = 0;
    for (const QJsonValue &value : booking.value(QStringLiteral("items")).toArray()) {
        const QJsonObject line = value.toObject();
        // Each line is rounded to cents before it is added, so the invoice total equals the sum of
        // the printed lines.
        const double lineTotal = demoCents(line.value(QStringLiteral("price")).toDouble() *
                                           line.value(QStringLiteral("quantity")).toDouble());
        // The request gives the rate in percent and the invoice keeps it as a fraction, so 20
        // becomes 0.2.
        const double rate = line.value(QStringLiteral("tax")).toDouble() / 100;
        // Prices include tax, so the tax is taken out of the line and not added to it. A line of
        // 12.00 at 20 % holds 12.00 - 12.00 / 1.2 = 2.00 tax. A rate of 0 gives 0.
        const double lineTax = demoCents(lineTotal - lineTotal / (1 + rate));
        total += lineTotal;
        tax += lineTax;
        items.append(QJsonObject{{QStringLiteral("productName"), line.value(QStringLiteral("productName"))},
                                 {QStringLiteral("quantity"), line.value(QStringLiteral("quantity"))},
                                 {QStringLiteral("unitPrice"), line.value(QStringLiteral("price"))},
                                 {QStringLiteral("total"), lineTotal},
                                 {QStringLiteral("tax"), lineTax},
                                 {QStringLiteral("taxRate"), rate}});
    }
    // Without a stored counter the first number is 1001. The new value is written back at once so
    // that the next booking gets another number; this is why the state is passed as changeable.
    const int number = state.value(QStringLiteral("invoiceCounter")).toInt(1000) + 1;
    state.insert(QStringLiteral("invoiceCounter"), number);
    const QString createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // The sums are rounded once more because adding cent amounts leaves binary residue; with total
    // 12.00 and tax 2.00 the subtotal is 10.00. The category stands in for the payment method, as
    // no money was taken. The number is stored as text and without its prefix, the form in which
    // the receipt page compares it.
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("inv-%1").arg(number)},
        {QStringLiteral("invoiceNumber"), QString::number(number)},
        {QStringLiteral("invoicePrefix"), QStringLiteral("RE-")},
        {QStringLiteral("branchId"), branchId},
        {QStringLiteral("seatId"), seatId},
        {QStringLiteral("sectionId"), seat.value(QStringLiteral("section")).toString(QStringLiteral("special-bookings"))},
        {QStringLiteral("seatName"), seat.value(QStringLiteral("name")).toString(category)},
        {QStringLiteral("sectionName"), QStringLiteral("Sonderbuchungen")},
        {QStringLiteral("subtotal"), demoCents(total - tax)},
        {QStringLiteral("tax"), demoCents(tax)},
        {QStringLiteral("total"), demoCents(total)},
        {QStringLiteral("tip"), 0.0},
        {QStringLiteral("isPaid"), true},
        {QStringLiteral("isCanceled"), false},
        {QStringLiteral("paymentMethod"), category},
        {QStringLiteral("staffName"), demoText(booking, "staffName")},
        {QStringLiteral("isSpecialOrder"), true},
        {QStringLiteral("specialCategory"), category},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("completedAt"), createdAt},
        {QStringLiteral("receiptHash"),
         QString::fromLatin1(QCryptographicHash::hash((QString::number(number) + createdAt).toUtf8(),
                                                      QCryptographicHash::Sha1)
                                 .toHex()
                                 .left(16))},
        {QStringLiteral("items"), items},
    };
}

} // namespace

// Both handlers change the state through the reference that backend.state() returns, so other
// routes see the booking with their next request.
void installSpecialSaleRoutes(FakeBackend &backend) {
    // Goods that left without a sale (state "specialOrders", and an invoice marked as a special
    // booking for the day closing); the seat's cart is cleared apart.
    backend.route("POST", QStringLiteral("/api/pos/special-order"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        if (!body.value(QStringLiteral("items")).isArray() || body.value(QStringLiteral("items")).toArray().isEmpty())
            return FakeResponse::error(400, QStringLiteral("items sind erforderlich"));
        QJsonObject &state = backend.state();
        // The booking keeps every field the till sent. The id is inserted afterwards and replaces
        // one that came with the request.
        QJsonObject booking = body;
        booking.insert(QStringLiteral("id"),
                       QStringLiteral("/special-order/") +
                           QString::number(state.value(QStringLiteral("specialOrders")).toArray().size() + 1));
        state.insert(QStringLiteral("specialOrders"), appended(state.value(QStringLiteral("specialOrders")).toArray(), booking));
        QJsonArray orders = state.value(QStringLiteral("orders")).toArray();
        // The invoice builder raises the counter in the state while "orders" is held as a copy;
        // the insert below touches only the "orders" key, so the counter survives. Prepending puts
        // the newest invoice first.
        orders.prepend(specialBookingInvoice(state, booking));
        state.insert(QStringLiteral("orders"), orders);
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("id"), booking.value(QStringLiteral("id"))}});
    });

    // A sold voucher joins the vouchers that checkout validates and redeems (state "vouchers");
    // the sale itself is kept in "voucherSales", and a value voucher's sale is an invoice too.
    backend.route("POST", QStringLiteral("/api/pos/voucher/sell"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString type = body.value(QStringLiteral("type")).toString();
        const double amount = body.value(QStringLiteral("amount")).toDouble();
        // Written as !(amount > 0) to refuse zero, negative amounts and a missing or non-numeric
        // one, which reads as 0.
        if ((type != QStringLiteral("value") && type != QStringLiteral("percentage")) || !(amount > 0) ||
            body.value(QStringLiteral("paymentId")).toString().isEmpty())
            return FakeResponse::error(400, QStringLiteral("type, amount und paymentId sind erforderlich"));
        QJsonObject &state = backend.state();
        // Counted before the sale is added, so the first sale gets 1. From that come the code
        // GUT-2026-0101, with 100 added and padded to four digits, and the invoice number
        // GS-00001, padded to five.
        const qsizetype number = state.value(QStringLiteral("voucherSales")).toArray().size() + 1;
        const QString code = QStringLiteral("GUT-2026-%1").arg(number + 100, 4, 10, QLatin1Char('0'));
        const QString invoiceNumber = QStringLiteral("GS-%1").arg(number, 5, 10, QLatin1Char('0'));
        // The amount is stored as the balance for both types, so a reader has to look at the type
        // to know whether it is money or a percentage.
        state.insert(QStringLiteral("vouchers"),
                     appended(state.value(QStringLiteral("vouchers")).toArray(),
                              QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("balance"), amount},
                                          {QStringLiteral("type"), type}}));
        QJsonObject sale = body;
        // Code and invoice number must be in the sale before voucherSaleInvoice runs, because it
        // reads both from there.
        sale.insert(QStringLiteral("code"), code);
        sale.insert(QStringLiteral("invoiceNumber"), invoiceNumber);
        state.insert(QStringLiteral("voucherSales"), appended(state.value(QStringLiteral("voucherSales")).toArray(), sale));
        // A percentage voucher adds no invoice to "orders"; its invoice number stands only in the
        // sale record and in the answer.
        if (type == QStringLiteral("value")) {
            QJsonArray orders = state.value(QStringLiteral("orders")).toArray();
            orders.prepend(voucherSaleInvoice(state, sale));
            state.insert(QStringLiteral("orders"), orders);
        }
        return FakeResponse::json(QJsonObject{{QStringLiteral("code"), code},
                                              {QStringLiteral("invoiceNumber"), invoiceNumber},
                                              {QStringLiteral("amount"), amount}});
    });
}
