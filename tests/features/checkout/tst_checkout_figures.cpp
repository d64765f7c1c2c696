// Screen and paper agree: for carts of one and of several VAT rates, with sides, deposits, a
// voucher and a split part, the checkout's preview adds up, the backend books the same subtotal,
// VAT and total, and the printed receipt's VAT lines (read back from the printer's bytes) are the
// preview's rows, with a voucher shown as a payment under the total.
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/services/network_printing.h"
#include "core/services/printer_preference_keys.h"
#include "core/utils/job_runner.h"
#include "core/utils/preferences_store.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "fake_timer_source.h"
#include "features/checkout/checkout_screen_state.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <limits>

namespace tst_checkout_figures {

using namespace std::chrono_literals;

namespace {

// A negative `price` is allowed and makes the side a deduction, as the "ohne Pommes" side below
// does with -1.0.
QJsonObject side(const QString &id, const QString &name, double price) {
    return QJsonObject{{"id", id}, {"name", name}, {"price", price}};
}

// `price` is gross, with the VAT inside it, and `tax` is its rate in percent. A line without sides
// gets no "sides" key at all, which is what `parkedLine` tests for.
QJsonObject cartLine(const QString &productId, const QString &name, double price, int quantity, double tax,
                     const QJsonArray &sides = {}) {
    QJsonObject line{{"productId", productId}, {"productName", name}, {"quantity", quantity}, {"price", price},
                     {"tax", tax}};
    if (!sides.isEmpty())
        line.insert("sides", sides);
    return line;
}

// The same line as the split bill parks it for the checkout.
QJsonObject parkedLine(const QJsonObject &line, int quantity) {
    // The parked form uses other keys: "productName" becomes "name" and "sides" becomes
    // "selectedSides". The quantity is passed in because a split may take only some of the pieces,
    // such as 1 of 2 Schnitzel.
    QJsonObject parked{{"productId", line["productId"]}, {"name", line["productName"]}, {"quantity", quantity},
                       {"price", line["price"]}, {"tax", line["tax"]}};
    if (line.contains("sides"))
        parked.insert("selectedSides", line["sides"]);
    return parked;
}

// Cents of a money text as the screen ("€19,27", "-€10,00", "€-3,00") or the paper ("€ 19,27",
// "€ -1,00") writes it: the last amount in the text.
qint64 centsIn(const QString &text) {
    // The minus may stand before or after the euro sign, so each place has its own capture. The
    // digits must run unbroken up to the comma, so an amount with a thousands dot does not match.
    static const QRegularExpression amount(QStringLiteral("(-?)€ ?(-?)(\\d+),(\\d\\d)"));
    QRegularExpressionMatch last;
    for (const QRegularExpressionMatch &match : amount.globalMatch(text))
        last = match;
    // The smallest qint64 stands for "no amount". Returning 0 instead could let a missing line
    // pass for a real zero, while this value differs from any amount on a bill.
    if (!last.hasMatch()) {
        qWarning() << "no amount in" << text;
        return std::numeric_limits<qint64>::min();
    }
    const qint64 cents = last.captured(3).toLongLong() * 100 + last.captured(4).toLongLong();
    // A minus in either place makes the result negative: "€-3,00" gives 3 * 100 + 0 = 300,
    // returned as -300.
    return last.captured(1).isEmpty() && last.captured(2).isEmpty() ? cents : -cents;
}

// Rounds instead of truncating, since a decimal amount is seldom exact in binary: 4.35 * 100 comes
// out just below 435 and a cast would give 434.
qint64 cents(double amount) { return std::llround(amount * 100); }

// The printed line that starts with `label` (after any style mark), or an empty text.
QString paperLine(const QStringList &paper, const QString &label) {
    static const QRegularExpression style(QStringLiteral("^\\{[^}]*\\} "));
    for (const QString &line : paper) {
        QString text = line;
        text.remove(style);
        if (text.startsWith(label))
            return text;
    }
    return {};
}

} // namespace

// Each data row runs in its own environment. A row stores its cart, opens the checkout, notes the
// preview in cents, pays, and then holds the booked invoice and the decoded print job against
// those notes. Whole cents are compared throughout, so no tolerance is needed.
class TestCheckoutFigures : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<CheckoutScreenState> state;

    AppServices &app() { return env->services(); }
    FakeBackend &backend() { return env->backend(); }

    // The array is a copy, so it has to be put back after the append. The cart's id, seat and
    // branch match the route in `open` and the parked split in the test.
    void addCart(const QJsonArray &items) {
        QJsonArray carts = backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-t1"}, {"seatId", "/seat/t1"}, {"branchId", "/branch/mitte"},
                                 {"status", "checkout"}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", items}});
        backend().state().insert("carts", carts);
    }

    // The cart, and for a split the parked part, must be stored before this call, because binding
    // starts the loading.
    CheckoutScreenState *open(bool split) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", "t1", split));
        state = std::make_unique<CheckoutScreenState>();
        state->setPage(router->currentPage());
        state->bind(app());
        // On failure QTRY_VERIFY executes a bare return, which does not compile in a function that
        // returns a pointer, hence the lambda. A timeout therefore ends only the lambda, and
        // `open` still returns the state. Waiting for the payment method matters because paying
        // follows.
        [&] { QTRY_VERIFY(state->contentView() != "loading" && state->selectedPaymentMethod().has_value()); }();
        return state.get();
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        app().sharedPreferences().load();
        app().useTimers(std::make_unique<FakeTimerSource>(&env->clock()));
        app().networkPrinting().transport().tcpSettleDelay = 10ms;
    }
    void cleanup() {
        // Background jobs must end while the services still exist. After that the state goes
        // first, then the router whose page it was given, then the services it was bound to.
        QTRY_COMPARE(app().jobs().pending(), 0);
        state.reset();
        router.reset();
        env.reset();
    }

    void screenAndPaperAgree_data() {
        QTest::addColumn<QJsonArray>("cart");
        QTest::addColumn<QJsonArray>("splitPart"); // empty: the whole cart
        QTest::addColumn<QString>("voucher");      // a voucher of the demo, or none
        // The number of different VAT rates among the lines that are billed, which for a split
        // means the parked part only.
        QTest::addColumn<int>("printedRates");

        const QJsonObject cola = cartLine("p-cola", "Cola 0,33 l", 3.9, 1, 19);
        const QJsonObject schnitzel =
            cartLine("p-schnitzel", "Wiener Schnitzel", 14.9, 2, 10,
                     {side("s-preiselbeeren", "Preiselbeeren", 0.5), side("s-ohne-pommes", "ohne Pommes", -1.0)});
        const QJsonObject pils = cartLine("p-pils", "Pils vom Fass 0,5 l", 4.8, 3, 20);
        const QJsonObject radler = cartLine("p-radler", "Radler 0,5 l", 4.95, 1, 20);

        // 3 * 4,80 + 5,20 = 19,60 gross, which holds 3,27 of VAT at 20 % and leaves a subtotal of
        // 16,33.
        QTest::newRow("one rate") << QJsonArray{pils, cartLine("p-weizen", "Hefeweizen 0,5 l", 5.2, 1, 20)}
                                  << QJsonArray{} << QString() << 1;
        // Three lines of 3,90 at 19 %: rounded one by one their VAT is 1,86, on their sum 1,87.
        QTest::newRow("several lines of a rate, three rates")
            << QJsonArray{cola, cola, cola, schnitzel, pils} << QJsonArray{} << QString() << 3;
        // 4,95 holds 0,825 of VAT at 20 %: a true half cent.
        QTest::newRow("a half cent") << QJsonArray{radler, cartLine("p-espresso", "Espresso", 2.6, 1, 19)}
                                     << QJsonArray{} << QString() << 2;
        QTest::newRow("sides") << QJsonArray{schnitzel} << QJsonArray{} << QString() << 1;
        // A negative line lowers the sum of its rate: 3,90 + 0,50 - 0,75 = 3,65, holding 0,58 of
        // VAT at 19 %.
        QTest::newRow("deposit and its return")
            << QJsonArray{cola, cartLine("p-pfand-flasche", "Pfand Flasche", 0.25, 2, 19),
                          cartLine("p-pfand-rueckgabe", "Pfandrückgabe Flasche", -0.25, 3, 19)}
            << QJsonArray{} << QString() << 1;
        // The voucher must leave the three VAT rows standing, since it pays part of the bill and
        // does not reduce it.
        QTest::newRow("voucher") << QJsonArray{cola, cola, schnitzel, radler} << QJsonArray{}
                                 << QStringLiteral("GUT-2025-0002") << 3;
        // The cola stays behind, and with it the 19 % rate. If the whole cart were billed by
        // mistake, three rates would appear instead of two.
        QTest::newRow("split part") << QJsonArray{cola, schnitzel, pils, radler}
                                    << QJsonArray{parkedLine(schnitzel, 1), parkedLine(pils, 2), parkedLine(radler, 1)}
                                    << QString() << 2;
    }
    void screenAndPaperAgree() {
        QFETCH(QJsonArray, cart);
        QFETCH(QJsonArray, splitPart);
        QFETCH(QString, voucher);
        QFETCH(int, printedRates);
        FakePrinter printer;
        const quint16 port = printer.start();
        QVERIFY(port != 0);
        PreferencesStore &prefs = app().preferences();
        // With the backend's printer settings switched off, the address and port set next lead the
        // job to the fake printer.
        QVERIFY(prefs.setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false));
        QVERIFY(prefs.setString(PrinterPreferenceKeys::printerIp, "127.0.0.1"));
        QVERIFY(prefs.setInt(PrinterPreferenceKeys::printerPort, port));
        addCart(cart);
        const bool split = !splitPart.isEmpty();
        if (split)
            QVERIFY(prefs.setString("split_cart_mitte_t1",
                                    QString::fromUtf8(QJsonDocument(QJsonObject{{"cartId", "cart-t1"}, {"items", splitPart}})
                                                          .toJson(QJsonDocument::Compact))));
        CheckoutScreenState *checkout = open(split);
        // Validation finishes later, so the preview may only be read once the voucher is applied.
        if (!voucher.isEmpty()) {
            checkout->setVoucherCodeText(voucher);
            checkout->validateVoucher();
            QTRY_VERIFY(checkout->voucherApplied());
        }

        // The screen: Zwischensumme + every VAT row - voucher = GESAMT, to the cent.
        const QVariantMap preview = checkout->preview();
        // These figures are taken before paying, so the later comparisons test what the guest was
        // shown and not a screen refreshed from the invoice.
        const qint64 subtotal = centsIn(preview.value("subtotalText").toString());
        QList<QPair<QString, qint64>> screenRates; // ("MwSt 20%:", cents) as the paper labels them
        qint64 screenVat = 0;
        for (const QVariant &row : preview.value("vatRows").toList()) {
            const QVariantMap map = row.toMap();
            const qint64 amount = centsIn(map.value("amountText").toString());
            // The screen writes "MwSt. " and the paper "MwSt ". With the dot dropped, label and
            // amount can be compared as one pair, and in the same order.
            screenRates.append({map.value("label").toString().replace("MwSt. ", "MwSt "), amount});
            screenVat += amount;
        }
        // The preview shows the voucher as a deduction, so "-€10,00" reads as -1000 and is turned
        // into 1000 here. Without a voucher it is 0, which keeps the sums below valid for every
        // row.
        const qint64 voucherAmount = preview.value("hasVoucher").toBool() ? -centsIn(preview.value("voucherText").toString()) : 0;
        QCOMPARE(voucherAmount > 0, !voucher.isEmpty());
        const qint64 due = centsIn(preview.value("totalText").toString());
        QCOMPARE(subtotal + screenVat - voucherAmount, due);
        QCOMPARE(screenRates.size(), printedRates);

        // The backend books what the screen showed.
        checkout->processPayment("print");
        QTRY_VERIFY(checkout->checkoutSuccess());
        const QJsonObject invoice = backend().state().value("orders").toArray().first().toObject();
        QCOMPARE(cents(invoice.value("subtotal").toDouble()), subtotal);
        QCOMPARE(cents(invoice.value("tax").toDouble()), screenVat);
        // The booked total is the full bill before the voucher, so the voucher is added back to
        // what is still due.
        QCOMPARE(cents(invoice.value("total").toDouble()), due + voucherAmount);

        // The paper: the booked figures, the preview's rates, the voucher under the total.
        QByteArray job;
        // The job arrives over time, so each retry fetches the bytes afresh. The label is plain
        // ASCII and can be found before decoding.
        QTRY_VERIFY((job = printer.allBytes()).contains("Bezahlt:"));
        const QStringList paper = decodeEscPosJob(job);
        const QString printed = paper.join('\n');
        QCOMPARE(centsIn(paperLine(paper, "Zwischensumme:")), subtotal);
        QList<QPair<QString, qint64>> paperRates;
        // A digit must follow "MwSt ", which keeps the "MwSt gesamt:" line out of the list of
        // rates. The colon belongs to the match because the screen's labels carry it too.
        static const QRegularExpression rateLabel(QStringLiteral("^MwSt [\\d,]+%:"));
        for (const QString &line : paper) {
            const QRegularExpressionMatch match = rateLabel.match(line);
            if (match.hasMatch())
                paperRates.append({match.captured(0), centsIn(line)});
        }
        QCOMPARE(paperRates, screenRates);
        // The sum line is required only when there are several rates to add up.
        if (printedRates > 1)
            QCOMPARE(centsIn(paperLine(paper, "MwSt gesamt:")), screenVat);
        const qint64 total = centsIn(paperLine(paper, "GESAMT:"));
        QCOMPARE(total, cents(invoice.value("total").toDouble()));
        QCOMPARE(subtotal + screenVat, total);
        QVERIFY2(!printed.contains("Einlösung"), qPrintable(printed));
        // With a voucher, its line must carry the code and a positive amount. Without one, the
        // word may not appear anywhere on the receipt.
        if (voucherAmount > 0)
            QCOMPARE(centsIn(paperLine(paper, "Gutschein " + voucher + ":")), voucherAmount);
        else
            QVERIFY2(!printed.contains("Gutschein"), qPrintable(printed));
        QCOMPARE(centsIn(paperLine(paper, "Bezahlt:")), due);
        QCOMPARE(total - voucherAmount, due);
    }
};

} // namespace tst_checkout_figures

QTEST_MAIN(tst_checkout_figures::TestCheckoutFigures)
#include "tst_checkout_figures.moc"
