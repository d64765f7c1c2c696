// A till killed while its whole-table move of Tisch 1 to Tisch 3 is on its way (the backend holds
// the request) and started again on the same files: both tables are held at once, with the time
// of the re-read, and read then (at once when the move had landed before the start); the move is
// never sent again. A move whose outcome could not be read (its re-reads failing past their bound)
// ends with a message that stays and asks "Zuerst prüfen" before the table is moved again; an
// answer given after the question's cause changed is not taken as the answer to what it is now.
#include "shared/widgets/confirm_dialog_state.h"
#include "table_move_fixture.h"
#include "core/utils/recheck_timers.h"

namespace tst_table_move_restart {

using namespace std::chrono_literals;
using namespace OrderRoad;
using namespace TableMoveRoad;

class TestTableMoveRestart : public TableMoveFixture {
    Q_OBJECT

private slots:
    void init() { setUpMoves(); }
    void cleanup() { tearDownRoad(); }

    // The till is killed while its move is on its way (the backend holds it) and started again
    // on the same files. It holds both tables at once, with the time of the re-read, and reads
    // them then (at once when the move had landed before the start); it never sends the move
    // again. What was on its way is held from its send: on the order screen and from the map.
    void aRestartInTheMiddleKeepsTheHold_data() {
        QTest::addColumn<QString>("from");   // order, map
        QTest::addColumn<QString>("landed"); // before the restart, after it, never
        for (const char *from : {"order", "map"}) {
            QTest::addRow("%s, moved before the restart: found at the start", from) << QString(from) << "before";
            QTest::addRow("%s, moved after the restart: found at the re-read", from) << QString(from) << "late";
            QTest::addRow("%s, never moved: not moved at the re-read", from) << QString(from) << "never";
        }
    }
    void aRestartInTheMiddleKeepsTheHold() {
        QFETCH(QString, from);
        QFETCH(QString, landed);
        // A till that waits 30 s for its reply: killed long before it gives up.
        backend().setFault(operationsPath, FakeFault::heldUntilActedOn());
        OrderScreenState *order = startTheMove(from, 30000ms);
        QTRY_COMPARE(operations(), 1);
        QTRY_VERIFY(order->moveBeingChecked());
        QCOMPARE(order->seatHoldText(), sendingText);
        QVERIFY(!order->canPay());
        bothTablesHeld(sendingText);
        QVERIFY(entryOnDisk());
        if (landed == "before")
            backend().actOnHeld();

        restartTheTill();
        // Sent at 12:00:00, a limit of 30 s: read again at 12:01:05.
        const QString wait =
            QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 wird noch geprüft – bitte bis 12:01:05 Uhr warten");
        if (landed == "before") {
            QTRY_COMPARE(shown().message(), moved);
            QVERIFY(!moveHolds("mitte", "t1"));
        } else {
            bothTablesHeld(wait);
            order = openOrderScreen();
            QCOMPARE(order->cartItemCount(), 2);
            takesNothingWhileChecked(order, wait);
            if (landed == "late")
                backend().actOnHeld();
            timers->advance(64s);
            QTest::qWait(50);
            QVERIFY(order->moveBeingChecked());
            QVERIFY(!messages.contains(moved) && !messages.contains(notMoved));
            timers->advance(2s);
            QTRY_VERIFY(!order->moveBeingChecked());
            QTRY_COMPARE(shown().message(), landed == "late" ? moved : notMoved);
            QTRY_VERIFY(!order->isLoadingCart());
            QCOMPARE(order->cartItemCount(), landed == "late" ? 0 : 2);
        }
        QCOMPARE(shown().actionLabel(), QStringLiteral("OK"));
        QCOMPARE(seatOf("cart-t1"), landed == "never" ? QStringLiteral("/seat/t1") : QStringLiteral("/seat/t3"));
        QCOMPARE(operations(), 1);
        QVERIFY(!entryOnDisk());
    }

    // One message per move: the wait, then whatever is known last takes its place (where the cart
    // is, the end of its checks at the bound, or a change of server), and nothing about the move
    // waits behind it.
    void oneMessagePerMove_data() {
        QTest::addColumn<QString>("then"); // outcome, bound, server
        QTest::newRow("the outcome") << "outcome";
        QTest::newRow("the bound") << "bound";
        QTest::newRow("a change of server") << "server";
    }
    void oneMessagePerMove() {
        QFETCH(QString, then);
        backend().setFault(operationsPath, FakeFault::heldUntilActedOn());
        OrderScreenState *order = startTheMove("order");
        QTRY_VERIFY(shown().message().startsWith("Fehler beim Umbuchen: Keine eindeutige Antwort vom Server."));
        QTRY_VERIFY(!order->isLoadingCart());
        if (then == "outcome") {
            backend().actOnHeld();
            timers->advance(6s);
            QTRY_COMPARE(shown().message(), moved);
        } else if (then == "bound") {
            backend().setFault(cartPath, FakeFault::answering(503));
            timers->advance(6s);
            timers->advance(10min);
            QTRY_COMPARE(shown().message(), QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 konnte nicht geprüft "
                                                           "werden – bitte unter „Rechnungen“ prüfen"));
            backend().clearFault(cartPath);
        } else {
            app().apiConfig().customServerUrl = QStringLiteral("http://127.0.0.1:9");
            emit app().serverChanged();
            QCOMPARE(shown().message(),
                     QStringLiteral("Nicht geprüft, weil der Server gewechselt wurde: Umbuchen von Tisch 1 zu Tisch 3. Ob "
                                    "gebucht wurde, ist unbekannt – bitte auf dem Server ") +
                         backend().baseUrl() + QStringLiteral(" unter „Rechnungen“ prüfen."));
        }
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(shown().waiting(), 0);
    }

    // A move whose re-reads kept failing ends unchecked with a message that stays; its table
    // then asks "Zuerst prüfen" before it is moved again. "Abbrechen" sends nothing, "Geprüft"
    // ends the entry and the move goes. An answer given after the entry ended meanwhile sends
    // nothing; one given after it changed asks anew.
    void aMoveThatCouldNotBeCheckedAsksFirst_data() {
        QTest::addColumn<QString>("meanwhile"); // what happens to the entry while staff are asked
        QTest::newRow("nothing: Geprüft lets the move go") << "nothing";
        QTest::newRow("ended: the answer sends nothing") << "ended";
        QTest::newRow("changed: asked anew") << "changed";
    }
    void aMoveThatCouldNotBeCheckedAsksFirst() {
        QFETCH(QString, meanwhile);
        backend().setFault(operationsPath, FakeFault::heldUntilActedOn());
        OrderScreenState *order = startTheMove("order");
        QTRY_VERIFY(shown().message().startsWith("Fehler beim Umbuchen: Keine eindeutige Antwort vom Server."));
        QTRY_VERIFY(!order->isLoadingCart());
        backend().setFault(cartPath, FakeFault::answering(503));
        timers->advance(6s);
        QTest::qWait(100);
        QVERIFY(order->moveBeingChecked());
        timers->advance(10min);
        // Before the requests started by the bound go out: the table is read again as it is.
        backend().clearFault(cartPath);
        backend().clearFault(operationsPath);
        QTRY_VERIFY(!order->moveBeingChecked());
        QTRY_COMPARE(shown().message(), QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 konnte nicht geprüft "
                                                       "werden – bitte unter „Rechnungen“ prüfen"));
        QTRY_VERIFY(!order->isLoadingCart());
        QCOMPARE(order->cartItemCount(), 2);

        order->openTransferDialog();
        ConfirmDialogState *question = nullptr;
        QTRY_VERIFY((question = app().dialogs().top<ConfirmDialogState>()) != nullptr);
        QCOMPARE(question->title(), QStringLiteral("Zuerst prüfen"));
        QVERIFY2(question->text().contains("„Umbuchen von Tisch 1 zu Tisch 3“"), qPrintable(question->text()));
        const QString until = RecheckTimers::minuteText(app().unsettledRequests().find(entryKey)->askingSince);
        QVERIFY2(question->text().contains("(die Kasse konnte es bis " + until + " Uhr nicht prüfen)"),
                 qPrintable(question->text()));
        question->cancel();
        QTest::qWait(50);
        QVERIFY(!app().dialogs().top());
        QVERIFY(app().unsettledRequests().find(entryKey));

        order->openTransferDialog();
        QTRY_VERIFY((question = app().dialogs().top<ConfirmDialogState>()) != nullptr);
        if (meanwhile == "ended") {
            QVERIFY(app().unsettledRequests().settle(entryKey));
        } else if (meanwhile == "changed") {
            UnsettledRequest entry = *app().unsettledRequests().find(entryKey);
            entry.askReason = UnsettledRequest::AskReason::otherServer;
            QVERIFY(app().unsettledRequests().write(entry));
        }
        question->confirm();
        if (meanwhile == "ended") {
            QTest::qWait(50);
            QVERIFY(!app().dialogs().top());
            QCOMPARE(operations(), 1);
            return;
        }
        if (meanwhile == "changed") {
            ConfirmDialogState *again = nullptr;
            QTRY_VERIFY((again = app().dialogs().top<ConfirmDialogState>()) != nullptr && again != question);
            QVERIFY(again->text().contains("Server gewechselt"));
            QVERIFY(app().unsettledRequests().find(entryKey));
            again->confirm();
        }
        QTRY_VERIFY(app().dialogs().top<SeatPickerDialogState>());
        QVERIFY(!app().unsettledRequests().find(entryKey));
        app().dialogs().top<SeatPickerDialogState>()->choose("/seat/t3", "Tisch 3");
        QTRY_COMPARE(operations(), 2);
        QTRY_COMPARE(seatOf("cart-t1"), QStringLiteral("/seat/t3"));
        QTRY_VERIFY(location().startsWith("/map/mitte"));
    }
};

} // namespace tst_table_move_restart

QTEST_MAIN(tst_table_move_restart::TestTableMoveRestart)
#include "tst_table_move_restart.moc"
