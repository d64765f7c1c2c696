/*
 * Checks OrderService::checkout from the bytes it sends to the state it leaves behind in the
 * backend. Some tests route the checkout path to a canned reply to fix the status or capture the
 * body. The others put a known cart into the fake backend's state and let it book, then look at
 * invoices, remaining lines and totals. A recurring question is whether a failed call may still
 * have been booked, since the caller must not treat every failure as "nothing happened".
 */
#include "core/models/order.h"
#include "core/network/api_client.h"
#include "core/network/app_error.h"
#include "core/services/order_service.h"
#include "core/utils/log.h"
#include "core/network/request_outcome.h"
#include "test_env.h"

#include <QJsonArray>
#include <QTest>

namespace tst_order_service {

using namespace std::chrono_literals;

namespace {
// Lets JSON be written with single quotes. Every one of them is replaced, so a text containing an
// apostrophe would become broken JSON.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }
const QString checkoutPath = QStringLiteral("/api/cart/checkout");

QJsonObject line(const QString &productId, const QString &name, int quantity, double price, double tax,
                 const QJsonArray &sides = {}) {
    QJsonObject l{{"productId", productId}, {"productName", name}, {"quantity", quantity},
                  {"price", price}, {"tax", tax}};
    // A line without sides has no "sides" key at all, instead of an empty list.
    if (!sides.isEmpty())
        l.insert("sides", sides);
    return l;
}

// Without a cart id the seat alone identifies what is to be paid; the timeout test books that way.
CheckoutRequest checkoutOf(std::optional<QString> cartId, const QString &payment, const QString &seat) {
    CheckoutRequest request;
    request.cartId = std::move(cartId);
    request.paymentMethodId = payment;
    request.seat = seat;
    return request;
}

// Tisch 1 with two Schnitzel (one with a side), three beers.
QJsonObject cartAtTable1() {
    // The whole cart comes to 19.50 + (19.50 + 3.50) + 3 × 4.25 = 55.25. The two Schnitzel are
    // separate lines because one has a side, which lets a split choose between them.
    const QJsonArray pommes{QJsonObject{{"id", "side-pommes"}, {"name", "Pommes"}, {"price", 3.5}}};
    return QJsonObject{{"id", "cart-t1"},
                       {"seatId", "/seat/t1"},
                       {"branchId", "/branch/mitte"},
                       {"staffId", "s-anna"},
                       {"status", "checkout"},
                       {"createdAt", "2026-12-14T18:00:00.000Z"},
                       {"updatedAt", "2026-12-14T18:10:00.000Z"},
                       {"items", QJsonArray{line("p-schnitzel", "Wiener Schnitzel", 1, 19.5, 10),
                                            line("p-schnitzel", "Wiener Schnitzel", 1, 19.5, 10, pommes),
                                            line("p-helles", "Helles 0,5 l", 3, 4.25, 20)}}};
}
} // namespace

class TestOrderService : public QObject {
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void bodyGoesOutInOrderWithoutEmptyParts() {
        QByteArray received;
        // The handler writes into a local variable by reference, which is valid because the
        // checkout is awaited before that variable goes out of scope.
        env->backend().route("POST", checkoutPath, [&received](const FakeRequest &r) {
            received = r.body;
            return FakeResponse::json(QJsonObject{{"id", "inv-9"}, {"invoiceNumber", "9"}});
        });
        CheckoutRequest request;
        request.seat = QStringLiteral("t1");
        request.paymentMethodId = QStringLiteral("pm-bar");
        // Both lists are set but empty. They must be left out of the body just like the cart id
        // that was not set, and the log must call this no split.
        request.splitItems = QList<CheckoutSplitItem>{};
        request.tipAmount = 2.0;
        request.paymentSplits = QList<CheckoutPaymentSplit>{};
        LogCapture log;
        const Json reply = await(env->services().orderService().checkout(request));
        // Compared as raw bytes, so the order of the keys and the "2.0" written for the tip count
        // too.
        QCOMPARE(received, q("{'seat':'t1','payment':'pm-bar','tipAmount':2.0}"));
        QVERIFY(reply["invoiceNumber"] == Json("9"));
        const FakeRequest r = env->backend().requestsTo(checkoutPath).first();
        QCOMPARE(r.header("authorization"), "Bearer " + env->backend().token().toUtf8());
        QVERIFY(log.contains(QStringLiteral("[OrderService] Processing checkout for seat: t1 with payment: pm-bar")));
        QVERIFY(log.contains(QStringLiteral("[OrderService] Split checkout: false")));
        QVERIFY(log.contains(QStringLiteral("[OrderService] Checkout successful: inv-9")));
    }

    // A 201 sounds like success but is still an error here, and because the server may have acted,
    // its outcome stays unknown. The same holds for 500, while 409 is a clear refusal.
    void anyStatusBut200Fails_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("mayBeBooked"); // only a refusal proves that nothing was booked
        QTest::newRow("201") << 201 << q("{'id':'inv-1'}") << true;
        QTest::newRow("409") << 409 << q("{'error':'Kein offener Warenkorb'}") << false;
        QTest::newRow("body with placeholders") << 500 << q("{'error':'%1 %2 kaputt'}") << true;
    }
    void anyStatusBut200Fails() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, mayBeBooked);
        env->backend().route("POST", checkoutPath, [status, body](const FakeRequest &) {
            return FakeResponse::bytes(body, "application/json", status);
        });
        CheckoutRequest request = checkoutOf(std::nullopt, QStringLiteral("pm-bar"), QStringLiteral("t1"));
        LogCapture log;
        try {
            await(env->services().orderService().checkout(request));
            QFAIL("expected a failure");
        } catch (const ServiceError &error) {
            // Joined with + because QString::arg would treat a "%1" inside the body as a
            // placeholder. For the second row the text is "Failed to process checkout: 409 - "
            // followed by the body unchanged.
            const QString expected = QStringLiteral("Failed to process checkout: ") + QString::number(status) + QStringLiteral(" - ") + QString::fromUtf8(body);
            QCOMPARE(error.message(), expected);
            QVERIFY(log.contains(QStringLiteral("[OrderService] Checkout exception: ") + expected));
            // std::current_exception returns the error only while it is being handled, so this
            // check has to stay inside the catch block.
            QCOMPARE(outcomeUnknown(std::current_exception()), mayBeBooked);
        }
    }

    void aLateReplyIsATimeoutThatMayHaveBeenBooked() {
        // The client gives up after 150 ms while the backend answers after 600 ms, so the timeout
        // comes first and the request is already with the backend.
        env->services().orderService().setCheckoutLimit(150ms);
        env->backend().setFault(checkoutPath, {0, 600, false, {}});
        env->backend().state().insert("carts", QJsonArray{cartAtTable1()});
        CheckoutRequest request = checkoutOf(std::nullopt, QStringLiteral("pm-bar"), QStringLiteral("t1"));
        LogCapture log;
        QVERIFY_THROWS_EXCEPTION(CheckoutTimeoutError, await(env->services().orderService().checkout(request)));
        QVERIFY(log.contains(QStringLiteral("[OrderService] Checkout exception: ")));
        // The backend has the request and goes on to book it.
        QCOMPARE(env->backend().requestsTo(checkoutPath).size(), 1);
        // Polls because the booking happens after the client has given up. The default limit of
        // five seconds leaves ample room for the 600 ms delay.
        QTRY_COMPARE(env->backend().state().value("orders").toArray().first()["seatId"].toString(),
                     QStringLiteral("/seat/t1"));
    }

    void demoCheckoutTurnsTheCartIntoAnInvoiceAndFreesTheSeat() {
        env->backend().state().insert("carts", QJsonArray{cartAtTable1()});
        // Read before the checkout, because the new invoice must carry exactly the next number.
        const int before = env->backend().state().value("invoiceCounter").toInt();
        CheckoutRequest request = checkoutOf(QStringLiteral("cart-t1"), QStringLiteral("pm-bar"), QStringLiteral("t1"));
        const Json reply = await(env->services().orderService().checkout(request));
        QVERIFY(reply["invoiceNumber"] == Json(std::to_string(before + 1)));
        // The full cart: 19.50 + 23.00 + 12.75.
        QCOMPARE(reply["total"].get<double>(), 55.25);
        QVERIFY(!reply["receiptHash"].get<std::string>().empty());
        QVERIFY(env->backend().state().value("carts").toArray().isEmpty());

        // The invoice is in the branch's history and reads as an Order.
        const HttpReply list = await(env->services().apiClient().get(QStringLiteral("/api/pos/orders/mitte")));
        // The newest order comes first in the list, so index 0 is the invoice just made.
        const Order newest = Order::fromJson(list.data["orders"][0]);
        QCOMPARE(newest.fullInvoiceNumber(), QStringLiteral("RE-%1").arg(before + 1));
        QCOMPARE(newest.seatName, QStringLiteral("Tisch 1"));
        QCOMPARE(newest.staffName, QStringLiteral("Anna Berger"));
        QVERIFY(list.data["orders"].size() >= 2);
        // Order::fromJson reports unreadable data by throwing, which would fail the test, so
        // parsing every entry is itself the check.
        for (const Json &order : list.data["orders"])
            Order::fromJson(order);
    }

    // Paying one Schnitzel with Pommes and two of three beers costs 23.00 + 2 × 4.25 = 31.50. The
    // cart stays open with what is left, unlike a full checkout, which removes it.
    void demoSplitCheckoutPaysOnlyTheChosenUnits() {
        env->backend().state().insert("carts", QJsonArray{cartAtTable1()});
        CheckoutRequest request = checkoutOf(QStringLiteral("cart-t1"), QStringLiteral("pm-karte"), QStringLiteral("/seat/t1"));
        // The identifier combines the product with its sides, which singles out the Schnitzel with
        // Pommes from the plain one. A product without sides goes by its bare id, as the beer
        // does.
        request.splitItems = QList<CheckoutSplitItem>{
            {CheckoutSplitItem::identifierFor(QStringLiteral("p-schnitzel"), {QStringLiteral("side-pommes")}), 1},
            {QStringLiteral("p-helles"), 2}};
        const Json reply = await(env->services().orderService().checkout(request));
        QCOMPARE(reply["total"].get<double>(), 31.5);
        QVERIFY(reply["paymentMethod"] == Json("Karte"));
        const QJsonArray carts = env->backend().state().value("carts").toArray();
        QCOMPARE(carts.size(), 1);
        const QJsonArray left = carts.first()["items"].toArray();
        // What remains is the plain Schnitzel and, as the second line, one beer.
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.at(1)["quantity"].toInt(), 1);

        // Units no longer open are refused, and nothing changes.
        request.splitItems = QList<CheckoutSplitItem>{{QStringLiteral("p-helles"), 2}};
        // One beer is still open but two are asked for. The refusal must be complete: the carts
        // are compared with the copy taken after the first split, so not even the single open unit
        // may be paid.
        QVERIFY_THROWS_EXCEPTION(ServiceError, await(env->services().orderService().checkout(request)));
        QCOMPARE(env->backend().state().value("carts").toArray(), carts);
    }

private:
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_order_service

QTEST_GUILESS_MAIN(tst_order_service::TestOrderService)
#include "tst_order_service.moc"
