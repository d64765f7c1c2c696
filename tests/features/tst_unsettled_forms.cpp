// The closures and the send-once forms in the record of unsettled requests: a day closing, a
// shift closure, a voucher sale, an expense and a special booking, each written before its send
// while the backend holds it, the till killed and started again on the same files: the place held
// at once, read again at its time (nothing before), the outcome told, nothing printed by the till
// itself and nothing sent twice. Beside it: a question outlived by its cause (answered after the
// booking was found: nothing sent; after it was found not booked: asked anew), and the expense and
// the special booking before and after the time they can no longer land.
#include "core/dialogs/dialog_service.h"
#include "core/network/api_client.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/services/unsettled_closures.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/recheck_timers.h"
#include "fake_timer_source.h"
#include "features/closing/closing_screen_state.h"
#include "features/closing/create_turnover_dialog_state.h"
#include "features/expenses/expenses_screen_state.h"
#include "features/order/voucher_sale_state.h"
#include "features/shift_closure/create_shift_closure_dialog_state.h"
#include "features/shift_closure/shift_closure_screen_state.h"
#include "order/order_road_fixture.h"
#include "shared/pin/pin_dialog_state.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "shared/widgets/info_dialog_state.h"

#include <QFile>

namespace tst_unsettled_forms {

using namespace std::chrono_literals;
using namespace OrderRoad;

enum class Kind { dayClosing, shiftClosure, voucherSale, expense, specialBooking };

} // namespace tst_unsettled_forms

Q_DECLARE_METATYPE(tst_unsettled_forms::Kind)

namespace tst_unsettled_forms {

namespace {
const QString specialSeat = QStringLiteral("special-eigenverbrauch-mitte");
const QString voucherSeat = QStringLiteral("special-voucher-mitte");

QString pathOf(Kind kind) {
    switch (kind) {
    case Kind::dayClosing:
        return QStringLiteral("/api/pos/turnover/create");
    case Kind::shiftClosure:
        return QStringLiteral("/api/pos/shift-closure/create");
    case Kind::voucherSale:
        return QStringLiteral("/api/pos/voucher/sell");
    case Kind::expense:
        return QStringLiteral("/api/expenses/add");
    case Kind::specialBooking:
        return QStringLiteral("/api/pos/special-order");
    }
    return {};
}

QString keyOf(Kind kind) {
    switch (kind) {
    case Kind::dayClosing:
        return QStringLiteral("closure-day|mitte");
    case Kind::shiftClosure:
        return QStringLiteral("closure-shift|mitte");
    case Kind::voucherSale:
        return QStringLiteral("voucher-sale|mitte");
    case Kind::expense:
        return QStringLiteral("expense|mitte");
    case Kind::specialBooking:
        return QStringLiteral("special-booking|mitte|") + specialSeat;
    }
    return {};
}
} // namespace

class TestUnsettledForms : public OrderRoadFixture {
    Q_OBJECT

    FakeTimerSource *timers = nullptr;
    std::unique_ptr<FakePrinter> receiptPrinter;
    std::unique_ptr<QObject> screen; // the form's screen, opened last
    bool closingStored = false;
    QJsonArray shiftClosures;

    int sends(Kind kind) { return int(backend().requestsTo(pathOf(kind)).size()); }
    QString recordFile() { return app().unsettledRequests().filePath(); }
    std::optional<UnsettledRequest> entry(Kind kind) { return app().unsettledRequests().find(keyOf(kind)); }

    void useFakeTimers(AppServices &services) {
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        services.useTimers(std::move(fake));
    }
    void watchMessages() {
        connect(&app().messages(), &MessageCenter::currentChanged, this, [this] {
            if (env && app().messages().showing())
                messages.append(app().messages().message());
        });
    }
    void advance(std::chrono::milliseconds by) {
        timers->advance(by);
        QTest::qWait(20);
    }

    // The branch prints its receipts on a printer of the test; the closures' stored lists, and
    // what their create requests store, are the test's.
    void installBackend() {
        receiptPrinter = std::make_unique<FakePrinter>();
        const quint16 port = receiptPrinter->start();
        QJsonArray branches = backend().state().value("branches").toArray();
        QJsonObject mitte = branches.first().toObject();
        mitte.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}, {"model", "tm-m30"}});
        branches.replace(0, mitte);
        backend().state().insert("branches", branches);

        const QString today = env->clock().now().toString("yyyy-MM-dd");
        backend().route("GET", "/api/pos/closing/*", [today](const FakeRequest &) {
            return FakeResponse::json(QJsonObject{{"date", today}, {"summary", QJsonObject{{"paidOrders", 3}}}});
        });
        backend().route("POST", pathOf(Kind::dayClosing), [this](const FakeRequest &) {
            closingStored = true;
            return FakeResponse::json(QJsonObject{{"turnoverId", "/turnover/t9"}});
        });
        backend().route("GET", "/api/pos/turnover/history/*", [this, today](const FakeRequest &) {
            QJsonArray list{QJsonObject{{"id", "/turnover/t1"}, {"date", "2026-12-13"}, {"createdAt", "2026-12-13T22:00:00Z"},
                                        {"staffName", "Petra Hofmann"}, {"totalRevenue", 36.5}, {"totalOrders", 2}}};
            if (closingStored)
                list.prepend(QJsonObject{{"id", "/turnover/t9"}, {"date", today}, {"createdAt", today + "T22:00:00Z"},
                                         {"staffName", "Petra Hofmann"}, {"totalRevenue", 61.5}, {"totalOrders", 3}});
            return FakeResponse::json(QJsonObject{{"turnovers", list}});
        });
        backend().route("GET", "/api/pos/turnover/:id", [today](const FakeRequest &) {
            return FakeResponse::json(QJsonObject{
                {"date", today},
                {"summary", QJsonObject{{"totalOrders", 3}, {"paidOrders", 3}, {"totalRevenue", 61.5}, {"totalTax", 9.8}}}});
        });
        backend().route("POST", pathOf(Kind::shiftClosure), [this, today](const FakeRequest &request) {
            shiftClosures.prepend(QJsonObject{{"id", "sc9"}, {"date", today}, {"createdAt", today + "T15:00:00"},
                                              {"totalRevenue", 61.5}, {"totalOrders", 3},
                                              {"staffNames", request.jsonObject().value("staffNames")}});
            return FakeResponse::json(QJsonObject{{"shiftClosureId", "/shift-closure/sc9"}});
        });
        backend().route("GET", "/api/pos/shift-closure/history/*",
                        [this](const FakeRequest &) { return FakeResponse::json(QJsonObject{{"closures", shiftClosures}}); });
        backend().route("GET", "/api/pos/shift-closure/:id", [today](const FakeRequest &) {
            return FakeResponse::json(QJsonObject{
                {"date", today},
                {"summary", QJsonObject{{"totalOrders", 3}, {"paidOrders", 3}, {"canceledOrders", 0}, {"totalRevenue", 61.5},
                                        {"totalTax", 9.8}, {"totalTips", 0}, {"canceledValue", 0}, {"averageOrder", 20.5}}},
                {"paymentSummary", QJsonArray{QJsonObject{{"paymentMethodName", "Bar"}, {"orderCount", 3}, {"totalAmount", 61.5}}}},
                {"staffSummary", QJsonArray{QJsonObject{{"staffName", "Anna Berger"}, {"orderCount", 3}, {"totalRevenue", 61.5}}}}});
        });
    }

    // Signed in as Petra with Anna at the till; the special seat holds two beers.
    void signInWithSpecialCart() {
        signIn();
        QJsonArray carts = backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-special"}, {"seatId", "/seat/" + specialSeat}, {"status", "active"},
                                 {"createdAt", "x"}, {"updatedAt", "y"},
                                 {"items", QJsonArray{line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)}}});
        backend().state().insert("carts", carts);
    }

    void typePin(const QString &digits) {
        [&] { QTRY_VERIFY(app().dialogs().top<PinDialogState>()); }();
        for (const QChar digit : digits)
            app().dialogs().top<PinDialogState>()->enterDigit(QString(digit));
    }

    RouteSession session() const { return RouteSession{true, false, "/branch/mitte", "s-anna"}; }

    // The form's screen on its route, filled and ready to send.
    void openForm(Kind kind) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, session()});
        switch (kind) {
        case Kind::dayClosing: {
            auto state = std::make_unique<ClosingScreenState>();
            state->setBranchId("mitte");
            state->bind(app());
            [&] { QTRY_COMPARE(state->dayState(), QStringLiteral("data")); }();
            screen = std::move(state);
            return;
        }
        case Kind::shiftClosure: {
            auto state = std::make_unique<ShiftClosureScreenState>();
            state->setBranchId("mitte");
            state->bind(app());
            [&] { QTRY_VERIFY(state->historyState() != QStringLiteral("loading")); }();
            screen = std::move(state);
            return;
        }
        case Kind::expense: {
            router->go(QStringLiteral("/map/mitte"));
            router->push(QStringLiteral("/expenses/mitte"));
            auto *state = new ExpensesScreenState(router.get());
            state->setPage(router->currentPage());
            state->bind(app());
            state->showPinDialog();
            typePin("1234"); // Anna's
            [&] { QTRY_VERIFY(state->isPinVerified()); }();
            [&] { QTRY_VERIFY(!state->selectedPaymentMethodIdText().isEmpty()); }();
            state->setDescription(QStringLiteral("Mineralwasser 24x0,5l"));
            state->setAmount(QStringLiteral("12,50"));
            return;
        }
        case Kind::voucherSale:
        case Kind::specialBooking: {
            router->go(RoutePaths::order("mitte", kind == Kind::specialBooking ? specialSeat : voucherSeat));
            auto *state = new OrderScreenState(router.get());
            state->setPage(router->currentPage());
            state->bind(app());
            [&] { QTRY_VERIFY(!state->isLoadingCart()); }();
            if (kind == Kind::voucherSale) {
                [&] { QTRY_VERIFY(state->voucherSale()->selectedPaymentMethod()); }();
                state->voucherSale()->setAmountText(QStringLiteral("25"));
            }
            return;
        }
        }
    }
    template <typename T> T *screenOf() {
        if (auto *own = qobject_cast<T *>(screen.get()))
            return own;
        return router ? router->findChild<T *>() : nullptr;
    }

    // The send button: the closures through their dialogs (printing chosen), the shift closure
    // for Anna behind her PIN.
    void tapSend(Kind kind) {
        switch (kind) {
        case Kind::dayClosing:
            screenOf<ClosingScreenState>()->showCreateTurnoverDialog();
            [&] { QTRY_VERIFY(app().dialogs().top<CreateTurnoverDialogState>()); }();
            app().dialogs().top<CreateTurnoverDialogState>()->closeWithPrint();
            return;
        case Kind::shiftClosure:
            screenOf<ShiftClosureScreenState>()->showCreateDialog();
            [&] { QTRY_VERIFY(app().dialogs().top<CreateShiftClosureDialogState>()); }();
            app().dialogs().top<CreateShiftClosureDialogState>()->close(
                QVariantMap{{CreateShiftClosureDialogState::printKey, true},
                            {CreateShiftClosureDialogState::staffIdsKey, QStringList{"s-anna"}}});
            typePin("1234");
            return;
        case Kind::voucherSale:
            screenOf<OrderScreenState>()->voucherSale()->sell();
            return;
        case Kind::expense:
            screenOf<ExpensesScreenState>()->submitExpense();
            return;
        case Kind::specialBooking:
            screenOf<OrderScreenState>()->pay();
            return;
        }
    }

    void closeForm() {
        screen.reset();
        router.reset();
    }

    // The question asks first; `confirm` answers it.
    void answerQuestion(bool confirm) {
        [&] { QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>()); }();
        ConfirmDialogState *question = app().dialogs().top<ConfirmDialogState>();
        QCOMPARE(question->title(), QStringLiteral("Zuerst prüfen"));
        if (confirm)
            question->confirm();
        else
            question->cancel();
    }
    QString infoText() {
        [&] { QTRY_VERIFY(app().dialogs().top<InfoDialogState>()); }();
        const QString text = app().dialogs().top<InfoDialogState>()->text();
        app().dialogs().top<InfoDialogState>()->close(true);
        return text;
    }

private slots:
    void init() {
        setUpRoad();
        app().sharedPreferences().load();
        closingStored = false;
        shiftClosures = QJsonArray();
        installBackend();
    }
    void cleanup() {
        closeForm();
        tearDownRoad();
        receiptPrinter.reset();
    }

    // Each kind sent while the backend holds it; the till killed (its record as it was while the
    // request was on its way) and started again.
    void aRestartInTheMiddle_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("bookedLate");
        const QList<std::pair<const char *, Kind>> kinds{{"day closing", Kind::dayClosing},
                                                         {"shift closure", Kind::shiftClosure},
                                                         {"voucher sale", Kind::voucherSale},
                                                         {"expense", Kind::expense},
                                                         {"special booking", Kind::specialBooking}};
        for (const auto &[name, kind] : kinds) {
            QTest::addRow("%s, booked late", name) << kind << true;
            QTest::addRow("%s, not booked", name) << kind << false;
        }
    }
    void aRestartInTheMiddle() {
        QFETCH(Kind, kind);
        QFETCH(bool, bookedLate);
        signInWithSpecialCart();
        backend().setFault(pathOf(kind), FakeFault::heldUntilActedOn(), "POST");
        openForm(kind);
        QVERIFY(!QTest::currentTestFailed());
        const QDateTime sentAt = env->clock().now();
        tapSend(kind);
        QTRY_COMPARE_WITH_TIMEOUT(sends(kind), 1, 10000);
        // Written before it left, on its way.
        QFile file(recordFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();
        QVERIFY2(written.contains("\"state\":\"sending\"") && written.contains(keyOf(kind).toUtf8()), written.constData());

        // Killed while the request is held: the record stays as it was.
        closeForm();
        env->restartServices([&](AppServices &services) {
            QFile again(services.unsettledRequests().filePath());
            QVERIFY(again.open(QIODevice::WriteOnly | QIODevice::Truncate));
            again.write(written);
            again.close();
            useFakeTimers(services);
        });
        watchMessages();
        messages.clear();
        app().sharedPreferences().load();

        // Held at once, until it can no longer land.
        const QDateTime recheckAt = RecheckTimers::recheckAt(sentAt, ApiClient::defaultReceiveTimeout);
        const QString until = RecheckTimers::clockText(recheckAt);
        QVERIFY(entry(kind) && entry(kind)->holds());
        QCOMPARE(entry(kind)->recheckAt, recheckAt);
        signIn();
        if (kind == Kind::dayClosing || kind == Kind::shiftClosure) {
            openForm(kind);
            const QString held = kind == Kind::dayClosing
                                     ? "Der letzte Tagesabschluss wird noch geprüft – bitte bis " + until + " Uhr warten"
                                     : "Der letzte Zwischenabschluss wird noch geprüft – bitte bis " + until + " Uhr warten";
            const QString shown = kind == Kind::dayClosing ? screenOf<ClosingScreenState>()->createHeldText()
                                                           : screenOf<ShiftClosureScreenState>()->createHeldText();
            QCOMPARE(shown, held);
        } else {
            // The form asks first; "Geprüft" only looks and says until when to wait.
            openForm(kind);
            QVERIFY(!QTest::currentTestFailed());
            tapSend(kind);
            answerQuestion(true);
            const QString wait = infoText();
            QVERIFY2(wait.contains("bitte bis " + until + " Uhr warten"), qPrintable(wait));
        }
        if (kind == Kind::specialBooking)
            QVERIFY(app().unsettledRequests().seatHold("mitte", specialSeat));
        closeForm();
        QCOMPARE(sends(kind), 1);

        if (bookedLate)
            backend().actOnHeld();
        advance(std::chrono::milliseconds(env->clock().now().msecsTo(recheckAt)) - 100ms);
        QVERIFY(entry(kind) && entry(kind)->holds()); // not yet
        QVERIFY2(messages.filter("Geprüft").isEmpty(), qPrintable(messages.join('|')));
        advance(200ms);

        // Told at its time, printed by nobody.
        QString told;
        switch (kind) {
        case Kind::dayClosing:
            told = bookedLate ? "Geprüft: Der Tagesabschluss " : "Geprüft: Der Tagesabschluss für den ";
            break;
        case Kind::shiftClosure:
            told = bookedLate ? "Geprüft: Der Zwischenabschluss vom " : "Geprüft: Der Zwischenabschluss für ";
            break;
        case Kind::voucherSale:
            told = bookedLate ? "Der Gutschein über €25,00 wurde verkauft"
                              : "Der Gutschein über €25,00 ist unter „Rechnungen“ nicht zu finden";
            break;
        case Kind::specialBooking:
            told = bookedLate ? "Geprüft: Die Sonderbuchung " : "Uhr: Die Sonderbuchung "; // "Geprüft um …"
            break;
        case Kind::expense:
            break;
        }
        if (kind == Kind::expense) {
            // Nothing can be looked up: from now on the next expense asks first.
            QTRY_COMPARE(entry(kind)->state, UnsettledRequest::State::askFirst);
        } else {
            QTRY_VERIFY2(!messages.filter(told).isEmpty(), qPrintable(messages.join('|')));
            QVERIFY(!entry(kind) || !entry(kind)->holds());
        }
        const QString outcome = kind == Kind::expense ? QString() : messages.filter(told).last();
        if (bookedLate && kind != Kind::expense) {
            if (kind == Kind::specialBooking) {
                QVERIFY2(outcome.contains("wurde gebucht, obwohl die Antwort ausblieb (Rechnung RE-"), qPrintable(outcome));
                QVERIFY2(outcome.endsWith("Der Platz wurde geleert."), qPrintable(outcome));
                QCOMPARE(backend().requestsTo("/api/pos/cart/clear-seat").size(), 1);
            } else {
                QVERIFY2(outcome.contains("wurde") && outcome.contains("„Bon drucken“ druckt ihn."), qPrintable(outcome));
                QCOMPARE(app().messages().actionLabel(), QStringLiteral("Bon drucken"));
            }
            QVERIFY(!entry(kind));
        }
        if (!bookedLate && kind != Kind::expense)
            QVERIFY2(outcome.contains("nicht"), qPrintable(outcome));
        QTest::qWait(100);
        QVERIFY(receiptPrinter->jobs().isEmpty());
        QCOMPARE(sends(kind), 1);

        // What staff can do next.
        if (bookedLate && (kind == Kind::dayClosing || kind == Kind::shiftClosure || kind == Kind::voucherSale)) {
            // The receipt only on staff's "Bon drucken".
            app().messages().pressAction();
            QTRY_COMPARE(receiptPrinter->jobs().size(), 1);
        } else if (kind != Kind::dayClosing && kind != Kind::shiftClosure && !(bookedLate && kind == Kind::specialBooking)) {
            // Asks first; sends once staff checked.
            backend().clearFault(pathOf(kind));
            openForm(kind);
            QVERIFY(!QTest::currentTestFailed());
            tapSend(kind);
            answerQuestion(!bookedLate);
            QTRY_COMPARE(sends(kind), bookedLate ? 1 : 2);
            QTest::qWait(100);
            QCOMPARE(sends(kind), bookedLate ? 1 : 2);
        }
    }

    // A question asked while the send may still land, answered after its re-read: found booked,
    // nothing is sent and the booking is named; found not booked, the question is asked anew and
    // only its answer sends.
    void aQuestionNeverOutlivesItsCause_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("bookedLate");
        QTest::newRow("voucher sale found meanwhile") << Kind::voucherSale << true;
        QTest::newRow("voucher sale found not booked meanwhile") << Kind::voucherSale << false;
        QTest::newRow("special booking found meanwhile") << Kind::specialBooking << true;
        QTest::newRow("special booking found not booked meanwhile") << Kind::specialBooking << false;
        QTest::newRow("expense no longer landing meanwhile") << Kind::expense << false;
    }
    void aQuestionNeverOutlivesItsCause() {
        QFETCH(Kind, kind);
        QFETCH(bool, bookedLate);
        useFakeTimers(app());
        signInWithSpecialCart();
        app().apiClient().setTimeouts(5s, 1s); // looked at again 2 × 1 s + 5 s after the send
        backend().setFault(pathOf(kind), FakeFault::heldUntilActedOn(), "POST");
        openForm(kind);
        QVERIFY(!QTest::currentTestFailed());
        tapSend(kind);
        QTRY_VERIFY_WITH_TIMEOUT(entry(kind) && entry(kind)->state == UnsettledRequest::State::unsettled, 10000);
        QTRY_COMPARE(app().jobs().pending(), 0);

        // Staff ask again and leave the question open.
        tapSend(kind);
        [&] { QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>()); }();
        if (bookedLate)
            backend().actOnHeld();
        advance(7s);
        if (bookedLate) {
            QTRY_VERIFY(!entry(kind));
        } else {
            QTRY_COMPARE(entry(kind)->state, UnsettledRequest::State::askFirst);
        }
        backend().clearFault(pathOf(kind));
        answerQuestion(true);
        if (bookedLate) {
            const QString said = infoText();
            QVERIFY2(said.startsWith("Inzwischen geprüft: Geprüft: ") && said.endsWith("Es wurde nichts erneut gesendet."),
                     qPrintable(said));
            QTest::qWait(100);
            QCOMPARE(sends(kind), 1);
            return;
        }
        // The state changed while the question was open: asked anew; only that answer sends.
        QCOMPARE(sends(kind), 1);
        answerQuestion(true);
        QTRY_COMPARE(sends(kind), 2);
    }

    // After an unknown outcome the expense and the special booking are not sent again until they
    // can no longer land: "Geprüft" only looks (the special booking in the order list) and says
    // until when; afterwards the expense asks first and sends, and the special booking is named
    // when it was booked late, before or after its time.
    void waitsUntilItCanNoLongerLand_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("bookedLate");
        QTest::addColumn<bool>("lookedAfterLanding"); // staff look again once it has landed
        QTest::newRow("expense") << Kind::expense << false << false;
        QTest::newRow("expense booked late") << Kind::expense << true << false;
        QTest::newRow("special booking not booked") << Kind::specialBooking << false << false;
        QTest::newRow("special booking found by the till's look") << Kind::specialBooking << true << false;
        QTest::newRow("special booking found by staff's look") << Kind::specialBooking << true << true;
    }
    void waitsUntilItCanNoLongerLand() {
        QFETCH(Kind, kind);
        QFETCH(bool, bookedLate);
        QFETCH(bool, lookedAfterLanding);
        useFakeTimers(app());
        signInWithSpecialCart();
        app().apiClient().setTimeouts(5s, 1s);
        backend().setFault(pathOf(kind), FakeFault::heldUntilActedOn(), "POST");
        openForm(kind);
        QVERIFY(!QTest::currentTestFailed());
        const QString until = RecheckTimers::clockText(env->clock().now().addSecs(7));
        tapSend(kind);
        QTRY_VERIFY_WITH_TIMEOUT(entry(kind) && entry(kind)->state == UnsettledRequest::State::unsettled, 10000);
        QTRY_VERIFY2(!messages.filter("Um " + until + " Uhr").isEmpty() ||
                         !messages.filter("bis " + until + " Uhr").isEmpty(),
                     qPrintable(messages.join('|')));
        QTRY_COMPARE(app().jobs().pending(), 0);
        const int listReads = int(backend().requestsTo("/api/pos/orders/mitte").size());

        // Before its time: "Geprüft" looks (where it can) and says until when to wait.
        if (bookedLate && lookedAfterLanding)
            backend().actOnHeld();
        tapSend(kind);
        answerQuestion(true);
        if (kind == Kind::specialBooking && bookedLate && lookedAfterLanding) {
            QTRY_VERIFY2(!messages.filter("Geprüft: Die Sonderbuchung").isEmpty(), qPrintable(messages.join('|')));
            QVERIFY(!entry(kind));
            QCOMPARE(sends(kind), 1);
            return;
        }
        const QString wait = infoText();
        QVERIFY2(wait.contains("bitte bis " + until + " Uhr warten"), qPrintable(wait));
        QCOMPARE(backend().requestsTo("/api/pos/orders/mitte").size(), listReads + (kind == Kind::specialBooking ? 1 : 0));
        QCOMPARE(sends(kind), 1);
        if (bookedLate)
            backend().actOnHeld();

        // At its time.
        advance(7s);
        if (kind == Kind::specialBooking && bookedLate) {
            QTRY_VERIFY2(!messages.filter("Geprüft: Die Sonderbuchung").isEmpty(), qPrintable(messages.join('|')));
            QVERIFY2(messages.filter("Geprüft: Die Sonderbuchung").last().contains("wurde gebucht"),
                     qPrintable(messages.join('|')));
            QVERIFY(!entry(kind));
            QCOMPARE(sends(kind), 1);
            return;
        }
        QTRY_COMPARE(entry(kind)->state, UnsettledRequest::State::askFirst);
        backend().clearFault(pathOf(kind));
        // Staff who find it booked do not send it again; staff who do not, send once.
        tapSend(kind);
        answerQuestion(!bookedLate);
        QTRY_COMPARE(sends(kind), bookedLate ? 1 : 2);
        QTest::qWait(100);
        QCOMPARE(sends(kind), bookedLate ? 1 : 2);
    }
};

} // namespace tst_unsettled_forms

QTEST_GUILESS_MAIN(tst_unsettled_forms::TestUnsettledForms)
#include "tst_unsettled_forms.moc"
