// The checkout's pure decisions: seat kinds, the bill's figures in cents, the layout threshold, the
// VAT rate and icon texts, the preselected method, the parked split record and the receipt
// preview's texts.
#include "core/models/map_data.h"
#include "core/utils/json_reader.h"
#include "features/checkout/checkout_rules.h"
#include "features/checkout/checkout_view_model.h"
#include "features/checkout/split_cart_record.h"

#include <QTest>

// Lets a QTest column hold a list of these entries. The macro specialises a Qt template and
// therefore has to stand at global scope, outside the test's namespace.
Q_DECLARE_METATYPE(PaymentSplitEntry)

namespace tst_checkout_rules {

namespace {
// The price is gross and for one piece. Without sides the optional stays unset instead of holding
// an empty list, so a test that edits item.sides in place has to pass some here first.
CartItem line(double price, int quantity, double tax, QList<CartItemSide> sides = {}) {
    CartItem item;
    item.productId = QStringLiteral("p");
    item.productName = QStringLiteral("Pils");
    item.price = price;
    item.quantity = quantity;
    item.tax = tax;
    if (!sides.isEmpty())
        item.sides = sides;
    return item;
}

// The id doubles as the name, which is why the preview test can expect "Bar" as the printed
// payment text. Icon and kind flags stay at their defaults for the icon test to fill in.
PaymentMethod method(const QString &id, bool isDefault = false) {
    PaymentMethod m;
    m.id = id;
    m.name = id;
    m.isDefault = isDefault;
    return m;
}

// With withMethod false the entry has an amount but no method, the case in which a split must not
// count as payable.
PaymentSplitEntry split(double amount, bool withMethod = true) {
    PaymentSplitEntry entry;
    entry.amount = amount;
    if (withMethod)
        entry.method = method(QStringLiteral("pm-bar"));
    return entry;
}

// Collects one key from a list of row maps, in row order. A row without the key adds an empty
// string instead of being skipped, so the list keeps the number of rows and a missing text fails
// the comparison.
QStringList texts(const QVariantList &rows, const QString &key) {
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value(key).toString());
    return out;
}
} // namespace


// These tests call static functions with hand-made values, with no backend, services or window.
// Amounts go in as doubles but are judged in cents, so the expected figures are worked out by hand
// and small changes in rounding order show up here.
class TestCheckoutRules : public QObject {
    Q_OBJECT
private slots:
    void seatKinds_data() {
        QTest::addColumn<QString>("seat");
        QTest::addColumn<bool>("special");
        QTest::addColumn<QString>("customerId");
        QTest::newRow("customer") << "customer-42" << false << "/customer/42";
        QTest::newRow("prefixed customer") << "/seat/customer-42" << false << "/customer/42";
        QTest::newRow("customer without id") << "customer-" << false << "";
        QTest::newRow("breakage") << "special-bruch-3" << true << "";
        // The "special-" prefix alone does not make a seat special: a voucher sale has it too and
        // still has to come out as an ordinary seat.
        QTest::newRow("voucher sale") << "special-voucher-3" << false << "";
        QTest::newRow("table") << "/seat/t1" << false << "";
    }
    void seatKinds() {
        QFETCH(QString, seat);
        QFETCH(bool, special);
        QFETCH(QString, customerId);
        QCOMPARE(CheckoutRules::isSpecialSeat(seat), special);
        // value_or folds an unset id and an empty one together, so the rows with "" accept either.
        QCOMPARE(CheckoutRules::customerIdForSeat(seat).value_or(QString()), customerId);
    }

    // The wait for a cart grows by 150 ms per attempt, the delay after a failure by 500 ms up to a
    // ceiling: attempt 5 gives 2500, and attempt 6 would give 3000 but stays at 2500. Attempt 0 is
    // treated like the first, so there is never a delay of zero to spin on.
    void waitsAndRetries() {
        QCOMPARE(CheckoutRules::activeCartWait(1).count(), 150);
        QCOMPARE(CheckoutRules::activeCartWait(3).count(), 450);
        const QList<int> delays{500, 1000, 1500, 2000, 2500, 2500, 2500};
        for (int attempt = 1; attempt <= delays.size(); ++attempt)
            QCOMPARE(CheckoutRules::failureRetryDelay(attempt).count(), delays[attempt - 1]);
        QCOMPARE(CheckoutRules::failureRetryDelay(0).count(), 500);
    }

    void totalsPerRate() {
        const CheckoutTotals one = CheckoutRules::totals({line(11.90, 1, 19)});
        // Prices include VAT: 11.90 / 1.19 is 10.00 net, which leaves 1.90 tax. The tolerance
        // absorbs the binary rounding of the doubles.
        QVERIFY(qAbs(one.netTotal - 10.00) < 1e-9);
        QCOMPARE(one.taxByRate.size(), 1);
        QVERIFY(qAbs(one.taxByRate[0].second - 1.90) < 1e-9);

        // Lines of one rate share an entry: 11.90 and 2 × 1.00 both go to 19 %, 10.70 to 7 %, and
        // the gross total is 13.90 + 10.70 = 24.60. The entries come as 19 then 7, the order of
        // the lines, whereas the preview sorts its rows upwards.
        const CheckoutTotals two = CheckoutRules::totals({line(11.90, 1, 19), line(10.70, 1, 7), line(1, 2, 19)});
        QCOMPARE(two.taxByRate.size(), 2);
        QCOMPARE(two.taxByRate[0].first, 19.0);
        QCOMPARE(two.taxByRate[1].first, 7.0);
        QVERIFY(qAbs(two.grossTotal - 24.60) < 1e-9);

        // VAT is rounded once per rate, on the sum of its lines (1,87, where line by line it
        // would be 3 × 0,62 = 1,86), and net is gross less that VAT: the rows add up to the cent.
        const CheckoutTotals three = CheckoutRules::totals({line(3.90, 1, 19), line(3.90, 1, 19), line(3.90, 1, 19)});
        // 11.70 × 19 / 119 is 1.868, rounded to 1.87; 11.70 less 1.87 leaves 9.83.
        QCOMPARE(three.taxByRate[0].second, 1.87);
        QCOMPARE(three.netTotal, 9.83);
        QCOMPARE(three.grossTotal, 11.70);

        // A rate of 0 counts its lines at net = gross and keeps an entry of 0.
        const CheckoutTotals zero = CheckoutRules::totals({line(3, 1, 0)});
        QCOMPARE(zero.netTotal, 3.0);
        QCOMPARE(zero.taxByRate.size(), 1);
        QCOMPARE(zero.taxByRate[0].second, 0.0);
    }

    // A voucher worth more than the bill gives a negative amount due, not zero: 10 - 13 = -3. The
    // floor of -999999 applies only to extreme discounts such as the 5e9 here.
    void amountDueHasAFloor() {
        QCOMPARE(CheckoutRules::amountDue(10, 2.5), 7.5);
        QCOMPARE(CheckoutRules::amountDue(10, 13), -3.0);
        QCOMPARE(CheckoutRules::amountDue(10, 5e9), -999999.0);
    }

    // Splits are valid when split mode is on, there is at least one, none lacks a method, and the
    // amounts meet the 10.00 due to the cent. 4.00 + 5.99 = 9.99 fails, while three amounts with
    // no exact binary form still pass. The rows with a matching sum but split mode off or a method
    // missing show that the sum alone is not enough.
    void splitValidity_data() {
        QTest::addColumn<bool>("isSplit");
        QTest::addColumn<QList<PaymentSplitEntry>>("splits");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one cent short") << true << QList<PaymentSplitEntry>{split(4.00), split(5.99)} << false;
        QTest::newRow("to the cent") << true << QList<PaymentSplitEntry>{split(4.00), split(6.00)} << true;
        QTest::newRow("float noise") << true << QList<PaymentSplitEntry>{split(3.3), split(3.3), split(3.4)} << true;
        QTest::newRow("split mode off") << false << QList<PaymentSplitEntry>{split(10.00)} << false;
        QTest::newRow("no splits") << true << QList<PaymentSplitEntry>{} << false;
        QTest::newRow("a split without method") << true << QList<PaymentSplitEntry>{split(4), split(6, false)} << false;
    }
    void splitValidity() {
        QFETCH(bool, isSplit);
        QFETCH(QList<PaymentSplitEntry>, splits);
        QFETCH(bool, valid);
        QCOMPARE(CheckoutRules::areSplitPaymentsValid(isSplit, splits, 10.00), valid);
    }

    // The limit itself counts as wide, and a fractional width is compared as it is: rounding 799.5
    // up to 800 first would switch the layout too early.
    void layoutThreshold() {
        QVERIFY(CheckoutRules::isWideLayout(800));
        QVERIFY(!CheckoutRules::isWideLayout(799));
        QVERIFY(!CheckoutRules::isWideLayout(799.5));
    }

    // A whole rate drops its decimals and a fraction gets a decimal comma, whatever the locale of
    // the machine that runs the test.
    void taxRateText_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 20.0 << "20";
        QTest::newRow("half") << 5.5 << "5,5";
        QTest::newRow("seven") << 7.0 << "7";
    }
    void taxRateText() {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QCOMPARE(CheckoutRules::formatTaxRate(rate), text);
    }

    // A key that is set decides first, regardless of case, and an unknown key gives the card icon
    // without a look at the flags. That is why "payments" with isCash set yields "credit_card": it
    // is the name of an icon, not a known key. The flags count only when the key is unset or
    // empty, and with no flag either the card icon is the fallback.
    void paymentIcons_data() {
        QTest::addColumn<QString>("icon"); // "-" for none
        QTest::addColumn<bool>("isCash");
        QTest::addColumn<bool>("isCard");
        QTest::addColumn<bool>("isSumUp");
        QTest::addColumn<QString>("expected");
        QTest::newRow("QR in capitals") << "QR" << false << false << false << "qr_code";
        QTest::newRow("cash key") << "money" << false << false << false << "payments";
        QTest::newRow("unknown key wins over cash") << "payments" << true << false << false << "credit_card";
        QTest::newRow("wallet") << "wallet" << false << false << false << "account_balance_wallet";
        QTest::newRow("mobile") << "mobile" << false << false << false << "smartphone";
        QTest::newRow("bank") << "bank" << false << false << false << "account_balance";
        QTest::newRow("no key, cash") << "-" << true << false << false << "payments";
        QTest::newRow("empty key, card") << "" << false << true << false << "credit_card";
        QTest::newRow("no key, SumUp") << "-" << false << false << true << "contactless";
        QTest::newRow("no key, nothing") << "-" << false << false << false << "credit_card";
    }
    void paymentIcons() {
        QFETCH(QString, icon);
        QFETCH(bool, isCash);
        QFETCH(bool, isCard);
        QFETCH(bool, isSumUp);
        QFETCH(QString, expected);
        PaymentMethod m = method(QStringLiteral("x"));
        // "-" leaves the optional icon unset, while "" sets it to an empty string; both have to
        // fall through to the flags.
        if (icon != QLatin1String("-"))
            m.icon = icon;
        m.isCash = isCash;
        m.isCard = isCard;
        m.isSumUp = isSumUp;
        QCOMPARE(CheckoutRules::paymentIconName(m), expected);
    }

    // The remembered id wins if it is still in the list, even over a default. Otherwise the first
    // default is taken, here "pm-bar" before "pm-x". With neither, the result is empty even though
    // a method exists, so the cashier has to choose.
    void preselection() {
        const QList<PaymentMethod> methods{method("pm-karte"), method("pm-bar", true), method("pm-x", true)};
        QCOMPARE(CheckoutRules::preselectedMethod(methods, QString("pm-karte"))->id, QStringLiteral("pm-karte"));
        QCOMPARE(CheckoutRules::preselectedMethod(methods, QString("pm-gone"))->id, QStringLiteral("pm-bar"));
        QCOMPARE(CheckoutRules::preselectedMethod(methods, std::nullopt)->id, QStringLiteral("pm-bar"));
        QVERIFY(!CheckoutRules::preselectedMethod({method("pm-karte")}, QString("pm-gone")));
    }

    void seatFallback() {
        MapData data;
        Seat seat;
        seat.id = QStringLiteral("/seat/t1");
        seat.name = QStringLiteral("Tisch 1");
        data.seats.append(seat);
        QCOMPARE(CheckoutRules::seatFor(data, "t1").name, QStringLiteral("Tisch 1"));
        QCOMPARE(CheckoutRules::seatFor(data, "/seat/t1").name, QStringLiteral("Tisch 1"));
        const Seat fallback = CheckoutRules::seatFor(data, "/seat/t9");
        QCOMPARE(fallback.name, QStringLiteral("Tisch t9"));
        QCOMPARE(fallback.id, QStringLiteral("/seat/t9"));
    }

    void splitRecordShapes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("cartId"); // "-" for none
        QTest::newRow("object") << QByteArray("{\"cartId\":\"cart-7\",\"items\":[ITEM]}") << "cart-7";
        QTest::newRow("object with null id") << QByteArray("{\"cartId\":null,\"items\":[ITEM]}") << "-";
        QTest::newRow("bare list") << QByteArray("[ITEM]") << "-";
    }
    void splitRecordShapes() {
        QFETCH(QByteArray, text);
        QFETCH(QString, cartId);
        // ITEM is a placeholder, so the three shapes share one item text. The sides are listed s2
        // before s1 on purpose: the identifier sorts them, so the same dish with the same sides
        // gets one identifier however the sides were picked.
        text.replace("ITEM", "{\"productId\":\"p1\",\"name\":\"Schnitzel\",\"quantity\":2,\"price\":12.5,"
                             "\"selectedSides\":[{\"id\":\"s2\",\"name\":\"Salat\",\"price\":1},"
                             "{\"id\":\"s1\",\"name\":\"Pommes\",\"price\":0.5}]}");
        // The current time is passed in, which makes createdAt predictable; the date-time is
        // written with milliseconds and no zone.
        const SplitCartRecord record =
            SplitCartRecord::parse(text, QStringLiteral("t1"), QDateTime(QDate(2026, 12, 14), QTime(19, 5)));
        QCOMPARE(record.cartId.value_or("-"), cartId);
        QCOMPARE(record.splitItems.size(), 1);
        QCOMPARE(record.splitItems.first().identifier, QStringLiteral("p1__s1,s2"));
        QCOMPARE(record.splitItems.first().count, 2);
        QCOMPARE(record.cart.items.size(), 1);
        const CartItem &item = record.cart.items.first();
        QCOMPARE(item.tax, 10.0); // no "tax": 10 %
        QCOMPARE(item.sides->size(), 2);
        // Side prices count per piece: (12.5 + 1 + 0.5) × 2 = 28.0.
        QCOMPARE(CheckoutRules::itemTotal(item), 28.0);
        QCOMPARE(record.cart.id, QStringLiteral("split_t1"));
        QCOMPARE(record.cart.seatId, QStringLiteral("/seat/t1"));
        QCOMPARE(record.cart.status, QStringLiteral("checkout"));
        QCOMPARE(record.cart.createdAt, QStringLiteral("2026-12-14T19:05:00.000"));
    }

    // A record that is wrong in one field is refused as a whole instead of being filled with
    // defaults, since a guessed quantity or price would end up on a bill. Even 2.0 is not accepted
    // as a quantity, although its value is whole. A missing "tax" is the exception and has a
    // default, as the shapes test shows.
    void splitRecordIsStrict_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("decimal quantity") << QByteArray("[{\"productId\":\"p\",\"name\":\"n\",\"quantity\":2.0,\"price\":1}]");
        QTest::newRow("text price") << QByteArray("[{\"productId\":\"p\",\"name\":\"n\",\"quantity\":2,\"price\":\"1\"}]");
        QTest::newRow("side without id") << QByteArray("[{\"productId\":\"p\",\"name\":\"n\",\"quantity\":1,\"price\":1,"
                                                       "\"selectedSides\":[{\"name\":\"s\",\"price\":1}]}]");
        QTest::newRow("not JSON") << QByteArray("{items");
        QTest::newRow("a number") << QByteArray("42");
    }
    void splitRecordIsStrict() {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, SplitCartRecord::parse(text, "t1", QDateTime::currentDateTime()));
    }

    // 2 × 4.50 with a side of 0.50 at 20 %.
    void previewTexts() {
        CheckoutViewModel::PreviewInput input;
        Cart cart;
        CartItemSide side;
        side.name = QStringLiteral("Extra");
        side.price = 0.5;
        CartItemSide discount;
        discount.name = QStringLiteral("ohne Sauce");
        discount.price = -1;
        CartItem item = line(4.50, 2, 20, {side, discount});
        // Dropping the last side leaves "Extra" alone: (4.50 + 0.50) × 2 = 10.00 gross, 10.00 /
        // 1.2 = 8.33 net and 1.67 VAT. The detail text still shows 4.50, the piece price without
        // sides.
        item.sides->removeLast();
        item.notes = QStringLiteral("gut durch");
        cart.items = {item};
        input.cart = cart;
        // The input has no seat name, voucher or method yet, so the title falls back to "Tisch"
        // and the voucher and payment parts stay off.
        QVariantMap preview = CheckoutViewModel::preview(input);
        QCOMPARE(preview.value("title").toString(), QStringLiteral("Tisch"));
        const QVariantMap first = preview.value("lines").toList().first().toMap();
        QCOMPARE(first.value("totalText").toString(), QStringLiteral("€10,00"));
        QCOMPARE(first.value("detailText").toString(), QStringLiteral("2x à €4,50"));
        QCOMPARE(first.value("quantityText").toString(), QStringLiteral("2x "));
        QCOMPARE(first.value("note").toString(), QStringLiteral("gut durch"));
        QCOMPARE(texts(first.value("sides").toList(), "priceText"), QStringList{"€0,50"});
        QCOMPARE(preview.value("subtotalText").toString(), QStringLiteral("€8,33"));
        QCOMPARE(texts(preview.value("vatRows").toList(), "label"), QStringList{"MwSt. 20%:"});
        QCOMPARE(texts(preview.value("vatRows").toList(), "compactLabel"), QStringList{"MwSt. 20%"});
        QCOMPARE(texts(preview.value("vatRows").toList(), "amountText"), QStringList{"€1,67"});
        QCOMPARE(preview.value("totalText").toString(), QStringLiteral("€10,00"));
        QVERIFY(!preview.value("hasVoucher").toBool());
        QVERIFY(!preview.value("hasPayment").toBool());

        // A reduction shows without its sign; VAT rows sorted, none for 0 %, 5,5 with a comma.
        item.sides = QList<CartItemSide>{discount};
        // The lines come to 10 + (4.50 - 1) × 2 + 2 + 1.50 = 20.50, and the voucher of 23.50 takes
        // the total to -3.00. The line at 0 % counts towards that total although it gets no VAT
        // row.
        cart.items = {line(10, 1, 19), item, line(2, 1, 0), line(1.5, 1, 5.5)};
        input.cart = cart;
        input.seatName = QStringLiteral("Tisch 1");
        input.voucherDiscount = 23.5;
        input.voucherCode = QStringLiteral("ABC");
        input.selectedMethod = method("Bar");
        preview = CheckoutViewModel::preview(input);
        QCOMPARE(preview.value("title").toString(), QStringLiteral("Tisch 1"));
        const QVariantMap reduced = preview.value("lines").toList().at(1).toMap();
        QCOMPARE(texts(reduced.value("sides").toList(), "priceText"), QStringList{"€1,00"});
        QVERIFY(reduced.value("sides").toList().first().toMap().value("reduction").toBool());
        QCOMPARE(texts(preview.value("vatRows").toList(), "label"),
                 (QStringList{"MwSt. 5,5%:", "MwSt. 19%:", "MwSt. 20%:"}));
        QVERIFY(preview.value("hasVoucher").toBool());
        QCOMPARE(preview.value("voucherLabel").toString(), QStringLiteral("Gutschein (ABC)"));
        // The voucher is shown as a deduction with the minus before the euro sign, while a
        // negative total has it after the sign.
        QCOMPARE(preview.value("voucherText").toString(), QStringLiteral("-€23,50"));
        QCOMPARE(preview.value("totalText").toString(), QStringLiteral("€-3,00"));
        QCOMPARE(preview.value("paymentText").toString(), QStringLiteral("Zahlungsart: Bar"));
    }

    // Returned deposit only: the VAT row keeps its minus sign, so the rows still add up to the
    // negative amount due the screen shows (the paper prints a total of 0).
    void depositReturnRowsAddUp() {
        // 4 × -0.25 = -1.00 gross; -1.00 × 19 / 119 is -0.16 VAT, which leaves -0.84 net.
        CheckoutViewModel::PreviewInput input;
        Cart cart;
        cart.items = {line(-0.25, 4, 19)};
        input.cart = cart;
        const QVariantMap preview = CheckoutViewModel::preview(input);
        QCOMPARE(preview.value("subtotalText").toString(), QStringLiteral("€-0,84"));
        QCOMPARE(texts(preview.value("vatRows").toList(), "amountText"), QStringList{"€-0,16"});
        QCOMPARE(preview.value("totalText").toString(), QStringLiteral("€-1,00"));
    }

    // In split mode no chip is marked, even if a method is still passed in, because the splits
    // carry the methods then. Being the default is a separate flag and does not mark a chip as
    // selected.
    void chipsFollowSplitMode() {
        const QList<PaymentMethod> methods{method("pm-bar", true), method("pm-karte")};
        QVariantList chips = CheckoutViewModel::paymentChips(methods, methods[1], false);
        QCOMPARE(chips.size(), 2);
        QVERIFY(!chips[0].toMap().value("selected").toBool());
        QVERIFY(chips[0].toMap().value("isDefault").toBool());
        QVERIFY(chips[1].toMap().value("selected").toBool());
        chips = CheckoutViewModel::paymentChips(methods, methods[1], true);
        QVERIFY(!chips[1].toMap().value("selected").toBool());
    }
};

} // namespace tst_checkout_rules

// Nothing here needs a window or fonts, so a plain core application is enough.
QTEST_GUILESS_MAIN(tst_checkout_rules::TestCheckoutRules)
#include "tst_checkout_rules.moc"
