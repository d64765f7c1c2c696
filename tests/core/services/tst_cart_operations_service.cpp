/*
 * Checks the requests that split items off a table or move a whole table, and their effect on the
 * carts. The service is built around the shared API client of a TestEnv, whose demo backend
 * carries the operation out; the body is then read from the recorded requests and the effect by
 * asking CartService for the seats. The cart's id and updatedAt form an idempotency key, so a
 * repeated call has to pass the same pair again. Failures are logged and still reach the caller as
 * RequestFailure.
 */
#include "core/network/api_client.h"
#include "core/network/request_failure.h"
#include "core/services/cart_operations_service.h"
#include "core/services/cart_service.h"
#include "core/utils/log.h"
#include "test_env.h"

#include <QTest>

namespace tst_cart_operations_service {

namespace {
const QString operationsPath = QStringLiteral("/api/pos/cart-operations");
QByteArray text(const char *singleQuoted) { return QByteArray(singleQuoted).replace('\'', '"'); }
Json json(const char *singleQuoted) { return JsonText::parse(text(singleQuoted)); }

// Adds up all lines of the product, since a cart may hold it more than once. A seat without a cart
// gives 0, so 0 does not tell an absent cart from one without the product.
int quantityOf(const std::optional<Cart> &cart, const QString &productId) {
    int sum = 0;
    if (cart) {
        for (const CartItem &item : cart->items)
            sum += item.productId == productId ? item.quantity : 0;
    }
    return sum;
}
} // namespace

class TestCartOperationsService : public QObject {
    Q_OBJECT
private slots:
    // The tests move items, so each test function and data row needs demo carts in their starting
    // state; with a shared backend the results would depend on the order of the tests.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    // The items go out as they are given, in their order, after the move's own fields.
    void splitSendsItsItemsInOrder() {
        const Json items =
            json("[{'productId':'p-schnitzel','productName':'Wiener Schnitzel vom Kalb','quantity':1,'price':24.9,"
                 "'tax':7.0,'printedQuantity':1,'sides':[{'id':'side-bratkartoffeln','name':'Bratkartoffeln',"
                 "'price':3.9}]},"
                 "{'productId':'p-wasser','productName':'Mineralwasser 0,75 l','quantity':1,'price':6.5,"
                 "'tax':19.0,'printedQuantity':0,'notes':'ohne Eis'}]");
        LogCapture log;
        await(operations().splitToSeat(QStringLiteral("/branch/mitte"), QStringLiteral("cart-1001"),
                                        QStringLiteral("2026-12-14T17:48:03.207Z"), QStringLiteral("/seat/t2"), items,
                                        QStringLiteral("s-anna"), QStringLiteral("/seat/t3")));
        // Compares the bytes, so the order of the keys and the form of the numbers count: 7.0 must
        // not turn into 7.
        QCOMPARE(env->backend().requestsTo(operationsPath).constLast().body,
                 text("{'operation':'split','sourceCartId':'cart-1001','sourceSeatId':'/seat/t2',"
                      "'targetSeatId':'/seat/t3','staffId':'s-anna','branchId':'/branch/mitte','splitItems':["
                      "{'productId':'p-schnitzel','productName':'Wiener Schnitzel vom Kalb','quantity':1,'price':24.9,"
                      "'tax':7.0,'printedQuantity':1,'sides':[{'id':'side-bratkartoffeln','name':'Bratkartoffeln',"
                      "'price':3.9}]},"
                      "{'productId':'p-wasser','productName':'Mineralwasser 0,75 l','quantity':1,'price':6.5,"
                      "'tax':19.0,'printedQuantity':0,'notes':'ohne Eis'}],"
                      "'idempotencyKey':'cart-1001_2026-12-14T17:48:03.207Z'}"));
        QCOMPARE(log.lines().constFirst(),
                 QStringLiteral("[CartOperationsService] Splitting 2 items from /seat/t2 to /seat/t3"));
        QVERIFY(log.lines().constLast().startsWith("[CartOperationsService] Split successful: {"));
    }

    void transferBody_data() {
        QTest::addColumn<std::optional<QString>>("cartId");
        QTest::addColumn<std::optional<QString>>("updatedAt");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("known cart")
            << std::optional<QString>("cart-1002") << std::optional<QString>("2026-12-14T18:06:12.650Z")
            << text("{'operation':'transfer','sourceCartId':'cart-1002','sourceSeatId':'/seat/theke',"
                    "'targetSeatId':'/seat/t5','staffId':'','branchId':'mitte',"
                    "'idempotencyKey':'cart-1002_2026-12-14T18:06:12.650Z'}");
        // The key needs both the cart id and the timestamp. If either is missing, idempotencyKey
        // is left out, while a missing cart id still goes out as a null sourceCartId.
        QTest::newRow("no cart id") << std::optional<QString>() << std::optional<QString>("2026-12-14T18:06:12.650Z")
                                    << text("{'operation':'transfer','sourceCartId':null,'sourceSeatId':'/seat/theke',"
                                            "'targetSeatId':'/seat/t5','staffId':'','branchId':'mitte'}");
        QTest::newRow("no timestamp") << std::optional<QString>("cart-1002") << std::optional<QString>()
                                      << text("{'operation':'transfer','sourceCartId':'cart-1002',"
                                              "'sourceSeatId':'/seat/theke','targetSeatId':'/seat/t5','staffId':'',"
                                              "'branchId':'mitte'}");
    }
    void transferBody() {
        QFETCH(std::optional<QString>, cartId);
        QFETCH(std::optional<QString>, updatedAt);
        QFETCH(QByteArray, body);
        LogCapture log;
        // The null staff id goes out as an empty string, unlike a missing cart id. The branch id
        // is sent as given, without a /branch/ prefix.
        await(operations().transferTable(QStringLiteral("mitte"), cartId, updatedAt, QStringLiteral("/seat/theke"),
                                         QString(), QStringLiteral("/seat/t5")));
        QCOMPARE(env->backend().requestsTo(operationsPath).constLast().body, body);
        QCOMPARE(log.lines().constFirst(),
                 QStringLiteral("[CartOperationsService] Transferring table from /seat/theke to /seat/t5"));
        // The demo backend moved the cart.
        QVERIFY(!await(carts().getCart(QStringLiteral("/seat/theke"))));
        // The empty source seat would also fit a deleted cart; the 2 espressos at the target show
        // that it moved. This holds for the row without a cart id too, so the seat is enough for
        // the demo backend to find the cart.
        QCOMPARE(quantityOf(await(carts().getCart(QStringLiteral("/seat/t5"))), QStringLiteral("p-espresso")), 2);
    }

    // Sends one split twice with the same cart id and updatedAt, as a retry would, then once more
    // with the new timestamp. Seat t2 starts with 2 Pils; the counts for t2 and t3 become 1 and 1,
    // then 0 and 2.
    void aRepeatedSplitMovesOnce() {
        const Cart source = *await(carts().getCart(QStringLiteral("/seat/t2")));
        // Relies on the position of the Pils in the demo cart; the next line turns a changed order
        // into a clear failure.
        const CartItem &pils = source.items.at(1);
        QCOMPARE(pils.productId, QStringLiteral("p-pils"));
        Json unit = Json::object();
        unit["productId"] = toJson(pils.productId);
        unit["productName"] = toJson(pils.productName);
        unit["quantity"] = 1;
        unit["price"] = pils.price;
        unit["tax"] = pils.tax;
        unit["printedQuantity"] = 1;
        const Json move = Json::array({unit});
        // source is not read again between the attempts, so both send the same key and the second
        // moves nothing. A second move would leave 0 and 2 below.
        for (int attempt = 0; attempt < 2; ++attempt)
            await(operations().splitToSeat(QStringLiteral("/branch/mitte"), source.id, source.updatedAt, source.seatId,
                                            move, QStringLiteral("s-anna"), QStringLiteral("/seat/t3")));
        QCOMPARE(quantityOf(await(carts().getCart(QStringLiteral("/seat/t2"))), "p-pils"), 1);
        QCOMPARE(quantityOf(await(carts().getCart(QStringLiteral("/seat/t3"))), "p-pils"), 1);

        // After the change the cart has a new timestamp, so the next split is a new request.
        const Cart changed = *await(carts().getCart(QStringLiteral("/seat/t2")));
        // Without a new timestamp the next split would repeat the old key and be taken for the
        // same request.
        QVERIFY(changed.updatedAt != source.updatedAt);
        await(operations().splitToSeat(QStringLiteral("/branch/mitte"), changed.id, changed.updatedAt, changed.seatId,
                                        move, QStringLiteral("s-anna"), QStringLiteral("/seat/t3")));
        QCOMPARE(quantityOf(await(carts().getCart(QStringLiteral("/seat/t2"))), "p-pils"), 0);
        QCOMPARE(quantityOf(await(carts().getCart(QStringLiteral("/seat/t3"))), "p-pils"), 2);
    }

    void failuresAreLoggedAndRaisedUnchanged() {
        // More than the cart holds: the demo backend refuses and changes nothing.
        const Json tooMany = json("[{'productId':'p-pils','productName':'Pils vom Fass 0,5 l','quantity':5,"
                                  "'price':4.8,'tax':20}]");
        LogCapture log;
        try {
            // The empty braces pass no updatedAt, so no idempotency key goes out with this
            // request.
            await(operations().splitToSeat(QStringLiteral("/branch/mitte"), QStringLiteral("cart-1001"), {},
                                            QStringLiteral("/seat/t2"), tooMany, QStringLiteral("s-anna"),
                                            QStringLiteral("/seat/t3")));
            QFAIL("expected a failure");
        } catch (const RequestFailure &failure) {
            QCOMPARE(failure.statusCode(), std::optional<int>(409));
        }
        // Entry 0 is the message written at the start of the split, so the error is entry 1 and
        // the stack trace entry 2.
        QCOMPARE(log.lines().at(1), QStringLiteral("[CartOperationsService] Error splitting to seat: "
                                                   "The request returned an invalid status code of 409."));
        QVERIFY(log.lines().at(2).startsWith("[CartOperationsService] Stack trace: "));
        // The 2 Pils are still at t2 and t3 has no cart, so the refused split did not move a part
        // of the 5.
        QCOMPARE(quantityOf(await(carts().getCart(QStringLiteral("/seat/t2"))), "p-pils"), 2);
        QVERIFY(!await(carts().getCart(QStringLiteral("/seat/t3"))));

        env->backend().setFault(operationsPath, {500, 0, false, {}});
        // Clearing makes the transfer's start message entry 0 again, so its error is found at 1.
        log.clear();
        QVERIFY_THROWS_EXCEPTION(RequestFailure,
                                 await(operations().transferTable(QStringLiteral("mitte"), {}, {}, "/seat/t2", "",
                                                                  "/seat/t3")));
        QCOMPARE(log.lines().at(1), QStringLiteral("[CartOperationsService] Error transferring table: "
                                                   "The request returned an invalid status code of 500."));
    }

private:
    // Returns a new object for each call. The temporary lives until the full expression ends, so
    // it is still there while await runs. It can't remember earlier calls in its own members; what
    // makes a repeated split harmless is the key in the request.
    CartOperationsService operations() { return CartOperationsService(env->services().apiClient()); }
    CartService &carts() { return env->services().cartService(); }
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_cart_operations_service

QTEST_GUILESS_MAIN(tst_cart_operations_service::TestCartOperationsService)
#include "tst_cart_operations_service.moc"
