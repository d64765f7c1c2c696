// A save never writes into a cart that has left its seat. The order screen of t1 holds cart-t1 with
// two unprinted Pils; then the seat holds that cart still, another cart (cart-t1 moved on to Tisch
// 30 and a new one opened at t1), none (cart-t1 moved on), or none because the screen emptied
// cart-t1 itself. A tap (save), "Absenden" (send) and "Bezahlen" (pay) then write only into the
// seat's own cart: a cart that left is never written, no slip prints, the seat is read again and
// staff are told, with the units the screen had not saved; the screen's own emptied cart counts as
// no cart, and the next line opens a new one.
#include "order_road_fixture.h"

#include <QJsonDocument>

namespace tst_order_save_guard {

using namespace std::chrono_literals;
using namespace OrderRoad;

namespace {
const QString gone = QStringLiteral("Der Warenkorb dieses Tisches ist nicht mehr offen (bezahlt, geleert oder "
                                    "umgebucht). Er wurde neu geladen.");
} // namespace

class TestOrderSaveGuard : public OrderRoadFixture {
    Q_OBJECT

    // The cart `id` as the backend holds it now (empty when it has none).
    QJsonObject storedCart(const QString &id) {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["id"].toString() == id)
                return cart.toObject();
        }
        return {};
    }

    QString cartIdAt(const QString &seatId) {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["seatId"].toString() == seatId)
                return cart["id"].toString();
        }
        return {};
    }

    // The slip lines of this seat's products on either station (the screen also starts printing
    // the branch's due pre-orders, which are not this test's concern).
    QStringList slipsOfTheSeat() {
        QStringList lines;
        for (const QString &text : itemLines(kitchen()) + itemLines(bar())) {
            if (text.contains("Pils") || text.contains("Espresso"))
                lines.append(text);
        }
        return lines;
    }

    // cart-t1 is moved on to Tisch 30 behind the screen's back, as a late move would do it; with
    // `newCart`, another device opens a new cart at t1 after that.
    void cartLeavesTheSeat(bool newCart) {
        QJsonArray carts = backend().state().value("carts").toArray();
        for (int i = 0; i < carts.size(); ++i) {
            QJsonObject cart = carts[i].toObject();
            if (cart["id"].toString() == "cart-t1") {
                cart.insert("seatId", "/seat/t30");
                carts.replace(i, cart);
            }
        }
        if (newCart)
            carts.append(QJsonObject{{"id", "cart-other"}, {"seatId", "/seat/t1"}, {"status", "active"},
                                     {"createdAt", "x"}, {"updatedAt", "y"},
                                     {"items", QJsonArray{line("p-wasser", "Leitungswasser", 0, 1, 10)}}});
        backend().state().insert("carts", carts);
    }

private slots:
    void init() {
        setUpRoad();
        setPosSettings("printer-only", false);
    }
    void cleanup() { tearDownRoad(); }

    void writesOnlyIntoTheSeatsOwnCart_data() {
        QTest::addColumn<QString>("seat"); // own, other, none, emptied
        QTest::addColumn<QString>("action"); // save, send, pay
        for (const char *seat : {"own", "other", "none", "emptied"}) {
            for (const char *action : {"save", "send", "pay"})
                QTest::addRow("%s cart, %s", seat, action) << QString(seat) << QString(action);
        }
    }
    void writesOnlyIntoTheSeatsOwnCart() {
        QFETCH(QString, seat);
        QFETCH(QString, action);
        const bool left = seat == "other" || seat == "none";
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)});
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        if (seat == "emptied") {
            state->removeLine(0);
            QTRY_COMPARE(state->cartItemCount(), 1);
            QTRY_VERIFY(!state->isSaving());
            state->removeLine(0);
            QTRY_VERIFY(storedCart("cart-t1").isEmpty()); // saved empty: "completed", gone from the seat
            QTRY_VERIFY(!state->isSaving());
            QCOMPARE(state->currentCartId(), std::nullopt);
        } else if (left) {
            cartLeavesTheSeat(seat == "other");
        }
        const QJsonObject movedOn = storedCart("cart-t1");
        backend().clearLog();

        // A tap saves at once; the send and the pay step save the lines they have.
        if (action == "save" || seat == "emptied") {
            state->catalogue()->tapProduct("p-espresso");
            QTRY_VERIFY(!puts().isEmpty() || hasShown(OrderRules::cartGoneText({"1x Espresso"})));
            QTRY_VERIFY(!state->isSaving());
        }
        if (action == "send")
            state->sendOrder();
        else if (action == "pay")
            state->pay();

        if (left) {
            // Nothing written anywhere, no slip; the seat as it is now, and staff told.
            const QStringList unsaved = action == "save" ? QStringList{"1x Espresso"} : QStringList();
            QTRY_VERIFY2(hasShown(OrderRules::cartGoneText(unsaved)), qPrintable(messages.join(" | ")));
            QVERIFY(messages.join(" ").contains(gone));
            QTRY_VERIFY(!state->isLoadingCart() && !state->isSending() && !state->isProcessingPayment());
            QVERIFY2(puts().isEmpty(), qPrintable(QJsonDocument(puts().value(0)).toJson()));
            QCOMPARE(storedCart("cart-t1"), movedOn);
            QVERIFY(slipsOfTheSeat().isEmpty());
            QVERIFY(location().startsWith("/order/mitte/t1"));
            QCOMPARE(state->currentCartId(),
                     seat == "other" ? std::optional<QString>("cart-other") : std::optional<QString>());
            QCOMPARE(state->cartItemCount(), seat == "other" ? 1 : 0);
            return;
        }

        // The seat's own cart: written there (a new one after the screen emptied its own).
        const QString cartId = cartIdAt("/seat/t1");
        QVERIFY(!cartId.isEmpty());
        QCOMPARE(cartId != "cart-t1", seat == "emptied");
        if (action == "save") {
            QTRY_VERIFY(!puts().isEmpty());
            QCOMPARE(puts().last().value("cartId").toString(), cartId);
        } else if (action == "send") {
            QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
            QTRY_COMPARE(slipsOfTheSeat(), QStringList{seat == "emptied" ? "1x Espresso" : "2x Pils vom Fass 0,5 l"});
        } else {
            QTRY_VERIFY(location().startsWith("/checkout/mitte/"));
            QCOMPARE(slipsOfTheSeat(), QStringList{seat == "emptied" ? "1x Espresso" : "2x Pils vom Fass 0,5 l"});
        }
        for (const QJsonObject &body : puts())
            QCOMPARE(body.value("cartId").toString(), cartId);
        QVERIFY2(!messages.join(" ").contains(gone), qPrintable(messages.join(" | ")));
    }
};

} // namespace tst_order_save_guard

QTEST_MAIN(tst_order_save_guard::TestOrderSaveGuard)
#include "tst_order_save_guard.moc"
