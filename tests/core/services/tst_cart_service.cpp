/*
 * Runs the cart service against a fake HTTP backend and compares what was sent, what came back and
 * what was thrown or logged. A test may first replace the backend's reply with answerCartWith,
 * route or setFault; without that, the seeded carts answer, and a save or clear is checked by
 * reading the seat again. ServiceError stands for a refused status, JsonReadError for a reply of
 * the wrong shape and TimeoutError for a reply that does not come. Each test and data row gets its
 * own TestEnv, so saved carts and replaced replies do not leak into the next one.
 */
#include "core/network/app_error.h"
#include "core/services/cart_service.h"
#include "core/utils/ids.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "test_env.h"

#include <QTest>

namespace tst_cart_service {

namespace {
// Reading, saving and creating share this path and differ only in the HTTP method. The last
// request recorded here is therefore the latest of any of them, and a test must look at its PUT or
// POST before it calls getCart again.
const QString cartPath = QStringLiteral("/api/pos/cart");
// Lets JSON be written without escapes: {'cart':null} becomes {"cart":null}. Every apostrophe is
// turned into a quote, so a text value in these literals cannot contain one.
QByteArray text(const char *singleQuoted) { return QByteArray(singleQuoted).replace('\'', '"'); }

// Goes through CartItem::fromJson instead of setting fields, so a test item has the form that
// parsing gives.
CartItem line(const char *singleQuoted) { return CartItem::fromJson(JsonText::parse(text(singleQuoted))); }
} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestCartService : public QObject {
    Q_OBJECT
private slots:
    // Called before each row, not just once per test. One test empties /seat/theke and another
    // needs its seeded lines there, so a shared environment would make the result depend on the
    // order.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void getCartReadsTheSeatsCartWithTheSeatIdEncoded() {
        const auto cart = await(service().getCart(QStringLiteral("/seat/t2")));
        // Stops the test when no cart came back; the lines below dereference the optional.
        QVERIFY(cart);
        QCOMPARE(cart->id, QStringLiteral("cart-1001"));
        QCOMPARE(cart->items.size(), 4);
        QCOMPARE(cart->items.at(3).triggeredByProductId, std::optional<QString>(QStringLiteral("p-wasser")));
        // Compares the query before decoding: both slashes of /seat/t2 have to travel as %2F.
        QCOMPARE(env->backend().requestsTo(cartPath).constLast().rawQuery, QStringLiteral("seatId=%2Fseat%2Ft2"));
    }

    void getCartWithoutCartGivesNothing_data() {
        QTest::addColumn<QByteArray>("reply");
        // A null cart and a missing key both mean a free seat and give an empty optional. A cart
        // of another type is an error, see getCartFailures.
        QTest::newRow("cart null") << text("{'cart':null}");
        QTest::newRow("cart absent") << text("{'success':true}");
    }
    void getCartWithoutCartGivesNothing() {
        QFETCH(QByteArray, reply);
        answerCartWith(reply);
        QVERIFY(!await(service().getCart(QStringLiteral("/seat/t1"))));
    }

    void getCartFillsMissingTimestampsWithLocalTime_data() {
        QTest::addColumn<QByteArray>("timestamps");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("updatedAt");
        // A filled-in time has milliseconds and no zone suffix, because it is local time. A time
        // the backend did send is kept as text, with its Z.
        QTest::newRow("both missing") << QByteArray() << "2026-12-14T19:07:05.042" << "2026-12-14T19:07:05.042";
        QTest::newRow("updatedAt missing") << text(",'createdAt':'2026-12-14T18:00:00.000Z'")
                                           << "2026-12-14T18:00:00.000Z" << "2026-12-14T19:07:05.042";
    }
    void getCartFillsMissingTimestampsWithLocalTime() {
        QFETCH(QByteArray, timestamps);
        QFETCH(QString, createdAt);
        QFETCH(QString, updatedAt);
        // Fixes the clock before the request; the 42 is milliseconds and shows up as .042 in the
        // expected text.
        env->clock().set(QDateTime(QDate(2026, 12, 14), QTime(19, 7, 5, 42)));
        // The fragment brings its own leading comma, so an empty one still leaves valid JSON. The
        // added braces close the cart and the reply.
        answerCartWith(text("{'cart':{'id':'c','seatId':'/seat/t1','items':[]") + timestamps + "}}");
        const auto cart = await(service().getCart(QStringLiteral("/seat/t1")));
        QCOMPARE(cart->createdAt, createdAt);
        QCOMPARE(cart->updatedAt, updatedAt);
    }

    void getCartFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        // A createdAt that is null is refused, whereas a missing one is filled in from the clock.
        QTest::newRow("createdAt null") << 200 << text("{'cart':{'id':'c','seatId':'/seat/t1','items':[],'createdAt':null}}");
        QTest::newRow("cart not an object") << 200 << text("{'cart':'c'}");
        QTest::newRow("reply not an object") << 200 << text("[]");
        // The body alone would read as "no cart", so this row shows that a failed status is not
        // taken for a free seat.
        QTest::newRow("status 500") << 500 << text("{'cart':null}");
    }
    void getCartFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        answerCartWith(reply, status);
        try {
            await(service().getCart(QStringLiteral("/seat/t1")));
            // Reached only when the call returns normally; without it a missing exception would
            // pass unnoticed.
            QFAIL("expected a failure");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to load cart: %1").arg(status));
        } catch (const JsonReadError &) {
            QCOMPARE(status, 200);
        }
    }

    void createCartSendsAllFourKeys_data() {
        QTest::addColumn<std::optional<QString>>("staffId");
        QTest::addColumn<std::optional<QString>>("staffName");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("with staff") << std::optional<QString>("s-anna") << std::optional<QString>("Anna Berger")
                                    << text("{'seatId':'/seat/t4','branchId':'mitte','staffId':'s-anna',"
                                            "'staffName':'Anna Berger'}");
        // Missing staff is sent as two null keys, not left out. The body is compared byte by byte,
        // so the key order counts too.
        QTest::newRow("without staff") << std::optional<QString>() << std::optional<QString>()
                                       << text("{'seatId':'/seat/t4','branchId':'mitte','staffId':null,"
                                               "'staffName':null}");
    }
    void createCartSendsAllFourKeys() {
        QFETCH(std::optional<QString>, staffId);
        QFETCH(std::optional<QString>, staffName);
        QFETCH(QByteArray, body);
        const QString id = await(service().createCart(QStringLiteral("mitte"), QStringLiteral("/seat/t4"), staffId, staffName));
        // Has to come before the getCart below, which adds a newer request to the same path.
        QCOMPARE(env->backend().requestsTo(cartPath).constLast().body, body);
        const auto cart = await(service().getCart(QStringLiteral("/seat/t4")));
        // Closes the circle: the id returned by createCart belongs to the cart now found on that
        // seat, which starts active and without lines.
        QCOMPARE(cart->id, id);
        QCOMPARE(cart->status, QStringLiteral("active"));
        QVERIFY(cart->items.isEmpty());
    }

    void createCartAcceptsOnly200() {
        // The reply carries a usable cartId, so the 201 is the sole reason for the failure.
        env->backend().setFault(cartPath, {201, 0, false, text("{'cartId':'c'}")});
        try {
            await(service().createCart(QStringLiteral("mitte"), QStringLiteral("/seat/t4"), {}, {}));
            QFAIL("expected a failure");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to create cart: 201"));
        }
    }

    void updateCartSendsTheLinesAndReturnsTheNewTimestamp_data() {
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<QByteArray>("tail");
        // Without a status the key is left out altogether, so the body ends right after the list;
        // with one it follows the items.
        QTest::newRow("ordinary save") << std::optional<QString>() << QByteArray("]}");
        QTest::newRow("sent to the kitchen") << std::optional<QString>("checkout") << text("],'status':'checkout'}");
    }
    void updateCartSendsTheLinesAndReturnsTheNewTimestamp() {
        QFETCH(std::optional<QString>, status);
        QFETCH(QByteArray, tail);
        // Copies the cart out of the temporary optional, since it is compared with the later state
        // at the end of the test.
        const Cart before = *await(service().getCart(QStringLiteral("/seat/theke")));
        QList<CartItem> items = before.items;
        items.append(line("{'productId':'p-cola','productName':'Cola 0,33 l','quantity':1,'price':3.9,'tax':19,'notes':''}"));
        const auto updatedAt = await(service().updateCart(before.id, items, status));

        const QByteArray body = env->backend().requestsTo(cartPath).constLast().body;
        QCOMPARE(env->backend().requestsTo(cartPath).constLast().method, QByteArray("PUT"));
        QByteArray expected = text("{'cartId':'cart-1002','items':[");
        // Joins the items' own JSON with commas, none before the first. The check covers the
        // envelope and the order of the lines, not how a single item is written.
        for (int i = 0; i < items.size(); ++i)
            expected += (i ? "," : "") + JsonText::dump(items.at(i).toJson());
        QCOMPARE(body, expected + tail);

        const Cart after = *await(service().getCart(QStringLiteral("/seat/theke")));
        QVERIFY(updatedAt);
        QCOMPARE(after.updatedAt, *updatedAt);
        // Shows that the save produced a new timestamp, not just that the old one was returned and
        // read back consistently.
        QVERIFY(after.updatedAt != before.updatedAt);
        QCOMPARE(after.items, items);
        // An ordinary save leaves the seeded status active; the other row must read back as
        // checkout.
        QCOMPARE(after.status, status.value_or(QStringLiteral("active")));
    }

    void updateCartWithNoLinesSendsAnEmptyList() {
        // The items key must still be sent as [] when there is nothing to save.
        await(service().updateCart(QStringLiteral("cart-1002"), {}, QStringLiteral("completed")));
        QCOMPARE(env->backend().requestsTo(cartPath).constLast().body,
                 text("{'cartId':'cart-1002','items':[],'status':'completed'}"));
        QVERIFY(!await(service().getCart(QStringLiteral("/seat/theke")))); // saved empty: the seat is free
    }

    void updateCartReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        // An empty text expects a normal return without a timestamp, "read" expects a
        // JsonReadError, and other text is the exact ServiceError message.
        QTest::addColumn<QString>("failure");
        QTest::newRow("no updatedAt") << 200 << text("{'success':true}") << QString();
        QTest::newRow("updatedAt null") << 200 << text("{'updatedAt':null}") << QString();
        QTest::newRow("updatedAt a number") << 200 << text("{'updatedAt':5}") << "read";
        QTest::newRow("404") << 404 << text("{}") << "Failed to update cart: 404";
    }
    void updateCartReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, failure);
        // Captures by value because the backend keeps the handler and calls it later, while the
        // request is running.
        env->backend().route("PUT", cartPath, [=](const FakeRequest &) {
            return FakeResponse::bytes(reply, "application/json", status);
        });
        try {
            QVERIFY(!await(service().updateCart(QStringLiteral("cart-1002"), {})));
            // Catches a row that should have failed but returned an empty timestamp instead.
            QVERIFY(failure.isEmpty());
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), failure);
        } catch (const JsonReadError &) {
            QCOMPARE(failure, QStringLiteral("read"));
        }
    }

    void clearSeatPrefixesABareKeyOnce_data() {
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logLine");
        // "12" becomes /seat/12, while /seat/t2 is not prefixed a second time. The first seat has
        // no cart, and clearing 0 carts counts as success.
        QTest::newRow("bare key") << "12" << text("{'seatId':'/seat/12'}")
                                  << "[CartService] clearSeat: cleared 0 carts for /seat/12";
        QTest::newRow("prefixed") << "/seat/t2" << text("{'seatId':'/seat/t2'}")
                                  << "[CartService] clearSeat: cleared 1 carts for /seat/t2";
    }
    void clearSeatPrefixesABareKeyOnce() {
        QFETCH(QString, seatId);
        QFETCH(QByteArray, body);
        QFETCH(QString, logLine);
        LogCapture log;
        await(service().clearSeat(seatId));
        QCOMPARE(env->backend().requestsTo(cartPath + "/clear-seat").constLast().body, body);
        QCOMPARE(log.lines(), QStringList{logLine});
        // getCart needs the full id, so the bare key is prefixed here before the seat is read
        // again.
        QVERIFY(!await(service().getCart(Ids::withSeatPrefix(seatId))));
    }

    void clearSeatFailures() {
        env->backend().setFault(cartPath + "/clear-seat", {500, 0, false, {}});
        try {
            await(service().clearSeat(QStringLiteral("t2")));
            QFAIL("expected a failure");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to clear seat: 500"));
        }
        // Takes the place of the 500 on the same path; now the status is fine and the array in the
        // body is what fails.
        env->backend().setFault(cartPath + "/clear-seat", {200, 0, false, text("[1]")});
        QVERIFY_THROWS_EXCEPTION(JsonReadError, await(service().clearSeat(QStringLiteral("t2"))));
    }

    // A backend that never answers ends every cart request after the bound, never in a wait
    // without end.
    void everyRequestIsBounded_data() {
        // The value does two jobs: it limits the fault to one method and picks the service call
        // that uses this method.
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("read") << QByteArray("GET");
        QTest::newRow("save") << QByteArray("PUT");
        QTest::newRow("create") << QByteArray("POST");
    }
    void everyRequestIsBounded() {
        QFETCH(QByteArray, method);
        // Shortens the bound before the request starts, so each row ends after about 200 ms.
        service().setRequestLimit(std::chrono::milliseconds(200));
        env->backend().setFault(cartPath, {0, 0, true, {}}, method);
        // Gives three calls with different results one task type. The lambda must stay in a named
        // variable: its coroutine uses the captures through the closure object, which has to
        // outlive the await.
        auto request = [&]() -> QCoro::Task<> {
            if (method == "GET")
                co_await service().getCart(QStringLiteral("/seat/t1"));
            else if (method == "PUT")
                co_await service().updateCart(QStringLiteral("cart-t1"), {});
            else
                co_await service().createCart(QStringLiteral("/branch/mitte"), QStringLiteral("/seat/t1"), {}, {});
        };
        QVERIFY_THROWS_EXCEPTION(TimeoutError, await(request()));
    }

private:
    // Looks the service up on each call, since env is rebuilt for each row and a stored reference
    // would dangle.
    CartService &service() { return env->services().cartService(); }
    // Replaces the answer to GET alone; saving and creating on the same path keep their normal
    // behaviour.
    void answerCartWith(const QByteArray &reply, int status = 200) {
        env->backend().route("GET", cartPath, [=](const FakeRequest &) {
            return FakeResponse::bytes(reply, "application/json", status);
        });
    }
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_cart_service

QTEST_GUILESS_MAIN(tst_cart_service::TestCartService)
#include "tst_cart_service.moc"
