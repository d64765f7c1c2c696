#include "demo_routes.h"

#include "fake_backend.h"

namespace {

QJsonArray appended(const QJsonArray &list, const QJsonValue &entry) {
    QJsonArray copy = list;
    copy.append(entry);
    return copy;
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
    // the sale itself is kept in "voucherSales".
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
        return FakeResponse::json(QJsonObject{{QStringLiteral("code"), code},
                                              {QStringLiteral("invoiceNumber"), invoiceNumber},
                                              {QStringLiteral("amount"), amount}});
    });
}
