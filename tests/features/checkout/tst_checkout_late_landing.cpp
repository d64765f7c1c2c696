// Which invoices of the order history a checkout found not made may have made late: the seat, the
// total, the time and the lines of the first request, never an invoice the till got itself; and
// the lines of a paid part named by the seat's cart they came from.
#include "features/checkout/checkout_late_landing.h"

#include <QTest>

Q_DECLARE_METATYPE(Order)

namespace tst_checkout_late_landing {

namespace {
const QDateTime sentAt = QDateTime(QDate(2026, 12, 14), QTime(12, 0, 30, 400), Qt::UTC);

Order invoice(const QString &id) {
    Order order;
    order.id = id;
    order.invoicePrefix = QStringLiteral("RE-");
    order.invoiceNumber = id;
    order.seatId = QStringLiteral("/seat/t1");
    order.total = 4.8;
    order.createdAt = QStringLiteral("2026-12-14T12:01:10.000Z");
    OrderItem pils;
    pils.productName = QStringLiteral("Pils vom Fass 0,5 l");
    pils.quantity = 1;
    pils.total = 4.8;
    order.items = {pils};
    return order;
}

CartItem cartLine(const QString &productId, const QString &name, int quantity) {
    CartItem item;
    item.productId = productId;
    item.productName = name;
    item.quantity = quantity;
    return item;
}
} // namespace

class TestCheckoutLateLanding : public QObject {
    Q_OBJECT

private slots:
    void aLateInvoiceIsTheFirstRequestsOnly_data() {
        QTest::addColumn<Order>("order");
        QTest::addColumn<bool>("late");
        Order sameSecond = invoice("1002");
        sameSecond.createdAt = QStringLiteral("2026-12-14T12:00:30.000Z"); // dated to the second of the send
        Order cancelled = invoice("1003");
        cancelled.isCanceled = true;
        Order otherSeat = invoice("1004");
        otherSeat.seatId = QStringLiteral("/seat/t2");
        Order otherTotal = invoice("1005");
        otherTotal.total = 9.6;
        Order before = invoice("1006");
        before.createdAt = QStringLiteral("2026-12-14T12:00:29.000Z");
        Order otherLines = invoice("1007");
        otherLines.items.first().productName = QStringLiteral("Radler 0,5 l");
        Order undated = invoice("1008");
        undated.createdAt = QStringLiteral("gestern");
        QTest::newRow("same seat, total, lines, after the send") << invoice("1001") << true;
        QTest::newRow("in the second of the send") << sameSecond << true;
        QTest::newRow("the till's own") << invoice("own") << false;
        QTest::newRow("cancelled") << cancelled << false;
        QTest::newRow("another seat") << otherSeat << false;
        QTest::newRow("another total") << otherTotal << false;
        QTest::newRow("before the send") << before << false;
        QTest::newRow("other lines") << otherLines << false;
        QTest::newRow("no readable date") << undated << false;
    }
    void aLateInvoiceIsTheFirstRequestsOnly() {
        QFETCH(Order, order);
        QFETCH(bool, late);
        CheckoutLateLanding::Request first;
        first.seat = QStringLiteral("t1");
        first.totalCents = 480;
        first.sentAt = sentAt;
        first.lines = {{QStringLiteral("Pils vom Fass 0,5 l"), 1}};
        const QList<Order> found = CheckoutLateLanding::lateInvoices({order}, first, {QStringLiteral("own")});
        QCOMPARE(found.size(), late ? 1 : 0);
    }

    // A part names its units by the lines of the cart they were taken from; a whole bill is the cart.
    void theLinesOfARequest() {
        Cart before;
        before.items = {cartLine("p-pils", "Pils vom Fass 0,5 l", 3), cartLine("p-radler", "Radler 0,5 l", 2)};
        const CheckoutLateLanding::Lines whole = CheckoutLateLanding::requestLines(before, std::nullopt);
        QCOMPARE(whole, (CheckoutLateLanding::Lines{{"Pils vom Fass 0,5 l", 3}, {"Radler 0,5 l", 2}}));
        const QList<CheckoutSplitItem> part{{QStringLiteral("p-radler"), 1}};
        QCOMPARE(CheckoutLateLanding::requestLines(before, part), (CheckoutLateLanding::Lines{{"Radler 0,5 l", 1}}));
    }
};

} // namespace tst_checkout_late_landing

QTEST_GUILESS_MAIN(tst_checkout_late_landing::TestCheckoutLateLanding)
#include "tst_checkout_late_landing.moc"
