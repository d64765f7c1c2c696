// A special booking whose reply was lost and that the till finds booked later clears its seat as
// the reply would have, through the seat's writer: in the seat's write turn, after any save
// queued before it, and only while the seat's cart is still the one read when the booking was
// found. A save that lands first changed that cart: nothing is cleared, and the message names the
// lines that stay.
#include "core/network/api_client.h"
#include "core/services/unsettled_requests.h"
#include "fake_timer_source.h"
#include "order_road_fixture.h"

namespace tst_special_booking_clear {

using namespace std::chrono_literals;
using namespace OrderRoad;

namespace {
const QString specialSeat = QStringLiteral("special-eigenverbrauch-mitte");
const QString specialOrderPath = QStringLiteral("/api/pos/special-order");
const QString clearPath = QStringLiteral("/api/pos/cart/clear-seat");
} // namespace

class TestSpecialBookingClear : public OrderRoadFixture {
    Q_OBJECT

    FakeTimerSource *timers = nullptr;

    int cartReads() {
        int reads = 0;
        for (const FakeRequest &request : backend().requestsTo(cartPath))
            reads += request.method == "GET";
        return reads;
    }
    QStringList productsAtTheSeat() {
        QStringList products;
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["seatId"].toString() == "/seat/" + specialSeat) {
                for (const QJsonValue &item : cart["items"].toArray())
                    products.append(item["productId"].toString());
            }
        }
        return products;
    }

private slots:
    void init() {
        setUpRoad();
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        app().useTimers(std::move(fake));
    }
    void cleanup() { tearDownRoad(); }

    void clearsOnlyTheCartItFound_data() {
        QTest::addColumn<bool>("saveQueued");
        QTest::newRow("nothing changed: the seat is cleared") << false;
        QTest::newRow("a save queued before the clear lands first: nothing is cleared") << true;
    }
    void clearsOnlyTheCartItFound() {
        QFETCH(bool, saveQueued);
        // Two beers on the special seat, booked while the backend holds the request; the till
        // stops waiting after 1 s and reads the order list at send + 2 × 1 s + 5 s.
        OrderScreenState *order = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)}, specialSeat);
        QTRY_VERIFY(!order->isLoadingCart() && order->cartItemCount() == 2);
        app().apiClient().setTimeouts(5s, 1s);
        backend().setFault(specialOrderPath, FakeFault::heldUntilActedOn(), "POST");
        order->pay();
        const QString key = "special-booking|mitte|" + specialSeat;
        QTRY_VERIFY_WITH_TIMEOUT(app().unsettledRequests().find(key) &&
                                     app().unsettledRequests().find(key)->state == UnsettledRequest::State::unsettled,
                                 10000);
        QTRY_VERIFY(!order->isProcessingPayment());
        backend().actOnHeld(); // booked after the till stopped waiting

        if (saveQueued) {
            // Staff add an espresso; its save reads the seat's cart, slowly, and then writes it.
            backend().setFault(cartPath, FakeFault::delayed(2000), "GET");
            const int reads = cartReads();
            order->catalogue()->tapProduct("p-espresso");
            QTRY_VERIFY(cartReads() > reads);
        }
        timers->advance(7s);

        QTRY_VERIFY_WITH_TIMEOUT(!messages.filter("Geprüft: Die Sonderbuchung").isEmpty(), 10000);
        const QString told = messages.filter("Geprüft: Die Sonderbuchung").last();
        QVERIFY2(told.contains("wurde gebucht, obwohl die Antwort ausblieb"), qPrintable(told));
        QVERIFY(!app().unsettledRequests().find(key));
        if (!saveQueued) {
            QVERIFY2(told.endsWith("Der Platz wurde geleert."), qPrintable(told));
            QCOMPARE(backend().requestsTo(clearPath).size(), 1);
            QVERIFY(productsAtTheSeat().isEmpty());
            return;
        }
        QVERIFY2(told.endsWith("Der Platz wurde nicht geleert, weil sich sein Warenkorb inzwischen geändert hat; dort "
                               "stehen: 2× Pils vom Fass 0,5 l, 1× Espresso. Bitte die gebuchten Artikel nicht erneut "
                               "abschließen."),
                 qPrintable(told));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QVERIFY(backend().requestsTo(clearPath).isEmpty());
        QCOMPARE(productsAtTheSeat(), QStringList({"p-pils", "p-espresso"}));
        QCOMPARE(backend().requestsTo(specialOrderPath).size(), 1);
    }
};

} // namespace tst_special_booking_clear

QTEST_MAIN(tst_special_booking_clear::TestSpecialBookingClear)
#include "tst_special_booking_clear.moc"
