// The one way a seat's cart is written, against the fake backend: two writes of one seat run one
// after the other, each from the cart as read in its turn, so both raises stay (a QR slip's and a
// reprinted slip's marks once ran in turns of their own and could write each other away); a
// raise of printed units writes only when its cart is still the seat's and something changed,
// with "checkout" or the status the cart has.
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

    void putCart(const QString &id, const QJsonArray &items, const QString &status = QStringLiteral("active")) {
        QJsonArray carts = backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", id},
                                 {"seatId", seat},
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
