// A special booking whose reply was lost and that the till finds booked later clears its seat as
// the reply would have, through the seat's writer: in the seat's write turn, after any save
// queued before it, and only while the seat's cart is still the one read when the booking was
// found. A save that lands first changed that cart: nothing is cleared, and the message names the
// lines that stay. A booking of the seat tapped once the booking was found, before its clear has
// taken the seat's turn, asks first and books nothing again.
#include "core/network/api_client.h"
#include "core/services/unsettled_requests.h"
#include "order_road_fixture.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "shared/widgets/info_dialog_state.h"

namespace tst_special_booking_clear {

using namespace std::chrono_literals;
using namespace OrderRoad;

namespace {
const QString specialSeat = QStringLiteral("special-eigenverbrauch-mitte");
const QString specialOrderPath = QStringLiteral("/api/pos/special-order");
const QString clearPath = QStringLiteral("/api/pos/cart/clear-seat");
const QString key = "special-booking|mitte|" + specialSeat;
} // namespace

class TestSpecialBookingClear : public OrderRoadFixture {
    Q_OBJECT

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

    // Two beers on the special seat, booked while the backend holds the request; the till
    // stops waiting after 1 s and reads the order list at send + 2 × 1 s + 5 s.
    OrderScreenState *bookedAfterTheTillStoppedWaiting() {
        OrderScreenState *order = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)}, specialSeat);
        [&] { QTRY_VERIFY(!order->isLoadingCart() && order->cartItemCount() == 2); }();
        app().apiClient().setTimeouts(5s, 1s);
        backend().setFault(specialOrderPath, FakeFault::heldUntilActedOn(), "POST");
        order->pay();
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(app().unsettledRequests().find(key) &&
                                         app().unsettledRequests().find(key)->state ==
                                             UnsettledRequest::State::unsettled,
                                     10000);
            QTRY_VERIFY(!order->isProcessingPayment());
        }();
        backend().actOnHeld(); // booked after the till stopped waiting
        return order;
    }

private slots:
    void init() {
        setUpRoad();
        useFakeTimers(app());
    }
    void cleanup() { tearDownRoad(); }

    void clearsOnlyTheCartItFound_data() {
        QTest::addColumn<bool>("saveQueued");
        QTest::newRow("nothing changed: the seat is cleared") << false;
        QTest::newRow("a save queued before the clear lands first: nothing is cleared") << true;
    }
    void clearsOnlyTheCartItFound() {
        QFETCH(bool, saveQueued);
        OrderScreenState *order = bookedAfterTheTillStoppedWaiting();
        if (QTest::currentTestFailed())
            return;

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

    // "Absenden" tapped once the booking was found, while the seat is read for its clear: the
    // record still holds the booking, so staff are asked first, and the answer given after it
    // was named sends nothing. The booked lines are never booked a second time.
    void aBookingTappedWhileTheFoundSeatIsReadIsNotSentAgain() {
        OrderScreenState *order = bookedAfterTheTillStoppedWaiting();
        if (QTest::currentTestFailed())
            return;
        backend().setFault(cartPath, FakeFault::delayed(3000), "GET");
        const int reads = cartReads();
        timers->advance(7s);
        QTRY_VERIFY_WITH_TIMEOUT(cartReads() > reads, 10000); // found: its seat is being read
        order->pay();

        ConfirmDialogState *question = nullptr;
        QTRY_VERIFY((question = app().dialogs().top<ConfirmDialogState>()) != nullptr);
        QCOMPARE(question->title(), QStringLiteral("Zuerst prüfen"));
        QTRY_VERIFY_WITH_TIMEOUT(!messages.filter("Der Platz wurde geleert.").isEmpty(), 10000);
        question->confirm();
        InfoDialogState *said = nullptr;
        QTRY_VERIFY((said = app().dialogs().top<InfoDialogState>()) != nullptr);
        QVERIFY2(said->text().startsWith("Inzwischen geprüft: Geprüft: Die Sonderbuchung"), qPrintable(said->text()));
        said->close(true);
        QTRY_VERIFY(!order->isProcessingPayment());
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(backend().requestsTo(specialOrderPath).size(), 1);
        QVERIFY(productsAtTheSeat().isEmpty());
    }
};

} // namespace tst_special_booking_clear

QTEST_MAIN(tst_special_booking_clear::TestSpecialBookingClear)
#include "tst_special_booking_clear.moc"
