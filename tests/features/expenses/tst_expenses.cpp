// The expenses screen: the POS-PIN gate (fresh staff lookup in the sign-in branch, no PIN, right
// PIN, cancel, failures), validation, the request body, the payment methods offered, the receipt
// photo, the reset after a saved expense, the busy flag, a screen closed mid-request, and a save
// whose reply leaves open whether the expense was recorded.
#include "core/app_services.h"
#include "core/network/api_client.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/platform/platform_modules.h"
#include "core/providers/expense_payment_methods_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "fake_image_picker.h"
#include "shared/pin/pin_dialog_state.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "features/expenses/expense_form.h"
#include "features/expenses/expenses_screen_state.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"

#include <QBuffer>
#include <QCameraDevice>
#include <QImageReader>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>

namespace tst_expenses {

namespace {
// Besides naming the endpoint whose requests expenses() counts, this path is where tests place
// faults on the save, so counting and failing concern the same requests.
const QString expensePath = QStringLiteral("/api/expenses/add");
const QString paymentsPath = QStringLiteral("/api/pos/payments");

// Feeds the dialog digit by digit, as taps on the keypad would. There is no confirming step:
// pinDialogDecides goes straight on after the fourth digit, so the dialog itself must act on a
// complete PIN.
void typePin(PinDialogState &dialog, const QString &digits) {
    for (const QChar digit : digits)
        dialog.enterDigit(QString(digit));
}

// Turns a data URL back into an image, so that tests can check what would be sent instead of what
// was picked. The part after the first comma is the payload: "data:image/jpeg;base64,AAAA" gives
// "AAAA", and base64 itself contains no comma.
QImage decodeDataUrl(const QString &url, QByteArray *format) {
    const QByteArray bytes = QByteArray::fromBase64(url.section(QLatin1Char(','), 1).toLatin1());
    QBuffer buffer;
    // The bytes go in before open(), because QBuffer refuses setData() while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // With no format given, the reader detects it from the bytes, so the result does not depend on
    // what the URL claims. The format is asked for before read(), since QImageReader may return an
    // empty one once the image has been read.
    QImageReader reader(&buffer);
    *format = reader.format();
    return reader.read();
}
} // namespace

// Each test drives an ExpensesScreenState directly, without QML, against the fake backend of its
// own TestEnv. The usual path is signIn(), openScreen(), showPinDialog() to open the gate, filling
// the form, then submitExpense(). The screen's actions run as coroutines, so a test awaits
// settled() before it looks at the outcome; looking earlier shows the busy state, which some tests
// do on purpose. Faults and changed replies must be in place before the action that sends the
// request.
class TestExpenses : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Declared after env, so it is also destroyed before env should cleanup() not have run.
    std::unique_ptr<AppRouter> router;
    // Not owned: init() hands the fake to the services and keeps this pointer for queueing
    // answers. It is valid until env goes and is set anew for the next test.
    FakeImagePicker *picker = nullptr;

    MessageCenter &messages() { return env->services().messages(); }
    DialogService &dialogs() { return env->services().dialogs(); }
    // The requests the backend has received, whatever became of the reply. A save whose answer is
    // delayed or lost counts as soon as it arrives, which the tests for closed screens and unknown
    // outcomes rely on.
    QList<FakeRequest> expenses() { return env->backend().requestsTo(expensePath); }

    // Signs in step by step as staff do: user, then branch, then staff member. The session may
    // still be loading after start, so that is waited for first.
    void signIn(const QString &branchId, const QString &staffId) {
        AuthStateProvider &session = env->services().authState();
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("chef", "demo1234"));
        // An empty id leaves out this step and likewise the one below, which gives
        // pinCheckFailures a session that is signed in but has no branch or no staff member.
        if (!branchId.isEmpty())
            await(session.notifier().selectBranch(branchId));
        if (!staffId.isEmpty())
            await(session.notifier().selectStaff(staffId));
    }

    // The screen on "/expenses/<branchId>", its payment methods loaded (or failed).
    ExpensesScreenState *openScreen(const QString &branchId = QStringLiteral("mitte")) {
        // The router gets a fixed session of its own, whatever signIn() was called with. It lets
        // the routes below through; the PIN check and the staff name follow the services' session
        // instead, as the tests signed in as "s-mehmet" show.
        RouteSession session{true, false, QString("/branch/mitte"), QString("s-anna")};
        router = std::make_unique<AppRouter>(RedirectInputs{true, session});
        router->start();
        // The map is put beneath the expenses page, so that goBack() and router->pop() have a page
        // to return to.
        router->go("/map/mitte");
        router->push("/expenses/" + branchId);
        auto *state = new ExpensesScreenState(router.get());
        // Branch and page are set before bind(), so the screen knows which branch it books on and
        // which route page it belongs to when it gets the services.
        state->setBranchId(branchId);
        state->setPage(router->currentPage());
        state->bind(env->services());
        // A load that fails ends the waiting just as one that succeeds, which lets paymentReplies
        // open a screen on a broken reply.
        const auto settled = [this] { return !env->services().expensePaymentMethods().peek().isLoading; };
        // qWaitFor() keeps the event loop running so that the reply can arrive. After 5 s there is
        // just a warning, and the checks of the calling test decide.
        if (!QTest::qWaitFor(settled, 5000))
            qWarning("payment methods still loading");
        return state;
    }

    // A screen whose gate is open for the member without a PIN.
    ExpensesScreenState *openUnlocked(const QString &branchId = QStringLiteral("mitte")) {
        // "s-mehmet" has no POS-PIN, so the check opens the gate without a dialog and the tests of
        // the form need not type one.
        signIn("/branch/mitte", "s-mehmet");
        ExpensesScreenState *state = openScreen(branchId);
        state->showPinDialog();
        await(state->settled());
        // The QVERIFY macros return without a value and cannot be used in a function that returns
        // a pointer. Going on with a closed gate would let tests pass that expect no request, so
        // the run ends here.
        if (!state->isPinVerified())
            qFatal("gate did not open");
        // Opening the gate leaves a toast about the missing PIN. Without clearing it, a later
        // check that no message is showing would fail.
        messages().clear();
        return state;
    }

    // Fills the two fields that validation asks for. Category, tax rate and payment method have
    // preselected values with the demo's data, so the form can be submitted after this.
    void fillRequired(ExpensesScreenState &state) {
        state.setDescription("Mineralwasser 24x0,5l");
        state.setAmount("12,50");
    }

    // Replaces the demo's payment methods with a fixed reply. It must be called before the first
    // screen is opened, because the methods are kept once loaded. The handler runs later and
    // therefore holds its own copy of the body.
    void servePayments(const QByteArray &body) {
        env->backend().route("GET", paymentsPath,
                             [body](const FakeRequest &) { return FakeResponse::bytes(body, "application/json"); });
    }

private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one, so no
    // requests, faults or stored expenses carry over from row to row.
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
        auto fake = std::make_unique<FakeImagePicker>();
        // The pointer is taken before the move on the next line, which leaves the unique_ptr
        // empty.
        picker = fake.get();
        env->services().useImagePicker(std::move(fake));
    }
    // The router goes first, so that whatever still hangs on it is taken down while the services
    // exist.
    void cleanup() {
        router.reset();
        env.reset();
    }

    // Opening the screen does not start the PIN check by itself: the gate is closed, nothing is
    // busy, and the name falls back to "Benutzer". The form already has its defaults, though,
    // including the payment method the demo marks as default.
    void gateClosedOnOpeningAndDefaultMethodChosen() {
        signIn("/branch/mitte", "s-anna");
        ExpensesScreenState *state = openScreen();
        QVERIFY(!state->isPinVerified());
        QVERIFY(!state->isLoading());
        QCOMPARE(state->verifiedStaffName(), QStringLiteral("Benutzer"));
        QCOMPARE(state->paymentMethods().size(), 5);
        QCOMPARE(state->selectedPaymentMethodId(), std::optional<QString>("pm-bar"));
        QCOMPARE(state->selectedCategory(), QStringLiteral("Getränke"));
        // The label is looked up through the index, so the check is on the rate staff read and not
        // on its position in the list.
        QCOMPARE(state->taxRateLabels().at(state->taxRateIndex()), QStringLiteral("20%"));
        const QVariantMap card = state->paymentMethodItems().at(1).toMap();
        QCOMPARE(card.value("icon").toString(), QStringLiteral("credit_card"));
        QCOMPARE(state->paymentMethodItems().at(0).toMap().value("icon").toString(), QStringLiteral("payments"));
        QCOMPARE(state->paymentMethodItems().at(3).toMap().value("icon").toString(), QStringLiteral("account_balance_wallet"));
        // The form is behind the gate.
        fillRequired(*state);
        // Description and amount are filled and a payment method is preselected, so the closed
        // gate is the one thing left that can stop this submit.
        state->submitExpense();
        await(state->settled());
        QVERIFY(expenses().isEmpty());
    }

    void memberWithoutPinOpensTheGateAtOnce() {
        signIn("/branch/mitte", "s-mehmet");
        ExpensesScreenState *state = openScreen();
        // The spy is connected before the check starts and would also count a dialog that opened
        // and closed again before settled() ended, which a look at the open dialogs afterwards
        // would miss.
        QSignalSpy opened(&dialogs(), &DialogService::opened);
        state->showPinDialog();
        await(state->settled());
        QCOMPARE(opened.size(), 0);
        QVERIFY(state->isPinVerified());
        QCOMPARE(state->verifiedStaffName(), QStringLiteral("Mehmet Yilmaz"));
        QCOMPARE(messages().message(), QStringLiteral("Kein POS-PIN gesetzt – Sie können Ausgaben direkt erfassen."));
        QCOMPARE(messages().icon(), toastStyle(ToastType::Info).icon);
        QVERIFY(!state->isLoading());
    }

    // Runs both outcomes on one screen: a wrong PIN followed by cancel, then the right PIN. The
    // second round also shows that a cancelled check leaves nothing behind that would block the
    // next one.
    void pinDialogDecides() {
        signIn("/branch/mitte", "s-anna");
        ExpensesScreenState *state = openScreen();

        state->showPinDialog();
        // The dialog appears only after the staff lookup has been answered, so it has to be waited
        // for. settled() cannot be awaited here, as it ends only when the dialog is decided.
        QTRY_VERIFY(dialogs().top<PinDialogState>());
        QVERIFY(state->isLoading()); // both buttons stay off while the dialog is open
        QCOMPARE(dialogs().top<PinDialogState>()->title(), QStringLiteral("Anna Berger"));
        // Four wrong digits do not close the dialog: cancel() on the next line still has to find
        // it on top.
        typePin(*dialogs().top<PinDialogState>(), "9999");
        dialogs().top<PinDialogState>()->cancel();
        await(state->settled());
        QVERIFY(!state->isPinVerified());
        QVERIFY(!state->isLoading());
        // Cancelling is a decision of the staff member and no error, so no toast appears.
        QVERIFY(!messages().showing());

        state->showPinDialog();
        QTRY_VERIFY(dialogs().top<PinDialogState>());
        // The fourth correct digit completes the check, and settled() ends without a further tap.
        typePin(*dialogs().top<PinDialogState>(), "1234");
        await(state->settled());
        QVERIFY(state->isPinVerified());
        QCOMPARE(state->verifiedStaffName(), QStringLiteral("Anna Berger"));
        QCOMPARE(messages().message(), QStringLiteral("POS-PIN verifiziert – Sie können jetzt Ausgaben erfassen."));
        QCOMPARE(messages().icon(), toastStyle(ToastType::Success).icon);
    }

    // The PIN is the one of the member selected at sign-in, looked up afresh in the sign-in
    // branch at every check; the expense is booked on the screen's branch.
    void pinOfTheSignInBranchExpenseOnTheScreenBranch() {
        // The array taken from the backend's state is a copy, so the extended list has to be
        // written back with insert(). The new member has a null PIN, which opens the gate without
        // a dialog.
        QJsonArray staff = env->backend().state().value("staff").toArray();
        staff.append(QJsonObject{{"id", "s-b2"}, {"firstName", "Bea"}, {"lastName", "Zwei"},
                                 {"emailAddress", ""}, {"posPin", QJsonValue::Null}, {"branch", "b2"}});
        env->backend().state().insert("staff", staff);
        signIn("/branch/b2", "s-b2");
        // Signed in at "b2" but working on the screen of "b1": with two different branches, a
        // mix-up of the two would show in the requests.
        ExpensesScreenState *state = openScreen("b1");
        state->showPinDialog();
        await(state->settled());
        QVERIFY(state->isPinVerified());
        // The gate is already open, yet a second check asks the backend again. That makes two
        // lookups for "b2" and none for "b1".
        state->showPinDialog();
        await(state->settled());
        QCOMPARE(env->backend().requestsTo("/api/pos/staff/b2").size(), 2);
        QVERIFY(env->backend().requestsTo("/api/pos/staff/b1").isEmpty());

        fillRequired(*state);
        state->submitExpense();
        await(state->settled());
        QCOMPARE(expenses().size(), 1);
        QCOMPARE(expenses().at(0).jsonObject().value("branchId").toString(), QStringLiteral("b1"));
        QCOMPARE(expenses().at(0).jsonObject().value("staffName").toString(), QStringLiteral("Bea Zwei"));
    }

    // Rows with an empty staffReply set no fault, so their status is unused and the demo's staff
    // list answers. A toast ending in ": " stands for a prefix whose remaining text is not fixed.
    void pinCheckFailures_data() {
        QTest::addColumn<QString>("branchId");
        QTest::addColumn<QString>("staffId");
        QTest::addColumn<QByteArray>("staffReply"); // empty: the demo's list
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        // The session names a member whom the backend's list does not contain, as the lookup
        // itself succeeds here.
        QTest::newRow("member not listed") << "/branch/mitte" << "s-gone" << QByteArray() << 200
                                           << "Fehler bei PIN-Verifizierung: Exception: Mitarbeiter nicht gefunden";
        QTest::newRow("no branch") << "" << "" << QByteArray() << 200
                                   << "Fehler bei PIN-Verifizierung: Exception: Nicht angemeldet";
        QTest::newRow("no staff member") << "/branch/mitte" << "" << QByteArray() << 200
                                         << "Fehler bei PIN-Verifizierung: Exception: Nicht angemeldet";
        QTest::newRow("staff missing") << "/branch/mitte" << "s-anna" << QByteArray("{}") << 200
                                       << "Fehler bei PIN-Verifizierung: Die Antwort des Servers ist unvollständig.";
        QTest::newRow("staff not a list") << "/branch/mitte" << "s-anna" << QByteArray("{\"staff\":{}}") << 200
                                          << "Fehler bei PIN-Verifizierung: ";
        QTest::newRow("server error") << "/branch/mitte" << "s-anna" << QByteArray("{}") << 500
                                      << "Fehler bei PIN-Verifizierung: ";
    }
    void pinCheckFailures() {
        QFETCH(QString, branchId);
        QFETCH(QString, staffId);
        QFETCH(QByteArray, staffReply);
        QFETCH(int, status);
        QFETCH(QString, toast);
        // The fault is in place before the screen exists, since the lookup goes out with
        // showPinDialog(). Its path is that of the sign-in branch "mitte".
        if (!staffReply.isEmpty())
            env->backend().setFault("/api/pos/staff/mitte", {status, 0, false, staffReply});
        signIn(branchId, staffId);
        ExpensesScreenState *state = openScreen();
        state->showPinDialog();
        await(state->settled());
        // However the lookup fails, the gate stays closed, no dialog is left open and the buttons
        // are free again, so staff can try once more.
        QVERIFY(dialogs().openDialogs().isEmpty());
        QVERIFY(!state->isPinVerified());
        QVERIFY(!state->isLoading());
        QCOMPARE(messages().icon(), toastStyle(ToastType::Error).icon);
        // For a prefix row there must be some text after the prefix, so that staff do not see an
        // empty reason, and it must not carry the "Exception: " that the fixed messages have.
        if (toast.endsWith(": "))
            QVERIFY2(messages().message().startsWith(toast) && messages().message().size() > toast.size() &&
                         !messages().message().contains("Exception: "),
                     qPrintable(messages().message()));
        else
            QCOMPARE(messages().message(), toast);
    }

    // A comma and a point both serve as decimal separator, so "1.234,50" has two of them and is
    // refused instead of being read as 1234.5 or 1.234. "1e400" exceeds the range of a double and
    // is refused like a typed "inf". Blanks alone count as an invalid amount, and just the empty
    // field as a missing one.
    void amountRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("sent");
        QTest::newRow("decimal comma") << "12,50" << "" << 12.5;
        QTest::newRow("blanks around") << " 12,5 " << "" << 12.5;
        QTest::newRow("decimal point") << "7.25" << "" << 7.25;
        QTest::newRow("exponent") << "1e2" << "" << 100.0;
        QTest::newRow("plus sign") << "+3" << "" << 3.0;
        QTest::newRow("thousands point") << "1.234,50" << "Ungültiger Betrag" << 0.0;
        QTest::newRow("zero") << "0" << "Ungültiger Betrag" << 0.0;
        QTest::newRow("negative") << "-1" << "Ungültiger Betrag" << 0.0;
        QTest::newRow("letters") << "abc" << "Ungültiger Betrag" << 0.0;
        QTest::newRow("inf") << "inf" << "Ungültiger Betrag" << 0.0;
        QTest::newRow("Infinity") << "Infinity" << "Ungültiger Betrag" << 0.0;
        QTest::newRow("too large") << "1e400" << "Ungültiger Betrag" << 0.0;
        QTest::newRow("blanks only") << "   " << "Ungültiger Betrag" << 0.0;
        QTest::newRow("empty") << "" << "Bitte Betrag eingeben" << 0.0;
    }
    void amountRules() {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(double, sent);
        // No error is turned into an empty string, to match the empty error column of the valid
        // rows.
        QCOMPARE(ExpenseForm::amountError(typed).value_or(QString()), error);
        // The parsed value is dereferenced only for input without an error, where it must exist.
        if (error.isEmpty())
            QCOMPARE(*ExpenseForm::parseAmount(typed), sent);
    }

    // Two rounds on one form: first both fields are empty, then a description of blanks is
    // accepted while the amount is still wrong. The errors belong to the fields, so no toast
    // appears, and the gate stays open for a corrected attempt.
    void validationStopsTheSubmit() {
        ExpensesScreenState *state = openUnlocked();
        state->submitExpense();
        await(state->settled());
        QCOMPARE(state->descriptionError(), QStringLiteral("Bitte Beschreibung eingeben"));
        QCOMPARE(state->amountError(), QStringLiteral("Bitte Betrag eingeben"));
        state->setAmount("1.234,50");
        state->setDescription("   ");
        state->submitExpense();
        await(state->settled());
        QCOMPARE(state->descriptionError(), QString());
        QCOMPARE(state->amountError(), QStringLiteral("Ungültiger Betrag"));
        QVERIFY(expenses().isEmpty());
        QVERIFY(!messages().showing());
        QVERIFY(state->isPinVerified());
    }

    void requestBody() {
        ExpensesScreenState *state = openUnlocked();
        // The clock is set after the gate has opened, shortly before the submit that takes its
        // date from it. The 42 ms check the padding: they must be sent as ".042". The time is
        // local and carries no offset.
        env->clock().set(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3, 42), Qt::LocalTime));
        state->setDescription("   ");
        state->setAmount("12");
        state->selectCategory("Reparatur & Wartung");
        state->setTaxRateIndex(0); // "10%"
        state->selectPaymentMethod("pm-karte");
        state->submitExpense();
        await(state->settled());
        QCOMPARE(expenses().size(), 1);
        // Compares the raw text, because a parsed QJsonObject sorts its keys and would hide both
        // their order and the way numbers are written. "12" is sent as 12.0, "10%" as 0.1, the
        // blank description untrimmed, and the optional fields left empty as null.
        QCOMPARE(QString::fromUtf8(expenses().at(0).body),
                 QStringLiteral("{\"date\":\"2026-03-07T09:05:03.042\",\"description\":\"   \","
                                "\"category\":\"Reparatur & Wartung\",\"amount\":12.0,\"taxRate\":0.1,"
                                "\"paymentMethod\":\"pm-karte\",\"supplier\":null,\"invoiceNumber\":null,"
                                "\"notes\":null,\"branchId\":\"mitte\",\"staffName\":\"Mehmet Yilmaz\","
                                "\"receiptImageUrl\":null}"));
    }

    // Calls ExpenseForm directly, with no screen or session. Optional texts go out as typed,
    // including the outer blanks of the supplier and the line break in the notes, which JSON
    // escapes as \n.
    void optionalTextsAndRatesAsTyped() {
        ExpenseForm::Expense expense;
        expense.date = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
        expense.amount = 12.5;
        expense.taxRate = 0.0;
        expense.supplier = " Großmarkt ";
        expense.invoiceNumber = "RE-1";
        expense.notes = "Zeile 1\nZeile 2";
        expense.receiptImageUrl = "data:image/jpeg;base64,AAAA";
        const QByteArray body = JsonText::dump(ExpenseForm::requestBody(expense));
        // A rate of zero must be written as 0.0 and not as 0 or null, just as whole amounts keep
        // their decimal part.
        QVERIFY2(body.contains("\"amount\":12.5,\"taxRate\":0.0,"), body.constData());
        QVERIFY2(body.contains("\"supplier\":\" Großmarkt \",\"invoiceNumber\":\"RE-1\",\"notes\":\"Zeile 1\\nZeile 2\""),
                 body.constData());
        QVERIFY(body.endsWith("\"receiptImageUrl\":\"data:image/jpeg;base64,AAAA\"}"));
        // A time without milliseconds still gets three digits, ".000".
        QVERIFY(body.startsWith("{\"date\":\"2026-01-02T03:04:05.000\","));
    }

    // Sets the limits of what is accepted: a bare list or one under "payments", with null or a
    // missing key meaning no methods. A number where a flag or an id belongs fails the load as a
    // whole, so not even the usable part of the entry is shown.
    void paymentReplies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("preselected");
        QTest::addColumn<bool>("failed");
        QTest::newRow("bare list, other keys ignored")
            << QByteArray("[{\"id\":\"a\",\"name\":\"Bar\",\"isCash\":true,\"isTip\":\"ja\",\"icon\":7},"
                          "{\"id\":\"b\",\"name\":\"Karte\",\"isDefault\":true,\"isCard\":null}]")
            << QStringList{"a", "b"} << "b" << false;
        // Both "b" and "c" are marked as default; the first in the order of the list wins, so "b"
        // is preselected.
        QTest::newRow("two defaults: the first")
            << QByteArray("{\"payments\":[{\"id\":\"a\",\"name\":\"A\"},{\"id\":\"b\",\"name\":\"B\",\"isDefault\":true},"
                          "{\"id\":\"c\",\"name\":\"C\",\"isDefault\":true}]}")
            << QStringList{"a", "b", "c"} << "b" << false;
        // A single method is not chosen by itself: without a default, staff have to pick one.
        QTest::newRow("no default") << QByteArray("{\"payments\":[{\"id\":\"a\",\"name\":\"A\",\"isDefault\":false}]}")
                                    << QStringList{"a"} << "" << false;
        QTest::newRow("payments null") << QByteArray("{\"payments\":null}") << QStringList{} << "" << false;
        QTest::newRow("payments absent") << QByteArray("{}") << QStringList{} << "" << false;
        QTest::newRow("number for a flag") << QByteArray("[{\"id\":\"a\",\"name\":\"A\",\"isCash\":1}]") << QStringList{}
                                           << "" << true;
        QTest::newRow("number for an id") << QByteArray("[{\"id\":5,\"name\":\"A\"}]") << QStringList{} << "" << true;
        QTest::newRow("payments an object") << QByteArray("{\"payments\":{}}") << QStringList{} << "" << true;
    }
    void paymentReplies() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, ids);
        QFETCH(QString, preselected);
        QFETCH(bool, failed);
        servePayments(reply);
        // Starts capturing before the screen is opened, since the log line is written while the
        // methods load.
        LogCapture log;
        signIn("/branch/mitte", "s-mehmet");
        ExpensesScreenState *state = openScreen();
        QStringList shown;
        for (const ExpensePaymentMethod &method : state->paymentMethods())
            shown.append(method.id);
        QCOMPARE(shown, ids);
        QCOMPARE(state->selectedPaymentMethodIdText(), preselected);
        // An empty list and a failed load both show no methods. The log line is what tells them
        // apart.
        QCOMPARE(log.contains("[ExpensesScreen] Error loading payment methods: "), failed);
    }

    // Without methods the payment area keeps its spinner and every submit ends here, input kept.
    void noPaymentMethodEndsTheSubmit() {
        // Must come before openUnlocked(), which opens the screen and waits for this reply.
        servePayments("{\"payments\":null}");
        ExpensesScreenState *state = openUnlocked();
        fillRequired(*state);
        state->submitExpense();
        await(state->settled());
        QCOMPARE(messages().message(), QStringLiteral("Bitte Zahlungsart auswählen"));
        QCOMPARE(messages().icon(), toastStyle(ToastType::Error).icon);
        QVERIFY(expenses().isEmpty());
        QVERIFY(state->isPinVerified());
        QVERIFY(!state->isLoading());
        QCOMPARE(state->amount(), QStringLiteral("12,50"));
    }

    // The methods are loaded once for the run; a change of server forgets them.
    void paymentMethodsKeptForTheRun() {
        signIn("/branch/mitte", "s-mehmet");
        openScreen();
        // The second screen is served from the methods already loaded, so the count below is still
        // one.
        openScreen();
        QCOMPARE(env->backend().requestsTo(paymentsPath).size(), 1);
        // The signal is emitted by hand in place of a real change of server. The same fake backend
        // answers afterwards, so the second request can be counted there.
        emit env->services().serverChanged();
        openScreen();
        QCOMPARE(env->backend().requestsTo(paymentsPath).size(), 2);
    }

    // The fields are first moved away from their defaults, so that the checks at the end can tell
    // a reset from a value that was never changed.
    void savedExpenseResetsTheForm() {
        ExpensesScreenState *state = openUnlocked();
        fillRequired(*state);
        state->setSupplier("Großmarkt Hansen");
        state->setInvoiceNumber("RE-2024-1234");
        state->setNotes("Lieferung Montag");
        state->selectCategory("Marketing");
        state->setTaxRateIndex(2);
        state->selectPaymentMethod("pm-gutschein");
        // The picker's answer is queued before the picture is asked for.
        picker->answerNext(QImage(40, 30, QImage::Format_RGB32));
        state->takePicture();
        await(state->settled());
        QVERIFY(state->hasReceiptImage());

        state->submitExpense();
        await(state->settled());
        QCOMPARE(messages().message(), QStringLiteral("Ausgabe erfolgreich erfasst"));
        QCOMPARE(messages().icon(), toastStyle(ToastType::Success).icon);
        QCOMPARE(env->backend().state().value("expenses").toArray().size(), 1);
        const QJsonObject sent = expenses().at(0).jsonObject();
        QCOMPARE(sent.value("supplier").toString(), QStringLiteral("Großmarkt Hansen"));
        QCOMPARE(sent.value("paymentMethod").toString(), QStringLiteral("pm-gutschein"));
        QVERIFY(sent.value("receiptImageUrl").toString().startsWith("data:image/jpeg;base64,"));

        QVERIFY(!state->isPinVerified());
        QVERIFY(!state->verifiedStaff());
        QCOMPARE(state->selectedCategory(), QStringLiteral("Getränke"));
        QCOMPARE(state->taxRateLabels().at(state->taxRateIndex()), QStringLiteral("20%"));
        // The reset clears the payment method and does not return to the preselected "pm-bar",
        // unlike category and tax rate, which go back to their defaults.
        QCOMPARE(state->selectedPaymentMethodId(), std::nullopt);
        QVERIFY(!state->hasReceiptImage());
        for (const QString &field : {state->description(), state->amount(), state->supplier(), state->invoiceNumber(),
                                     state->notes()})
            QCOMPARE(field, QString());
        QVERIFY(!state->isLoading());
    }

    // A 422 is a clear refusal, so the message is a plain error with no request to check first, in
    // contrast to unknownOutcome. Input and gate are kept, and staff can correct and send again
    // without a new PIN check.
    void failedSaveKeepsInputAndGate() {
        ExpensesScreenState *state = openUnlocked();
        fillRequired(*state);
        state->selectCategory("Reinigung");
        env->backend().setFault(expensePath, {422, 0, false, "{\"error\":\"kaputt\"}"});
        state->submitExpense();
        await(state->settled());
        QVERIFY2(messages().message().startsWith("Fehler beim Speichern: ") &&
                     !messages().message().contains("Exception: "),
                 qPrintable(messages().message()));
        QCOMPARE(messages().icon(), toastStyle(ToastType::Error).icon);
        QVERIFY(state->isPinVerified());
        QCOMPARE(state->description(), QStringLiteral("Mineralwasser 24x0,5l"));
        QCOMPARE(state->selectedCategory(), QStringLiteral("Reinigung"));
        QCOMPARE(state->selectedPaymentMethodIdText(), QStringLiteral("pm-bar"));
        QVERIFY(!state->isLoading());
    }

    // The reply leaves open whether the expense was recorded (here it was): staff read what to
    // check until they close the message; the form keeps input and gate, in case it was not;
    // the request reached the backend once.
    void unknownOutcome_data() {
        // In each row the backend stores the expense and then spoils the reply in its own way. The
        // last row also brings a text from the backend, which must appear below the warning.
        QTest::addColumn<FakeFault>("fault");
        QTest::addColumn<QString>("backendText");
        QTest::newRow("connection lost") << FakeFault::droppedAfterActing() << QString();
        QTest::newRow("gateway page") << FakeFault::gatewayPageAfterActing() << QString();
        QTest::newRow("no answer in time") << FakeFault::silentAfterActing() << QString();
        // Never silent for the silence limit: only the total limit ends it.
        QTest::newRow("reply dripping") << FakeFault::dripping(50) << QString();
        QTest::newRow("500 with the backend's text")
            << FakeFault::errorAfterActing(500, "Speicher voll") << "\nMeldung des Servers: Speicher voll";
    }
    void unknownOutcome() {
        QFETCH(FakeFault, fault);
        QFETCH(QString, backendText);
        ExpensesScreenState *state = openUnlocked();
        fillRequired(*state);
        // Short limits keep the test quick. 400 ms without any data ends the silent row; the
        // dripping row never pauses that long and runs into the total limit of 1500 ms set on the
        // next line.
        env->services().apiClient().setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(400));
        env->services().apiClient().setSendOnceTotalLimit(std::chrono::milliseconds(1500));
        // Limited to POST and set after the gate is open, so only the save is affected.
        env->backend().setFault(expensePath, fault, "POST");
        QElapsedTimer waited;
        waited.start();
        state->submitExpense();
        await(state->settled());
        // The bound lies well above the 1.5 s total limit, to allow for a slow machine, and below
        // the 5 s of the other timeout, so a wait for that one would be noticed.
        QVERIFY2(waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
        // Sent at 12:00:00 with a silence limit of 0.4 s: it may land until 12:00:05.8.
        const QString until =
            RecheckTimers::clockText(RecheckTimers::recheckAt(env->clock().now(), std::chrono::milliseconds(400)));
        QCOMPARE(messages().message(), ExpenseForm::saveFailedPrefix + ExpenseForm::mayHaveBeenSaved(until) + backendText);
        QCOMPARE(messages().actionLabel(), QStringLiteral("OK"));
        // One request and one stored expense: the client must not repeat the save by itself, as a
        // repeat would book the expense twice.
        QCOMPARE(expenses().size(), 1);
        QCOMPARE(env->backend().state().value("expenses").toArray().size(), 1);
        QVERIFY(state->isPinVerified());
        QCOMPARE(state->description(), QStringLiteral("Mineralwasser 24x0,5l"));
        QCOMPARE(state->amount(), QStringLiteral("12,50"));
        QVERIFY(!state->isLoading());

        // Another tap asks first whether staff checked; cancelled, nothing more is sent.
        state->submitExpense();
        QTRY_VERIFY(dialogs().top<ConfirmDialogState>());
        dialogs().top<ConfirmDialogState>()->cancel();
        await(state->settled());
        QCOMPARE(expenses().size(), 1);
        QVERIFY(!state->isLoading());
    }

    // Signs out after the gate has opened and the form is filled, so the submit gets as far as
    // needing the session and fails there, before a request is sent.
    void submitAfterSignOut() {
        ExpensesScreenState *state = openUnlocked();
        fillRequired(*state);
        await(env->services().authState().notifier().logout());
        state->submitExpense();
        await(state->settled());
        QCOMPARE(messages().message(), QStringLiteral("Fehler beim Speichern: Exception: Nicht angemeldet"));
        QVERIFY(expenses().isEmpty());
    }

    // One flag for the PIN check and the submit: while either runs, neither starts again.
    void busyWhileCheckOrSubmitRuns() {
        signIn("/branch/mitte", "s-mehmet");
        ExpensesScreenState *state = openScreen();
        // Holds back the reply, so that the check is still running when the next lines look at it.
        // With no status or body given, the demo's own answer comes later and opens the gate for
        // the second half.
        env->backend().setFault("/api/pos/staff/mitte", {0, 200, false, {}});
        // Not awaited on purpose: the flag must be set by the time the call returns, or a quick
        // second tap could start another check.
        state->showPinDialog();
        QVERIFY(state->isLoading());
        state->showPinDialog();
        await(state->settled());
        QCOMPARE(env->backend().requestsTo("/api/pos/staff/mitte").size(), 1);
        QVERIFY(!state->isLoading());

        fillRequired(*state);
        env->backend().setFault(expensePath, {0, 200, false, {}});
        state->submitExpense();
        QVERIFY(state->isLoading());
        // Both calls come while the save is running and must be dropped, not queued: the counts
        // below stay at one save and one staff lookup.
        state->submitExpense();
        state->showPinDialog();
        await(state->settled());
        QCOMPARE(expenses().size(), 1);
        QCOMPARE(env->backend().requestsTo("/api/pos/staff/mitte").size(), 1);
        QVERIFY(!state->isLoading());
    }

    // The request runs to its end; the gone screen shows nothing and changes nothing.
    void screenClosedDuringSubmit() {
        ExpensesScreenState *state = openUnlocked();
        fillRequired(*state);
        env->backend().setFault(expensePath, {0, 1000, false, {}}); // answered once the screen has gone
        state->submitExpense();
        // Waits until the save has reached the backend. Closing the screen earlier could test a
        // request that was never sent.
        QTRY_COMPARE(expenses().size(), 1);
        // The task has to be fetched while the state exists, because settled() cannot be called on
        // it after the delete.
        QCoro::Task<> submitted = state->settled(); // still counts once the screen is gone
        router->pop();
        delete state;
        // A QCoro task can be moved but not copied, so it is handed over to await().
        await(std::move(submitted));
        QVERIFY(!messages().showing());
    }

    // Here the page is popped but the state object lives on, so it can still be asked. "s-mehmet"
    // would have opened the gate had the page stayed, so the closed gate comes from leaving it.
    void screenLeftDuringPinCheck() {
        signIn("/branch/mitte", "s-mehmet");
        ExpensesScreenState *state = openScreen();
        env->backend().setFault("/api/pos/staff/mitte", {0, 200, false, {}});
        state->showPinDialog();
        router->pop();
        await(state->settled());
        QVERIFY(!state->isPinVerified());
        QVERIFY(!messages().showing());
    }

    void galleryPhotoIsAScaledJpeg() {
        ExpensesScreenState *state = openUnlocked();
        QImage big(4000, 3000, QImage::Format_ARGB32);
        // A half-transparent red tells the two backgrounds apart: over white it becomes about
        // (227, 147, 147) with a grey value near 174, over black about (100, 20, 20) with one near
        // 47. The limit of 100 lies between them.
        big.fill(QColor(200, 40, 40, 128));
        const QString file = env->tempPath("beleg.png");
        QVERIFY(big.save(file, "PNG"));
        picker->answerNext(FakeImagePicker::File{file});
        state->pickImage();
        await(state->settled());
        QCOMPARE(picker->asked(), QList<ImagePicker::Source>{ImagePicker::Source::gallery});
        QCOMPARE(messages().message(), QStringLiteral("Bild ausgewählt"));
        QVERIFY(state->receiptImageUrl()->startsWith("data:image/jpeg;base64,"));
        QByteArray format;
        const QImage sent = decodeDataUrl(*state->receiptImageUrl(), &format);
        QCOMPARE(format, QByteArray("jpeg"));
        // The longer side is brought down to 1920: 1920 / 4000 = 0.48, and 3000 * 0.48 = 1440, so
        // the proportions are kept.
        QCOMPARE(sent.size(), QSize(1920, 1440));
        // Transparency is laid on white, not black.
        QVERIFY(qGray(sent.pixel(960, 720)) > 100);
    }

    // One photo is taken at the start, and each failure after it must leave that photo untouched.
    // The prefix of the error names the action, "Auswählen" for the gallery and "Aufnehmen" for
    // the camera.
    void cameraPhotoAndFailures() {
        ExpensesScreenState *state = openUnlocked();
        picker->answerNext(QImage(800, 1200, QImage::Format_RGB32));
        state->takePicture();
        await(state->settled());
        QCOMPARE(picker->asked().last(), ImagePicker::Source::camera);
        QCOMPARE(messages().message(), QStringLiteral("Foto aufgenommen"));
        const QString first = *state->receiptImageUrl();
        QByteArray format;
        QCOMPARE(decodeDataUrl(first, &format).size(), QSize(800, 1200)); // never scaled up

        picker->answerNext(FakeImagePicker::Failure{"Zugriff verweigert"});
        state->pickImage();
        await(state->settled());
        QCOMPARE(messages().message(), QStringLiteral("Fehler beim Auswählen: Zugriff verweigert"));
        QCOMPARE(messages().icon(), toastStyle(ToastType::Error).icon);
        QCOMPARE(*state->receiptImageUrl(), first);

        picker->answerNext(FakeImagePicker::Failure{"Keine Kamera gefunden"});
        state->takePicture();
        await(state->settled());
        QCOMPARE(messages().message(), QStringLiteral("Fehler beim Aufnehmen: Keine Kamera gefunden"));

        // The picker itself succeeds here and names a file that does not exist, so the failure
        // arises when the image is read.
        picker->answerNext(FakeImagePicker::File{env->tempPath("fehlt.png")});
        state->pickImage();
        await(state->settled());
        QVERIFY(messages().message().startsWith("Fehler beim Auswählen: Bild konnte nicht gelesen werden"));
        QCOMPARE(*state->receiptImageUrl(), first);

        // The error of the step before is still showing and would hide whether the cancelled pick
        // stays silent.
        messages().clear();
        picker->answerNext(FakeImagePicker::Cancel{});
        state->pickImage();
        await(state->settled());
        QVERIFY(!messages().showing());
        QCOMPARE(*state->receiptImageUrl(), first);

        state->removeImage();
        QVERIFY(!state->hasReceiptImage());
        QCOMPARE(state->receiptImageUrlText(), QString());
    }

    // Uses the real desktop picker instead of the fake one. With a camera present the call would
    // not fail, so the test is skipped there.
    void desktopCameraWithoutACamera() {
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        const std::unique_ptr<ImagePicker> desktop = PlatformModules().makeImagePicker();
        // The picker reports its failure as an exception that comes out of await(). Reaching QFAIL
        // means that none was thrown.
        try {
            await(desktop->pickImage(ImagePicker::Source::camera));
            QFAIL("no error");
        } catch (const ImagePickerError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Keine Kamera gefunden"));
        }
    }

    // Two ways back to the map: from a page pushed on top of it, where one page remains
    // afterwards, and from an expenses page opened directly, with no map beneath, where the target
    // has to come from the branch.
    void backArrow() {
        signIn("/branch/mitte", "s-anna");
        ExpensesScreenState *state = openScreen("mitte");
        state->goBack();
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
        QCOMPARE(router->pages().size(), 1);

        router->go("/expenses/mitte");
        // Built by hand because openScreen() would put the map beneath the page again.
        auto *alone = new ExpensesScreenState(router.get());
        alone->setBranchId("mitte");
        alone->setPage(router->currentPage());
        alone->bind(env->services());
        alone->goBack();
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }
};

} // namespace tst_expenses

// Supplies main() with the application object and runs the test slots. The class with Q_OBJECT is
// defined in this .cpp file, so moc's output has to be included after it, as on the next line.
QTEST_MAIN(tst_expenses::TestExpenses)
#include "tst_expenses.moc"
