// Picks, plus and minus on the order screen against the fake backend: what each way in sends in the
// cart's save, which dialogs it opens (and which it skips), the cart panel drawn before the save is
// answered, cancellations of printed units, and a save that fails.
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/providers/catalogue_data_provider.h"
#include "features/order/cart_line_model.h"
#include "features/order/flexible_price_dialog_state.h"
#include "features/order/order_screen_state.h"
#include "features/order/product_tile_model.h"
#include "features/order/quantity_pad_dialog_state.h"
#include "features/order/sides_selection_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"

#include <QJsonArray>
#include <QTest>

namespace tst_order_cart_actions {

namespace {
const QString cartPath = QStringLiteral("/api/pos/cart");

QJsonArray lastSavedItems(FakeBackend &backend) {
    QJsonArray items;
    for (const FakeRequest &request : backend.requestsTo(cartPath)) {
        if (request.method == "PUT")
            items = request.jsonObject().value("items").toArray();
    }
    return items;
}
} // namespace

class TestOrderCartActions : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    DialogService &dialogs() { return env->services().dialogs(); }

    void waitForSession() { QTRY_VERIFY_WITH_TIMEOUT(!env->services().authState().loading(), 5000); }

    // Signed in with a staff member, the catalogue loaded, and the seat's cart holding `lines`.
    std::unique_ptr<OrderScreenState> openSeat(const QJsonArray &lines = {}) {
        AuthStateProvider &session = env->services().authState();
        waitForSession();
        await(session.notifier().login("chef", "demo1234"));
        await(session.notifier().selectBranch("/branch/mitte"));
        await(session.notifier().selectStaff("s-anna"));
        await(env->services().catalogueData().read());
        QJsonArray carts = env->backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-t1"}, {"seatId", "/seat/t1"}, {"status", "active"},
                                 {"createdAt", "x"}, {"updatedAt", "y"}, {"items", lines}});
        env->backend().state().insert("carts", carts);
        auto state = std::make_unique<OrderScreenState>();
        state->bind(env->services(), "b1", "t1");
        [&] { QTRY_VERIFY(!state->isLoadingCart()); }();
        return state;
    }

    // Waits for every save the screen started, so nothing is cut off when the test ends.
    void settle(OrderScreenState &state) { QTRY_VERIFY(!state.isSaving()); }

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    // Two taps make one line of 2; a bottled product brings its deposit line along.
    void tapsRaiseOneLineAndBringTheDeposit() {
        auto state = openSeat();
        state->catalogue()->tapProduct("p-espresso");
        state->catalogue()->tapProduct("p-espresso");
        state->catalogue()->tapProduct("p-wasser");
        settle(*state);
        const QJsonArray items = lastSavedItems(env->backend());
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].toObject().value("productId").toString(), QString("p-espresso"));
        QCOMPARE(items[0].toObject().value("quantity").toInt(), 2);
        QCOMPARE(items[2].toObject().value("productId").toString(), QString("p-pfand-flasche"));
        QCOMPARE(items[2].toObject().value("price").toDouble(), 0.25);
        QCOMPARE(state->cartLines()->rowCount(), 3);
        QCOMPARE(state->cartTotalText(), QString("€11,95"));
    }

    // A bottle's deposit line still follows it when the table is opened again: plus adds a Pfand,
    // minus takes one away, and the marks go back to the backend with every save.
    void reloadedBottleKeepsItsDeposit() {
        auto first = openSeat({QJsonObject{{"productId", "p-espresso"}, {"productName", "Espresso"},
                                           {"quantity", 1}, {"price", 2.6}, {"tax", 19}}});
        first->catalogue()->tapProduct("p-wasser");
        settle(*first);
        first.reset();

        auto state = std::make_unique<OrderScreenState>();
        state->bind(env->services(), "b1", "t1");
        QTRY_VERIFY(!state->isLoadingCart());
        QCOMPARE(state->cartItems().size(), 3);
        state->increaseLine(1);
        settle(*state);
        const QJsonArray items = lastSavedItems(env->backend());
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[1].toObject().value("quantity").toInt(), 2);
        QVERIFY(!items[1].toObject().contains("isAutoAddedDeposit"));
        const QJsonObject deposit = items[2].toObject();
        QCOMPARE(deposit.value("productId").toString(), QString("p-pfand-flasche"));
        QCOMPARE(deposit.value("quantity").toInt(), 2);
        QCOMPARE(deposit.value("isAutoAddedDeposit").toBool(), true);
        QCOMPARE(deposit.value("triggeredByProductId").toString(), QString("p-wasser"));

        state->removeLine(1);
        state->removeLine(1);
        settle(*state);
        QCOMPARE(state->cartItems().size(), 1); // the espresso; no Pfand left behind
        QCOMPARE(lastSavedItems(env->backend()).size(), 1);
    }

    // The line and the panel change in the tap's own frame; the save comes later (after the
    // read of the seat's cart that precedes it, both held by the fault).
    void panelShowsThePickBeforeTheSaveIsAnswered() {
        auto state = openSeat();
        env->backend().setFault(cartPath, {0, 2000, false, {}});
        state->catalogue()->tapProduct("p-pils");
        QCOMPARE(state->cartLines()->rowCount(), 1);
        QCOMPARE(state->cartLines()->rows()[0].name, QString("Pils 0,5"));
        QVERIFY(state->isSaving());
        QVERIFY(lastSavedItems(env->backend()).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!state->isSaving(), 15000);
        QCOMPARE(lastSavedItems(env->backend()).size(), 1);
    }

    // A price typed in: a thousands separator keeps the dialog open with the red snack bar; then
    // the price and the trimmed note go into a new line.
    void flexiblePriceAsksForThePrice() {
        auto state = openSeat();
        state->catalogue()->tapProduct("p-tagesgericht");
        QTRY_VERIFY(dialogs().top<FlexiblePriceDialogState>());
        auto *dialog = dialogs().top<FlexiblePriceDialogState>();
        dialog->confirm("1.234,5", "");
        QVERIFY(!dialog->isClosed());
        QVERIFY(env->services().messages().showing());
        QCOMPARE(env->services().messages().message(), FlexiblePriceDialogState::invalidPriceText);
        dialog->confirm("12,5", "  Zander ");
        settle(*state);
        const QJsonObject line = lastSavedItems(env->backend())[0].toObject();
        QCOMPARE(line.value("price").toDouble(), 12.5);
        QCOMPARE(line.value("notes").toString(), QString("Zander"));

        // Cancelled: nothing changes.
        state->catalogue()->tapProduct("p-tagesgericht");
        QTRY_VERIFY(dialogs().top<FlexiblePriceDialogState>());
        dialogs().top<FlexiblePriceDialogState>()->cancel();
        QTest::qWait(50);
        QCOMPARE(state->cartItems().size(), 1);
    }

    // The sides dialog; the same choice again raises the line.
    void sidesDialogThenRaise() {
        auto state = openSeat();
        for (int pick = 0; pick < 2; ++pick) {
            state->catalogue()->tapProduct("p-salat-klein");
            QTRY_VERIFY(dialogs().top<SidesSelectionDialogState>());
            auto *dialog = dialogs().top<SidesSelectionDialogState>();
            dialog->toggle("side-dressing");
            dialog->confirm("");
            settle(*state);
        }
        QCOMPARE(state->cartItems().size(), 1);
        QCOMPARE(state->cartItems()[0].quantity, 2);
        QCOMPARE(state->cartItems()[0].sides.size(), 1);
        const QJsonObject line = lastSavedItems(env->backend())[0].toObject();
        QCOMPARE(line.value("sides").toArray()[0].toObject().value("id").toString(), QString("side-dressing"));
    }

    // The pad with a note adds a price-flexible product at its catalogue price and a product with
    // side groups without sides: no other dialog opens. Without a note the usual dialogs follow.
    void padWithANoteSkipsTheOtherDialogs() {
        auto state = openSeat();
        for (const QString id : {"p-tagesgericht", "p-schnitzel"}) {
            state->catalogue()->longPressProduct(id);
            QTRY_VERIFY(dialogs().top<QuantityPadDialogState>());
            auto *pad = dialogs().top<QuantityPadDialogState>();
            pad->appendDigit("2");
            pad->confirm("ohne Zwiebeln");
            settle(*state);
            QVERIFY(dialogs().openDialogs().isEmpty());
        }
        const QJsonArray items = lastSavedItems(env->backend());
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].toObject().value("price").toDouble(), 0.0);
        QCOMPARE(items[1].toObject().value("quantity").toInt(), 2);
        QVERIFY(items[1].toObject().value("sides").toArray().isEmpty());

        state->catalogue()->longPressProduct("p-tagesgericht");
        QTRY_VERIFY(dialogs().top<QuantityPadDialogState>());
        dialogs().top<QuantityPadDialogState>()->appendDigit("3");
        dialogs().top<QuantityPadDialogState>()->confirm("");
        QTRY_VERIFY(dialogs().top<FlexiblePriceDialogState>());
        dialogs().top<FlexiblePriceDialogState>()->confirm("4", "");
        settle(*state);
        QCOMPARE(state->cartItems().last().quantity, 3);
        QCOMPARE(state->cartItems().last().price, 4.0);
    }

    // Minus on a fully printed line records one cancelled unit, shown as "-1"; plus raises it.
    void minusRecordsCancellationsPlusRaises() {
        auto state = openSeat({QJsonObject{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"},
                                           {"quantity", 3}, {"price", 4.8}, {"tax", 20}, {"printedQuantity", 3}}});
        state->removeLine(0);
        QCOMPARE(state->pendingCancellations().size(), 1);
        QCOMPARE(state->pendingCancellations()[0].quantity, 1);
        QCOMPARE(state->cartLines()->rows()[0].cancelBadge, QString("-1"));
        QCOMPARE(state->cartLines()->rows()[0].quantity, 2);
        state->increaseLine(0);
        settle(*state);
        const QJsonObject line = lastSavedItems(env->backend())[0].toObject();
        QCOMPARE(line.value("quantity").toInt(), 3);
        QCOMPARE(line.value("printedQuantity").toInt(), 2);
    }

    // A save the backend refuses: the pick stays on the screen and the error shows.
    void failedSaveKeepsTheChangeAndSaysSo() {
        auto state = openSeat();
        env->backend().setFault(cartPath, {500, 0, false, {}});
        state->catalogue()->tapProduct("p-espresso");
        settle(*state);
        QCOMPARE(state->cartItems().size(), 1);
        QTRY_VERIFY(env->services().messages().showing());
    }

    // A stored cart with 1e300 as a price and quantities 0, -3 and 10^9: the table opens with
    // the good lines (a deposit return's negative price among them), says which lines it left
    // out, and the next save writes only the good ones.
    void implausibleStoredLinesAreLeftOut() {
        const auto stored = [](const QString &id, int quantity, double price) {
            return QJsonObject{{"productId", id}, {"productName", id}, {"quantity", quantity},
                               {"price", price}, {"tax", 19}};
        };
        auto state = openSeat({stored("p-pils", 2, 4.8), stored("p-teuer", 1, 1e300), stored("p-null", 0, 3.0),
                               stored("p-minus", -3, 3.0), stored("p-viel", 1000000000, 3.0),
                               stored("p-pfand-rueckgabe", 1, -0.25)});
        QCOMPARE(state->cartItems().size(), 2);
        QCOMPARE(state->cartTotalText(), QString("€9,35"));
        QCOMPARE(env->services().messages().message(),
                 QString("Nicht übernommen (ungültige Menge oder ungültiger Preis): „p-teuer“, „p-null“, "
                         "„p-minus“, 1 weitere. Bitte die Bestellung prüfen und neu bonieren."));
        QVERIFY(!state->hasCartChanged());

        state->catalogue()->tapProduct("p-espresso");
        settle(*state);
        const QJsonArray items = lastSavedItems(env->backend());
        QCOMPARE(items.size(), 3);
        QStringList saved;
        for (const QJsonValue &item : items)
            saved.append(item.toObject().value("productId").toString());
        QCOMPARE(saved, (QStringList{"p-pils", "p-pfand-rueckgabe", "p-espresso"}));
    }

    // A tile whose catalogue price cannot be booked says so and adds nothing; plus on a line of
    // 9,999 units adds nothing either. Neither saves.
    void implausiblePicksAreRefused() {
        QJsonObject catalogue = env->backend().state().value("catalog").toObject();
        QJsonArray products = catalogue.value("products").toArray();
        for (qsizetype i = 0; i < products.size(); ++i) {
            QJsonObject product = products[i].toObject();
            if (product.value("id").toString() == "p-espresso") {
                product.insert("price", 1e300);
                products[i] = product;
            }
        }
        catalogue.insert("products", products);
        env->backend().state().insert("catalog", catalogue);
        auto state = openSeat({QJsonObject{{"productId", "p-pils"}, {"productName", "Pils"}, {"quantity", 9999},
                                           {"price", 4.8}, {"tax", 20}}});
        env->backend().clearLog();

        state->catalogue()->selectCategory("cat-heiss");
        bool tileSaysSo = false;
        for (const ProductTile &tile : state->catalogue()->products()->tiles())
            tileSaysSo |= tile.productId == "p-espresso" && tile.priceText == "Preis ungültig";
        QVERIFY(tileSaysSo);
        state->catalogue()->tapProduct("p-espresso");
        QCOMPARE(env->services().messages().message(),
                 QString("„Espresso“ hat einen ungültigen Preis und kann nicht gebucht werden. "
                         "Bitte den Artikel im Backoffice prüfen."));
        QCOMPARE(state->cartItems().size(), 1);

        env->services().messages().dismiss();
        state->increaseLine(0);
        QTRY_COMPARE(env->services().messages().message(),
                     QString("„Pils“ kann nicht gebucht werden: höchstens 9999 Stück und 99.999,99 € je Stück."));
        QCOMPARE(state->cartItems()[0].quantity, 9999);
        settle(*state);
        QVERIFY(env->backend().requestsTo(cartPath).isEmpty());
    }
};

} // namespace tst_order_cart_actions

QTEST_MAIN(tst_order_cart_actions::TestOrderCartActions)
#include "tst_order_cart_actions.moc"
