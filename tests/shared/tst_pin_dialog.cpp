/*
 * Checks the PIN dialog on three levels: the bare comparison of two PINs, the dialog's state
 * without a view, and the keypad tapped with the mouse in a real window. The dialog tests open a
 * state through a dialog service, feed it keys and then await the task that opening it returned;
 * it yields true for the matching PIN and false for every other ending tried here. Tests that need
 * a short pause after a wrong PIN build the state themselves and keep a raw pointer to it before
 * the service takes ownership.
 */
#include "shared/pin/pin_dialog_state.h"
#include "shared/pin/pin_dialogs.h"
#include "shared/pin/pin_match.h"
#include "core/dialogs/dialog_service.h"
#include "recording_haptics.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace tst_pin_dialog {

using namespace std::chrono_literals;

namespace {
// Feeds the digits one key at a time, as the keypad does. The fourth digit sets off the comparison
// inside `enterDigit`, so the error text can be read as soon as this returns.
void type(PinDialogState &dialog, const QString &digits) {
    for (const QChar digit : digits)
        dialog.enterDigit(QString(digit));
}
} // namespace

// Qt Test runs each private slot as a test; a slot ending in `_data` supplies the rows for the
// slot of the same name.
class TestPinDialog : public QObject {
    Q_OBJECT
private slots:
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded, which
    // the keypad test does.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void comparison_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("matches");
        QTest::newRow("equal") << "1234" << "1234" << true;
        QTest::newRow("leading zeros typed") << "0815" << "0815" << true;
        // PINs are compared as text, not as numbers: read as numbers, 0815 and 815 would be equal
        // and this row would fail.
        QTest::newRow("leading zeros missing") << "0815" << "815" << false;
        QTest::newRow("last digit differs") << "1235" << "1234" << false;
        QTest::newRow("expected too long") << "1234" << "12345" << false;
        // The expected PIN is not trimmed, so one trailing blank is enough to keep the right
        // digits from matching.
        QTest::newRow("expected with blank") << "1234" << "1234 " << false;
        QTest::newRow("expected empty") << "0000" << "" << false;
        QTest::newRow("expected letters") << "1234" << "abcd" << false;
    }
    void comparison() {
        QFETCH(QString, entered);
        QFETCH(QString, expected);
        // `QTEST` compares the result with the `matches` column of the current row.
        QTEST(pinMatches(entered, expected), "matches");
    }

    void matchingPinClosesWithTrue() {
        DialogService dialogs;
        RecordingHaptics haptics;
        auto shown = StaffPinDialog::show(dialogs, haptics, "0815", "Lena Vogt");
        auto *dialog = dialogs.top<PinDialogState>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Lena Vogt"));
        QCOMPARE(dialog->prompt(), QStringLiteral("Bitte PIN eingeben"));
        QVERIFY(!dialog->barrierDismissible());
        // Stops one digit short to show that three digits only count up and leave the dialog open;
        // the fourth one decides.
        type(*dialog, "081");
        QCOMPARE(dialog->enteredCount(), 3);
        dialog->enterDigit("5");
        QVERIFY(await(std::move(shown)));
        QVERIFY(dialogs.openDialogs().isEmpty());
        // One light knock for each of the four digits and nothing more: a match adds no knock of
        // its own.
        QCOMPARE(haptics.calls, QStringList(4, "light"));
    }

    void cancelAndOtherEndsGiveFalse() {
        DialogService dialogs;
        Haptics haptics;
        auto cancelled = AdminPinDialog::show(dialogs, haptics, "4711");
        QCOMPARE(dialogs.top<PinDialogState>()->title(), QStringLiteral("Admin-Zugang"));
        QCOMPARE(dialogs.top<PinDialogState>()->prompt(), QStringLiteral("Bitte geben Sie die Admin-PIN ein"));
        dialogs.top<PinDialogState>()->cancel();
        QVERIFY(!await(std::move(cancelled)));

        auto dismissed = AdminPinDialog::show(dialogs, haptics, "4711");
        // Ends the dialog from outside instead of through its own cancel. Whoever awaits the PIN
        // must still get an answer, and it must be false.
        dialogs.top()->dismiss();
        QVERIFY(!await(std::move(dismissed)));

        // The service is on the heap so that it can be destroyed while its dialog is open. The
        // waiting task has to finish with false then; if it never finished, the caller would hang.
        auto orphaned = std::make_unique<DialogService>();
        auto whileClosing = StaffPinDialog::show(*orphaned, haptics, "1234", "Anna Berger");
        orphaned.reset();
        QVERIFY(!await(std::move(whileClosing)));
    }

    // Wrong PINs are not limited: "Falsche PIN", a heavy knock, keys ignored while the dots are
    // full, everything cleared after the pause, and the next try can match.
    void wrongPinClearsAfterPause() {
        DialogService dialogs;
        RecordingHaptics haptics;
        // Built by hand rather than through `StaffPinDialog::show`, to shorten the pause to 80 ms.
        // The raw pointer is taken before the move, since `owned` is empty afterwards.
        auto owned = std::make_unique<PinDialogState>(PinDialogState::Kind::Staff, "1234", "Anna Berger", haptics, 80ms);
        PinDialogState *dialog = owned.get();
        auto shown = dialogs.open(std::move(owned));
        for (int attempt = 0; attempt < 3; ++attempt) {
            haptics.calls.clear();
            type(*dialog, "9999");
            QCOMPARE(dialog->errorText(), QStringLiteral("Falsche PIN"));
            QCOMPARE(haptics.calls.last(), QStringLiteral("heavy"));
            // A fifth key during the pause must neither start a new entry nor push the count past
            // 4.
            dialog->enterDigit("1");
            QCOMPARE(dialog->enteredCount(), 4);
            QTRY_COMPARE_WITH_TIMEOUT(dialog->enteredCount(), 0, 1000);
            QVERIFY(dialog->errorText().isEmpty());
        }
        type(*dialog, "1234");
        // Opening through the service directly yields an optional `QVariant` instead of a plain
        // bool, so both its presence and its value are checked.
        const std::optional<QVariant> result = await(std::move(shown));
        QVERIFY(result && result->toBool());
    }

    void backspaceDuringPauseAndWhenEmpty() {
        DialogService dialogs;
        RecordingHaptics haptics;
        auto owned = std::make_unique<PinDialogState>(PinDialogState::Kind::Admin, "1234", "Admin-Zugang", haptics, 80ms);
        PinDialogState *dialog = owned.get();
        auto shown = dialogs.open(std::move(owned));
        // With nothing entered, backspace does nothing at all: no knock, and the count stays at 0
        // instead of going below it.
        dialog->backspace();
        QVERIFY(haptics.calls.isEmpty());
        QCOMPARE(dialog->enteredCount(), 0);

        type(*dialog, "5555");
        // Unlike a digit, backspace works during the pause: the count goes from 4 to 3 and the
        // error text disappears at once, without waiting for the clear.
        dialog->backspace();
        QCOMPARE(dialog->enteredCount(), 3);
        QVERIFY(dialog->errorText().isEmpty());
        QCOMPARE(haptics.calls.last(), QStringLiteral("light"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->enteredCount(), 0, 1000); // the pending clear still fires
        dialog->cancel();
        QVERIFY(!await(std::move(shown))->toBool());
    }

    // An expected PIN that is not exactly four digits can never be entered, so each attempt must
    // fail like any wrong PIN.
    void oddExpectedPinNeverMatches_data() {
        QTest::addColumn<QString>("expected");
        QTest::newRow("three digits") << "123";
        QTest::newRow("five digits") << "12345";
        QTest::newRow("untrimmed") << " 123";
    }
    void oddExpectedPinNeverMatches() {
        QFETCH(QString, expected);
        DialogService dialogs;
        Haptics haptics;
        auto owned = std::make_unique<PinDialogState>(PinDialogState::Kind::Staff, expected, "X", haptics, 1ms);
        PinDialogState *dialog = owned.get();
        auto shown = dialogs.open(std::move(owned));
        // The attempts are near misses: 1234 is the start of 12345, while 0123 and 1230 are 123
        // filled up to four digits in front or behind. Neither cutting nor padding may produce a
        // match.
        for (const QString &attempt : {QStringLiteral("1234"), QStringLiteral("0123"), QStringLiteral("1230")}) {
            type(*dialog, attempt);
            QCOMPARE(dialog->errorText(), QStringLiteral("Falsche PIN"));
            QTRY_COMPARE(dialog->enteredCount(), 0);
        }
        dialog->cancel();
        QVERIFY(!await(std::move(shown))->toBool());
    }

    // The keypad view drives the same state: taps on the keys, dots and the error text.
    void keypadViewDrivesTheDialog() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Kelvarion.Pos\n"
                          "ApplicationWindow { width: 800; height: 700; visible: true\n"
                          "  property alias service: host.service\n"
                          "  DialogHost { id: host; anchors.fill: parent } }",
                          QUrl(QStringLiteral("qrc:/test/Window.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        DialogService dialogs;
        RecordingHaptics haptics;
        // The host gets the service only after the window exists; dialogs opened on this service
        // from here on appear in that window.
        root->setProperty("service", QVariant::fromValue(&dialogs));
        QVERIFY(QTest::qWaitForWindowExposed(window));

        auto shown = StaffPinDialog::show(dialogs, haptics, "2580", "Jonas Keller");
        auto tap = [&](const QString &key) {
            QQuickItem *item = nullptr;
            // The key may not exist yet, because the dialog's view appears after `show` has
            // returned. The search is therefore repeated until the key is there, visible and laid
            // out.
            QTRY_VERIFY((item = findItem(window->contentItem(), "pinKey_" + key)));
            QTRY_VERIFY(item->isVisible() && item->width() > 0);
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        };
        tap("1");
        tap("1");
        tap("backspace");
        // Two digits less one backspace leave 1; with 5, 8 and 1 the entry becomes 1581, which
        // differs from the expected PIN.
        QCOMPARE(dialogs.top<PinDialogState>()->enteredCount(), 1);
        tap("5");
        tap("8");
        tap("1");
        QCOMPARE(dialogs.top<PinDialogState>()->errorText(), QStringLiteral("Falsche PIN"));
        // This dialog was made by `show`, so it has the regular pause, not the 80 ms of the tests
        // above; hence the longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.top<PinDialogState>()->enteredCount(), 0, 2000);
        for (const char *digit : {"2", "5", "8", "0"})
            tap(digit);
        QVERIFY(await(std::move(shown)));
    }

private:
    // Popups live in the window's overlay: search the visual tree, not the object tree.
    static QQuickItem *findItem(QQuickItem *root, const QString &name) {
        // Depth first; the first item with the name wins, and null means that there is none in
        // this subtree.
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = findItem(child, name))
                return found;
        return nullptr;
    }
};

} // namespace tst_pin_dialog

QTEST_MAIN(tst_pin_dialog::TestPinDialog)
#include "tst_pin_dialog.moc"
