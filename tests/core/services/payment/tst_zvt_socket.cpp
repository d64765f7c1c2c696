/*
 * Drives a single ZvtSocket against a scripted terminal on the loopback address. Each test queues
 * the terminal's replies, starts an operation, awaits its result and then compares the commands
 * that reached the terminal. init() gives every test a fresh, connected pair. Several tests also
 * measure elapsed time, so the delays in the scripts and the limits passed to the socket belong
 * together and must be changed together.
 */
#include "core/services/payment/zvt/zvt_commands.h"
#include "core/services/payment/zvt/zvt_error.h"
#include "core/services/payment/zvt/zvt_socket.h"
#include "scripted_zvt_terminal.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QTest>

namespace tst_zvt_socket {

using namespace std::chrono_literals;
using Step = ZvtTerminalStep;
using T = ScriptedZvtTerminal;

// The connection alone: answers, time-outs, and operations that outlive their socket.
class TestZvtSocket : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedZvtTerminal> terminal;
    std::unique_ptr<ZvtSocket> socket;

    static ZvtFrame sale() { return Zvt::buildAuthorisationSale(1234); }

private slots:
    void init() {
        terminal = std::make_unique<ScriptedZvtTerminal>();
        QVERIFY(terminal->start() != 0);
        socket = std::make_unique<ZvtSocket>(QStringLiteral("127.0.0.1"), terminal->serverPort());
        await(socket->connect(2s));
        QVERIFY(socket->isConnected());
    }
    void cleanup() {
        // The socket goes before its terminal, so that tearing down does not run through the case
        // of a connection closed by the other side.
        socket.reset();
        terminal.reset();
    }

    void exchangeReturnsTheFirstAnswerAndAcknowledgesAllButAnAck() {
        // The script serves one registration only. The second one below gets the terminal's usual
        // reply, an acknowledgement followed by a completion.
        terminal->queueRegistrationReply({Step::send(T::refusal(0x00))});
        const std::optional<ZvtFrame> refused = await(socket->exchange(Zvt::buildRegistration(QStringLiteral("000000")), 1s));
        QVERIFY(refused);
        QCOMPARE(refused->commandText(), QStringLiteral("84 00"));
        // exchange() can return before the socket's own acknowledgement has reached the terminal,
        // so the comparison is retried for a while.
        QTRY_COMPARE(terminal->receivedCommands(), (QStringList{"06 00", "80 00"}));

        const std::optional<ZvtFrame> accepted = await(socket->exchange(Zvt::buildRegistration(QStringLiteral("000000")), 1s));
        QVERIFY(accepted && Zvt::isAck(*accepted));
        // The registration's end came with it and waits for the one who asks.
        const std::optional<ZvtFrame> end = await(socket->awaitEnd(1s));
        QVERIFY(end && Zvt::isCompletion(*end));
        // The terminal's acknowledgement is not answered; the last "80 00" belongs to the
        // completion.
        QTRY_COMPARE(terminal->receivedCommands(), (QStringList{"06 00", "80 00", "06 00", "80 00"}));
    }

    void exchangeGivesNothingWhenTheTerminalIsSilent() {
        terminal->queueRegistrationReply({});
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!await(socket->exchange(Zvt::buildRegistration(QStringLiteral("000000")), 200ms)));
        // Slightly less than the 200 ms limit, to allow for a timer that fires a little early.
        QVERIFY(elapsed.elapsed() >= 190);
    }

    void framesOfOneReadArriveInOrder() {
        // All four frames go out in a single write. The three after the acknowledgement are each
        // answered, which gives three times "80 00".
        terminal->queueSaleReply({Step::send(T::ack() + T::status() + T::printLine(QStringLiteral("x")) + T::completion())});
        const std::optional<ZvtFrame> end = await(socket->runTransaction(sale(), 1s));
        QVERIFY(end && Zvt::isCompletion(*end));
        QTRY_COMPARE(terminal->receivedCommands(), (QStringList{"06 01", "80 00", "80 00", "80 00"}));
    }

    void operationsNeedAConnection() {
        socket->dispose();
        QVERIFY(!socket->isConnected());
        QVERIFY_THROWS_EXCEPTION(ZvtStateError, await(socket->runTransaction(sale(), 1s)));
        QVERIFY_THROWS_EXCEPTION(ZvtStateError, await(socket->exchange(Zvt::buildAck(), 1s)));
    }

    void aRefusedConnectionThrows() {
        // The port is read while the terminal still exists; once it is gone, nobody listens there.
        const quint16 port = terminal->serverPort();
        terminal.reset();
        ZvtSocket nowhere(QStringLiteral("127.0.0.1"), port);
        QVERIFY_THROWS_EXCEPTION(ZvtError, await(nowhere.connect(2s)));
        QVERIFY(!nowhere.isConnected());
    }

    void aTransactionEndsWhenItsSocketGoes_data() {
        QTest::addColumn<bool>("deleteSocket");
        QTest::newRow("disposed") << false;
        QTest::newRow("deleted") << true;
    }
    void aTransactionEndsWhenItsSocketGoes() {
        QFETCH(bool, deleteSocket);
        // The completion comes after the socket has surely gone, on a loaded machine too.
        terminal->queueSaleReply({Step::send(T::ack()), Step::send(T::completion(), 1500ms)});
        // The task is kept and not awaited yet, so that the test can act while the transaction is
        // under way.
        QCoro::Task<std::optional<ZvtFrame>> running = socket->runTransaction(sale(), 5s);
        // The sale must have reached the terminal first; otherwise the socket might go before the
        // transaction waits for anything.
        QTRY_VERIFY(terminal->receivedCommands().contains(QStringLiteral("06 01")));
        if (deleteSocket)
            socket.reset();
        else
            socket->dispose();
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!await(std::move(running)));
        // Well below both the completion at 1500 ms and the limit of 5 s, so only the loss of the
        // socket can have ended the wait.
        QVERIFY(elapsed.elapsed() < 1000);
        // Keeps the event loop running past the 1500 ms, so a callback into the deleted socket
        // would show up within this test.
        QTest::qWait(1700); // the terminal's late completion finds nobody
    }

    void aTransactionEndsWhenTheTerminalCloses() {
        terminal->queueSaleReply({Step::send(T::ack()), Step::closeConnection(50ms)});
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!await(socket->runTransaction(sale(), 5s)));
        QVERIFY(elapsed.elapsed() < 1000);
        QVERIFY(!socket->isConnected());
        await(socket->connect(2s)); // and it can be opened again
        QVERIFY(socket->isConnected());
        // The count covers all connections so far: the one from init() and the reopened one.
        QCOMPARE(terminal->connectionCount(), 2);
    }
};

} // namespace tst_zvt_socket

QTEST_GUILESS_MAIN(tst_zvt_socket::TestZvtSocket)
#include "tst_zvt_socket.moc"
