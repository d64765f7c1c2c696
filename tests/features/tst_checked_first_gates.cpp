// The check-first gate of the send-once forms outlives their screens. An expense and a
// percentage voucher sale whose reply was lost (seen by staff on the screen, or after they had
// left it) ask first when the form is opened again by other staff, once they can no longer land:
// cancelled, nothing goes out; "Geprüft, erneut senden" sends once. The question names where to
// look. A value voucher's sale found in the order history, and a special booking found in the
// order list once it can no longer land, settle their gates.
#include "core/dialogs/dialog_service.h"
#include "core/network/api_client.h"
#include "core/providers/expense_payment_methods_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/services/unsettled_requests.h"
#include "fake_timer_source.h"
#include "features/expenses/expense_form.h"
#include "features/expenses/expenses_screen_state.h"
#include "features/order/voucher_sale_state.h"
#include "order/order_road_fixture.h"
#include "shared/pin/pin_dialog_state.h"
#include "shared/widgets/checked_first_gates.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "shared/widgets/info_dialog_state.h"
#include "shared/widgets/checked_first_guard.h"

namespace tst_checked_first_gates {

using namespace std::chrono_literals;
using namespace OrderRoad;

enum class Form { expense, specialBooking, percentageVoucher, valueVoucher };

} // namespace tst_checked_first_gates

Q_DECLARE_METATYPE(tst_checked_first_gates::Form)

namespace tst_checked_first_gates {

namespace {
const QString specialSeat = QStringLiteral("special-eigenverbrauch-mitte");

QString pathOf(Form form) {
    switch (form) {
    case Form::expense:
        return QStringLiteral("/api/expenses/add");
    case Form::specialBooking:
        return QStringLiteral("/api/pos/special-order");
    case Form::percentageVoucher:
    case Form::valueVoucher:
        return QStringLiteral("/api/pos/voucher/sell");
    }
    return {};
}
} // namespace

class TestCheckedFirstGates : public OrderRoadFixture {
    Q_OBJECT

    ScreenState *screen = nullptr; // the form's screen, opened last

    void openExpenses() {
        router->go(QStringLiteral("/map/mitte"));
        router->push(QStringLiteral("/expenses/mitte"));
        auto *state = new ExpensesScreenState(router.get());
        state->setPage(router->currentPage());
        state->bind(app());
        screen = state;
        state->showPinDialog();
        QTRY_VERIFY_WITH_TIMEOUT(state->isPinVerified() || app().dialogs().top<PinDialogState>(), 5000);
        if (PinDialogState *pin = app().dialogs().top<PinDialogState>()) {
            for (const QChar digit : QStringLiteral("1234")) // Anna's
                pin->enterDigit(QString(digit));
        }
        QTRY_VERIFY(state->isPinVerified());
        QTRY_VERIFY(!state->selectedPaymentMethodIdText().isEmpty());
        state->setDescription(QStringLiteral("Mineralwasser 24x0,5l"));
        state->setAmount(QStringLiteral("12,50"));
    }

    // Signed in as Anna; the special seat holds two beers.
    void signInWithSpecialCart() {
        signIn();
        QJsonArray carts = backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-special"}, {"seatId", "/seat/" + specialSeat}, {"status", "active"},
                                 {"createdAt", "x"}, {"updatedAt", "y"},
                                 {"items", QJsonArray{line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)}}});
        backend().state().insert("carts", carts);
    }

    // The form on a screen of its own, filled and ready to send.
    void openForm(Form form) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        if (form == Form::expense)
            return openExpenses();
        router->go(RoutePaths::order("mitte", form == Form::specialBooking ? specialSeat : "special-voucher-mitte"));
        auto *state = new OrderScreenState(router.get());
        state->setPage(router->currentPage());
        state->bind(app());
        screen = state;
        QTRY_VERIFY(!state->isLoadingCart());
        if (form == Form::percentageVoucher || form == Form::valueVoucher) {
            QTRY_VERIFY(state->voucherSale()->selectedPaymentMethod());
            if (form == Form::percentageVoucher)
                state->voucherSale()->setVoucherType(QStringLiteral("percentage"));
            state->voucherSale()->setAmountText(QStringLiteral("10"));
        }
    }

    // The send button; the task ends with the send's job, also once the screen is gone.
    QCoro::Task<> send(Form form) {
        switch (form) {
        case Form::expense:
            static_cast<ExpensesScreenState *>(screen)->submitExpense();
            break;
        case Form::specialBooking:
            static_cast<OrderScreenState *>(screen)->pay();
            break;
        case Form::percentageVoucher:
        case Form::valueVoucher:
            return static_cast<OrderScreenState *>(screen)->voucherSale()->sellVoucher();
        }
        return screen->settled();
    }

private slots:
    void init() {
        setUpRoad();
        app().sharedPreferences().load();
    }
    void cleanup() { tearDownRoad(); }

    // Staff come back while the last send is still on its way: there is nothing to check yet, so
    // they are told to wait and nothing is sent; "Geprüft" given meanwhile does not count for it,
    // and no other send of the form goes out at the place beside it.
    void aSendStillOnItsWayCannotBeChecked() {
        CheckedFirstGates &gates = CheckedFirstGates::of(app());
        const CheckedFirstGuard gate(app(), ExpenseForm::checkedFirst, QStringLiteral("/branch/mitte"));
        const QString key = CheckedFirstGates::keyOf(QStringLiteral("expense"), QStringLiteral("mitte"));
        UnsettledRequest entry;
        entry.recheckAt = env->clock().now().addSecs(65);
        entry.label = QStringLiteral("Ausgabe €12,50");
        const QString first = gate.begin(entry);
        QVERIFY(!first.isEmpty());
        QVERIFY(gate.mustAsk() && gates.isSending(key));
        QCOMPARE(app().unsettledRequests().find(key)->state, UnsettledRequest::State::sending);

        QCoro::Task<bool> asking = gate.askChecked(app().dialogs());
        QTRY_VERIFY(app().dialogs().top<InfoDialogState>());
        QCOMPARE(app().dialogs().top<InfoDialogState>()->text(), CheckedFirstGuard::stillSendingText(gate.form()));
        app().dialogs().top<InfoDialogState>()->close(true);
        QVERIFY(!await(std::move(asking)));

        gate.checked(); // as if confirmed meanwhile
        QVERIFY(gate.mustAsk());
        QVERIFY(gate.begin(entry).isEmpty());
        QVERIFY(!gate.settle(QStringLiteral("another send")));
        QVERIFY(gate.mustAsk());
        QVERIFY(gate.settle(first)); // its reply proved the outcome
        QVERIFY(!gate.mustAsk() && !gates.isSending(key));
    }

    // Booked and answered after staff left: the seat is freed all the same, and nothing is open.
    void specialBookingAnsweredAfterLeaving() {
        signInWithSpecialCart();
        backend().setFault(pathOf(Form::specialBooking), FakeFault::delayed(500), "POST");
        openForm(Form::specialBooking);
        if (QTest::currentTestFailed())
            return;
        QCoro::Task<> sending = send(Form::specialBooking);
        QTRY_COMPARE(backend().requestsTo(pathOf(Form::specialBooking)).size(), 1);
        router.reset();
        await(std::move(sending));
        const QList<FakeRequest> cleared = backend().requestsTo("/api/pos/cart/clear-seat");
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(cleared.first().jsonObject().value("seatId").toString(), "/seat/" + specialSeat);
        QVERIFY(!CheckedFirstGates::of(app()).isOpen(
            CheckedFirstGates::keyOf(QStringLiteral("special-booking"), "mitte", specialSeat)));
    }

    // A special booking the backend booked although its reply was lost, found by the till's own
    // look once it can no longer land while its screen is still open: the seat is cleared, and the
    // open screen reads it again at once instead of showing the booked lines until a tap.
    void aSpecialBookingFoundEmptiesItsOpenScreen() {
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        FakeTimerSource *timers = fake.get();
        app().useTimers(std::move(fake));
        signInWithSpecialCart();
        app().apiClient().setSendOnceTotalLimit(1500ms);
        backend().setFault(pathOf(Form::specialBooking), FakeFault::droppedAfterActing(), "POST");
        openForm(Form::specialBooking);
        if (QTest::currentTestFailed())
            return;
        auto *order = static_cast<OrderScreenState *>(screen);
        QCOMPARE(order->cartItems().size(), 1);
        await(send(Form::specialBooking));
        QTRY_VERIFY2(!messages.filter("eventuell trotzdem gebucht").isEmpty(), qPrintable(messages.join('|')));
        QCOMPARE(order->cartItems().size(), 1); // nothing known yet: the lines stay
        backend().clearFault(pathOf(Form::specialBooking));

        timers->advance(66s);
        QTRY_VERIFY2(!messages.filter("Der Platz wurde geleert.").isEmpty(), qPrintable(messages.join('|')));
        QTRY_VERIFY(order->cartItems().isEmpty() && !order->isLoadingCart());
        QVERIFY(order->isShown());
        QCOMPARE(backend().requestsTo(pathOf(Form::specialBooking)).size(), 1);
        QVERIFY(puts().isEmpty()); // the booked lines were never saved back
    }

    void askedFirstAfterLeavingAndAChangeOfStaff_data() {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("leftBeforeTheReply");
        QTest::addColumn<bool>("asksFirst");
        const QString admin = QStringLiteral("in der „Administration“");
        const QString closing = QStringLiteral("im Tagesabschluss unter „Sonderbuchungen“ oder in der „Administration“");
        const QString invoices = QStringLiteral("unter „Rechnungen“");
        QTest::newRow("expense, left after the message") << Form::expense << admin << false << true;
        QTest::newRow("expense, left before the reply") << Form::expense << admin << true << true;
        // Booked: found in the order list once it can no longer land, named, its seat cleared.
        QTest::newRow("special booking, left after the message") << Form::specialBooking << closing << false << false;
        QTest::newRow("special booking, left before the reply") << Form::specialBooking << closing << true << false;
        QTest::newRow("percentage voucher, left after the message")
            << Form::percentageVoucher << invoices << false << true;
        QTest::newRow("percentage voucher, left before the reply") << Form::percentageVoucher << invoices << true << true;
        QTest::newRow("value voucher found, left before the reply") << Form::valueVoucher << QString() << true << false;
    }
    void askedFirstAfterLeavingAndAChangeOfStaff() {
        QFETCH(Form, form);
        QFETCH(QString, place);
        QFETCH(bool, leftBeforeTheReply);
        QFETCH(bool, asksFirst);
        const QString path = pathOf(form);
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        FakeTimerSource *timers = fake.get();
        app().useTimers(std::move(fake));
        signInWithSpecialCart();
        // The backend books, and its reply is lost: at once, or after staff have left.
        app().apiClient().setSendOnceTotalLimit(1500ms);
        backend().setFault(path, leftBeforeTheReply ? FakeFault::silentAfterActing() : FakeFault::droppedAfterActing(),
                           "POST");

        openForm(form);
        if (QTest::currentTestFailed())
            return;
        QCoro::Task<> sending = send(form);
        QTRY_COMPARE(backend().requestsTo(path).size(), 1);
        if (!leftBeforeTheReply)
            QTRY_VERIFY2(!messages.filter(place).isEmpty(), qPrintable(messages.join('|')));
        router.reset();
        await(std::move(sending));
        backend().clearFault(path);
        app().messages().clear();

        // Another member of staff opens the form again, after the time the send could still land:
        // the send asks first, and names where to look.
        timers->advance(66s);
        await(app().authState().notifier().selectStaff("s-mehmet"));
        if (form == Form::specialBooking) {
            QTRY_VERIFY2(!messages.filter("Geprüft: Die Sonderbuchung").isEmpty(), qPrintable(messages.join('|')));
            QVERIFY2(messages.filter("Geprüft: Die Sonderbuchung").last().endsWith("Der Platz wurde geleert."),
                     qPrintable(messages.join('|')));
            QVERIFY(!CheckedFirstGates::of(app()).isOpen(
                CheckedFirstGates::keyOf(QStringLiteral("special-booking"), "mitte", specialSeat)));
            QCOMPARE(backend().requestsTo(path).size(), 1);
            return;
        }
        openForm(form);
        if (QTest::currentTestFailed())
            return;
        if (!asksFirst) {
            QCoro::Task<> sold = send(form);
            QTRY_COMPARE(backend().requestsTo(path).size(), 2);
            QVERIFY(app().dialogs().openDialogs().isEmpty());
            await(std::move(sold));
            return;
        }
        QCoro::Task<> asked = send(form);
        QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>());
        ConfirmDialogState *question = app().dialogs().top<ConfirmDialogState>();
        QCOMPARE(question->title(), QStringLiteral("Zuerst prüfen"));
        QVERIFY2(question->text().contains(place), qPrintable(question->text()));
        question->cancel();
        await(std::move(asked));
        QCOMPARE(backend().requestsTo(path).size(), 1);

        QCoro::Task<> checked = send(form);
        QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>());
        QCOMPARE(app().dialogs().top<ConfirmDialogState>()->confirmLabel(), QStringLiteral("Geprüft, erneut senden"));
        app().dialogs().top<ConfirmDialogState>()->confirm();
        await(std::move(checked));
        QCOMPARE(backend().requestsTo(path).size(), 2);
        QVERIFY(app().dialogs().openDialogs().isEmpty());
    }
};

} // namespace tst_checked_first_gates

QTEST_GUILESS_MAIN(tst_checked_first_gates::TestCheckedFirstGates)
#include "tst_checked_first_gates.moc"
