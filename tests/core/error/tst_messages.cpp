/*
 * Checks where messages lie on the screen, which one shows when several compete, and that a
 * debouncer runs only the last action. messageSpot is tested as a plain calculation on window
 * size, card height and action rectangles. The queue tests each drive a MessageCenter of their own
 * with toasts, notices and coloured snack bars, then dismiss or press them and read what comes
 * next. Tests with timers use short durations and wait in the event loop, since nothing closes or
 * runs before it turns.
 */
#include "core/error/debouncer.h"
#include "core/error/message_center.h"
#include "core/error/message_geometry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

// Needed so that a table column and QFETCH can hold a ToastType.
Q_DECLARE_METATYPE(ToastType)

namespace tst_messages {

using namespace std::chrono_literals;

namespace {
// A snack bar with an action and no duration set, which is what the MessageCenter treats as a
// notice. `pressed` counts runs of the action and must live as long as the snack bar may be
// pressed; with null, pressing counts nothing.
SnackBar notice(const char *text, int *pressed = nullptr) {
    SnackBar snackBar;
    snackBar.text = QString::fromUtf8(text);
    snackBar.backgroundColor = QColor(0x388E3C);
    // The pointer is copied into the lambda, so the counter it points to is shared by every copy
    // of the snack bar.
    snackBar.action = SnackBarAction{QStringLiteral("Anzeigen"), [pressed] {
                                         if (pressed)
                                             ++*pressed;
                                     }};
    return snackBar;
}

// Has no action, so colour is the one thing that marks it: red and orange make it an error, which
// goes over whatever is shown.
SnackBar coloured(const char *text, const QColor &colour) {
    SnackBar snackBar;
    snackBar.text = QString::fromUtf8(text);
    snackBar.backgroundColor = colour;
    return snackBar;
}
} // namespace

// Every slot makes a fresh MessageCenter, so no message or running timer can leak from one test or
// row into the next.
class TestMessages : public QObject {
    Q_OBJECT
private slots:
    // The card is 360 wide, or the window less 16 on both sides if that is smaller, and lies 16
    // from the right edge.
    void toastGeometry_data() {
        QTest::addColumn<qreal>("screenWidth");
        QTest::addColumn<qreal>("left");
        QTest::addColumn<qreal>("width");
        // 392 is 360 + 16 + 16: the narrowest window that fits the full width.
        QTest::newRow("phone 392") << 392.0 << 16.0 << 360.0;
        // Too narrow for 360, so the card shrinks: 320 - 32 = 288.
        QTest::newRow("narrow 320") << 320.0 << 16.0 << 288.0;
        // One more pixel goes to the left margin, not the width: 393 - 16 - 360 = 17.
        QTest::newRow("just wider 393") << 393.0 << 17.0 << 360.0;
        QTest::newRow("tablet 1024") << 1024.0 << 648.0 << 360.0;
        QTest::newRow("desktop 1280") << 1280.0 << 904.0 << 360.0;
    }
    void toastGeometry() {
        QFETCH(qreal, screenWidth);
        // No actions are passed, so the card takes the lower right corner, the default that the
        // next table starts from.
        const MessageSpot spot = messageSpot(QSizeF(screenWidth, 700), 60);
        QTEST(spot.x, "left");
        QTEST(spot.width, "width");
        QCOMPARE(spot.y, 700.0 - 16 - 60); // 16 from the lower edge
    }

    // Where a card 100 high lies in a 1024×768 window beside the page's actions: the nearest
    // place to the lower right corner, 16 apart from every action, that covers none of them.
    void messagesLieBesideThePageActions_data() {
        QTest::addColumn<QList<QRectF>>("actions");
        QTest::addColumn<QPointF>("at");
        // The free corner: x = 1024 - 16 - 360 = 648 and y = 768 - 16 - 100 = 652. The rows below
        // differ from it only where an action is in the way.
        QTest::newRow("none") << QList<QRectF>{} << QPointF(648, 652);
        // The action ends at x = 316, well left of 648, so the card does not move although both
        // share the same height.
        QTest::newRow("apart from the corner") << QList<QRectF>{{16, 700, 300, 50}} << QPointF(648, 652);
        // Up is the shorter way: the card rises 158 to y = 494, while going left of x = 668 would
        // take 356.
        QTest::newRow("the cart's buttons: above them")
            << QList<QRectF>{{668, 610, 340, 140}} << QPointF(648, 610 - 16 - 100);
        // Above the stack y would be 100 - 16 - 100 = -16, outside the window, so the card goes
        // left instead, to x = 264.
        QTest::newRow("buttons stacked up the right: to their left")
            << QList<QRectF>{{640, 100, 368, 650}} << QPointF(640 - 16 - 360, 652);
        // Both ways are open here. Rising to y = 387 is a move of 265, going left to x = 62 one of
        // 586, so the nearer place above wins.
        QTest::newRow("an invoice's buttons across the middle: above them")
            << QList<QRectF>{{438, 503, 554, 236}} << QPointF(648, 503 - 16 - 100);
        // Just above the lower tile, at y = 484, the card would hit the upper one (430 to 580).
        // Above both it is 338 away, to the left only 124, so it goes left to x = 524. Looking at
        // the tiles one by one would miss this.
        QTest::newRow("a tile in the corner, one above it: beside both")
            << QList<QRectF>{{900, 600, 108, 150}, {900, 430, 108, 150}} << QPointF(900 - 16 - 360, 652);
        // One lies beyond the right edge, one below the bottom, and the last is an empty
        // rectangle. None may push the card away.
        QTest::newRow("actions outside the window count for nothing")
            << QList<QRectF>{{1100, 600, 100, 100}, {700, 800, 100, 100}, QRectF()} << QPointF(648, 652);
    }
    void messagesLieBesideThePageActions() {
        QFETCH(QList<QRectF>, actions);
        QFETCH(QPointF, at);
        const MessageSpot spot = messageSpot(QSizeF(1024, 768), 100, actions);
        QCOMPARE(QPointF(spot.x, spot.y), at);
        QCOMPARE(spot.width, 360.0);
        // Checks the promise itself and not just the numbers, so a wrong expected point that
        // covers an action would be noticed as well.
        for (const QRectF &action : actions)
            QVERIFY(!QRectF(spot.x, spot.y, spot.width, 100).intersects(action));
    }

    // Actions everywhere: the card covers as little of them as it can, inside the window.
    void actionsEverywhereLeastCovered() {
        // The blocks leave free only x 500 to 1024 and y 600 to 768. A card 100 high fits there
        // with its margins, so it stays in the corner.
        const QList<QRectF> tiles{{0, 0, 1024, 600}, {0, 600, 500, 168}};
        const MessageSpot spot = messageSpot(QSizeF(1024, 768), 100, tiles);
        QCOMPARE(QPointF(spot.x, spot.y), QPointF(648, 652)); // below the big block, right of the small one
        // At 300 high nothing is free any more. In the corner the card spans y 452 to 752 and
        // covers 148 of the big block; each step up would cover more, so the corner is the least
        // bad place.
        const MessageSpot tall = messageSpot(QSizeF(1024, 768), 300, tiles);
        QVERIFY(tall.y >= 16 && tall.y + 300 <= 768 - 16);
        QCOMPARE(tall.y, 768.0 - 16 - 300);
    }

    // Two reds, two oranges and two greens are known by exact value. Any other colour, like the
    // blue here, or no colour at all, gives Info.
    void typeFromColor_data() {
        QTest::addColumn<std::optional<QColor>>("color");
        QTest::addColumn<ToastType>("type");
        QTest::newRow("none") << std::optional<QColor>() << ToastType::Info;
        QTest::newRow("#D32F2F") << std::optional(QColor(0xD32F2F)) << ToastType::Error;
        QTest::newRow("#F44336") << std::optional(QColor(0xF44336)) << ToastType::Error;
        QTest::newRow("#FF9800") << std::optional(QColor(0xFF9800)) << ToastType::Warning;
        QTest::newRow("#F57C00") << std::optional(QColor(0xF57C00)) << ToastType::Warning;
        QTest::newRow("#4CAF50") << std::optional(QColor(0x4CAF50)) << ToastType::Success;
        QTest::newRow("#388E3C") << std::optional(QColor(0x388E3C)) << ToastType::Success;
        QTest::newRow("blue") << std::optional(QColor(0x2196F3)) << ToastType::Info;
        // The same red as the first one but with alpha 128: the alpha counts in the comparison, so
        // this is no error colour.
        QTest::newRow("red, half transparent") << std::optional(QColor(0xD3, 0x2F, 0x2F, 128)) << ToastType::Info;
    }
    void typeFromColor() {
        QFETCH(std::optional<QColor>, color);
        QTEST(Toasts::_typeFromColor(color), "type");
    }

    // A toast made from a snack bar takes over text, duration and content, while its type, and
    // with it icon and background, follows from the snack bar's colour.
    void preparedSnackBarBecomesToast() {
        MessageCenter messages;
        SnackBar red;
        red.text = QStringLiteral("Drucker nicht erreichbar");
        red.backgroundColor = QColor(0xD32F2F);
        red.duration = 3000ms;
        // The action is set just so that the check below can show it being dropped.
        red.action = SnackBarAction{QStringLiteral("Erneut"), [] {}};
        showAppToastFromSnackBar(messages, red);
        QVERIFY(messages.isToast());
        QCOMPARE(messages.icon(), QStringLiteral("error_outline"));
        QCOMPARE(messages.background(), QColor(0xD32F2F));
        QCOMPARE(messages.message(), red.text);
        QCOMPARE(messages.current()->duration, std::optional(3000ms));
        QVERIFY(messages.actionLabel().isEmpty()); // a toast has no action

        SnackBar blue;
        blue.text = QStringLiteral("Hinweis");
        // Not one of the known colours, so the toast becomes Info and takes the Info background,
        // black at alpha 0xDD, in place of this blue.
        blue.backgroundColor = QColor(Qt::blue);
        showAppToastFromSnackBar(messages, blue);
        QCOMPARE(messages.icon(), QStringLiteral("info_outline"));
        QCOMPARE(messages.background(), QColor(0, 0, 0, 0xDD));

        // A view of its own (a row of icon and text) is kept as the toast's content.
        QQmlEngine engine;
        // The component needs its engine, so the engine is declared first and is destroyed last.
        QQmlComponent row(&engine);
        row.setData("import QtQuick\nRow { Text { text: \"★\" } Text { text: \"Gespeichert\" } }", QUrl());
        SnackBar custom;
        custom.content = &row;
        custom.backgroundColor = QColor(0x388E3C);
        showAppToastFromSnackBar(messages, custom);
        // The very same component must come back, not a copy or its text.
        QCOMPARE(messages.customContent(), &row);
        QCOMPARE(messages.icon(), QStringLiteral("check_circle"));
    }

    // A notice stays until it is used: a toast lies in its place and the notice comes back after
    // it, action and all. A toast drops older toasts and plain snack bars, shown or waiting.
    void aToastLeavesTheNotice() {
        MessageCenter messages;
        int pressed = 0;
        // The notice is shown first, so everything that follows has to get past it and give the
        // place back.
        messages.showSnackBar(notice("QR-Bestellung an Tisch 4", &pressed));
        QVERIFY(messages.isNotice());
        QVERIFY(!messages.autoCloseRunning());

        showAppToast(messages, QStringLiteral("Bestellung gesendet"), ToastType::Success);
        QVERIFY(messages.isToast());
        QVERIFY(!messages.isNotice());
        // showAppToast was given no duration, so this is its default.
        QCOMPARE(messages.current()->duration, std::optional(2000ms));
        QCOMPARE(messages.background(), QColor(0x388E3C));
        SnackBar plain;
        plain.text = QStringLiteral("Code kopiert");
        messages.showSnackBar(plain);
        // The toast is still on screen; the plain snack bar and the covered notice both wait
        // behind it.
        QCOMPARE(messages.waiting(), 2); // the plain one goes ahead of the notice
        // The new toast takes the old one's place and drops the waiting plain snack bar. Only the
        // notice is left, so the count falls from 2 to 1. The 30 ms keep the wait below short.
        messages.showToast(QStringLiteral("Gespeichert"), ToastType::Info, 30ms);
        QCOMPARE(messages.message(), QStringLiteral("Gespeichert"));
        QCOMPARE(messages.waiting(), 1);

        // Nobody dismisses the toast: its timer must both close it and bring the notice back. The
        // second is an upper limit, not the time expected.
        QTRY_VERIFY_WITH_TIMEOUT(messages.isNotice(), 1000);
        QCOMPARE(messages.message(), QStringLiteral("QR-Bestellung an Tisch 4"));
        QCOMPARE(messages.actionLabel(), QStringLiteral("Anzeigen"));
        QVERIFY(!messages.autoCloseRunning());
        // The count shows that the action survived being covered and ran exactly once.
        messages.pressAction();
        QCOMPARE(pressed, 1);
        QVERIFY(!messages.showing());
    }

    // Errors never wait: each shows at once, over whatever is shown. A toast it covers is
    // dropped; anything else comes back after it, a timed one with its whole duration.
    void errorsShowAtOnce_data() {
        // `shown` is what is on screen, `error` the way the error comes in, and `after` the text
        // expected once the error is dismissed. Empty means that nothing comes back.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("after");
        const QStringList errors{"request failure", "red snack bar", "orange snack bar", "outcome unknown"};
        // Twelve rows, four ways in times three things covered, so that each entry point has to
        // follow the same rule.
        for (const QString &error : errors) {
            QTest::addRow("over a notice, %s", qPrintable(error)) << "notice" << error << "QR-Bestellung an Tisch 4";
            QTest::addRow("over a snack bar, %s", qPrintable(error)) << "snack bar" << error << "Code kopiert";
            QTest::addRow("over a toast, %s", qPrintable(error)) << "toast" << error << "";
        }
        // An error covered by an error is kept too, which a rule that only guards notices and
        // plain snack bars would miss.
        QTest::newRow("over an error") << "error" << "red snack bar" << "Drucker nicht erreichbar";
    }
    void errorsShowAtOnce() {
        QFETCH(QString, shown);
        QFETCH(QString, error);
        QFETCH(QString, after);
        MessageCenter messages;
        SnackBar plain;
        plain.text = QStringLiteral("Code kopiert");
        if (shown == "notice")
            messages.showSnackBar(notice("QR-Bestellung an Tisch 4"));
        else if (shown == "snack bar")
            messages.showSnackBar(plain);
        else if (shown == "toast")
            showAppToast(messages, QStringLiteral("Bestellung gesendet"), ToastType::Success);
        else
            messages.showSnackBar(coloured("Drucker nicht erreichbar", QColor(0xF44336)));

        // All four ways in use this same text, so one check of message() below serves them all.
        SnackBar bar = coloured("Fehler beim Senden", QColor(0xF44336));
        if (error == "request failure") {
            // Comes in as an ErrorInfo. message() gives its message, not its title "Serverfehler".
            messages.showErrorSnackBar(ErrorInfo{"Serverfehler", "Fehler beim Senden", "cloud_off", QColor(0xF44336), true});
        } else if (error == "orange snack bar") {
            bar.backgroundColor = QColor(0xFF9800);
            messages.showSnackBar(bar);
        } else if (error == "outcome unknown") {
            // An action without a callback: the snack bar waits for "OK" and is put first by the
            // call, not by its colour alone.
            bar.action = SnackBarAction{QStringLiteral("OK"), {}};
            messages.showSnackBarFirst(bar);
        } else {
            messages.showSnackBar(bar);
        }
        QCOMPARE(messages.message(), QStringLiteral("Fehler beim Senden"));
        QVERIFY(!messages.isNotice());

        messages.dismiss();
        // With nothing showing, message() is empty, which is what the toast rows expect.
        QCOMPARE(messages.message(), after);
        QCOMPARE(messages.showing(), !after.isEmpty());
        if (shown == "snack bar" || shown == "error")
            QVERIFY(messages.autoCloseRunning()); // again with its whole duration
    }

    // Notices of several tables queue and show one after the other; a plain snack bar that
    // closes by itself shows at once over a notice, and the notice follows it.
    void noticesQueueAndTimedSnackBarsPassThem() {
        // Two notices with no errors between them: they must keep the order they came in.
        MessageCenter messages;
        messages.showSnackBar(notice("QR-Bestellung an Tisch 4"));
        messages.showSnackBar(notice("QR-Bestellung an Tisch 5"));
        QCOMPARE(messages.message(), QStringLiteral("QR-Bestellung an Tisch 4"));
        QCOMPARE(messages.waiting(), 1);
        SnackBar plain;
        plain.text = QStringLiteral("Anna hat diesen Tisch geöffnet");
        // Has no action, so it closes by itself and may pass the notices; those cannot be lost by
        // waiting a few seconds.
        messages.showSnackBar(plain);
        QCOMPARE(messages.message(), plain.text);
        QVERIFY(messages.autoCloseRunning());
        // The covered notice returns to the front, ahead of table 5. Put at the end of the queue,
        // it would come after a notice that arrived later.
        messages.dismiss();
        QCOMPARE(messages.message(), QStringLiteral("QR-Bestellung an Tisch 4"));
        messages.dismiss(); // swiped aside
        QCOMPARE(messages.message(), QStringLiteral("QR-Bestellung an Tisch 5"));
        messages.dismiss();
        QVERIFY(!messages.showing());
    }

    // An urgent snack bar goes before a notice that waits for its action; the notice comes back
    // after it, with its action. A toast shown meanwhile is dropped.
    void urgentSnackBarGoesFirst() {
        MessageCenter messages;
        int pressed = 0;
        messages.showSnackBar(notice("QR-Bestellung an Tisch 4", &pressed));
        SnackBar urgent;
        urgent.text = QStringLiteral("Eventuell gebucht");
        // No colour is set, so here it is the call to showSnackBarFirst that puts it ahead, not
        // the colour rule for errors.
        urgent.action = SnackBarAction{QStringLiteral("OK"), {}};
        messages.showSnackBarFirst(urgent);
        QCOMPARE(messages.message(), QStringLiteral("Eventuell gebucht"));
        QCOMPARE(messages.waiting(), 1);
        // The empty callback must not get in the way: pressing still closes the snack bar.
        messages.pressAction();
        QCOMPARE(messages.message(), QStringLiteral("QR-Bestellung an Tisch 4"));
        messages.pressAction();
        QCOMPARE(pressed, 1);
        QVERIFY(!messages.showing());

        showAppToast(messages, QStringLiteral("Bestellung gesendet"), ToastType::Success);
        // The toast is dropped, not queued, so nothing waits. Its timer has to stop as well, or it
        // would close the urgent message before anyone pressed "OK".
        messages.showSnackBarFirst(urgent);
        QCOMPARE(messages.waiting(), 0);
        QVERIFY(!messages.autoCloseRunning());
    }

    // Messages about one matter (a payment being checked): the newer takes the older one's place,
    // shown or waiting behind another, and the older never comes back; others are left alone.
    void aMessageOfTheSameTopicTakesThePlace_data() {
        // The two rows differ only in whether an error covers the older message when the newer one
        // arrives.
        QTest::addColumn<bool>("olderWaiting");
        QTest::newRow("older shown") << false;
        QTest::newRow("older waiting behind an error") << true;
    }
    void aMessageOfTheSameTopicTakesThePlace() {
        QFETCH(bool, olderWaiting);
        MessageCenter messages;
        messages.showSnackBar(notice("QR-Bestellung an Tisch 5"));
        SnackBar wait = coloured("Zahlung wird noch geprüft", QColor(0xFB8C00));
        wait.action = SnackBarAction{QStringLiteral("OK"), {}};
        // The topic is compared, not shown. Both messages carry it, because `outcome` is made as a
        // copy of this one.
        wait.topic = QStringLiteral("checkout|mitte|t4");
        messages.showSnackBarFirst(wait);
        if (olderWaiting)
            messages.showSnackBarFirst(coloured("Drucker offline", QColor(0xE53935)));
        // Copies topic, action and colour; only the text differs, so the text tells the two apart
        // below.
        SnackBar outcome = wait;
        outcome.text = QStringLiteral("Geprüft: gebucht");
        messages.showSnackBarFirst(outcome);
        QCOMPARE(messages.message(), QStringLiteral("Geprüft: gebucht"));
        QStringList after;
        // The first dismiss takes away the outcome itself, so the list holds just what comes after
        // it. A returning "Zahlung wird noch geprüft" would show up here.
        for (messages.dismiss(); messages.showing(); messages.dismiss())
            after.append(messages.message());
        const QStringList expected = olderWaiting ? QStringList{"Drucker offline", "QR-Bestellung an Tisch 5"}
                                                  : QStringList{"QR-Bestellung an Tisch 5"};
        QCOMPARE(after, expected);
    }

    void toastClosesAfterItsDuration() {
        MessageCenter messages;
        // Connected before the toast is shown, so both changes are counted: one when it appears
        // and one when it closes. A third would mean a needless update of the view.
        QSignalSpy spy(&messages, &MessageCenter::currentChanged);
        messages.showToast(QStringLiteral("Kurz"), ToastType::Info, 30ms);
        QVERIFY(messages.showing());
        QTRY_VERIFY_WITH_TIMEOUT(!messages.showing(), 1000);
        QCOMPARE(spy.count(), 2);
    }

    void debouncerRunsOnlyTheLastAction() {
        // Each run restarts the 40 ms, so of the three calls in a row only the last may act.
        Debouncer debouncer(40ms);
        QStringList performed;
        debouncer.run([&] { performed << "a"; });
        debouncer.run([&] { performed << "b"; });
        debouncer.run([&] { performed << "c"; });
        // Nothing runs inside run() itself; the action needs the event loop, which has not turned
        // yet.
        QVERIFY(performed.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(performed, QStringList{"c"}, 1000);
        // Twice the delay: a timer left over from "a" or "b" would have fired by now and made the
        // list longer.
        QTest::qWait(80);
        QCOMPARE(performed, QStringList{"c"});

        debouncer.run([&] { performed << "d"; });
        // Dispose must drop "d", which is still pending; the wait gives it time to run if it did
        // not.
        debouncer.dispose();
        QTest::qWait(80);
        QCOMPARE(performed, QStringList{"c"});
    }
};

} // namespace tst_messages

// Creates the application object whose event loop the timers and the QTRY and qWait calls above
// depend on.
QTEST_MAIN(tst_messages::TestMessages)
#include "tst_messages.moc"
