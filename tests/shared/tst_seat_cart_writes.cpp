// The one way a seat's cart is written, against the fake backend: two writes of one seat run one
// after the other, each from the cart as read in its turn, so both raises stay (a QR slip's and a
// reprinted slip's marks once ran in turns of their own and could write each other away); a
// raise of printed units writes only when its cart is still the seat's and something changed,
// with "checkout" or the status the cart has. A seat's turns are one whichever form of its id a
// caller has, and two opposite moves of two seats both end.
#include "core/utils/job_runner.h"
#include "shared/cart/seat_cart_writes.h"
#include "test_env.h"

#include <QJsonArray>

namespace tst_seat_cart_writes {

namespace {
const QString cartPath = QStringLiteral("/api/pos/cart");
const QString seat = QStringLiteral("/seat/t4");

QJsonObject colaLine(int quantity, int printed) {
    return QJsonObject{{"productId", "p-cola"}, {"productName", "Cola"},       {"price", 3.9},
                       {"quantity", quantity},  {"printedQuantity", printed}, {"tax", 19}};
}

// One more unit of the first line counted printed, as a slip's marks count it.
QList<CartItem> oneMorePrinted(QList<CartItem> lines) {
    if (!lines.isEmpty() && lines[0].printedQuantity.value_or(0) < lines[0].quantity)
        lines[0].printedQuantity = lines[0].printedQuantity.value_or(0) + 1;
    return lines;
}
} // namespace

class TestSeatCartWrites : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    FakeBackend &backend() { return env->backend(); }
    SeatCartWrites &writes() { return SeatCartWrites::of(env->services()); }

    void putCart(const QString &id, const QJsonArray &items, const QString &status = QStringLiteral("active"),
                 const QString &atSeat = seat) {
        QJsonArray carts = backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", id},
                                 {"seatId", atSeat},
                                 {"status", status},
                                 {"items", items},
                                 {"createdAt", "2026-12-14T11:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T11:00:00.000Z"}});
        backend().state()["carts"] = carts;
    }

    QJsonObject storedCart(const QString &id) {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["id"].toString() == id)
                return cart.toObject();
        }
        return {};
    }

    QStringList cartRequests() {
        QStringList methods;
        for (const FakeRequest &request : backend().requestsTo(cartPath))
            methods.append(QString::fromLatin1(request.method));
        return methods;
    }

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() {
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        env.reset();
    }

    // Both raises start at once; the reads are slow, so that without turns both would read the
    // cart before either saved, and the second save would write the first raise away.
    void oneSeatOneWriteAtATime() {
        putCart(QStringLiteral("c4"), {colaLine(4, 0)});
        backend().setFault(cartPath, FakeFault::delayed(300), "GET");
        QCoro::Task<SeatCartWrites::Raised> first = writes().raisePrinted(
            seat, QStringLiteral("c4"), oneMorePrinted, SeatCartWrites::MarkStatus::asStored, QStringLiteral("Test"));
        QCoro::Task<SeatCartWrites::Raised> second = writes().raisePrinted(
            seat, QStringLiteral("c4"), oneMorePrinted, SeatCartWrites::MarkStatus::checkout, QStringLiteral("Test"));
        QCOMPARE(await(std::move(first)), SeatCartWrites::Raised::written);
        QCOMPARE(await(std::move(second)), SeatCartWrites::Raised::written);
        QCOMPARE(storedCart(QStringLiteral("c4"))["items"][0]["printedQuantity"].toInt(), 2);
        QCOMPARE(cartRequests(), (QStringList{"GET", "PUT", "GET", "PUT"}));
    }

    // A clear of the seat waits for the raise in front of it, whichever form of the seat's id it
    // was given: it never lands between the raise's read and its save.
    void writeTurnOneForEitherForm_data() {
        QTest::addColumn<QString>("clearedSeat");
        QTest::newRow("bare key") << "t4";
        QTest::newRow("prefixed id") << "/seat/t4";
    }
    void writeTurnOneForEitherForm() {
        QFETCH(QString, clearedSeat);
        putCart(QStringLiteral("c4"), {colaLine(4, 0)});
        backend().setFault(cartPath, FakeFault::delayed(300), "GET");
        QCoro::Task<SeatCartWrites::Raised> raising = writes().raisePrinted(
            seat, QStringLiteral("c4"), oneMorePrinted, SeatCartWrites::MarkStatus::asStored, QStringLiteral("Test"));
        QCoro::Task<> clearing = writes().clearSeat(clearedSeat, QStringLiteral("Test"));
        QCOMPARE(await(std::move(raising)), SeatCartWrites::Raised::written);
        await(std::move(clearing));
        QStringList order;
        for (const FakeRequest &request : backend().requests()) {
            if (request.path.startsWith(cartPath))
                order.append(request.path.endsWith(QStringLiteral("/clear-seat")) ? QStringLiteral("clear")
                                                                                  : QString::fromLatin1(request.method));
        }
        QCOMPARE(order, (QStringList{"GET", "PUT", "clear"}));
    }

    // The print turn likewise: one entered with either form holds back the other.
    void printTurnOneForEitherForm_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("prefixed, then bare") << "/seat/t4" << "t4";
        QTest::newRow("bare, then prefixed") << "t4" << "/seat/t4";
    }
    void printTurnOneForEitherForm() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        std::shared_ptr<TurnGate::Pass> held = await(writes().enterPrintTurn(first));
        QVERIFY(held);
        QCoro::Task<std::shared_ptr<TurnGate::Pass>> next = writes().enterPrintTurn(second);
        QCoreApplication::processEvents();
        QVERIFY(!next.isReady());
        held.reset();
        QVERIFY(await(std::move(next)));
    }

    // Two moves of two seats in opposite directions, started at once on one till: each takes both
    // seats' turns in the same order, so the second runs after the first and neither waits for a
    // turn the other holds.
    void oppositeMovesOfTwoSeatsBothEnd() {
        putCart(QStringLiteral("c4"), {colaLine(2, 0)});
        putCart(QStringLiteral("c5"), {colaLine(1, 0)}, QStringLiteral("active"), QStringLiteral("/seat/t5"));
        const QString operations = QStringLiteral("/api/pos/cart-operations");
        backend().setFault(operations, FakeFault::delayed(200), "POST");
        QCoro::Task<> there = writes().transferTable(QStringLiteral("/branch/mitte"), std::nullopt, std::nullopt, seat,
                                                     QStringLiteral("s1"), QStringLiteral("/seat/t5"), QStringLiteral("Test"));
        QCoro::Task<> back = writes().transferTable(QStringLiteral("/branch/mitte"), std::nullopt, std::nullopt,
                                                    QStringLiteral("t5"), QStringLiteral("s1"), QStringLiteral("t4"),
                                                    QStringLiteral("Test"));
        await(std::move(there));
        await(std::move(back));
        QCOMPARE(backend().requestsTo(operations).size(), 2);
        // The first joined t4's lines to t5's cart, the second took that cart back to t4.
        QVERIFY(storedCart(QStringLiteral("c4")).isEmpty());
        const QJsonObject moved = storedCart(QStringLiteral("c5"));
        QCOMPARE(moved["seatId"].toString(), seat);
        QCOMPARE(moved["items"].toArray().size(), 2);
    }

    void raiseWritesOnlyWhatChanged_data() {
        QTest::addColumn<QString>("cartId");
        QTest::addColumn<int>("printed");
        QTest::addColumn<bool>("checkout");
        QTest::addColumn<int>("raised");
        QTest::addColumn<QString>("savedStatus"); // empty: nothing saved
        QTest::newRow("with checkout") << "c4" << 0 << true << int(SeatCartWrites::Raised::written) << "checkout";
        QTest::newRow("with the cart's status") << "c4" << 0 << false << int(SeatCartWrites::Raised::written) << "active";
        QTest::newRow("nothing left to count") << "c4" << 4 << true << int(SeatCartWrites::Raised::unchanged) << "";
        QTest::newRow("another cart at the seat") << "c3" << 0 << true << int(SeatCartWrites::Raised::otherCart) << "";
    }
    void raiseWritesOnlyWhatChanged() {
        QFETCH(QString, cartId);
        QFETCH(int, printed);
        QFETCH(bool, checkout);
        QFETCH(int, raised);
        QFETCH(QString, savedStatus);
        putCart(QStringLiteral("c4"), {colaLine(4, printed)});
        const SeatCartWrites::Raised outcome = await(writes().raisePrinted(
            seat, cartId, oneMorePrinted,
            checkout ? SeatCartWrites::MarkStatus::checkout : SeatCartWrites::MarkStatus::asStored, QStringLiteral("Test")));
        QCOMPARE(int(outcome), raised);
        const QList<FakeRequest> requests = backend().requestsTo(cartPath);
        QCOMPARE(requests.size(), savedStatus.isEmpty() ? 1 : 2);
        if (!savedStatus.isEmpty())
            QCOMPARE(requests.last().jsonObject().value("status").toString(), savedStatus);
    }
};

} // namespace tst_seat_cart_writes

QTEST_GUILESS_MAIN(tst_seat_cart_writes::TestSeatCartWrites)
#include "tst_seat_cart_writes.moc"
