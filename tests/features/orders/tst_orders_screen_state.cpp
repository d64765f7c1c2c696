// The order history's state against the fake backend: one load per visit, failures, reloads that
// keep the list, the chips on the till's clock, the debounced search, the selection that a
// reload leaves alone, the ways back and the action buttons' rules.
#include "core/app_services.h"
#include "core/routing/app_router.h"
#include "core/utils/log.h"
#include "features/orders/orders_screen_state.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QTest>
#include <ctime>

namespace tst_orders_screen_state {

namespace {
// Checks the order history's state without any view: tests call the methods that buttons and
// fields would call and read back cards, texts and the selection. init() sets the clock and serves
// four invoices that differ in day, payment and cancellation, and many tests rely on their order
// and number. open() starts a load and loaded() also waits for its data. Loads run asynchronously,
// so results are polled, and the count of requests to the list's path shows whether something was
// loaded again or handled locally.
const QString ordersPath = QStringLiteral("/api/pos/orders/b1");

// The number also makes the id, "inv-" plus number, which appears in the path of a reprint, while
// cards show it as "RE-" plus number. Paid and cancelled are separate flags, so an invoice can be
// both.
QJsonObject invoice(const QString &number, const QString &createdAt, bool isPaid = true, bool isCanceled = false) {
    return QJsonObject{{"id", "inv-" + number},
                       {"seatId", "/seat/t4"},
                       {"sectionId", "sec-gastraum"},
                       {"seatName", "Tisch 4"},
                       {"sectionName", "Gastraum"},
                       {"invoiceNumber", number},
                       {"invoicePrefix", "RE-"},
                       {"paymentMethod", "Bar"},
                       {"staffName", "Anna Berger"},
                       {"createdAt", createdAt},
                       {"subtotal", 10.0},
                       {"tax", 1.9},
                       {"total", 11.9},
                       {"tip", 0},
                       {"isPaid", isPaid},
                       {"isCanceled", isCanceled},
                       {"items", QJsonArray{QJsonObject{{"productName", "Helles 0,5 l"}, {"quantity", 2},
                                                        {"unitPrice", 5.95}, {"total", 11.9}, {"taxRate", 0.2}}}}};
}

// Takes one field from each row, in row order, so a comparison checks content and sorting at once.
// A missing key gives an empty string instead of shortening the list.
QStringList column(const QVariantList &rows, const QString &key) {
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value(key).toString());
    return out;
}
} // namespace

class TestOrdersScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    FakeBackend &backend() { return env->backend(); }
    // Counts from the start of the test, as each one has a new backend; the first load is
    // included.
    int requests() { return int(backend().requestsTo(ordersPath).size()); }
    // Replaces the whole list; a state that has already loaded sees it with its next load.
    void serve(const QJsonArray &orders) { backend().state().insert("orders", orders); }

    // Returns without waiting, so that a test can also watch a load fail. With a page the branch
    // comes from its route, otherwise it is set directly. Branch and search delay are set before
    // bind(), which starts the load.
    std::unique_ptr<OrdersScreenState> open(RoutePage *page = nullptr,
                                            std::chrono::milliseconds searchDelay = OrdersScreenState::defaultSearchDelay) {
        auto state = std::make_unique<OrdersScreenState>();
        if (page)
            state->setPage(page);
        else
            state->setBranchId("b1");
        state->setSearchDelay(searchDelay);
        state->bind(env->services());
        return state;
    }
    // Opened and loaded.
    std::unique_ptr<OrdersScreenState> loaded(RoutePage *page = nullptr) {
        auto state = open(page);
        // QTRY_COMPARE returns without a value when it fails, which does not compile in a function
        // that returns a pointer, so it sits in a lambda of its own.
        [&] { QTRY_COMPARE(state->viewState(), QStringLiteral("data")); }();
        return state;
    }

private slots:
    // The till stands in Berlin; its clock at noon of 14 March 2025.
    void initTestCase() {
        // Runs once before the other tests. tzset() makes the C library take over the changed
        // variable, so local times are Berlin times whatever the machine is set to.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void init() {
        env = std::make_unique<TestEnv>();
        // Given without a zone and so local: noon in Berlin, which is 11:00 UTC in mid-March.
        env->clock().set(QDateTime(QDate(2025, 3, 14), QTime(12, 0)));
        // Berlin is one hour ahead of UTC on these days. 23:30Z on the 13th is therefore 00:30 on
        // the 14th and counts as today, while 19:00Z is 20:00 on the 13th.
        serve({invoice("2024017", "2025-03-13T23:30:00Z"),                   // 00:30 local: today
               invoice("2024016", "2025-03-13T19:00:00Z"),                   // yesterday
               invoice("2024015", "2025-03-14T09:00:00Z", true, true),       // paid, then cancelled
               invoice("2024014", "2025-03-14T10:00:00Z", false)});          // not paid
    }
    void cleanup() { env.reset(); }

    // The first state is destroyed once it has loaded. The second must send its own request and
    // start with the default chip, no search and no selection.
    void everyVisitLoadsAnew() {
        loaded().reset();
        auto second = loaded();
        QCOMPARE(requests(), 2);
        QCOMPARE(second->filterName(), QStringLiteral("today"));
        QCOMPARE(second->searchQuery(), QString());
        QVERIFY(!second->hasSelection());
    }

    void failedLoads_data() {
        QTest::addColumn<QJsonArray>("served");
        QTest::addColumn<int>("status");   // 0: the backend answers from its state
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorPart");
        // A reply with status 200 but the wrong shape is a failed load too, not an empty list.
        QTest::newRow("orders not a list") << QJsonArray() << 200 << QByteArray("{\"orders\": {}}") << "Die Antwort des Servers enthält einen ungültigen Wert.";
        QTest::newRow("no object") << QJsonArray() << 200 << QByteArray("[]") << "Die Antwort des Servers enthält einen ungültigen Wert.";
        QTest::newRow("server error") << QJsonArray() << 500 << QByteArray("{}") << "500";
    }
    void failedLoads() {
        QFETCH(QJsonArray, served);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, errorPart);
        serve(served);
        if (status != 0)
            backend().setFault(ordersPath, {status, 0, false, body});
        // Started before the load so that the error line is caught.
        LogCapture log;
        auto state = open();
        QTRY_COMPARE(state->viewState(), QStringLiteral("error"));
        QVERIFY2(state->errorText().startsWith("Fehler: ") && state->errorText().contains(errorPart),
                 qPrintable(state->errorText()));
        QVERIFY(log.contains("[OrdersScreen] ❌ Error loading orders: "));

        // "Erneut versuchen" (the refresh button does the same).
        backend().clearFault(ordersPath);
        serve({invoice("2024017", "2025-03-13T23:30:00Z")});
        state->refresh();
        QTRY_COMPARE(state->viewState(), QStringLiteral("data"));
        QCOMPARE(column(state->cards(), "invoiceNumber"), QStringList({"RE-2024017"}));
        // The failed load and the retry: the state does not try again by itself.
        QCOMPARE(requests(), 2);
    }

    // Orders that cannot be read leave the others listed (and usable) and are named above them: by
    // invoice number, by id, or by their place in the reply. A later load without them drops the note.
    void unreadableOrdersAreNamed() {
        // Three entries are broken in different ways. The first lacks its section but has a number
        // and is named RE-1; the second has no number and is named by its id, inv-3; 42 is no
        // object at all, so its place in the reply, counted from 1, gives "Eintrag 4".
        QJsonObject noSection = invoice("1", "2025-03-14T10:00:00Z");
        noSection.remove("sectionId");
        QJsonObject textTotal = invoice("3", "2025-03-14T10:00:00Z");
        textTotal.remove("invoiceNumber");
        textTotal.insert("total", "11,90");
        serve({invoice("2", "2025-03-14T10:00:00Z"), noSection, textTotal, 42});
        LogCapture log;
        auto state = loaded();
        QCOMPARE(column(state->cards(), "invoiceNumber"), QStringList({"RE-2"}));
        const QString note = state->unreadableNote();
        QVERIFY2(note.startsWith("3 Rechnungen konnten nicht gelesen werden und fehlen in der Liste: RE-1 (") &&
                     note.contains("sectionId") && note.contains("; inv-3 (") && note.contains("; Eintrag 4 ("),
                 qPrintable(note));
        QVERIFY(log.contains("[OrdersScreen] ⚠️ Order left out of the list, unreadable: RE-1 ("));
        state->selectOrder(0);
        QVERIFY(state->hasSelection()); // the readable one opens as ever

        serve({invoice("2", "2025-03-14T10:00:00Z")});
        state->refresh();
        QTRY_VERIFY(state->unreadableNote().isEmpty());
    }

    // A reload shows the list loaded before until its answer; a slower, older load that fails
    // afterwards changes nothing.
    void reloadsKeepTheListAndTheNewestWins() {
        auto state = loaded();
        const QVariantList before = state->cards();
        // Status 500, held back for 2000 ms, so this load is still running when the next one
        // starts and finishes.
        backend().setFault(ordersPath, {500, 2000, false, {}}); // answers after the pull below
        state->refresh();
        QTRY_COMPARE(requests(), 2);
        QCOMPARE(state->viewState(), QStringLiteral("data"));
        QCOMPARE(state->cards(), before);

        // The older request keeps its late failure; clearing the fault affects the requests that
        // follow.
        backend().clearFault(ordersPath);
        serve({invoice("2024099", "2025-03-14T11:00:00Z")});
        state->pullToRefresh();
        QVERIFY(state->pullRefreshing());
        QTRY_COMPARE(column(state->cards(), "invoiceNumber"), QStringList({"RE-2024099"}));
        QVERIFY(!state->pullRefreshing());
        // Longer than the 2000 ms delay, so the old failure has arrived by the time the view is
        // checked.
        QTest::qWait(2500); // the older load's failure arrives and is dropped
        QCOMPARE(state->viewState(), QStringLiteral("data"));
        QCOMPARE(state->errorText(), QString());

        // A failed pull shows the error view; the next success shows the list again.
        backend().setFault(ordersPath, {503, 0, false, {}});
        state->pullToRefresh();
        QTRY_COMPARE(state->viewState(), QStringLiteral("error"));
        QVERIFY(!state->pullRefreshing());
    }

    void chipsOnTheTillsClock() {
        auto state = loaded();
        QCOMPARE(state->filterName(), QStringLiteral("today"));
        // 2024016 is from yesterday and drops out. 2024015 is both paid and cancelled, and its
        // status shows the cancellation.
        QCOMPARE(column(state->cards(), "invoiceNumber"), QStringList({"RE-2024017", "RE-2024015", "RE-2024014"}));
        QCOMPARE(column(state->cards(), "statusText"), QStringList({"Bezahlt", "Storniert", "Offen"}));
        state->selectFilter("all");
        QCOMPARE(column(state->cards(), "invoiceNumber"),
                 QStringList({"RE-2024017", "RE-2024016", "RE-2024015", "RE-2024014"}));
        // This chip goes by the paid flag on any day: the cancelled 2024015 stays in, and so does
        // yesterday's 2024016. The unpaid 2024014 drops out.
        state->selectFilter("paid");
        QCOMPARE(column(state->cards(), "invoiceNumber"), QStringList({"RE-2024017", "RE-2024016", "RE-2024015"}));
        state->selectFilter("canceled");
        QCOMPARE(column(state->cards(), "invoiceNumber"), QStringList({"RE-2024015"}));
        state->selectFilter("canceled"); // the selected chip again: stays selected
        QCOMPARE(state->filterName(), QStringLiteral("canceled"));
        // An unknown name leaves the current chip in place.
        state->selectFilter("bogus");
        QCOMPARE(state->filterName(), QStringLiteral("canceled"));
        // Chips filter the list already loaded, so the first load stays the only request.
        QCOMPARE(requests(), 1);
    }

    // Keys within the debounce filter once, 400 ms after the last; the clear button applies at
    // once and drops a search still waiting.
    void debouncedSearch() {
        auto state = loaded();
        state->selectFilter("all");
        // The runs so far, from loading and choosing the chip, so that the search's own run can be
        // counted.
        const int runs = state->filterRuns();
        QElapsedTimer sinceLastKey;
        for (const QString &text : QStringList{"e", "e-", "e-2", "e-20"}) {
            state->searchTextChanged(text);
            sinceLastKey.start();
            QTest::qSleep(100); // typing: no event is handled between keys, so a slow turn cannot end the pause early
        }
        // The four pauses add up to 400 ms, but no event has been handled, so the search cannot
        // have been applied yet.
        QCOMPARE(state->searchQuery(), QString());
        QTRY_COMPARE(state->searchQuery(), QStringLiteral("e-20"));
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(sinceLastKey.elapsed() >= 380, qPrintable(QString::number(sinceLastKey.elapsed())));
        QCOMPARE(state->filterRuns(), runs + 1);
        // Upper and lower case do not matter: "e-20" is found in all four numbers, such as
        // RE-2024017.
        QCOMPARE(state->cards().size(), 4);

        state->searchTextChanged("Terrasse");
        QTRY_COMPARE(state->searchQuery(), QStringLiteral("Terrasse"));
        QVERIFY(state->cards().isEmpty());
        state->pullToRefresh(); // no match, still pullable
        QTRY_COMPARE(requests(), 2);
        QTRY_VERIFY(!state->pullRefreshing());

        // Cleared before the delay is over. The wait of 450 ms outlasts the 400 ms delay, so a
        // search that was still waiting would show up in the last check.
        state->searchTextChanged("tisch 9");
        state->clearSearch();
        QCOMPARE(state->searchQuery(), QString());
        QCOMPARE(state->cards().size(), 4);
        QVERIFY(!state->searchPending());
        QTest::qWait(450);
        QCOMPARE(state->searchQuery(), QString());
    }

    // The state itself stays alive here, so it is the popped page that has to stop the waiting
    // search. The delay is cut to 20 ms, and 60 ms of waiting is enough to see that nothing runs.
    void aSearchAfterTheScreenWentIsDropped() {
        AppRouter router({true, RouteSession{true, false, "/branch/b1", "s-anna"}});
        router.go("/map/b1");
        router.push("/orders/b1");
        auto state = open(router.currentPage(), std::chrono::milliseconds(20));
        QTRY_COMPARE(state->viewState(), QStringLiteral("data"));
        state->searchTextChanged("2024016");
        router.pop();
        QTest::qWait(60);
        QCOMPARE(state->searchQuery(), QString());
    }

    // The detail shows the order as tapped: a reload with another total leaves it.
    void theSelectionOutlivesReloads() {
        auto state = loaded();
        state->selectOrder(0);
        QVERIFY(state->hasSelection());
        QCOMPARE(state->detail().value("total").toString(), QStringLiteral("€11.90"));
        QJsonObject changed = invoice("2024017", "2025-03-13T23:30:00Z");
        changed.insert("total", 99.0);
        serve({changed});
        state->refresh();
        QTRY_COMPARE(requests(), 2);
        // Waits until the list shows the new total; before that, the unchanged detail would prove
        // nothing.
        QTRY_VERIFY(state->shownOrders()->first().total == 99.0);
        QCOMPARE(state->detail().value("total").toString(), QStringLiteral("€11.90"));
        QCOMPARE(state->selectedOrder()->total, 11.9);
        state->selectFilter("all"); // nor does a chip
        QVERIFY(state->hasSelection());
    }

    void backInEachLayout_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("firstBackShowsTheList");
        QTest::newRow("narrow, 899") << 899.0 << true;
        QTest::newRow("wide, 900") << 900.0 << false;
    }
    // The layout turns wide at 900. Below that the detail covers the list, so the first back
    // closes it and the second leaves for the map; from 900 on both are visible and one back
    // leaves at once, even with an order selected.
    void backInEachLayout() {
        QFETCH(double, width);
        QFETCH(bool, firstBackShowsTheList);
        AppRouter router({true, RouteSession{true, false, "/branch/b1", "s-anna"}});
        router.go("/map/b1");
        router.push("/orders/b1");
        auto state = loaded(router.currentPage());
        state->setWidth(width);
        QCOMPARE(state->wideLayout(), !firstBackShowsTheList);
        state->selectOrder(1);
        QVERIFY(state->hasSelection());
        state->back();
        if (firstBackShowsTheList) {
            QVERIFY(!state->hasSelection());
            QCOMPARE(router.currentLocation(), QStringLiteral("/orders/b1"));
            state->back();
        }
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/b1"));
        QCOMPARE(router.pages().size(), 1);
    }

    // Unlike back() in the wide layout, closeDetail() drops the selection and stays on the screen.
    void theProductsArrowReturnsToTheList() {
        auto state = loaded();
        state->setWidth(900);
        state->selectOrder(0);
        state->closeDetail();
        QVERIFY(!state->hasSelection());
    }

    // go() puts no page underneath, so there is nothing to pop and back() opens the map of the
    // same branch.
    void withoutHistoryBackGoesToTheMap() {
        AppRouter router({true, RouteSession{true, false, "/branch/b1", "s-anna"}});
        router.go("/orders/b1");
        auto state = loaded(router.currentPage());
        state->back();
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/b1"));
    }

    // Buttons run their action; those the order does not show do nothing.
    void actionsFollowTheButtonsRules() {
        auto state = loaded();
        state->selectOrder(1); // RE-2024015, cancelled
        QCOMPARE(column(state->detail().value("actions").toList(), "text"),
                 QStringList({"Bon drucken", "A4 Rechnung drucken", "Digitale Rechnung teilen"}));
        // A cancelled order shows none of these three buttons, so running them by name must open
        // no dialog and send no payment request. The short wait gives a wrongly started action
        // time to show itself.
        state->runAction("cancel");
        state->runAction("restore");
        state->runAction("changePayment");
        QTest::qWait(50);
        QVERIFY(env->services().dialogs().openDialogs().isEmpty());
        QCOMPARE(backend().requestsTo("/api/pos/payments").size(), 0);
        const QString invoicePath = QStringLiteral("/api/pos/order/inv-2024015");
        // With a 404 the reprint ends after its request, which proves that a button on show does
        // run its action without needing a printer.
        backend().setFault(invoicePath, {404, 0, false, "{}"});
        LogCapture log;
        state->runAction("printReceipt");
        QTRY_VERIFY(log.contains("[OrdersScreen] Error printing receipt: "));
        QCOMPARE(backend().requestsTo(invoicePath).size(), 1);
    }

    void aChangeOfServerDropsTheInvoices() {
        auto state = loaded();
        state->selectOrder(0);
        // Selection and list are dropped at once, as the checks right after the signal show. The
        // state then loads again on its own, which makes the second request.
        emit env->services().serverChanged();
        QVERIFY(!state->hasSelection());
        QCOMPARE(state->viewState(), QStringLiteral("loading"));
        QTRY_COMPARE(state->viewState(), QStringLiteral("data"));
        QCOMPARE(requests(), 2);
    }
};

} // namespace tst_orders_screen_state

// A QCoreApplication is enough: the state needs an event loop for timers and network, but no
// window.
QTEST_GUILESS_MAIN(tst_orders_screen_state::TestOrdersScreenState)
#include "tst_orders_screen_state.moc"
