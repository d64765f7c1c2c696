// The shift closure screen's history against the fake backend: the requests it sends and when
// (kept for the run, anew on refresh and retry), what the cards say, the failed and empty
// states, the way back, and a change of server.
#include "core/app_services.h"
#include "core/providers/shift_closure_providers.h"
#include "core/routing/app_router.h"
#include "features/shift_closure/shift_closure_screen_state.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_shift_closure_history {

namespace {
// Lets the fixtures use single quotes, which all become double quotes before parsing, so a text
// with an apostrophe would break the JSON. Invalid JSON does not fail here but gives an empty
// object.
QJsonObject object(const QString &text) {
    return QJsonDocument::fromJson(QString(text).replace('\'', '"').toUtf8()).object();
}
// One field of all cards in order. A missing key reads as an empty string, so a comparison cannot
// tell it from an empty value.
QStringList column(const QVariantList &cards, const char *key) {
    QStringList out;
    for (const QVariant &card : cards)
        out.append(card.toMap().value(QLatin1String(key)).toString());
    return out;
}
const QString historyPath = QStringLiteral("/api/pos/shift-closure/history/b1");
} // namespace

class TestShiftClosureHistory : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // The history route reads this when it answers, so a test can set it before opening the screen
    // or change it between two requests.
    QByteArray historyBody;

    FakeBackend &backend() { return env->backend(); }
    int requests(const QString &path) { return int(backend().requestsTo(path).size()); }

    // Page or branch id is set before bind, and the state comes back once its first load has
    // ended, in success or error.
    std::unique_ptr<ShiftClosureScreenState> open(RoutePage *page = nullptr) {
        auto state = std::make_unique<ShiftClosureScreenState>();
        if (page)
            state->setPage(page);
        else
            state->setBranchId("b1");
        state->bind(env->services());
        // QTRY_VERIFY holds a bare return, which a function returning a pointer cannot contain,
        // hence the void lambda. On a timeout the failure is recorded and the caller still gets
        // the state.
        [&] { QTRY_VERIFY(state->historyState() != QLatin1String("loading")); }();
        return state;
    }

private slots:
    void initTestCase() {
        // The expected card times depend on this zone; tzset makes the C library pick up the
        // changed variable.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void init() {
        // A new environment for each test, so request counts start at zero and no list kept by an
        // earlier test is found.
        env = std::make_unique<TestEnv>();
        historyBody = "{\"closures\": []}";
        backend().route("GET", "/api/pos/shift-closure/history/*", [this](const FakeRequest &) {
            return FakeResponse::bytes(historyBody, "application/json");
        });
    }
    // The states are locals of the tests and are gone by now, so the services outlive whatever was
    // bound to them.
    void cleanup() { env.reset(); }

    void cards() {
        historyBody = QJsonDocument(object(
            "{'closures': ["
            "{'id': 's1', 'date': '2025-03-01', 'createdAt': '2025-03-01T21:15:00Z', 'totalRevenue': 1234.5, 'totalOrders': 4},"
            "{'id': 's2', 'date': '2025-02-28', 'createdAt': '2025-02-28T23:30:00.000Z', 'totalRevenue': 7, 'totalOrders': 1,"
            " 'staffNames': ['Anna Berger', 'Jonas Keller'], 'fromDate': null, 'totalCanceledOrders': 0},"
            "{'id': 's3', 'date': 'gestern', 'createdAt': 'kaputt', 'totalRevenue': 0.005, 'totalOrders': 0, 'staffNames': []}"
            "]}")).toJson();
        auto state = open();
        QCOMPARE(state->historyState(), QStringLiteral("list"));
        const QVariantList cards = state->historyCards();
        QCOMPARE(column(cards, "id"), QStringList({"s1", "s2", "s3"}));
        // Local time of the device (one hour ahead of UTC); an unparsable time shows the raw date.
        QCOMPARE(column(cards, "title"), QStringList({"01.03.2025", "01.03.2025", "gestern"}));
        // s2 was created at 23:30 UTC on 28 February, which is 00:30 on 1 March in Berlin, so its
        // title differs from its own date field.
        QCOMPARE(column(cards, "time"), QStringList({"22:15", "00:30", ""}));
        // The names are left out both when staffNames is missing (s1) and when it is empty (s3).
        QCOMPARE(column(cards, "subtitle"),
                 QStringList({"4 Rechnungen", "1 Rechnungen • Anna Berger, Jonas Keller", "0 Rechnungen"}));
        // Two decimals throughout; the half cent 0.005 is rounded up.
        QCOMPARE(column(cards, "revenue"), QStringList({"€1234.50", "€7.00", "€0.01"}));
        QCOMPARE(backend().requestsTo(historyPath).at(0).rawQuery, QStringLiteral("limit=20"));
    }

    // Only an empty array counts as empty. A missing or null list is an error, and a single field
    // of the wrong kind fails the whole answer.
    void failedAndEmpty_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("state");
        QTest::newRow("empty") << QByteArray("{\"closures\": []}") << "empty";
        QTest::newRow("closures missing") << QByteArray("{}") << "error";
        QTest::newRow("closures null") << QByteArray("{\"closures\": null}") << "error";
        // The bodies are raw bytes because a pass through QJsonDocument would write 4.0 back as 4
        // and lose the case.
        QTest::newRow("totalOrders 4.0")
            << QByteArray("{\"closures\": [{\"id\": \"s\", \"date\": \"d\", \"createdAt\": \"c\", \"totalRevenue\": 1, \"totalOrders\": 4.0}]}")
            << "error";
        QTest::newRow("totalRevenue as text")
            << QByteArray("{\"closures\": [{\"id\": \"s\", \"date\": \"d\", \"createdAt\": \"c\", \"totalRevenue\": \"1\", \"totalOrders\": 4}]}")
            << "error";
    }
    void failedAndEmpty() {
        QFETCH(QByteArray, body);
        historyBody = body;
        auto state = open();
        QTEST(state->historyState(), "state");
        QVERIFY(state->historyCards().isEmpty());
        // The prefix is 8 characters long, so a size above 8 proves that some message follows it.
        if (state->historyState() == QLatin1String("error"))
            QVERIFY2(state->historyErrorText().startsWith("Fehler: ") && state->historyErrorText().size() > 8,
                     qPrintable(state->historyErrorText()));
        else
            QVERIFY(state->historyErrorText().isEmpty());
    }

    void keptForTheRunUntilRefreshed() {
        auto first = open();
        // With the first state destroyed, the list the second one shows can only come from the
        // services.
        first.reset();
        auto second = open(); // reopened: the kept list, no request
        QCOMPARE(requests(historyPath), 1);
        second->refresh();
        QTRY_COMPARE(requests(historyPath), 2);

        // Refresh reloads every branch's history; the list stays on screen meanwhile.
        historyBody = "{\"closures\": [{\"id\": \"s\", \"date\": \"d\", \"createdAt\": \"c\", \"totalRevenue\": 1, \"totalOrders\": 1}]}";
        // Puts a second branch into the cache with its first request, so the count of 2 below
        // proves that refresh reloaded it too.
        await(env->services().shiftClosureProviders().history().read("b2"));
        backend().setFault(historyPath, {0, 2000, false, {}}); // still on its way when the test looks
        second->refresh();
        QTRY_COMPARE(requests(historyPath), 3);
        QTRY_COMPARE(requests("/api/pos/shift-closure/history/b2"), 2);
        // Compared at once, without waiting: the old empty list must still show, not "loading".
        // The delayed answer then brings one closure and turns the state to "list".
        QCOMPARE(second->historyState(), QStringLiteral("empty"));
        QTRY_COMPARE(second->historyState(), QStringLiteral("list"));
    }

    void retryAfterAFailure() {
        // Set before open, because binding already sends the first request.
        backend().setFault(historyPath, {500, 0, false, {}});
        auto state = open();
        QCOMPARE(state->historyState(), QStringLiteral("error"));
        QVERIFY(state->historyErrorText().startsWith("Fehler: "));
        backend().clearFault(historyPath);
        state->refresh(); // "Erneut versuchen"
        QTRY_COMPARE(state->historyState(), QStringLiteral("empty"));
        // The failed request counts as well, so one failure and one retry make 2.
        QCOMPARE(requests(historyPath), 2);
    }

    void branchIdUnchangedInThePaths() {
        auto state = std::make_unique<ShiftClosureScreenState>();
        state->setBranchId("/branch/b1");
        state->bind(env->services());
        // The id is appended as it stands, so its leading slash gives a double slash in the path.
        QTRY_COMPARE(requests("/api/pos/shift-closure/history//branch/b1"), 1);
        QTRY_VERIFY(state->historyState() != QLatin1String("loading"));
    }

    void detailIdCutToItsLastSegment() {
        backend().route("GET", "/api/pos/shift-closure/:id", [](const FakeRequest &) {
            return FakeResponse::json(object("{'date': 'd', 'summary': {'totalOrders': 1, 'paidOrders': 1, 'canceledOrders': 0,"
                                             " 'totalRevenue': 1, 'totalTax': 0, 'totalTips': 0, 'canceledValue': 0, 'averageOrder': 1}}"));
        });
        KeyedCache<ShiftClosureData> &detail = env->services().shiftClosureProviders().detail();
        // Unlike the branch id, this id is reduced to "y"; "z" has no slash and passes whole.
        await(detail.read("/shift-closure/x/y"));
        await(detail.read("z"));
        QCOMPARE(requests("/api/pos/shift-closure/y"), 1);
        QCOMPARE(requests("/api/pos/shift-closure/z"), 1);
    }

    void backLeavesByPopOrToTheMap() {
        AppRouter router({true, RouteSession{true, false, "/branch/b1", "s-anna"}});
        router.go("/map/b1");
        router.push("/shift-closure/b1");
        // Here the state gets its branch from the page's route instead of setBranchId.
        auto pushed = open(router.currentPage());
        QCOMPARE(pushed->branchId(), QStringLiteral("b1"));
        pushed->back();
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/b1"));
        QCOMPARE(router.pages().size(), 1);

        router.go("/shift-closure/b1");
        // No map was pushed beneath this time, so the target has to be built from the branch id.
        auto alone = open(router.currentPage());
        alone->back();
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/b1"));
    }

    void aChangeOfServerDropsEveryLoader() {
        auto state = open();
        backend().route("GET", "/api/pos/staff/*", [](const FakeRequest &) { return FakeResponse::json(object("{'staff': []}")); });
        ShiftClosureProviders &providers = env->services().shiftClosureProviders();
        // Both loaders hold data for b1 before the signal, so its absence afterwards comes from
        // the change of server.
        await(providers.staffList().read("b1"));
        emit env->services().serverChanged();
        // Checked right after the emit with no wait, so the data must be dropped while the signal
        // is being delivered.
        QVERIFY(!providers.history().peek("b1").hasData());
        QVERIFY(!providers.staffList().peek("b1").hasData());
    }
};

} // namespace tst_shift_closure_history

QTEST_GUILESS_MAIN(tst_shift_closure_history::TestShiftClosureHistory)
#include "tst_shift_closure_history.moc"
