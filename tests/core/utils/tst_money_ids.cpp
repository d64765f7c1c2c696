/*
 * Pins the exact texts and values that the money and id helpers give: rounded amounts in several
 * layouts, typed input turned back into numbers, and path prefixes put on and taken off. The
 * table-driven checks come in pairs, where a slot ending in _data fills named rows and its partner
 * runs once per row, fetching the columns by name. Nothing is shared between tests, so they can
 * run in any order or alone.
 */
#include "core/utils/currency_text.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"

#include <QTest>

namespace tst_money_ids {

class TestMoneyIds : public QObject {
    Q_OBJECT
private slots:
    void rounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("formatted");
        // The double nearest 2.675 lies slightly below it, about 2.67499999999999982, so rounding
        // the bare binary value would give 2,67. The helper has to round the decimal the user
        // means; 1.005 below is the same case.
        QTest::newRow("half up") << 2.675 << QStringLiteral("2,68");
        QTest::newRow("half away from zero, negative") << -2.675 << QStringLiteral("-2,68");
        QTest::newRow("1.005") << 1.005 << QStringLiteral("1,01");
        QTest::newRow("below half") << 0.124 << QStringLiteral("0,12");
        // -0.001 rounds to zero and must lose its minus, or a bill would show "-0,00".
        QTest::newRow("negative zero") << -0.001 << QStringLiteral("0,00");
        QTest::newRow("grouping") << 1234567.5 << QStringLiteral("1.234.567,50");
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << QStringLiteral("0,30");
    }
    void rounding() {
        QFETCH(double, value);
        QFETCH(QString, formatted);
        QCOMPARE(Money::formatNumber(value), formatted);
    }

    void euroAndCents() {
        QCOMPARE(Money::formatEuro(12.5), QStringLiteral("12,50 €"));
        // 19.99 * 100 is just under 1999 as a double, so cutting off the fraction would give 1998
        // cents.
        QCOMPARE(Money::toCents(19.99), qint64(1999));
        // 0.1 + 0.2 is not equal to 0.3 in binary, yet it is the same amount; one cent apart, as
        // in the next check, is not.
        QVERIFY(Money::sameAmount(0.1 + 0.2, 0.3));
        QVERIFY(!Money::sameAmount(0.30, 0.31));
    }

    // The back office's form: euro sign first, a point, no grouping; signed amounts put the
    // minus before the sign.
    void euroPoint_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("signedText");
        QTest::newRow("no grouping") << 1234.5 << QStringLiteral("€1234.50") << QStringLiteral("€1234.50");
        QTest::newRow("negative") << -12.0 << QStringLiteral("€-12.00") << QStringLiteral("-€12.00");
        // The plain form keeps the minus next to the digits, while the signed form moves it before
        // the euro sign. Both round -2.675 to 2.68 first.
        QTest::newRow("half away from zero") << -2.675 << QStringLiteral("€-2.68") << QStringLiteral("-€2.68");
        QTest::newRow("below a cent") << -0.004 << QStringLiteral("€0.00") << QStringLiteral("€0.00");
    }
    void euroPoint() {
        QFETCH(double, value);
        // QTEST fetches the named column of the current row itself, so these two need no QFETCH.
        QTEST(Money::formatEuroPoint(value), "plain");
        QTEST(Money::formatSignedEuroPoint(value), "signedText");
    }

    void input_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << QStringLiteral("12,5") << true << 12.5;
        QTest::newRow("dot") << QStringLiteral("12.50") << true << 12.5;
        QTest::newRow("integer") << QStringLiteral(" 7 ") << true << 7.0;
        // Grouped text is refused, not guessed at, so what formatNumber gives for 1234.5 cannot be
        // fed back in as input.
        QTest::newRow("thousands") << QStringLiteral("1.234,50") << false << 0.0;
        QTest::newRow("two separators") << QStringLiteral("1,2,3") << false << 0.0;
        QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
    }
    void input() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto parsed = Money::parseInput(text);
        QCOMPARE(parsed.has_value(), ok);
        // Rows that must be refused hold no number, and reading an empty optional is undefined, so
        // the value is compared only when one is expected.
        if (ok)
            QCOMPARE(*parsed, value);
    }

    // The order screen's money texts: "€" before two decimals, no grouping, never "-0,00".
    void currencyTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("signedCurrency");
        QTest::newRow("12.5") << 12.5 << "12,50" << "€12,50" << "+€12,50";
        QTest::newRow("1234.5") << 1234.5 << "1234,50" << "€1234,50" << "+€1234,50";
        QTest::newRow("-3") << -3.0 << "-3,00" << "€-3,00" << "-€3,00";
        QTest::newRow("1.5") << 1.5 << "1,50" << "€1,50" << "+€1,50";
        QTest::newRow("-1.5") << -1.5 << "-1,50" << "€-1,50" << "-€1,50";
        // Zero takes neither plus nor minus in the signed form. The next two rows reach the same
        // text from negative zero and from -0.004, which rounds to it.
        QTest::newRow("0") << 0.0 << "0,00" << "€0,00" << "€0,00";
        QTest::newRow("-0.0") << -0.0 << "0,00" << "€0,00" << "€0,00";
        QTest::newRow("-0.004") << -0.004 << "0,00" << "€0,00" << "€0,00";
        QTest::newRow("half cent") << 2.675 << "2,68" << "€2,68" << "+€2,68";
    }
    void currencyTexts() {
        QFETCH(double, value);
        QFETCH(QString, amount);
        QFETCH(QString, currency);
        QFETCH(QString, signedCurrency);
        QCOMPARE(formatAmount(value), amount);
        QCOMPARE(formatCurrency(value), currency);
        QCOMPARE(formatSignedCurrency(value), signedCurrency);
    }

    void ids() {
        QCOMPARE(Ids::withSeatPrefix(QStringLiteral("t1")), QStringLiteral("/seat/t1"));
        // Adding a prefix that is already there changes nothing, so callers may pass either form.
        QCOMPARE(Ids::withSeatPrefix(QStringLiteral("/seat/t1")), QStringLiteral("/seat/t1"));
        QCOMPARE(Ids::withoutSeatPrefix(QStringLiteral("/seat/t1")), QStringLiteral("t1"));
        QCOMPARE(Ids::withBranchPrefix(QStringLiteral("abc")), QStringLiteral("/branch/abc"));
        QCOMPARE(Ids::withoutBranchPrefix(QStringLiteral("/branch/abc")), QStringLiteral("abc"));
        QCOMPARE(Ids::branchKey(QStringLiteral("/branch/abc")), QStringLiteral("abc"));
        QCOMPARE(Ids::branchKey(QStringLiteral("abc")), QStringLiteral("abc"));
        // A trailing slash leaves nothing after it, and the key is then empty instead of falling
        // back to "b" or the whole text.
        QCOMPARE(Ids::branchKey(QStringLiteral("a/b/")), QString());
    }
};

} // namespace tst_money_ids

QTEST_GUILESS_MAIN(tst_money_ids::TestMoneyIds)
#include "tst_money_ids.moc"
