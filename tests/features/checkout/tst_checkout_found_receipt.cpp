// The receipt printed after a booking whose reply was lost and which was then found in the order
// history is the receipt the reply would have printed: VAT per rate from the booked lines, the
// invoice's number and signature, the company's website and footer. A stored invoice whose lines
// carry no rate, and which holds no company settings, must not make it a lesser receipt.
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/utils/job_runner.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "features/checkout/checkout_screen_state.h"
#include "test_env.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace tst_checkout_found_receipt {

namespace {
const QString checkoutPath = QStringLiteral("/api/cart/checkout");

// The VAT lines of a receipt, styles removed ("MwSt 10%: € 2,26").
QStringList vatLines(const QStringList &receipt) {
    QStringList lines;
    for (QString line : receipt) {
        line.remove(QRegularExpression(QStringLiteral("^\\{[^}]*\\} ")));
        if (line.startsWith(QStringLiteral("MwSt")))
            lines.append(line.simplified());
    }
    return lines;
}
} // namespace

class TestCheckoutFoundReceipt : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<FakePrinter> receiptPrinter;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<CheckoutScreenState> state;

    FakeBackend &backend() { return env->backend(); }

    // Two Schnitzel at 10 % and three Pils at 20 % at the seat.
    void addCart(const QString &seat) {
        QJsonArray carts = backend().state().value("carts").toArray();
        const QJsonArray lines{
            QJsonObject{{"productId", "p-schnitzel"}, {"productName", "Wiener Schnitzel vom Kalb"}, {"quantity", 2},
                        {"price", 24.9}, {"tax", 10}},
            QJsonObject{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"}, {"quantity", 3},
                        {"price", 4.8}, {"tax", 20}}};
        carts.append(QJsonObject{{"id", "cart-" + seat}, {"seatId", "/seat/" + seat}, {"branchId", "/branch/mitte"},
                                 {"status", "checkout"}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", lines}});
        backend().state().insert("carts", carts);
    }

    // The seat paid in cash with "Bon drucken"; the receipt's lines once it has printed.
    QStringList payAndPrint(const QString &seat) {
        const qsizetype printedBefore = receiptPrinter->jobs().size();
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", seat, false));
        state = std::make_unique<CheckoutScreenState>();
        state->setPage(router->currentPage());
        state->bind(env->services());
        [&] { QTRY_VERIFY(state->contentView() == QLatin1String("content") && state->selectedPaymentMethod()); }();
        state->processPayment("print");
        [&] { QTRY_VERIFY_WITH_TIMEOUT(receiptPrinter->jobs().size() > printedBefore, 10000); }();
        [&] { QTRY_COMPARE(env->services().jobs().pending(), 0); }();
        const QList<QByteArray> jobs = receiptPrinter->jobs();
        QStringList lines;
        for (qsizetype i = printedBefore; i < jobs.size(); ++i)
            lines += decodeEscPosJob(jobs.at(i));
        return lines;
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
        receiptPrinter = std::make_unique<FakePrinter>();
        const quint16 port = receiptPrinter->start();
        QJsonArray branches = backend().state().value("branches").toArray();
        QJsonObject mitte = branches.first().toObject();
        mitte.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}, {"model", "tm-m30"}});
        branches.replace(0, mitte);
        backend().state().insert("branches", branches);
        backend().state().insert("cashRegisterId", "KASSE-MITTE-1"); // invoices carry a signature
        // A stored invoice as a backend may keep it: lines without a VAT rate, no company
        // settings (only the checkout's reply carries them).
        backend().route("GET", QStringLiteral("/api/pos/order/*"), [this](const FakeRequest &request) {
            for (const QJsonValue &value : backend().state().value("orders").toArray()) {
                QJsonObject invoice = value.toObject();
                if (invoice.value("id").toString() != request.params.value("*"))
                    continue;
                QJsonArray items;
                for (const QJsonValue &item : invoice.value("items").toArray()) {
                    QJsonObject line = item.toObject();
                    line.remove("taxRate");
                    items.append(line);
                }
                invoice.insert("items", items);
                invoice.remove("companySettings");
                return FakeResponse::json(invoice);
            }
            return FakeResponse::error(404, QStringLiteral("Rechnung nicht gefunden"));
        });
    }
    void cleanup() {
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        state.reset();
        router.reset();
        env.reset();
        receiptPrinter.reset();
    }

    void aFoundBookingPrintsTheReceiptTheReplyWouldHavePrinted() {
        addCart("t1");
        addCart("t3");
        const QStringList normal = payAndPrint("t1");
        QVERIFY(!QTest::currentTestFailed());

        backend().setFault(checkoutPath, FakeFault::droppedAfterActing());
        const QStringList found = payAndPrint("t3");
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(backend().requestsTo(checkoutPath).size(), 2);
        const QJsonObject invoice = backend().state().value("orders").toArray().first().toObject();
        QCOMPARE(invoice.value("seatId").toString(), QStringLiteral("/seat/t3"));

        // The same VAT lines, one per rate, as the normal checkout's receipt of the same cart.
        const QStringList vat = vatLines(normal);
        QCOMPARE(vat.size(), 3);
        QVERIFY2(vat.first().startsWith("MwSt gesamt"), qPrintable(vat.join('|')));
        QVERIFY2(vat.at(1).startsWith("MwSt 10%") && vat.at(2).startsWith("MwSt 20%"), qPrintable(vat.join('|')));
        QCOMPARE(vatLines(found).join(" | "), vat.join(" | "));

        // The invoice's number and signature, and the company's website and footer.
        const QString paper = found.join('\n');
        QVERIFY2(paper.contains(invoice.value("invoiceNumber").toString()), qPrintable(paper));
        QVERIFY2(paper.contains("www.gasthaus-kelvarion.example"), qPrintable(paper));
        QVERIFY2(paper.contains("Wir freuen uns auf Ihren nächsten Besuch."), qPrintable(paper));
        const QString signature = invoice.value("qrCodeData").toString();
        QVERIFY(!signature.isEmpty());
        QCOMPARE(found.filter(QRegularExpression("^<qr .*> ")).size(), 1);
        QVERIFY2(found.filter(QRegularExpression("^<qr .*> ")).first().endsWith(" " + signature), qPrintable(paper));
        QCOMPARE(normal.filter(QRegularExpression("^<qr .*> ")).size(), 1);
    }
};

} // namespace tst_checkout_found_receipt

QTEST_GUILESS_MAIN(tst_checkout_found_receipt::TestCheckoutFoundReceipt)
#include "tst_checkout_found_receipt.moc"
