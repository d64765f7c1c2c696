// Creating and printing a day closing from the closing screen, against the fake backend and a
// fake receipt printer: the confirmation dialog, the creation request and its messages, the
// refresh and detail view that follow, and the "TAGESABSCHLUSS" receipt of a stored closing.
#include "core/app_services.h"
#include "core/network/api_client.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/providers/closing_providers.h"
#include "core/services/closing_receipt_printing.h"
#include "features/closing/closing_screen_state.h"
#include "features/closing/closing_texts.h"
#include "features/closing/create_turnover_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "fake_timer_source.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_closing_create {

namespace {
// JSON written with single quotes, which read better in C++ literals.
QJsonObject object(const QString &text) {
    // Each single quote becomes a double quote, so a value in these literals can't contain an
    // apostrophe. Text that doesn't parse gives an empty object instead of a failure, and a typo
    // then shows up later as missing fields.
    return QJsonDocument::fromJson(QString(text).replace('\'', '"').toUtf8()).object();
}

const QString createPath = QStringLiteral("/api/pos/turnover/create");
const QString dayPath = QStringLiteral("/api/pos/closing/b1/2026-12-14");
const QString historyPath = QStringLiteral("/api/pos/turnover/history/b1");
const QString storedPath = QStringLiteral("/api/pos/turnover/t9");
// The 3 is the includedOrderCount of the default createReply, so changing one means changing the
// other.
const QString created = QStringLiteral("Tagesabschluss erfolgreich erstellt! 3 Bestellungen eingeschlossen.");
} // namespace

// The routes set up in init() read createReply, branch and stored when a request arrives, not when
// they are registered. A test can therefore change these members after init() and still affect the
// next answer.
class TestClosingCreate : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<FakePrinter> printer;
    QJsonObject createReply;  // what POST create answers with 200
    QJsonObject branch;       // the branch details
    QJsonObject stored;       // the stored closing t9

    FakeBackend &backend() { return env->backend(); }
    MessageCenter &messages() { return env->services().messages(); }
    DialogService &dialogs() { return env->services().dialogs(); }
    // Counts from the start of the test, so the expected numbers include what open() has already
    // requested: one read of dayPath and one of historyPath.
    int requests(const QString &path) { return int(backend().requestsTo(path).size()); }
    int jobs() { return int(printer->jobs().size()); }

    // The account must be in the backend's state before the login is sent, and the session must
    // have finished loading first. The check macros return from this helper alone, so a failure is
    // recorded but the calling test carries on.
    void signIn(const QJsonObject &user) {
        QJsonArray accounts = backend().state().value("accounts").toArray();
        accounts.append(QJsonObject{{"username", "anna"}, {"password", "geheim"}, {"user", user}});
        backend().state().insert("accounts", accounts);
        AuthStateProvider &session = env->services().authState();
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("anna", "geheim"));
        QVERIFY(session.value().data && session.value().data->user);
    }
    void signInAnna() { signIn(object("{'id': '/user/u7', 'email': 'anna@example.org', 'firstName': 'Anna', 'lastName': 'Berger', 'role': 'admin'}")); }

    // The screen of branch "b1" with its day figures loaded.
    std::unique_ptr<ClosingScreenState> open(const QString &branchId = QStringLiteral("b1")) {
        auto state = std::make_unique<ClosingScreenState>();
        state->setBranchId(branchId);
        state->bind(env->services());
        // Another form of the id returns right after bind(), before any figures are known to have
        // loaded. The one caller that does this, staffOfTheRequest(), goes on to wait inside
        // create().
        if (branchId != QLatin1String("b1"))
            return state;
        // On failure the QTRY macros execute a plain return, which doesn't compile in a function
        // that returns a value. The lambda gives them a void function to leave; open() still hands
        // back the state after a recorded failure.
        [&] { QTRY_COMPARE(state->dayState(), QStringLiteral("data")); }();
        [&] { QTRY_COMPARE(state->historyState(), QStringLiteral("list")); }();
        return state;
    }
    CreateTurnoverDialogState *dialog() {
        // Polls for the dialog instead of expecting it the moment showCreateTurnoverDialog()
        // returns. The lambda is needed for the same reason as in open().
        [&] { QTRY_VERIFY(dialogs().top<CreateTurnoverDialogState>() != nullptr); }();
        return dialogs().top<CreateTurnoverDialogState>();
    }
    // Waits until the creation has ended and every request it started has been answered.
    void settle(ClosingScreenState &state) {
        QTRY_VERIFY(!state.isCreating());
        // isCreating() can turn false while the refresh and the detail load are still under way.
        // The event loop runs on for 100 ms so that they are counted, and so that an unwanted
        // request has time to show up.
        QTest::qWait(100);
    }
    // value() yields an empty job for an index that doesn't exist, so a missing print leads to a
    // failed text comparison and not to an out-of-range access.
    QStringList paper(int job = 0) { return decodeEscPosJob(printer->jobs().value(job)); }
    // "Tagesabschluss erstellen", confirmed with or without printing, until all it set going ends.
    void create(ClosingScreenState &state, bool print) {
        state.showCreateTurnoverDialog();
        if (print)
            dialog()->closeWithPrint();
        else
            dialog()->closeWithoutPrint();
        // Unlike settle(), this waits on the state's own settled() and needs no fixed delay. Tests
        // that must look at the screen during the creation drive the dialog themselves.
        await(state.settled());
    }

private slots:
    void initTestCase() {
        // Fixes the zone so that local dates don't depend on the machine: 2026-12-14T21:00:00Z is
        // 22:00 on the 14th in Berlin, but already the 15th in Tokyo. tzset() makes the C library
        // take over the changed variable.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // Qt Test runs this before each test function and again for each data row, so request counts,
    // messages and print jobs start from zero every time.
    void init() {
        env = std::make_unique<TestEnv>();
        printer = std::make_unique<FakePrinter>();
        // The printer has to be listening before the branch details are built, because they carry
        // the port it was given.
        QVERIFY(printer->start() != 0);
        createReply = object("{'turnoverId': '/turnover/t9', 'turnoverData': {'includedOrderCount': 3}}");
        branch = QJsonObject{{"id", "b1"}, {"name", "Gasthaus Mitte"},
                             {"printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", printer->serverPort()}, {"model", "tm-m30"}}}};
        // The two payment lists differ on purpose: paymentSummary says "Bar" with 3 orders,
        // revenueByPayment says "Karte". printsTheStoredClosing() can thus tell which of them the
        // receipt is made from.
        stored = object("{'date': '2026-12-14T10:00:00Z', 'fromDate': '2026-12-14T09:00:00Z', 'toDate': '2026-12-14T21:00:00Z',"
                        " 'summary': {'totalOrders': 3, 'paidOrders': 3, 'totalRevenue': 61.5, 'totalTax': 9.8},"
                        " 'paymentSummary': [{'paymentMethodName': 'Bar', 'orderCount': 3, 'totalAmount': 61.5}],"
                        " 'revenueByPayment': [{'paymentMethod': 'Karte', 'count': 1, 'amount': 1}]}");
        // Three paid orders leave the create button enabled. settledByRereading() replaces this
        // route with one that drops to 0 once the closing is stored, and expects the button to be
        // disabled then.
        backend().route("GET", "/api/pos/closing/*", [](const FakeRequest &) {
            return FakeResponse::json(object("{'date': '2026-12-14', 'summary': {'paidOrders': 3}}"));
        });
        backend().route("GET", "/api/pos/turnover/history/*", [](const FakeRequest &) {
            return FakeResponse::json(object("{'turnovers': [{'id': '/turnover/t1', 'date': '2026-12-13', 'createdAt': '2026-12-13T22:00:00Z', 'totalRevenue': 36.5, 'totalOrders': 2}]}"));
        });
        // Only t9 exists; a request with another id gets a 404, so a wrongly shortened id shows up
        // as a load error.
        backend().route("GET", "/api/pos/turnover/:id", [this](const FakeRequest &request) {
            return request.params.value("id") == "t9" ? FakeResponse::json(stored) : FakeResponse::error(404, "nicht gefunden");
        });
        backend().route("GET", "/api/pos/branch/*", [this](const FakeRequest &) { return FakeResponse::json(branch); });
        backend().route("POST", createPath, [this](const FakeRequest &) { return FakeResponse::json(createReply); });
    }
    void cleanup() {
        // The app is torn down before the printer, so the server it may still be connected to
        // outlives it.
        env.reset();
        printer.reset();
    }

    void createsWithoutPrint() {
        signInAnna();
        auto state = open();
        QVERIFY(state->createEnabled());
        state->showCreateTurnoverDialog();
        // The date in the question comes from the test environment's day, the same 2026-12-14 that
        // dayPath and the request body contain.
        QCOMPARE(dialog()->question(), QStringLiteral("Möchten Sie einen Tagesabschluss für 14.12.2026 erstellen?"));
        dialog()->closeWithoutPrint();
        QTRY_VERIFY(state->detailView());
        settle(*state);

        QCOMPARE(requests(createPath), 1);
        // Compared byte for byte, which also pins the order of the keys. The id "/user/u7" is sent
        // as "u7", and the name is the first and last name joined by a space.
        QCOMPARE(backend().requestsTo(createPath).at(0).body,
                 QByteArray("{\"date\":\"2026-12-14\",\"branchId\":\"b1\",\"staffId\":\"u7\",\"staffName\":\"Anna Berger\","
                            "\"isAutomated\":false}"));
        QCOMPARE(messages().message(), created);
        QCOMPARE(messages().icon(), toastStyle(ToastType::Success).icon);
        // The id is kept exactly as the reply gives it, prefix included, while the detail request
        // goes to the shortened path ending in t9.
        QCOMPARE(state->selectedTurnoverId(), std::optional<QString>("/turnover/t9"));
        QCOMPARE(state->title(), QStringLiteral("Tagesabschluss Detail"));
        QTRY_COMPARE(state->detailState(), QStringLiteral("data"));
        // Figures and history loaded anew (the branch id as the route gives it); the history also
        // just before the send.
        QTRY_COMPARE(requests(dayPath), 2);
        // Three reads: one by open(), one just before the send, one for the refresh afterwards.
        // The day figures have no read before the send and so stop at two.
        QTRY_COMPARE(requests(historyPath), 3);
        QCOMPARE(jobs(), 0);
        QCOMPARE(printer->closedConnections(), 0);
    }

    void staffOfTheRequest_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("branchId");
        QTest::addColumn<QString>("staffId");
        QTest::addColumn<QString>("staffName");
        QTest::addColumn<QString>("sentBranchId");
        // A first name of one space and an empty last name count as no name at all, so the e-mail
        // address is sent in their place.
        QTest::newRow("blank names") << "{'id': 'u8', 'email': 'kasse@example.org', 'firstName': ' ', 'lastName': ''}"
                                     << "b1" << "u8" << "kasse@example.org" << "b1";
        // Only the last path segment of an id is sent: "/a/b/u9" becomes "u9" and "/branch/b1"
        // becomes "b1". An empty last name leaves no trailing space after "Lena".
        QTest::newRow("first name only, prefixes")
            << "{'id': '/a/b/u9', 'email': 'x@example.org', 'firstName': 'Lena', 'lastName': ''}"
            << "/branch/b1" << "u9" << "Lena" << "b1";
    }
    void staffOfTheRequest() {
        QFETCH(QString, user);
        QJsonObject account = object(user);
        account.insert("role", "admin");
        signIn(account);
        QFETCH(QString, branchId);
        auto state = open(branchId);
        create(*state, false);
        // Reading at(0) relies on create() having waited until the request was made.
        const QJsonObject body = backend().requestsTo(createPath).at(0).jsonObject();
        QTEST(body.value("staffId").toString(), "staffId");
        QTEST(body.value("staffName").toString(), "staffName");
        QTEST(body.value("branchId").toString(), "sentBranchId");
        // Lets the follow-up requests finish before cleanup() takes the environment away.
        settle(*state);
    }

    void nothingWithoutConsentOrTwice() {
        signInAnna();
        auto state = open();
        // A tap beside the dialog.
        state->showCreateTurnoverDialog();
        dialog()->dismiss();
        // Absence can't be polled for, so the test gives a wrongly sent request 50 ms to arrive
        // before it counts.
        QTest::qWait(50);
        QCOMPARE(requests(createPath), 0);
        QVERIFY(!state->isCreating());

        // A second tap while a slow creation runs adds nothing.
        backend().setFault(createPath, {0, 2000, false, {}}); // still running at the second tap
        state->showCreateTurnoverDialog();
        dialog()->closeWithoutPrint();
        // The second tap must fall into the running creation, so the test waits until isCreating()
        // is true before it taps again.
        QTRY_VERIFY(state->isCreating());
        QVERIFY(!state->createEnabled());
        state->showCreateTurnoverDialog();
        QTest::qWait(20);
        // The second tap doesn't even open the dialog, so there is nothing that could be confirmed
        // twice.
        QVERIFY(dialogs().top() == nullptr);
        QTRY_VERIFY(!state->isCreating());
        QCOMPARE(requests(createPath), 1);
        settle(*state);
    }

    void notSignedIn() {
        auto state = open();
        // Without a login the dialog still opens and can be confirmed. The missing user is noticed
        // after that and ends as an error message before anything is sent.
        create(*state, false);
        QCOMPARE(messages().message(), QStringLiteral("Fehler beim Erstellen: Exception: Nicht angemeldet"));
        QCOMPARE(requests(createPath), 0);
    }

    void printsTheStoredClosing() {
        signInAnna();
        auto state = open();
        // The stored closing is already cached: the print loads it anew all the same.
        await(env->services().closingProviders().turnoverDetail().read("/turnover/t9"));
        // The baseline for the count below: one load from filling the cache, and a second one that
        // the print must add. A receipt made from the cached copy would leave the count at 1.
        QCOMPARE(requests(storedPath), 1);
        state->showCreateTurnoverDialog();
        dialog()->closeWithPrint();
        // A closed connection means that the job has arrived in full, so the paper can be decoded
        // without catching half a receipt.
        QTRY_COMPARE(printer->closedConnections(), 1);
        settle(*state);
        QCOMPARE(jobs(), 1);
        QCOMPARE(requests(storedPath), 2);
        QCOMPARE(messages().message(), created);
        const QStringList lines = paper();
        QVERIFY2(lines.join('\n').contains("TAGESABSCHLUSS"), qPrintable(lines.join('\n')));
        QVERIFY(lines.join('\n').contains("Gasthaus Mitte"));
        // Both ends come from the stored closing: 09:00 and 21:00 UTC are 10:00 and 22:00 in
        // Berlin, so the period begins and ends on the 14th.
        QVERIFY(lines.join('\n').contains("Zeitraum: 14.12.2026 - 14.12.2026"));
        QVERIFY(lines.join('\n').contains("Bar (3)"));   // the receipt's payment lines
        QVERIFY(!lines.join('\n').contains("Karte"));    // not the screen's
        // The stored closing has no tip amount, and the receipt then leaves the line out instead
        // of printing a zero.
        QVERIFY(!lines.join('\n').contains("Trinkgeld"));
    }

    void createErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // This error text has its own German message, which appears without the usual "Fehler beim
        // Erstellen: " prefix.
        QTest::newRow("no new orders") << 400 << QByteArray("{\"error\":\"No new orders\"}")
                                       << "Keine Bestellungen für den Abschluss vorhanden.";
        QTest::newRow("error and details") << 400 << QByteArray("{\"error\":\"X\",\"details\":\"Y\"}")
                                           << "Fehler beim Erstellen: X — Y";
        // An error of nothing but spaces is treated as absent, so neither it nor the dash that
        // would join it to the details appears.
        QTest::newRow("blank error, details") << 422 << QByteArray("{\"error\":\"  \",\"details\":\"Y\"}")
                                              << "Fehler beim Erstellen: Y";
        // With no body to quote, the message depends on the status: 400 has a sentence of its own,
        // while 409 in the next row is named by its number.
        QTest::newRow("400 empty") << 400 << QByteArray()
                                   << "Fehler beim Erstellen: Ungültige Anfrage. Bitte Daten aktualisieren und erneut versuchen.";
        QTest::newRow("409 empty") << 409 << QByteArray() << "Fehler beim Erstellen: Server antwortete mit Status 409.";
        // A 201 is not accepted as success. It ends as an exception that carries the reply's error
        // text, or "Unbekannter Fehler" if there is none.
        QTest::newRow("201 without error") << 201 << QByteArray("{}") << "Fehler beim Erstellen: Exception: Unbekannter Fehler";
        QTest::newRow("201 with error") << 201 << QByteArray("{\"error\":\"halb\"}") << "Fehler beim Erstellen: Exception: halb";
    }
    void createErrors() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        signInAnna();
        auto state = open();
        backend().setFault(createPath, {status, 0, false, body});
        state->showCreateTurnoverDialog();
        // Confirmed with printing, so that the zero job count at the end shows that a failed
        // creation prints nothing even when a receipt was asked for.
        dialog()->closeWithPrint();
        settle(*state);
        QTEST(messages().message(), "message");
        QCOMPARE(messages().icon(), toastStyle(ToastType::Error).icon);
        QVERIFY(!state->detailView());
        QCOMPARE(requests(dayPath), 1); // nothing refreshed
        QCOMPARE(requests(historyPath), 2); // the list read before the send
        QCOMPARE(requests(storedPath), 0);
        QCOMPARE(jobs(), 0);
    }

    void replyWithoutIdOrCount_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("message");
        // Added to the success message only when printing was chosen and the reply has no id,
        // since the receipt can't be loaded without one.
        const QString later = QStringLiteral(" Bon bitte in der Liste über „Bon drucken“ drucken.");
        QTest::newRow("no id, print") << "{'turnoverData': {'includedOrderCount': 3}}" << true << created + later;
        QTest::newRow("no id, no print") << "{'turnoverData': {'includedOrderCount': 3}}" << false << created;
        // Without includedOrderCount the sentence about the included orders is dropped; no count
        // of zero is shown.
        QTest::newRow("no data") << "{}" << false << "Tagesabschluss erfolgreich erstellt!";
        QTest::newRow("no data, print") << "{}" << true << "Tagesabschluss erfolgreich erstellt!" + later;
    }
    void replyWithoutIdOrCount() {
        QFETCH(QString, reply);
        QFETCH(bool, print);
        createReply = object(reply);
        signInAnna();
        auto state = open();
        create(*state, print);
        QCOMPARE(state->selectedTurnoverId(), std::nullopt); // no closing to show or print
        QTEST(messages().message(), "message");
        QCOMPARE(messages().icon(), toastStyle(ToastType::Success).icon);
        QVERIFY(!state->detailView());
        // The live figures load anew for the screen, never for a receipt.
        QTRY_COMPARE(requests(dayPath), 2);
        // As in createsWithoutPrint(), the lists are refreshed after a success even though the
        // reply names no closing.
        QTRY_COMPARE(requests(historyPath), 3);
        // QTRY_COMPARE stops as soon as the count reaches 2, so the check is repeated after a
        // pause to catch a further read.
        QTest::qWait(50);
        QCOMPARE(requests(dayPath), 2);
        QCOMPARE(jobs(), 0);
        // The branch details hold the printer's address, so no request for them means that no
        // receipt was even begun.
        QCOMPARE(requests("/api/pos/branch/b1"), 0);
    }

    // A creation whose reply leaves open whether the closing was stored: the backend stored it and
    // the reply was lost, or it stored it only after the till had given up, or never. One request
    // reaches the backend. Until the re-read time (send + 2 x the limit + 5 s) the button only
    // says until when to wait, also on the screen opened again, and a tap sends nothing; then the
    // stored closings read again name the closing in a message that stays, printed when printing
    // was chosen, or say that it may be created again.
    void settledByRereading_data() {
        QTest::addColumn<FakeFault>("fault");
        QTest::addColumn<bool>("actsLate"); // the backend stores the held request after the limit
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("backendText");
        QTest::addColumn<bool>("listFailsOnce"); // the first re-read cannot read the list
        // Here the create route runs and sets closingStored, but its answer never reaches the
        // till.
        QTest::newRow("lost reply, print") << FakeFault::droppedAfterActing() << false << true << true << QString() << false;
        QTest::newRow("lost reply") << FakeFault::droppedAfterActing() << false << false << true << QString() << false;
        // The request is held past the till's limit and then carried out by actOnHeld(), so the
        // closing comes into being after the till has reported the doubt.
        QTest::newRow("stored after the limit, print") << FakeFault::heldUntilActedOn() << true << true << true << QString() << false;
        QTest::newRow("stored after the limit") << FakeFault::heldUntilActedOn() << true << false << true << QString() << false;
        // The creation took place although a 503 came back, so an error status doesn't count as
        // proof of failure here. Its text is appended to the message on a line of its own.
        QTest::newRow("gateway error with the backend's text")
            << FakeFault::errorAfterActing(503, "Wartung") << false << true << true << "\nMeldung des Servers: Wartung" << false;
        // Held as in the rows above, but never acted on, so the later read finds no new closing.
        QTest::newRow("never stored") << FakeFault::heldUntilActedOn() << false << true << false << QString() << false;
        QTest::newRow("list unreadable at first") << FakeFault::droppedAfterActing() << false << true << true << QString() << true;
    }
    void settledByRereading() {
        QFETCH(FakeFault, fault);
        QFETCH(bool, actsLate);
        QFETCH(bool, print);
        // Within this function "stored" is this flag and hides the member of the same name. The
        // receipt is still made from the member, through the route set up in init().
        QFETCH(bool, stored);
        QFETCH(QString, backendText);
        QFETCH(bool, listFailsOnce);
        // The timers follow the environment's clock and move through advance(), so the wait of
        // several seconds costs no real time. Ownership passes to the services, hence the raw
        // pointer kept for later use.
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        FakeTimerSource *timers = fake.get();
        env->services().useTimers(std::move(fake));
        // Set by the create route and read by the two routes below, so the figures and the history
        // change together at the moment the backend stores the closing.
        bool closingStored = false;
        backend().route("POST", createPath, [&](const FakeRequest &) {
            closingStored = true;
            return FakeResponse::json(createReply);
        });
        backend().route("GET", "/api/pos/closing/*", [&](const FakeRequest &) {
            return FakeResponse::json(object(closingStored ? "{'date': '2026-12-14', 'summary': {'paidOrders': 0}}"
                                                           : "{'date': '2026-12-14', 'summary': {'paidOrders': 3}}"));
        });
        backend().route("GET", "/api/pos/turnover/history/*", [&](const FakeRequest &) {
            QJsonArray turnovers{object("{'id': '/turnover/t1', 'date': '2026-12-13', 'createdAt': '2026-12-13T22:00:00Z', 'totalRevenue': 36.5, 'totalOrders': 2, 'staffName': 'Anna Berger'}")};
            // The new closing t9 is what this list gains over the one read just before the send.
            // The staff name given here is the one the final message must show.
            if (closingStored)
                turnovers.prepend(object("{'id': '/turnover/t9', 'date': '2026-12-14', 'createdAt': '2026-12-14T22:00:00Z', 'totalRevenue': 61.5, 'totalOrders': 3, 'staffName': 'Anna Berger'}"));
            return FakeResponse::json(QJsonObject{{"turnovers", turnovers}});
        });
        // The 400 ms are the limit that the wait is worked out from: 12:00:00 + 2 x 0.4 s + 5 s =
        // 12:00:05.8.
        env->services().apiClient().setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(400));
        signInAnna();
        auto state = open();
        // Set after open() and for POST only, so that loading the screen is not affected.
        backend().setFault(createPath, fault, "POST");
        state->showCreateTurnoverDialog();
        if (print)
            dialog()->closeWithPrint();
        else
            dialog()->closeWithoutPrint();
        // isCreating() is also false before the creation has begun, so the request count is needed
        // to show that it has run and ended.
        QTRY_VERIFY_WITH_TIMEOUT(!state->isCreating() && requests(createPath) == 1, 10000);
        // Sent at 12:00:00 with a limit of 0.4 s: read again at 12:00:05.8.
        QCOMPARE(messages().message(),
                 ClosingCreateTexts::failedPrefix + ClosingCreateTexts::mayHaveHappened("12:00:05") + backendText);
        QCOMPARE(messages().actionLabel(), QStringLiteral("OK"));
        // The time is cut to whole seconds, not rounded: 12:00:05.8 is shown as 12:00:05.
        const QString held = QStringLiteral("Der letzte Tagesabschluss wird noch geprüft – bitte bis 12:00:05 Uhr warten");
        QCOMPARE(state->createHeldText(), held);
        if (actsLate)
            backend().actOnHeld();

        // A tap, and one on the screen opened again, only say until when to wait.
        state->showCreateTurnoverDialog();
        await(state->settled());
        QCOMPARE(messages().message(), held);
        // The new state reports the same wait, so the wait must be kept outside the screen state
        // that is destroyed here.
        state.reset();
        state = open();
        QCOMPARE(state->createHeldText(), held);
        state->showCreateTurnoverDialog();
        await(state->settled());
        QVERIFY(dialogs().top() == nullptr);
        // Takes the clock to 12:00:05.7, a tenth of a second before the read is due, to show that
        // it doesn't come early.
        timers->advance(std::chrono::milliseconds(5700));
        QTest::qWait(50);
        QCOMPARE(state->createHeldText(), held); // not yet
        QCOMPARE(requests(createPath), 1);
        QCOMPARE(jobs(), 0);

        if (listFailsOnce) {
            // Nothing is known yet: the wait stays and the list is read again 15 s later.
            backend().setFault(historyPath, FakeFault::answering(500), "GET");
            // The screen was opened twice and the list was also read before the send, so the test
            // counts from here on instead of from a fixed number.
            const int reads = requests(historyPath);
            // Reaches 12:00:05.8. The read fails, and the next one is due 15 s later at
            // 12:00:20.8, shown as 12:00:20.
            timers->advance(std::chrono::milliseconds(100));
            QTRY_COMPARE(requests(historyPath), reads + 1);
            QTRY_COMPARE(state->createHeldText(),
                         QStringLiteral("Der letzte Tagesabschluss wird noch geprüft – bitte bis 12:00:20 Uhr warten"));
            QVERIFY(!messages().message().startsWith("Geprüft"));
            backend().clearFault(historyPath);
            // Stops at 12:00:19.8, one second short, where no further read may have happened. The
            // next step reaches 12:00:20.8 and triggers it.
            timers->advance(std::chrono::seconds(14));
            QTest::qWait(50);
            QCOMPARE(requests(historyPath), reads + 1);
            timers->advance(std::chrono::seconds(1));
        } else {
            timers->advance(std::chrono::milliseconds(100));
        }
        if (stored) {
            const QString found = QStringLiteral("Geprüft: Der Tagesabschluss 14.12.2026 von Anna Berger wurde erstellt.");
            // The result message also says what became of the receipt: printed already if that was
            // chosen before the doubt arose, otherwise where it can be printed.
            const QString paperNote = print ? QStringLiteral(" Sein Bon wurde gedruckt.")
                                            : QStringLiteral(" Sein Bon lässt sich über „Bon drucken“ auf seiner Karte drucken.");
            QTRY_COMPARE(messages().message(), found + paperNote);
        } else {
            QTRY_COMPARE(messages().message(),
                         QStringLiteral("Geprüft: Der Tagesabschluss für den 14.12.2026 wurde nicht erstellt. Er kann jetzt "
                                        "erneut erstellt werden."));
        }
        QCOMPARE(messages().actionLabel(), QStringLiteral("OK"));
        // Both outcomes end the wait; after a stored closing the button stays disabled because no
        // paid orders are left.
        QVERIFY(state->createHeldText().isEmpty());
        if (stored && print) {
            QTRY_COMPARE(printer->closedConnections(), 1);
            QCOMPARE(jobs(), 1);
            QVERIFY(paper().join('\n').contains("TAGESABSCHLUSS"));
        } else {
            QTest::qWait(100);
            QCOMPARE(jobs(), 0);
        }
        // However the doubt was settled, the till itself never sent the creation again.
        QCOMPARE(requests(createPath), 1);
        // The stored closings and the figures on screen are those read.
        QTRY_COMPARE(state->createEnabled(), !stored);
        if (!stored) {
            // Offered again.
            state->showCreateTurnoverDialog();
            // dialog() fails the test if the dialog doesn't open, so reaching it is the check.
            // Dismissing it sends nothing.
            dialog()->dismiss();
        }
    }

    // Without the stored closings read just before the send, a lost reply could not be settled.
    void nothingSentWithoutTheStoredClosings() {
        signInAnna();
        auto state = open();
        // Set after open(), so the screen loads normally and the read just before the send is the
        // one that fails.
        backend().setFault(historyPath, FakeFault::answering(500), "GET");
        create(*state, true);
        const QString message = messages().message();
        // The text between the brackets is the underlying error and isn't fixed, so only the
        // beginning and the end are compared.
        QVERIFY2(message.startsWith("Fehler beim Erstellen: Exception: Die bisherigen Abschlüsse konnten nicht gelesen "
                                    "werden (") &&
                     message.endsWith("). Es wurde nichts erstellt."),
                 qPrintable(message));
        QCOMPARE(requests(createPath), 0);
        // Nothing was sent, so there is nothing to settle and the button isn't held back.
        QVERIFY(state->createHeldText().isEmpty());
    }

    void closedDuringTheRequest() {
        signInAnna();
        auto state = open();
        backend().setFault(createPath, {0, 1000, false, {}}); // answered once the screen has gone
        state->showCreateTurnoverDialog();
        dialog()->closeWithPrint();
        // The screen may only be closed once the request has reached the backend; otherwise the
        // test could destroy it before anything was sent.
        QTRY_COMPARE(requests(createPath), 1);
        messages().clear();
        state.reset();
        // Opened again while the request still runs: its button only says to wait.
        auto again = open();
        // While the request runs there is no re-read time yet, so this text differs from the one
        // in settledByRereading() and names no time.
        QCOMPARE(again->createHeldText(), QStringLiteral("Der letzte Tagesabschluss wird noch erstellt – bitte warten"));
        again->showCreateTurnoverDialog();
        await(again->settled());
        QVERIFY(dialogs().top() == nullptr);
        // Removes the message left by the tap, so that one showing at the end could only come from
        // the late answer.
        messages().clear();
        QTest::qWait(1500); // past the answer
        QVERIFY(again->createHeldText().isEmpty());
        QVERIFY(!messages().showing());
        // One read although the screen was opened twice: the second opening uses the figures
        // already loaded, and the late success refreshes nothing.
        QCOMPARE(requests(dayPath), 1);
        QCOMPARE(requests(historyPath), 2); // only the list read before the send
        QCOMPARE(requests(storedPath), 0);
        // Printing was chosen, but with the screen that started it gone, the closing is neither
        // loaded nor printed.
        QCOMPARE(jobs(), 0);
    }

    void printProblems_data() {
        QTest::addColumn<QString>("details"); // replaces the branch details; empty: as set up
        QTest::addColumn<QString>("closing"); // replaces fromDate/toDate of the stored closing
        QTest::addColumn<int>("turnoverStatus");
        QTest::addColumn<QString>("message"); // empty: printed without a message
        QTest::newRow("no printer") << "{'name': 'Gasthaus Mitte'}" << "" << 200 << "Kein Drucker verfügbar";
        // A printer entry of the wrong type counts as a failed print, unlike a missing entry,
        // which means that there is no printer.
        QTest::newRow("printer no object") << "{'name': 'Gasthaus Mitte', 'printer': 'Theke'}" << "" << 200
                                           << "Druck fehlgeschlagen: ";
        QTest::newRow("name no text") << "{'name': 7}" << "" << 200 << "Druck fehlgeschlagen: ";
        // An unreadable fromDate together with a toDate is reported with the same text as a
        // missing printer, although the branch has one here.
        QTest::newRow("fromDate no date") << "" << "{'fromDate': 'gestern', 'toDate': '2026-12-14T21:00:00Z'}" << 200
                                          << "Kein Drucker verfügbar";
        // Without a toDate no period is printed, so the unreadable fromDate does no harm and the
        // receipt comes out without its "Zeitraum" line.
        QTest::newRow("no toDate") << "" << "{'fromDate': 'gestern'}" << 200 << "";
        QTest::newRow("load fails") << "" << "" << 500 << "Fehler beim Laden des Abschlusses: ";
    }
    void printProblems() {
        QFETCH(QString, details);
        QFETCH(QString, closing);
        QFETCH(int, turnoverStatus);
        QFETCH(QString, message);
        if (!details.isEmpty())
            branch = object(details);
        if (!closing.isEmpty()) {
            // Both dates are removed first, so a row that names only fromDate really leaves toDate
            // out.
            stored.remove("fromDate");
            stored.remove("toDate");
            const QJsonObject dates = object(closing);
            for (auto it = dates.begin(); it != dates.end(); ++it)
                stored.insert(it.key(), it.value());
        }
        if (turnoverStatus != 200)
            backend().setFault(storedPath, {turnoverStatus, 0, false, {}});
        // No one is signed in here: printing a stored closing works without a user, unlike
        // creating one.
        auto state = open();
        messages().clear();
        state->printTurnoverReceipt("/turnover/t9");
        await(state->settled());
        if (message.isEmpty()) {
            QTRY_COMPARE(printer->closedConnections(), 1);
            QVERIFY(!messages().showing());
            QVERIFY(!paper().join('\n').contains("Zeitraum"));
        } else {
            // Only the beginning is compared, since some rows end in the text of the underlying
            // error.
            QVERIFY2(messages().message().startsWith(message), qPrintable(messages().message()));
            QCOMPARE(messages().icon(), toastStyle(ToastType::Error).icon);
            QTest::qWait(30);
            QCOMPARE(jobs(), 0);
        }
    }

    void everyTapPrints() {
        auto state = open();
        // Both forms of the id lead to the same stored closing. The second call comes while the
        // first may still be running and must be neither dropped nor merged: two loads, two jobs.
        state->printTurnoverReceipt("t9");
        state->printTurnoverReceipt("/turnover/t9");
        QTRY_COMPARE(jobs(), 2);
        QTRY_COMPARE(printer->closedConnections(), 2);
        QCOMPARE(requests(storedPath), 2);
    }

    void backendPrinterValues_data() {
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        // A missing port falls back to 9100.
        QTest::newRow("no port") << "{'printer': {'ipAddress': '10.0.0.5'}}" << "10.0.0.5" << 9100;
        // The fraction is cut off, not rounded: 9101.7 gives 9101, not 9102.
        QTest::newRow("fractional port") << "{'printer': {'ipAddress': '10.0.0.5', 'port': 9101.7}}" << "10.0.0.5" << 9101;
        QTest::newRow("no printer") << "{'name': 'x'}" << "" << 9100;
        // A null printer is treated like a missing one: no address, and the default port.
        QTest::newRow("null printer") << "{'printer': null}" << "" << 9100;
    }
    void backendPrinterValues() {
        QFETCH(QString, details);
        // Goes through text because the function under test takes the app's own Json type, not
        // Qt's. No screen or request is involved.
        const Json json = Json::parse(QJsonDocument(object(details)).toJson().toStdString());
        const BackendPrinterValues values = ClosingReceiptPrinting::backendPrinterOf(json);
        // An absent address is compared as an empty string, so the rows write "" where no address
        // is expected.
        QTEST(values.ipAddress.value_or(QString()), "ip");
        QTEST(values.port, "port");
    }
};

} // namespace tst_closing_create

// Runs with a core application and without a GUI. The .moc include below is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_closing_create::TestClosingCreate)
#include "tst_closing_create.moc"
