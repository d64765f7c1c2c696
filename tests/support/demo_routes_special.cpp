#include "demo_ids.h"
#include "demo_routes.h"

#include "fake_backend.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

QJsonArray appended(const QJsonArray &list, const QJsonValue &entry) {
    QJsonArray copy = list;
    copy.append(entry);
    return copy;
}

QString voucherPaymentName(const QJsonObject &state, const QString &paymentId) {
    for (const QJsonValue &method : state.value(QStringLiteral("paymentMethods")).toArray()) {
        if (method[QStringLiteral("id")].toString() == paymentId)
            return method[QStringLiteral("name")].toString();
    }
    return paymentId;
}

// The voucher-sale seat of a branch as the map has it; its section is what every invoice names.
QJsonObject voucherSaleSeat(const QJsonObject &state, const QString &seatId) {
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
    const QString createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const QString branchId = QStringLiteral("/branch/") + demoIdKey(demoText(sale, "branchId"));
    const QString seatId = QStringLiteral("/seat/special-voucher-") + demoIdKey(branchId);
    const QJsonObject seat = voucherSaleSeat(state, seatId);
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
    if (const QString signature = demoReceiptSignature(state, invoice); !signature.isEmpty())
        invoice.insert(QStringLiteral("qrCodeData"), signature);
    return invoice;
}

} // namespace

void installSpecialSaleRoutes(FakeBackend &backend) {
    // Goods that left without a sale (state "specialOrders"); the seat's cart is cleared apart.
    backend.route("POST", QStringLiteral("/api/pos/special-order"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        if (!body.value(QStringLiteral("items")).isArray() || body.value(QStringLiteral("items")).toArray().isEmpty())
            return FakeResponse::error(400, QStringLiteral("items sind erforderlich"));
        QJsonObject &state = backend.state();
        QJsonObject booking = body;
        booking.insert(QStringLiteral("id"),
                       QStringLiteral("/special-order/") +
                           QString::number(state.value(QStringLiteral("specialOrders")).toArray().size() + 1));
        state.insert(QStringLiteral("specialOrders"), appended(state.value(QStringLiteral("specialOrders")).toArray(), booking));
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("id"), booking.value(QStringLiteral("id"))}});
    });

    // A sold voucher joins the vouchers that checkout validates and redeems (state "vouchers");
    // the sale itself is kept in "voucherSales", and a value voucher's sale is an invoice too.
    backend.route("POST", QStringLiteral("/api/pos/voucher/sell"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString type = body.value(QStringLiteral("type")).toString();
        const double amount = body.value(QStringLiteral("amount")).toDouble();
        if ((type != QStringLiteral("value") && type != QStringLiteral("percentage")) || !(amount > 0) ||
            body.value(QStringLiteral("paymentId")).toString().isEmpty())
            return FakeResponse::error(400, QStringLiteral("type, amount und paymentId sind erforderlich"));
        QJsonObject &state = backend.state();
        const qsizetype number = state.value(QStringLiteral("voucherSales")).toArray().size() + 1;
        const QString code = QStringLiteral("GUT-2026-%1").arg(number + 100, 4, 10, QLatin1Char('0'));
        const QString invoiceNumber = QStringLiteral("GS-%1").arg(number, 5, 10, QLatin1Char('0'));
        state.insert(QStringLiteral("vouchers"),
                     appended(state.value(QStringLiteral("vouchers")).toArray(),
                              QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("balance"), amount},
                                          {QStringLiteral("type"), type}}));
        QJsonObject sale = body;
        sale.insert(QStringLiteral("code"), code);
        sale.insert(QStringLiteral("invoiceNumber"), invoiceNumber);
        state.insert(QStringLiteral("voucherSales"), appended(state.value(QStringLiteral("voucherSales")).toArray(), sale));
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
