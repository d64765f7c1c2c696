// The order screen's state against the fake backend: the first load of the seat's cart, saves
// (one at a time, never before the load, never without a user), the ways back, the seat
// information with the kiosk flag, and what opening the screen starts.
#include "core/auth/auth_state_provider.h"
#include "core/error/build_error_presenter.h"
#include "core/error/message_center.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/providers/current_branch_id.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "features/order/cart_save_queue.h"
#include "features/order/order_screen_state.h"
#include "core/services/pre_orders/pre_order_auto_print_controller.h"
#include "core/services/pre_orders/pre_order_auto_print_controller_provider.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace tst_order_screen_state {

namespace {
const QString cartPath = QStringLiteral("/api/pos/cart");

QJsonObject storedLine(const QString &productId, int quantity, double price, double tax, bool withTime = true) {
    QJsonObject line{{"productId", productId}, {"productName", productId}, {"quantity", quantity},
                     {"price", price}, {"tax", tax}, {"acceptedQuantity", 1}};
    if (withTime)
        line.insert("addedAt", "2026-12-14T18:01:00.000");
    return line;
}

LocalCartItem localLine(const QString &productId, int quantity) {
    LocalCartItem line;
    line.productId = productId;
    line.productName = productId;
    line.price = 3.5;
    line.quantity = quantity;
    line.tax = 19;
    line.addedAt = QStringLiteral("2026-12-14T18:30:00.000");
    return line;
}

QStringList methodsTo(FakeBackend &backend, const QString &path) {
    QStringList methods;
    for (const FakeRequest &request : backend.requestsTo(path))
        methods.append(QString::fromLatin1(request.method));
    return methods;
}

QList<QJsonObject> putBodies(FakeBackend &backend) {
    QList<QJsonObject> bodies;
    for (const FakeRequest &request : backend.requestsTo(cartPath)) {
        if (request.method == "PUT")
            bodies.append(request.jsonObject());
    }
    return bodies;
}
} // namespace

class TestOrderScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;

    void signIn(bool withStaff = true) {
        AuthStateProvider &session = env->services().authState();
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("chef", "demo1234"));
        await(session.notifier().selectBranch("/branch/mitte"));
        if (withStaff)
            await(session.notifier().selectStaff("s-anna"));
    }

    // A cart of the seat "/seat/t1": Pils (catalogue tax 20, stored 19) and a product the
    // catalogue no longer has, stored without a time.
    void storeTwoLineCart(const QString &status = "active") {
        QJsonArray carts = env->backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-t1"},
                                 {"seatId", "/seat/t1"},
                                 {"status", status},
                                 {"createdAt", "2026-12-14T18:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T18:05:00.000Z"},
                                 {"isAcceptedByKitchen", true},
                                 {"items", QJsonArray{storedLine("p-pils", 2, 4.9, 19),
                                                      storedLine("p-gone", 1, 12.5, 7, false)}}});
        env->backend().state().insert("carts", carts);
    }

    void storeEmptyCart(const QString &status) {
        QJsonArray carts = env->backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-t1"}, {"seatId", "/seat/t1"}, {"status", status},
                                 {"createdAt", "x"}, {"updatedAt", "y"}, {"items", QJsonArray()}});
        env->backend().state().insert("carts", carts);
    }

    // The screen as the router opens it (navigation goes through its page).
    OrderScreenState *openOnPage(const QString &branchId, const QString &seatId) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::order(branchId, seatId));
        auto *state = new OrderScreenState(router.get());
        state->setPage(router->currentPage());
        state->bind(env->services());
        return state;
    }

    // The screen without a page (nothing navigates).
    std::unique_ptr<OrderScreenState> open(const QString &branchId, const QString &seatId,
                                           std::chrono::milliseconds loadWait = std::chrono::milliseconds(5000)) {
        auto state = std::make_unique<OrderScreenState>();
        state->bind(env->services(), branchId, seatId, loadWait);
        return state;
    }

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() {
        router.reset();
        env.reset();
    }

    // "/order/b1/t1": the seat's cart comes in with the catalogue's tax where the catalogue has
    // the product, the default time for a line without one, and saves back the same way.
    void loadsTheSeatsCartAndSavesItBack() {
        signIn();
        await(env->services().catalogueData().read());
        storeTwoLineCart();
        auto state = open("b1", "t1");
        QVERIFY(state->isLoadingCart());
        QTRY_VERIFY(!state->isLoadingCart());

        const QList<FakeRequest> gets = env->backend().requestsTo(cartPath);
        QCOMPARE(gets.size(), 1);
        QCOMPARE(gets[0].rawQuery, QStringLiteral("seatId=%2Fseat%2Ft1"));
        QCOMPARE(state->cartItems().size(), 2);
        QCOMPARE(state->cartItems()[0].tax, 20.0);
        QCOMPARE(state->cartItems()[1].tax, 7.0);
        QCOMPARE(state->cartItems()[1].addedAt, QStringLiteral("2020-01-01T00:00:00.000Z"));
        QCOMPARE(state->cartItemCount(), 3);
        QCOMPARE(state->cartTotalText(), QStringLiteral("€22,30"));
        QCOMPARE(state->currentCartId(), std::optional<QString>("cart-t1"));
        QCOMPARE(state->lastKnownUpdatedAt(), std::optional<QString>("2026-12-14T18:05:00.000Z"));
        QVERIFY(state->isAcceptedByKitchen());
        QVERIFY(!state->hasCartChanged());
        QVERIFY(putBodies(env->backend()).isEmpty());

        QList<LocalCartItem> lines = state->cartItems();
        lines[0] = lines[0].copyWith(3);
        state->setCartItems(lines);
        const QDateTime before = env->clock().now();
        await(state->saveCart());
        const QList<QJsonObject> puts = putBodies(env->backend());
        QCOMPARE(puts.size(), 1);
        QVERIFY(!puts[0].contains("status"));
        const QJsonArray items = puts[0].value("items").toArray();
        QCOMPARE(items[0].toObject().value("quantity").toInt(), 3);
        QCOMPARE(items[0].toObject().value("tax").toDouble(), 20.0);
        QCOMPARE(items[1].toObject().value("addedAt").toString(), QStringLiteral("2020-01-01T00:00:00.000Z"));
        QVERIFY(!items[0].toObject().contains("acceptedQuantity"));
        QCOMPARE(state->lastSaveTime(), std::optional<QDateTime>(before));
        QVERIFY(state->lastKnownUpdatedAt() != std::optional<QString>("2026-12-14T18:05:00.000Z"));
    }

    // The catalogue is still loading when the load begins: every line keeps its stored tax, even
    // though the catalogue arrives during the cart request.
    void catalogueNotLoadedKeepsStoredTax() {
        storeTwoLineCart();
        env->backend().setFault(cartPath, {0, 2000, false, {}});
        auto state = open("b1", "t1");
        QTRY_COMPARE(state->catalogueStatus(), QStringLiteral("ready"));
        QVERIFY(state->isLoadingCart());
        QTRY_VERIFY(!state->isLoadingCart());
        QCOMPARE(state->cartItems()[0].tax, 19.0);
        QCOMPARE(state->cartItems()[1].tax, 7.0);
    }

    void emptyCartAtLoad_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("completes");
        QTest::newRow("active") << "active" << true;
        QTest::newRow("checkout") << "checkout" << true;
        QTest::newRow("completed") << "completed" << false;
    }
    void emptyCartAtLoad() {
        QFETCH(QString, status);
        QFETCH(bool, completes);
        signIn();
        storeEmptyCart(status);
        auto state = open("b1", "t1");
        QTRY_VERIFY(!state->isLoadingCart());
        if (completes) {
            QTRY_COMPARE(putBodies(env->backend()).size(), 1);
            const QJsonObject body = putBodies(env->backend())[0];
            QCOMPARE(body.value("items").toArray().size(), 0);
            QCOMPARE(body.value("status").toString(), QStringLiteral("completed"));
            QCOMPARE(body.value("cartId").toString(), QStringLiteral("cart-t1"));
        } else {
            QTest::qWait(100);
            QVERIFY(putBodies(env->backend()).isEmpty());
        }
    }

    // Three quick changes on a seat without a cart: the cart is created once, the saves go one
    // after the other, and the last one carries the final lines.
    void quickChangesAreSavedInOrder() {
        signIn();
        auto state = open("b1", "t1");
        QTRY_VERIFY(!state->isLoadingCart());
        QVERIFY(!state->currentCartId());

        int finished = 0;
        QStringList failures;
        auto save = [&](QList<LocalCartItem> lines) {
            state->setCartItems(std::move(lines));
            [](OrderScreenState *state, int &finished, QStringList &failures) -> QCoro::Task<> {
                try {
                    co_await state->saveCart();
                } catch (const std::exception &error) {
                    failures.append(QString::fromUtf8(error.what()));
                }
                ++finished;
            }(state.get(), finished, failures);
        };
        save({localLine("p-pils", 1)});
        save({localLine("p-pils", 2)});
        save({localLine("p-pils", 2), localLine("p-cola", 1)});
        QVERIFY(state->isSaving());
        QTRY_COMPARE(finished, 3);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));

        // The first save sends what is there once its cart exists; the two changes that waited go
        // as one save. Alone at the seat, each save reads the seat's cart first.
        QCOMPARE(methodsTo(env->backend(), cartPath), QStringList({"GET", "POST", "GET", "PUT", "GET", "PUT"}));
        const QList<QJsonObject> puts = putBodies(env->backend());
        const QJsonArray last = puts.last().value("items").toArray();
        QCOMPARE(last.size(), 2);
        QCOMPARE(last[0].toObject().value("quantity").toInt(), 2);
        QCOMPARE(last[1].toObject().value("productId").toString(), QStringLiteral("p-cola"));
        QCOMPARE(puts[0].value("cartId").toString(), puts[1].value("cartId").toString());
        const QJsonObject post = env->backend().requestsTo(cartPath)[1].jsonObject();
        QCOMPARE(post.value("seatId").toString(), QStringLiteral("/seat/t1"));
        QCOMPARE(post.value("branchId").toString(), QStringLiteral("b1"));
        QCOMPARE(post.value("staffId").toString(), QStringLiteral("s-anna"));
        QVERIFY(state->currentCartId());
        QCOMPARE(puts[1].value("cartId").toString(), *state->currentCartId());
    }

    // A failed load must not lead to a save over the seat's cart; after a good retry saves work.
    void failedLoadBlocksSavesUntilARetryWorks() {
        signIn();
        storeTwoLineCart();
        env->backend().setFault(cartPath, {500, 0, false, "{}"});
        auto state = open("b1", "t1");
        QTRY_VERIFY(state->cartLoadFailed());
        QVERIFY(!state->isLoadingCart());
        QVERIFY(!state->cartLoadErrorText().isEmpty());
        env->backend().clearFault(cartPath);

        state->setCartItems({localLine("p-cola", 1)});
        QVERIFY_THROWS_EXCEPTION(CartNotLoadedError, await(state->saveCart()));
        QCOMPARE(methodsTo(env->backend(), cartPath), QStringList({"GET"}));

        state->retryLoad();
        QTRY_VERIFY(!state->isLoadingCart());
        QVERIFY(!state->cartLoadFailed());
        QCOMPARE(state->cartItems().size(), 2); // the seat's lines replace what was typed meanwhile
        state->setCartItems(state->cartItems() + QList{localLine("p-cola", 1)});
        await(state->saveCart());
        QCOMPARE(methodsTo(env->backend(), cartPath), QStringList({"GET", "GET", "GET", "PUT"}));
        QCOMPARE(putBodies(env->backend())[0].value("items").toArray().size(), 3);
    }

    // A save waits for the first load, and gives up (saving nothing) when the load takes too long.
    void saveWaitsForTheFirstLoad() {
        signIn();
        storeTwoLineCart();
        env->backend().setFault(cartPath, {0, 400, false, {}});
        auto state = open("b1", "t1");
        bool saved = false;
        [](OrderScreenState *state, bool &saved) -> QCoro::Task<> {
            co_await state->saveCart();
            saved = true;
        }(state.get(), saved);
        QTRY_VERIFY(!state->isLoadingCart());
        env->backend().clearFault(cartPath);
        QTRY_VERIFY(saved);
        // It went out after the load (and the read before the save), with the loaded cart's id:
        // no second cart for the seat.
        QCOMPARE(methodsTo(env->backend(), cartPath), QStringList({"GET", "GET", "PUT"}));
        QCOMPARE(putBodies(env->backend())[0].value("cartId").toString(), QStringLiteral("cart-t1"));
        QCOMPARE(putBodies(env->backend())[0].value("items").toArray().size(), 2);
        env->backend().clearLog();

        env->backend().setFault(cartPath, {0, 0, true, {}});
        auto slow = open("b1", "t1", std::chrono::milliseconds(200));
        QVERIFY_THROWS_EXCEPTION(CartNotLoadedError, await(slow->saveCart()));
        QCOMPARE(putBodies(env->backend()).size(), 0);
    }

    void saveWithoutUserAsksToSignIn() {
        storeTwoLineCart();
        auto state = open("b1", "t1");
        QTRY_VERIFY(!state->isLoadingCart());
        state->setCartItems({localLine("p-cola", 1)});
        try {
            await(state->saveCart());
            QFAIL("saved without a user");
        } catch (const SignInRequiredError &error) {
            QCOMPARE(error.message(), QStringLiteral("Bitte erneut anmelden"));
        }
        QCOMPARE(methodsTo(env->backend(), cartPath), QStringList({"GET"}));
    }

    // Back with an unchanged cart: no cart request, the map of the branch, its entry reloaded.
    void backUnchangedLeavesWithoutSaving() {
        signIn();
        storeTwoLineCart();
        try {
            await(env->services().mapDataProvider().read("b1"));
        } catch (...) {
        }
        OrderScreenState *state = openOnPage("b1", "t1");
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_COMPARE(env->backend().requestsTo("/api/pos/map-data").size(), 2); // the cache's and the seat's
        env->backend().clearLog();
        state->backButton();
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/b1"));
        QVERIFY(env->backend().requestsTo(cartPath).isEmpty());
        QTRY_COMPARE(env->backend().requestsTo("/api/pos/map-data").size(), 1);
    }

    // Emptying the cart and going back saves it as completed, then leaves.
    void backAfterEmptyingCompletesTheCart() {
        signIn();
        storeTwoLineCart();
        OrderScreenState *state = openOnPage("b1", "t1");
        QTRY_VERIFY(!state->isLoadingCart());
        state->setCartItems({});
        state->systemBack();
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/b1"));
        const QList<QJsonObject> puts = putBodies(env->backend());
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts[0].value("items").toArray().size(), 0);
        QCOMPARE(puts[0].value("status").toString(), QStringLiteral("completed"));
    }

    // A changed cart with lines is sent to kitchen and bar; until the slips exist it saves and
    // leaves. A slow fling does nothing.
    void backWithChangesAndFlings() {
        signIn();
        storeTwoLineCart();
        OrderScreenState *state = openOnPage("b1", "t1");
        QTRY_VERIFY(!state->isLoadingCart());
        state->fling(-300);
        QTest::qWait(50);
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/b1/t1"));

        state->setCartItems(state->cartItems() + QList{localLine("p-cola", 1)});
        state->fling(-450);
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/b1"));
        QCOMPARE(putBodies(env->backend()).size(), 1);
        QCOMPARE(putBodies(env->backend())[0].value("items").toArray().size(), 3);
    }

    // A failed final save keeps the screen and tells why.
    void failedFinalSaveStays() {
        signIn();
        storeTwoLineCart();
        OrderScreenState *state = openOnPage("b1", "t1");
        QTRY_VERIFY(!state->isLoadingCart());
        env->backend().setFault(cartPath, {500, 0, false, "{}"});
        state->setCartItems({});
        state->backButton();
        QTRY_VERIFY(env->services().messages().showing());
        QTest::qWait(50);
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/b1/t1"));
        QVERIFY(state->isShown());
    }

    void kioskAndSeatInformation() {
        auto kiosk = open("mitte", "kiosk");
        QVERIFY(kiosk->isKioskMode());

        QJsonArray branches = env->backend().state().value("branches").toArray();
        QJsonObject branch = branches[0].toObject();
        branch.insert("isKiosk", true);
        branches[0] = branch;
        env->backend().state().insert("branches", branches);
        auto table = open("mitte", "t2");
        QVERIFY(!table->isKioskMode());
        QCOMPARE(table->seatName(), QStringLiteral("Tisch"));
        QTRY_VERIFY(table->isKioskMode());
        QCOMPARE(table->seatName(), QStringLiteral("Tisch 2"));
        QCOMPARE(table->seat()->id, QStringLiteral("/seat/t2"));

        auto missing = open("mitte", "t99");
        QTRY_VERIFY(missing->seat());
        QCOMPARE(missing->seatName(), QStringLiteral("Tisch"));
        QCOMPARE(missing->seat()->id, QStringLiteral("t99"));
    }

    // Opening names the branch of the POS settings, starts its pre-order printing once and
    // installs the plain build-error view for the rest of the run.
    void openingStartsTheBranchsWork() {
        QVERIFY(!env->services().buildErrors().plainErrorView());
        auto first = open("mitte", "t1");
        QVERIFY(env->services().buildErrors().plainErrorView());
        PreOrderAutoPrintControllerProvider &controllers = env->services().preOrderAutoPrintControllers();
        QTRY_VERIFY(controllers.contains("mitte"));
        QVERIFY(controllers.controllerFor("mitte").isRunning());
        QCOMPARE(env->services().currentBranchId().value(), std::optional<QString>("mitte"));
        auto second = open("mitte", "t2");
        QTest::qWait(20);
        QCOMPARE(controllers.count(), 1);
        first.reset();
        QVERIFY(env->services().buildErrors().plainErrorView());
    }
};

} // namespace tst_order_screen_state

QTEST_MAIN(tst_order_screen_state::TestOrderScreenState)
#include "tst_order_screen_state.moc"
