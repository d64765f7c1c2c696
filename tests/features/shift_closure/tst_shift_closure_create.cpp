// Creating and printing shift closures against the fake backend and a fake receipt printer: the
// staff dialog and its selection order, the POS-PIN check of the staff member signed in at the
// till, the create request and its messages, and the "ZWISCHENABSCHLUSS" receipt.
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "shared/pin/pin_dialog_state.h"
#include "features/shift_closure/create_shift_closure_dialog_state.h"
#include "features/shift_closure/shift_closure_screen_state.h"
#include "features/shift_closure/shift_closure_texts.h"
#include "core/dialogs/dialog_service.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "fake_timer_source.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_shift_closure_create {

namespace {
// JSON written with single quotes, which read better in C++ literals.
QJsonObject object(const QString &text) {
    // Replaces each single quote, so a text with an apostrophe in it cannot be written this way.
    // Text that is no JSON gives an empty object without complaint; printProblems() uses that,
    // where an empty text means "change nothing".
    return QJsonDocument::fromJson(QString(text).replace('\'', '"').toUtf8()).object();
}
// Turns one key of each row into text. Booleans become "true" or "false", and a row without the
// key gives an empty string, so the result has as many entries as there are rows.
QStringList column(const QVariantList &rows, const char *key) {
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value(QLatin1String(key)).toString());
    return out;
}

// Exact paths, used to count requests and to set faults. The routes in init() mostly use
// wildcards, so a request for another branch is still answered but not counted under these.
const QString createPath = QStringLiteral("/api/pos/shift-closure/create");
const QString historyPath = QStringLiteral("/api/pos/shift-closure/history/b1");
const QString detailPath = QStringLiteral("/api/pos/shift-closure/s9");
const QString staffPath = QStringLiteral("/api/pos/staff/b1");
const QString created = QStringLiteral("Zwischenabschluss erstellt");
} // namespace

class TestShiftClosureCreate : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<FakePrinter> printer;
    // The routes from init() capture the test object and read these three when a request arrives.
    // A test can therefore change them after init() and the next answer carries the change; init()
    // fills them anew for each row.
    QJsonObject createReply; // what POST create answers with 200
    QJsonObject branch;      // the branch details
    QJsonObject stored;      // the stored shift closure s9

    FakeBackend &backend() { return env->backend(); }
    MessageCenter &messages() { return env->services().messages(); }
    DialogService &dialogs() { return env->services().dialogs(); }
    // Cast to int because QCOMPARE wants both sides of the same type and the tests compare with
    // plain numbers.
    int requests(const QString &path) { return int(backend().requestsTo(path).size()); }
    int jobs() { return int(printer->jobs().size()); }
    QString paper(int job = 0) { return decodeEscPosJob(printer->jobs().value(job)).join('\n'); }

    // Signs in Anna (user "/user/u7", no last name) with `staffId` selected at the till.
    void signIn(const QString &staffId) {
        QJsonArray accounts = backend().state().value("accounts").toArray();
        accounts.append(QJsonObject{{"username", "anna"}, {"password", "geheim"},
                                    {"user", object("{'id': '/user/u7', 'email': 'anna@example.org', 'firstName': 'Anna',"
                                                    " 'lastName': '', 'role': 'admin'}")}});
        backend().state().insert("accounts", accounts);
        AuthStateProvider &session = env->services().authState();
        // The session first loads what it has stored. Logging in before that has ended could be
        // overtaken by its result, so the helper waits. An empty staffId then leaves the user
        // signed in with nobody selected at the till.
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("anna", "geheim"));
        if (!staffId.isEmpty())
            await(session.notifier().selectStaff(staffId));
    }

    std::unique_ptr<ShiftClosureScreenState> open(const QString &branchId = QStringLiteral("b1")) {
        auto state = std::make_unique<ShiftClosureScreenState>();
        state->setBranchId(branchId);
        state->bind(env->services());
        // The QTRY macros leave with a bare return, which does not compile in a function that
        // returns a value, hence the lambda. When the wait fails only the lambda ends: the test is
        // marked failed but this function goes on. Opening the list costs one history request, the
        // first in the counts the tests compare.
        [&] { QTRY_COMPARE(state->historyState(), QStringLiteral("list")); }();
        return state;
    }
    CreateShiftClosureDialogState *dialog() {
        // Waits for the dialog type and not just for any dialog, because the flow puts a staff
        // dialog and then a PIN dialog on top. If it never comes, a null pointer is returned after
        // the failure has been recorded.
        [&] { QTRY_VERIFY(dialogs().top<CreateShiftClosureDialogState>() != nullptr); }();
        return dialogs().top<CreateShiftClosureDialogState>();
    }
    PinDialogState *pinDialog() {
        [&] { QTRY_VERIFY(dialogs().top<PinDialogState>() != nullptr); }();
        return dialogs().top<PinDialogState>();
    }
    void typePin(const QString &digits) {
        // Looks the dialog up once and types into it digit by digit. Nothing confirms the PIN
        // afterwards: the last digit completes it, and the callers go straight on to the request.
        PinDialogState *pin = pinDialog();
        for (const QChar digit : digits)
            pin->enterDigit(QString(digit));
    }
    // Waits until the creation has ended and every request it started has been answered.
    void settle(ShiftClosureScreenState &state) {
        QTRY_VERIFY(!state.isCreating());
        // The extra time is for requests and print jobs that should not happen. Without it a check
        // for "none" could pass simply because it ran too early.
        QTest::qWait(100);
    }
    // "Zwischenabschluss erstellen" as staff use it: the staff dialog answered with `staffIds`
    // (ids it may not list, as a stale list would), then the PIN of Bernd, signed in at the till.
    // `beforePin` runs while the PIN dialog is open.
    void create(ShiftClosureScreenState &state, bool print, const QStringList &staffIds,
                const std::function<void()> &beforePin = {}) {
        state.showCreateDialog();
        // Closes the dialog with a result of its own instead of ticking rows. That skips the
        // list's rules and lets a test hand over ids such as "Z" that no row offers.
        dialog()->close(QVariantMap{{CreateShiftClosureDialogState::printKey, print},
                                    {CreateShiftClosureDialogState::staffIdsKey, staffIds}});
        pinDialog();
        if (beforePin)
            beforePin();
        // 2222 is the PIN of staff member B, so a test that uses this helper has to sign in with
        // "B". After it, await() runs until the whole flow has settled, the print included.
        typePin("2222");
        await(state.settled());
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        printer = std::make_unique<FakePrinter>();
        // The printer has to listen before the branch details are written, because they carry its
        // port: the app finds the fake printer only through the address and port it reads from the
        // backend.
        QVERIFY(printer->start() != 0);
        createReply = object("{'shiftClosureId': '/shift-closure/s9'}");
        branch = QJsonObject{{"id", "b1"}, {"name", "Gasthaus Mitte"},
                             {"printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", printer->serverPort()}}}};
        stored = object("{'date': '2026-12-14', 'fromDate': '2026-12-14T09:00:00Z', 'toDate': '2026-12-14T15:00:00Z',"
                        " 'summary': {'totalOrders': 3, 'paidOrders': 3, 'canceledOrders': 0, 'totalRevenue': 61.5,"
                        " 'totalTax': 9.8, 'totalTips': 2.5, 'canceledValue': 0, 'averageOrder': 20.5},"
                        " 'paymentSummary': [{'paymentMethodName': 'Bar', 'orderCount': 3, 'totalAmount': 61.5}],"
                        " 'staffSummary': [{'staffName': 'Bernd Koch', 'orderCount': 3, 'totalRevenue': 61.5}]}");
        // Nora has a PIN of null and Emil an empty one, two ways of having none that must end in
        // the same message. The other three each have a PIN of their own, so the till can tell
        // whose was typed.
        backend().route("GET", "/api/pos/staff/*", [](const FakeRequest &) {
            return FakeResponse::json(object("{'staff': ["
                "{'id': 'A', 'firstName': 'Anna', 'lastName': 'Berger', 'emailAddress': 'a@x.de', 'posPin': '1111'},"
                "{'id': 'B', 'firstName': 'Bernd', 'lastName': 'Koch', 'emailAddress': 'b@x.de', 'posPin': '2222'},"
                "{'id': 'C', 'firstName': 'Clara', 'lastName': 'Wolf', 'emailAddress': 'c@x.de', 'posPin': '3333'},"
                "{'id': 'N', 'firstName': 'Nora', 'lastName': 'Null', 'emailAddress': 'n@x.de', 'posPin': null},"
                "{'id': 'E', 'firstName': 'Emil', 'lastName': 'Leer', 'emailAddress': 'e@x.de', 'posPin': ''}]}"));
        });
        backend().route("GET", "/api/pos/shift-closure/history/*", [](const FakeRequest &) {
            return FakeResponse::json(object("{'closures': [{'id': 's1', 'date': '2026-12-13', 'createdAt': '2026-12-13T20:00:00Z',"
                                             " 'totalRevenue': 36.5, 'totalOrders': 2}]}"));
        });
        // Knows only s9 and refuses other ids, so a print that asked with a wrong or uncut id
        // would fail instead of quietly printing this closure.
        backend().route("GET", "/api/pos/shift-closure/:id", [this](const FakeRequest &request) {
            return request.params.value("id") == "s9" ? FakeResponse::json(stored) : FakeResponse::error(404, "nicht gefunden");
        });
        backend().route("GET", "/api/pos/branch/*", [this](const FakeRequest &) { return FakeResponse::json(branch); });
        backend().route("POST", createPath, [this](const FakeRequest &) { return FakeResponse::json(createReply); });
    }
    void cleanup() {
        // The app goes before the printer, so that its services are taken down while the printer
        // they may still be connected to exists.
        env.reset();
        printer.reset();
    }

    void createsAndPrints() {
        signIn("B");
        auto state = open();
        state->showCreateDialog();
        CreateShiftClosureDialogState *chooser = dialog();
        QVERIFY(chooser->barrierDismissible());
        QTRY_COMPARE(chooser->listState(), QStringLiteral("list"));
        QCOMPARE(column(chooser->rows(), "name"),
                 QStringList({"Anna Berger", "Bernd Koch", "Clara Wolf", "Nora Null", "Emil Leer"}));
        // Bernd is ticked from the start because he is the one selected at the till. The row must
        // also not carry his PIN, as the next line checks: the rows are what the dialog hands to
        // its view.
        QCOMPARE(column(chooser->rows(), "checked"), QStringList({"false", "true", "false", "false", "false"}));
        QVERIFY(!chooser->rows().at(1).toMap().contains("posPin"));
        // C is ticked before A on purpose: only then does the order of ticking (B, C, A) differ
        // from the order of the list (A, B, C), and the request body below can show which one is
        // used where.
        chooser->setChecked("C", true);
        chooser->setChecked("A", true);
        QCOMPARE(column(chooser->rows(), "checked"), QStringList({"true", "true", "true", "false", "false"}));
        // The print takes a while, long enough to look at the screen during it on a loaded machine.
        backend().setFault(detailPath, {0, 2000, false, {}});
        chooser->closeWithPrint();

        // The PIN of the member signed in at the till, not of those chosen.
        QCOMPARE(pinDialog()->title(), QStringLiteral("Bernd Koch"));
        QCOMPARE(requests(createPath), 0);
        // Every message shown from here on: the toast may close on its own during the print.
        QObject watcher;
        QStringList shown;
        QStringList icons;
        // The signal can also come when a toast closes or changes, so a message is recorded only
        // when its serial is new. Starting from the current serial leaves out whatever was shown
        // before the PIN was typed.
        int lastSerial = messages().serial();
        connect(&messages(), &MessageCenter::currentChanged, &watcher, [&] {
            if (messages().showing() && messages().serial() != lastSerial) {
                lastSerial = messages().serial();
                shown.append(messages().message());
                icons.append(messages().icon());
            }
        });
        typePin("2222");
        QTRY_COMPARE(requests(createPath), 1);
        // The ids stand in the order of ticking, the names in the order of the list, so the two
        // arrays do not match by position. The creator is the account that logged in, with
        // "/user/u7" cut to "u7" and no blank after "Anna" for her empty last name; it is not
        // Bernd, who is only selected at the till.
        QCOMPARE(backend().requestsTo(createPath).at(0).body,
                 QByteArray("{\"date\":\"2026-12-14\",\"branchId\":\"b1\",\"staffIds\":[\"B\",\"C\",\"A\"],"
                            "\"staffNames\":[\"Anna Berger\",\"Bernd Koch\",\"Clara Wolf\"],"
                            "\"createdByStaffId\":\"u7\",\"createdByStaffName\":\"Anna\"}"));
        QTRY_VERIFY(shown.contains(created));
        QCOMPARE(icons.at(shown.indexOf(created)), toastStyle(ToastType::Success).icon);
        // Three reads of the history: one on opening the screen, one just before the send and one
        // after the success.
        QTRY_COMPARE(requests(historyPath), 3); // also read just before the send
        // The create button stays disabled until the print has ended.
        QTRY_COMPARE(requests(detailPath), 1);
        // The answer for the closure is held back for two seconds, so at this point its request is
        // out but the receipt is not. If the button were released after the create reply alone,
        // this would already be false.
        QVERIFY(state->isCreating());
        QTRY_COMPARE(printer->closedConnections(), 1);
        settle(*state);
        QCOMPARE(jobs(), 1);
        const QString receipt = paper();
        QVERIFY2(receipt.contains("ZWISCHENABSCHLUSS"), qPrintable(receipt));
        QVERIFY(receipt.contains("Gasthaus Mitte"));
        QVERIFY(receipt.contains("Trinkgeld:"));
        QVERIFY(receipt.contains("Bar (3)"));
        QCOMPARE(shown.mid(shown.indexOf(created)), QStringList{created}); // a good print adds nothing
    }

    void createsWithoutPrint() {
        signIn("B");
        auto state = open();
        state->showCreateDialog();
        dialog()->closeWithoutPrint();
        typePin("2222");
        QTRY_COMPARE(requests(createPath), 1);
        settle(*state);
        QCOMPARE(messages().message(), created);
        QTRY_COMPARE(requests(historyPath), 3);
        // Without a print there is no reason to load the closure, so its request must be absent as
        // well as the print job.
        QCOMPARE(requests(detailPath), 0);
        QCOMPARE(jobs(), 0);
    }

    void flowEndsWithoutRequest_data() {
        QTest::addColumn<QString>("staffId");  // selected at the till
        QTest::addColumn<QString>("action");   // in the staff dialog, then the PIN dialog
        QTest::addColumn<QString>("message");  // empty: no toast
        QTest::newRow("tap beside") << "B" << "dismiss" << "";
        QTest::newRow("Abbrechen") << "B" << "cancel" << "";
        QTest::newRow("all unticked") << "B" << "untick" << "Bitte mindestens einen Mitarbeiter wählen";
        // With nobody at the till no row is ticked from the start. A is ticked so that the flow
        // gets past the rule of at least one member and reaches the check this row is about.
        QTest::newRow("nobody at the till") << "" << "tickA" << "Nicht angemeldet";
        // The selected id X is on no row, yet confirming is not answered with the request to
        // choose somebody. It counts as chosen, and the flow ends one step later, when the member
        // is looked up for the PIN.
        QTest::newRow("not in the staff list") << "X" << "confirm" << "Mitarbeiter nicht gefunden";
        QTest::newRow("no POS PIN") << "N" << "confirm" << "Kein POS-PIN gesetzt";
        QTest::newRow("empty POS PIN") << "E" << "confirm" << "Kein POS-PIN gesetzt";
        QTest::newRow("PIN dialog cancelled") << "B" << "cancelPin" << "";
        QTest::newRow("staff list fails") << "B" << "staffFails" << "";
    }
    void flowEndsWithoutRequest() {
        QFETCH(QString, staffId);
        QFETCH(QString, action);
        QFETCH(QString, message);
        // Set before signing in and opening the screen, so that the very first load of the staff
        // list fails and no earlier answer can stand in for it.
        if (action == "staffFails")
            backend().setFault(staffPath, {500, 0, false, {}});
        signIn(staffId);
        auto state = open();
        // Clears what signing in or opening may have shown, so that any toast found at the end
        // comes from this flow.
        messages().clear();
        state->showCreateDialog();
        CreateShiftClosureDialogState *chooser = dialog();
        QTRY_VERIFY(chooser->listState() != QLatin1String("loading"));
        if (action == "dismiss") {
            chooser->dismiss();
        } else if (action == "cancel") {
            chooser->cancel();
        } else if (action == "untick") {
            chooser->setChecked("B", false);
            chooser->closeWithPrint();
        } else if (action == "tickA") {
            chooser->setChecked("A", true);
            chooser->closeWithPrint();
        } else if (action == "cancelPin") {
            chooser->closeWithPrint();
            pinDialog()->cancel();
        } else {
            // Rows with "confirm" and "staffFails" both simply press the print button. With a
            // failed list there is nobody to check a PIN against, and the flow must end without a
            // toast because the dialog itself already shows the error.
            if (action == "staffFails")
                QCOMPARE(chooser->listState(), QStringLiteral("error"));
            chooser->closeWithPrint();
        }
        // Gives a wrongly sent request time to arrive before the count below is compared with
        // zero. The dialog check then makes sure that no PIN dialog was left open.
        QTest::qWait(100);
        QVERIFY(dialogs().top() == nullptr);
        QCOMPARE(requests(createPath), 0);
        if (message.isEmpty()) {
            QVERIFY2(!messages().showing(), qPrintable(messages().message()));
        } else {
            QCOMPARE(messages().message(), message);
            QCOMPARE(messages().icon(), toastStyle(message.startsWith("Bitte") ? ToastType::Warning : ToastType::Error).icon);
        }
        QVERIFY(!state->isCreating());
    }

    void aFailedStaffListIsAskedForAgain() {
        backend().setFault(staffPath, {500, 0, false, {}});
        signIn("B");
        auto state = open();
        state->showCreateDialog();
        QTRY_COMPARE(dialog()->listState(), QStringLiteral("error"));
        dialog()->dismiss();
        backend().clearFault(staffPath);
        state->showCreateDialog();
        QTRY_COMPARE(dialog()->listState(), QStringLiteral("list"));
        dialog()->dismiss();
        // One request for the failed load and one for the second opening. A remembered failure
        // would leave this at one and the dialog in its error state.
        QCOMPARE(requests(staffPath), 2);
    }

    void requestBody_data() {
        QTest::addColumn<QString>("branchId");
        QTest::addColumn<QStringList>("staffIds");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("staffGet");
        // An id without a row is still sent, but only listed members have a name: two ids, Z and
        // C, go with the single name "Clara Wolf".
        QTest::newRow("selected id not in the list")
            << "b1" << QStringList{"Z", "C"}
            << "{\"date\":\"2026-12-15\",\"branchId\":\"b1\",\"staffIds\":[\"Z\",\"C\"],\"staffNames\":[\"Clara Wolf\"],"
               "\"createdByStaffId\":\"u7\",\"createdByStaffName\":\"Anna\"}"
            << "/api/pos/staff/b1";
        // The body carries the bare id "b1", while the paths keep the branch id as it was given.
        // That is where the double slash in the expected staff path comes from.
        QTest::newRow("prefixed branch")
            << "/branch/b1" << QStringList{"A"}
            << "{\"date\":\"2026-12-15\",\"branchId\":\"b1\",\"staffIds\":[\"A\"],\"staffNames\":[\"Anna Berger\"],"
               "\"createdByStaffId\":\"u7\",\"createdByStaffName\":\"Anna\"}"
            << "/api/pos/staff//branch/b1";
    }
    void requestBody() {
        QFETCH(QString, branchId);
        QFETCH(QStringList, staffIds);
        // Just after local midnight: the local date, not UTC's.
        env->clock().set(QDateTime(QDate(2026, 12, 15), QTime(0, 30)));
        // With the clock at 00:30 local time on the 15th, a zone one hour ahead of UTC is still at
        // 23:30 on the 14th in UTC. A date taken from UTC would then send 2026-12-14 instead of
        // the expected 2026-12-15.
        signIn("B");
        auto state = std::make_unique<ShiftClosureScreenState>();
        state->setBranchId(branchId);
        state->bind(env->services());
        create(*state, false, staffIds);
        QCOMPARE(requests(createPath), 1);
        QTEST(QString::fromUtf8(backend().requestsTo(createPath).at(0).body), "body");
        QFETCH(QString, staffGet);
        QCOMPARE(requests(staffGet), 1);
        QTRY_COMPARE(requests("/api/pos/shift-closure/history/" + branchId), 3);
        QCOMPARE(messages().message(), created);
    }

    void createFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        // A 201 is a success in HTTP, but this flow accepts only 200. The error text of the body
        // is shown when there is one, otherwise a general text takes its place.
        QTest::newRow("201 with error") << 201 << QByteArray("{\"error\":\"E\"}") << "Fehler beim Erstellen: Exception: E";
        QTest::newRow("201 without error") << 201 << QByteArray("{}")
                                           << "Fehler beim Erstellen: Exception: Fehler beim Erstellen";
        QTest::newRow("409") << 409 << QByteArray("{\"error\":\"kaputt\"}") << "Fehler beim Erstellen: ";
        // Status 0 sets no fault at all. The failure comes from the sign-out while the PIN dialog
        // is open, so no reply from the create path is involved.
        QTest::newRow("not signed in") << 0 << QByteArray() << "Fehler beim Erstellen: Exception: Nicht angemeldet";
    }
    void createFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        signIn("B");
        if (status != 0)
            backend().setFault(createPath, {status, 0, false, reply});
        auto state = open();
        // Signed out while the PIN was typed: the creation itself finds nobody signed in.
        create(*state, true, {"B"}, [&] {
            if (status == 0)
                await(env->services().authState().notifier().logout());
        });
        QVERIFY2(messages().message().startsWith(message), qPrintable(messages().message()));
        QCOMPARE(messages().icon(), toastStyle(ToastType::Error).icon);
        QVERIFY(!state->isCreating());
        QTest::qWait(50);
        // Two reads are the opening and the one just before the send. The signed-out row stops
        // before that second read, which leaves one.
        QCOMPARE(requests(historyPath), status == 0 ? 1 : 2); // nothing reloaded after the list read before the send
        QCOMPARE(requests(detailPath), 0);
        QCOMPARE(jobs(), 0);
    }

    // A creation whose reply leaves open whether the closure was stored: the backend stored it and
    // the reply was lost, or it stored it only after the till had given up, or never. One request
    // reaches the backend. Until the re-read time (send + 2 x the limit + 5 s) the button only
    // says until when to wait, also on the screen opened again, and a tap sends nothing; then the
    // stored closures read again name the closure in a message that stays, printed when printing
    // was chosen, or say that it may be created again.
    void settledByRereading_data() {
        QTest::addColumn<FakeFault>("fault");
        QTest::addColumn<bool>("actsLate"); // the backend stores the held request after the limit
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("backendText");
        // The faults differ in whether the backend acts on the request: dropped after acting
        // stores the closure and loses the reply, held until acted on stores nothing until
        // actOnHeld() is called. The actsLate column therefore matters only for held rows, and
        // "never stored" is a held request that is not released.
        QTest::newRow("lost reply, print") << FakeFault::droppedAfterActing() << false << true << true << QString();
        QTest::newRow("lost reply") << FakeFault::droppedAfterActing() << false << false << true << QString();
        QTest::newRow("stored after the limit, print") << FakeFault::heldUntilActedOn() << true << true << true << QString();
        QTest::newRow("stored after the limit") << FakeFault::heldUntilActedOn() << true << false << true << QString();
        // A 500 does not prove that nothing was stored, so it is treated like a lost reply. The
        // backend's own text is added on a second line of the message.
        QTest::newRow("500 with the backend's text")
            << FakeFault::errorAfterActing(500, "Zeitüberschreitung der Datenbank") << false << true << true
            << "\nMeldung des Servers: Zeitüberschreitung der Datenbank";
        QTest::newRow("never stored") << FakeFault::heldUntilActedOn() << false << true << false << QString();
    }
    void settledByRereading() {
        QFETCH(FakeFault, fault);
        QFETCH(bool, actsLate);
        QFETCH(bool, print);
        // Hides the member of the same name for the rest of this test: here it only says whether
        // the closure ends up stored. The detail route from init() still answers with the member.
        QFETCH(bool, stored);
        QFETCH(QString, backendText);
        // The timers share the clock of the environment, so advance() moves both the due timers
        // and the time the till reads. The services take ownership; the plain pointer is kept only
        // to advance them. They are swapped before signing in and opening, so that the screen's
        // timers come from this source.
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        FakeTimerSource *timers = fake.get();
        env->services().useTimers(std::move(fake));
        // Becomes true only when the backend acts on the POST, and the history route below lists
        // s9 from then on. What the till reads back thus follows from what really happened and not
        // from the row.
        bool closureStored = false;
        backend().route("POST", createPath, [&](const FakeRequest &) {
            closureStored = true;
            return FakeResponse::json(createReply);
        });
        backend().route("GET", "/api/pos/shift-closure/history/*", [&](const FakeRequest &) {
            // An earlier closure of the same staff, and one of another day.
            QJsonArray closures{object("{'id': 's1', 'date': '2026-12-14', 'createdAt': '2026-12-14T09:00:00', 'totalRevenue': 36.5, 'totalOrders': 2, 'staffNames': ['Bernd Koch']}"),
                                object("{'id': 's0', 'date': '2026-12-13', 'createdAt': '2026-12-13T20:00:00', 'totalRevenue': 1, 'totalOrders': 1}")};
            // s1 has the same day and the same staff as the new closure, so these two alone must
            // not count as a find. In the "never stored" row s1 is listed all the same, and the
            // result has to be "nicht erstellt".
            if (closureStored)
                closures.prepend(object("{'id': 's9', 'date': '2026-12-14', 'createdAt': '2026-12-14T15:00:00', 'totalRevenue': 61.5, 'totalOrders': 3, 'staffNames': ['Bernd Koch']}"));
            return FakeResponse::json(QJsonObject{{"closures", closures}});
        });
        env->services().apiClient().setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(400));
        signIn("B");
        auto state = open();
        backend().setFault(createPath, fault, "POST");
        state->showCreateDialog();
        if (print)
            dialog()->closeWithPrint();
        else
            dialog()->closeWithoutPrint();
        typePin("2222");
        // Only the timer source is faked; the request limit of 400 ms runs in real time. The wait
        // needs both conditions, since isCreating() alone could be read before the request has
        // gone out.
        QTRY_VERIFY_WITH_TIMEOUT(!state->isCreating() && requests(createPath) == 1, 10000);
        // Sent at 12:00:00 with a limit of 0.4 s: read again at 12:00:05.8.
        QCOMPARE(messages().message(), ShiftClosureTexts::createFailedPrefix +
                                           ShiftClosureTexts::mayHaveHappened("12:00:05") + backendText);
        QCOMPARE(messages().actionLabel(), QStringLiteral("OK"));
        const QString held =
            QStringLiteral("Der letzte Zwischenabschluss wird noch geprüft – bitte bis 12:00:05 Uhr warten");
        QCOMPARE(state->createHeldText(), held);
        if (actsLate)
            backend().actOnHeld();

        // A tap, and one on the screen opened again, only say until when to wait.
        state->showCreateDialog();
        await(state->settled());
        QCOMPARE(messages().message(), held);
        // The screen is destroyed and built anew. The waiting time must survive that, or staff
        // could leave, return and create the same closure a second time.
        state.reset();
        state = open();
        QCOMPARE(state->createHeldText(), held);
        state->showCreateDialog();
        await(state->settled());
        QVERIFY(dialogs().top() == nullptr);
        // 5 s plus twice 0.4 s makes 5.8 s. After 5.7 s nothing may have been read, and the 0.1 s
        // below reaches the time exactly. The message names 12:00:05 because the fraction is cut
        // off.
        timers->advance(std::chrono::milliseconds(5700));
        QTest::qWait(50);
        QCOMPARE(state->createHeldText(), held); // not yet
        QCOMPARE(requests(createPath), 1);
        QCOMPARE(jobs(), 0);

        timers->advance(std::chrono::milliseconds(100));
        if (stored) {
            const QString found = QStringLiteral(
                "Geprüft: Der Zwischenabschluss vom 14.12.2026, 15:00 Uhr (3 Rechnungen • Bernd Koch) wurde erstellt.");
            const QString paperNote = print ? QStringLiteral(" Sein Bon wurde gedruckt.")
                                            : QStringLiteral(" Ein Tippen auf seine Karte druckt seinen Bon.");
            // Date, time, number of bills and staff in the text come from the s9 entry of the
            // history. The end of the message depends on the choice made in the staff dialog:
            // either the receipt has been printed, or staff are told how to print it.
            QTRY_COMPARE(messages().message(), found + paperNote);
        } else {
            QTRY_COMPARE(messages().message(), QStringLiteral("Geprüft: Der Zwischenabschluss für Bernd Koch wurde nicht "
                                                              "erstellt. Er kann jetzt erneut erstellt werden."));
        }
        QCOMPARE(messages().actionLabel(), QStringLiteral("OK"));
        QVERIFY(state->createHeldText().isEmpty());
        if (stored && print) {
            QTRY_COMPARE(printer->closedConnections(), 1);
            QCOMPARE(jobs(), 1);
            QVERIFY(paper().contains("ZWISCHENABSCHLUSS"));
            QCOMPARE(requests(detailPath), 1);
        } else {
            QTest::qWait(100);
            QCOMPARE(jobs(), 0);
        }
        // Still the single POST from the start: the check only reads. The card count follows the
        // same history, three with s9 and two without it.
        QCOMPARE(requests(createPath), 1);
        QTRY_COMPARE(state->historyCards().size(), stored ? 3 : 2);
        if (!stored) {
            // Offered again.
            state->showCreateDialog();
            dialog()->dismiss();
        }
    }

    void replyWithoutIdPrintsNothing() {
        // A 200 without an id is still a success, so the toast and the reload of the list stay as
        // usual. With no id there is nothing to fetch for the print, and not even the branch
        // details with the printer are asked for.
        createReply = QJsonObject();
        signIn("B");
        auto state = open();
        create(*state, true, {"B"});
        QCOMPARE(messages().message(), created);
        QCOMPARE(messages().icon(), toastStyle(ToastType::Success).icon);
        QTRY_COMPARE(requests(historyPath), 3);
        QTest::qWait(50);
        QCOMPARE(requests("/api/pos/branch/b1"), 0);
        QCOMPARE(jobs(), 0);
    }

    void closedDuringTheRequest() {
        signIn("B");
        auto state = open();
        // The reply is held back for a second so that the screen can be destroyed while the
        // request is on its way. The third history read then shows that the list is refreshed
        // without a screen, while the toast and the chosen print are dropped.
        backend().setFault(createPath, {0, 1000, false, {}}); // answered once the screen has gone
        state->showCreateDialog();
        dialog()->closeWithPrint();
        typePin("2222");
        QTRY_COMPARE(requests(createPath), 1);
        messages().clear();
        state.reset();
        QTRY_COMPARE(requests(historyPath), 3); // answered: the next visit lists the new closure
        QTest::qWait(100);
        QVERIFY(!messages().showing());
        QCOMPARE(requests(detailPath), 0);
        QCOMPARE(jobs(), 0);
    }

    void printProblems_data() {
        QTest::addColumn<QString>("details");  // replaces the branch details; empty: as set up
        QTest::addColumn<QString>("closure");  // keys replacing those of the stored closure
        QTest::addColumn<QString>("message");  // empty: printed without a message
        // The given keys replace whole top-level entries of the closure, so this summary takes the
        // place of the old one completely and the average order value is gone, not zero.
        QTest::newRow("no averageOrder") << "" << "{'summary': {'totalOrders': 3, 'paidOrders': 3, 'canceledOrders': 0,"
                                                  " 'totalRevenue': 1, 'totalTax': 0, 'totalTips': 0, 'canceledValue': 0}}"
                                         << "Druck fehlgeschlagen: ";
        QTest::newRow("no printer") << "{'name': 'Gasthaus Mitte'}" << "" << "Kein Drucker verfügbar";
        QTest::newRow("printer no object") << "{'printer': 'Theke'}" << "" << "Druck fehlgeschlagen: ";
        QTest::newRow("name no text") << "{'name': 7}" << "" << "Druck fehlgeschlagen: ";
        // A period without an end is no error: the receipt is printed and only its "Zeitraum" line
        // is left out.
        QTest::newRow("no toDate") << "" << "{'toDate': null}" << "";
        QTest::newRow("period end no date") << "" << "{'toDate': 'später'}" << "Kein Drucker verfügbar";
    }
    void printProblems() {
        QFETCH(QString, details);
        QFETCH(QString, closure);
        QFETCH(QString, message);
        if (!details.isEmpty())
            branch = object(details);
        // An empty text gives an empty object, so the loop below changes nothing and the closure
        // from init() is used as it is.
        const QJsonObject changes = object(closure);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            stored.insert(it.key(), it.value());
        // Nobody signs in here: printing a stored closure again needs neither an account nor a
        // PIN.
        auto state = open();
        messages().clear();
        // The id has two segments before the last, and only "s9" may be used for the request. The
        // count below proves it, since it looks at that exact path.
        state->printShiftClosureReceipt("/shift-closure/x/s9");
        await(state->settled());
        QCOMPARE(requests(detailPath), 1); // the id's last segment
        if (message.isEmpty()) {
            QTRY_COMPARE(printer->closedConnections(), 1);
            QVERIFY(!messages().showing());
            QVERIFY(paper().contains("ZWISCHENABSCHLUSS"));
            QVERIFY(!paper().contains("Zeitraum"));
        } else {
            QVERIFY2(messages().message().startsWith(message), qPrintable(messages().message()));
            QCOMPARE(messages().icon(), toastStyle(ToastType::Error).icon);
            QTest::qWait(30);
            QCOMPARE(jobs(), 0);
        }
    }

    void everyTapPrintsAndAFailedLoadIsRetried() {
        auto state = open();
        backend().setFault(detailPath, {500, 0, false, {}});
        state->printShiftClosureReceipt("s9");
        await(state->settled());
        QVERIFY(messages().message().startsWith("Druck fehlgeschlagen: "));
        backend().clearFault(detailPath);
        state->printShiftClosureReceipt("s9");
        state->printShiftClosureReceipt("s9");
        QTRY_COMPARE(jobs(), 2);
        QTRY_COMPARE(printer->closedConnections(), 2);
        // Two taps give two print jobs but only one load: the failed request and one more make two
        // in all. A loaded closure is shared between the taps, a failed load is not kept.
        QCOMPARE(requests(detailPath), 2);
    }
};

} // namespace tst_shift_closure_create

// The tests drive the state objects directly and load no QML, so a core application without a
// display is enough.
QTEST_GUILESS_MAIN(tst_shift_closure_create::TestShiftClosureCreate)
#include "tst_shift_closure_create.moc"
