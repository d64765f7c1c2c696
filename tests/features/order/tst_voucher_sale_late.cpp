// A voucher sale the backend books after the till stopped waiting (held past the till's limit):
// told as unknown, never sold a second time before it can no longer land, and handed over by the
// till's own look at that time, also after staff have left the voucher screen: the code in a
// message that stays, the voucher receipt printed, the gate closed.
#include "core/dialogs/dialog_service.h"
#include "core/config/api_config.h"
#include "core/network/api_client.h"
#include "features/order/voucher_sale_state.h"
#include "order_road_fixture.h"
#include "shared/widgets/checked_first_gates.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "shared/widgets/info_dialog_state.h"

namespace tst_voucher_sale_late {

using namespace std::chrono_literals;

namespace {
const QString sellPath = QStringLiteral("/api/pos/voucher/sell");
const QString historyPath = QStringLiteral("/api/pos/orders/mitte");
} // namespace

class TestVoucherSaleLate : public OrderRoadFixture {
    Q_OBJECT

    std::unique_ptr<FakePrinter> receiptPrinter;

    int sales() { return backend().requestsTo(sellPath).size(); }
    bool gateOpen() {
        return CheckedFirstGates::of(app()).isOpen(CheckedFirstGates::keyOf(QStringLiteral("voucher-sale"), "mitte"));
    }
    QString paper() {
        QStringList lines;
        for (const QByteArray &job : receiptPrinter->jobs())
            lines += decodeEscPosJob(job);
        return lines.join('\n');
    }

    // The voucher screen with its methods loaded and 25 € typed; the sale's reply never comes
    // and the backend books it only when the test says so.
    VoucherSaleState *sellHeld() {
        OrderScreenState *state = open({}, "special-voucher-mitte");
        VoucherSaleState *sale = state->voucherSale();
        [&] { QTRY_VERIFY(sale->selectedPaymentMethod()); }();
        app().apiClient().setTimeouts(5s, 1s);
        backend().setFault(sellPath, FakeFault::heldUntilActedOn(), "POST");
        sale->setAmountText("25");
        sale->sell();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!sale->isSellingVoucher(), 10000); }();
        return sale;
    }

private slots:
    void init() {
        setUpRoad();
        useFakeTimers(app());
        receiptPrinter = std::make_unique<FakePrinter>();
        const quint16 port = receiptPrinter->start();
        QJsonArray branches = backend().state().value("branches").toArray();
        QJsonObject mitte = branches.first().toObject();
        mitte.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}, {"model", "tm-m30"}});
        branches.replace(0, mitte);
        backend().state().insert("branches", branches);
    }
    void cleanup() {
        tearDownRoad();
        receiptPrinter.reset();
    }

    void aSaleBookedLateIsFoundAndHandedOver() {
        VoucherSaleState *sale = sellHeld();
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(sales(), 1);
        QVERIFY(sale->lastVoucherCodeText().isEmpty());
        // The till's limit is 1 s here: it looks again 2 × 1 s + 5 s after the send.
        const QString until = env->clock().now().addSecs(7).toLocalTime().time().toString("HH:mm:ss");
        QTRY_VERIFY2(!messages.filter("Fehler beim Gutscheinverkauf: Der Gutschein wurde eventuell trotzdem verkauft. "
                                      "Um " + until + " Uhr sieht die Kasse noch einmal")
                          .isEmpty(),
                     qPrintable(messages.join('|')));
        QVERIFY(receiptPrinter->jobs().isEmpty());
        QVERIFY(gateOpen());

        // Staff looked under "Rechnungen" and found nothing yet: "Geprüft" looks again and says
        // until when to wait; no second sale goes out.
        const int historyReads = backend().requestsTo(historyPath).size();
        sale->sell();
        QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>());
        QCOMPARE(app().dialogs().top<ConfirmDialogState>()->title(), QStringLiteral("Zuerst prüfen"));
        app().dialogs().top<ConfirmDialogState>()->confirm();
        QTRY_VERIFY(app().dialogs().top<InfoDialogState>());
        const QString wait = app().dialogs().top<InfoDialogState>()->text();
        QVERIFY2(wait.contains("bitte bis " + until + " Uhr warten"), qPrintable(wait));
        app().dialogs().top<InfoDialogState>()->close(true);
        QTRY_VERIFY(!sale->isSellingVoucher());
        QCOMPARE(sales(), 1);
        QCOMPARE(backend().requestsTo(historyPath).size(), historyReads + 1);
        QVERIFY(gateOpen());

        // The backend books the held sale late, and staff leave the voucher screen.
        backend().actOnHeld();
        const QJsonArray sold = backend().state().value("voucherSales").toArray();
        QCOMPARE(sold.size(), 1);
        const QString code = sold.first()["code"].toString();
        const QString invoice = sold.first()["invoiceNumber"].toString();
        router.reset();
        QTRY_COMPARE(app().jobs().pending(), 0);
        timers->advance(6s); // not yet the time
        QCOMPARE(backend().requestsTo(historyPath).size(), historyReads + 1);

        // At the time the till looks by itself: the code in a message that stays, the receipt.
        timers->advance(1s);
        QTRY_VERIFY2(!messages.filter("Gutschein-Code: " + code).isEmpty(), qPrintable(messages.join('|')));
        const QString handedOver = messages.filter("Gutschein-Code: " + code).last();
        QVERIFY2(handedOver.startsWith("Geprüft: Der Gutschein über €25,00 wurde verkauft, obwohl die Antwort "
                                       "ausblieb (Rechnung " + invoice + ")."),
                 qPrintable(handedOver));
        QVERIFY2(handedOver.endsWith("\n✅ Bon wurde gedruckt"), qPrintable(handedOver));
        QCOMPARE(app().messages().actionLabel(), QStringLiteral("OK")); // stays until staff close it
        // It took the place of the wait's message, which does not come back.
        app().messages().dismiss();
        QVERIFY2(!app().messages().message().contains("eventuell trotzdem verkauft"),
                 qPrintable(app().messages().message()));
        QVERIFY2(paper().contains("Gutschein-Code: " + code), qPrintable(paper()));
        QVERIFY2(paper().contains("25,00"), qPrintable(paper()));
        QVERIFY(!gateOpen());
        QCOMPARE(sales(), 1);
        QCOMPARE(receiptPrinter->jobs().size(), 1);
    }

    // One message per sale: the unknown outcome, then whatever is known last takes its place (the
    // sale found, the end of its checks at the bound, or a change of server), and nothing about
    // the sale waits behind it.
    void oneMessagePerSale_data() {
        QTest::addColumn<QString>("then"); // outcome, bound, server
        QTest::newRow("the outcome") << "outcome";
        QTest::newRow("the bound") << "bound";
        QTest::newRow("a change of server") << "server";
    }
    void oneMessagePerSale() {
        QFETCH(QString, then);
        sellHeld();
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(app().messages().message().startsWith("Fehler beim Gutscheinverkauf: "));
        if (then == "outcome") {
            backend().actOnHeld();
            timers->advance(7s);
            QTRY_VERIFY2(app().messages().message().startsWith("Geprüft: Der Gutschein über €25,00 wurde verkauft"),
                         qPrintable(app().messages().message()));
        } else if (then == "bound") {
            backend().setFault(historyPath, FakeFault::answering(503), "GET");
            timers->advance(7s);
            timers->advance(10min);
            QTRY_COMPARE(app().messages().message(),
                         QStringLiteral("Gutscheinverkauf über €25,00 konnte nicht geprüft werden – bitte unter "
                                        "„Rechnungen“ prüfen"));
        } else {
            app().apiConfig().customServerUrl = QStringLiteral("http://127.0.0.1:9");
            emit app().serverChanged();
            QCOMPARE(app().messages().message(),
                     QStringLiteral("Nicht geprüft, weil der Server gewechselt wurde: Gutscheinverkauf über €25,00. Ob "
                                    "gebucht wurde, ist unbekannt – bitte auf dem Server ") +
                         backend().baseUrl() + QStringLiteral(" unter „Rechnungen“ prüfen."));
        }
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(app().messages().waiting(), 0);
    }

    // Nothing landed by the time: the till says so, and the next sale asks first and then sells
    // once.
    void aSaleThatNeverLandsIsSaidAndCanBeSoldAgain() {
        VoucherSaleState *sale = sellHeld();
        QVERIFY(!QTest::currentTestFailed());
        timers->advance(7s);
        QTRY_VERIFY2(!messages.filter("Der Gutschein über €25,00 ist unter „Rechnungen“ nicht zu finden")
                          .isEmpty(),
                     qPrintable(messages.join('|')));
        QVERIFY(gateOpen());
        backend().clearFault(sellPath);
        sale->sell();
        QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>());
        app().dialogs().top<ConfirmDialogState>()->confirm();
        QTRY_VERIFY(!sale->isSellingVoucher());
        QCOMPARE(sales(), 2);
        QVERIFY(!sale->lastVoucherCodeText().isEmpty());
        QVERIFY(!gateOpen());
        QTRY_COMPARE(receiptPrinter->jobs().size(), 1); // the second sale's
    }
};

} // namespace tst_voucher_sale_late

QTEST_GUILESS_MAIN(tst_voucher_sale_late::TestVoucherSaleLate)
#include "tst_voucher_sale_late.moc"
