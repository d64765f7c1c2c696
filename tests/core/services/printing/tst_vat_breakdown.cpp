/*
 * Feeds item lists and a tax argument to VatBreakdown::lines and compares the result as receipt
 * text, label and formatted amount together. The rows pin down when the tax argument is printed
 * and when amounts are computed from the prices, how two spellings of one rate merge, in which
 * order the lines come and how cents round. A second test asks VatBreakdown::ratePercent directly,
 * because a label such as 7% would hide a tiny error in the converted rate.
 */
#include "core/services/printing/receipt_format.h"
#include "core/services/printing/vat_breakdown.h"

#include <QTest>
#include <limits>

namespace tst_vat_breakdown {

namespace {

// The price contains its tax: 11.00 at 10 % holds 11.00 * 10 / 110 = 1.00.
ReceiptItem line(double totalPrice, std::optional<double> taxRate) {
    ReceiptItem item;
    item.productName = QStringLiteral("Artikel");
    item.quantity = 1;
    item.unitPrice = totalPrice;
    item.totalPrice = totalPrice;
    item.taxRate = taxRate;
    return item;
}

// "label amount" as the receipt prints them.
QStringList printed(const QList<VatBreakdown::Line> &lines) {
    QStringList out;
    for (const VatBreakdown::Line &vat : lines)
        out << vat.label + QLatin1Char(' ') + ReceiptFormat::formatPrice(vat.amount);
    return out;
}

} // namespace

class TestVatBreakdown : public QObject {
    Q_OBJECT
private slots:
    void linesByRate_data() {
        QTest::addColumn<QList<ReceiptItem>>("items");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QStringList>("expected");
        const std::optional<double> none;

        // A missing, a zero and a negative rate count as no rate, so the argument appears under a
        // label without a percentage.
        QTest::newRow("no rate: the tax argument")
            << QList<ReceiptItem>{line(12.0, none), line(5.0, 0.0), line(3.0, -10.0)} << 1.5
            << QStringList{"MwSt: 1,50"};
        QTest::newRow("no items: the tax argument") << QList<ReceiptItem>{} << 0.0
                                                    << QStringList{"MwSt: 0,00"};
        QTest::newRow("not a number takes no part")
            << QList<ReceiptItem>{line(12.0, std::numeric_limits<double>::quiet_NaN())} << 2.0
            << QStringList{"MwSt: 2,00"};
        // 16.50 * 10 / 110 = 1.50; the 99.0 would show up at once if it were used.
        QTest::newRow("only 10 %: computed, tax ignored")
            << QList<ReceiptItem>{line(11.0, 10.0), line(5.5, 10.0)} << 99.0
            << QStringList{"MwSt 10%: 1,50"};
        QTest::newRow("0.07 and 7 are one rate")
            << QList<ReceiptItem>{line(10.70, 0.07), line(21.40, 7.0)} << 2.1
            << QStringList{"MwSt 7%: 2,10"};
        QTest::newRow("0.2 and 20 are one rate")
            << QList<ReceiptItem>{line(6.0, 0.2), line(6.0, 20.0)} << 2.0
            << QStringList{"MwSt 20%: 2,00"};
        // 20 comes before 10 in the input, so the ascending order can't be a leftover of it. The
        // unrated 4.00 gets no line.
        QTest::newRow("20 and 10: total first, then ascending")
            << QList<ReceiptItem>{line(12.0, 20.0), line(11.0, 10.0), line(4.0, none)} << 3.0
            << QStringList{"MwSt gesamt: 3,00", "MwSt 10%: 1,00", "MwSt 20%: 2,00"};
        QTest::newRow("fractions 0.1, 0.13 and 0.2 with percent labels")
            << QList<ReceiptItem>{line(3.39, 0.13), line(2.2, 0.1), line(2.4, 0.2)} << 0.99
            << QStringList{"MwSt gesamt: 0,99", "MwSt 10%: 0,20", "MwSt 13%: 0,39", "MwSt 20%: 0,40"};
        QTest::newRow("5.5 is labelled 5,50")
            << QList<ReceiptItem>{line(10.55, 5.5)} << 0.55 << QStringList{"MwSt 5,50%: 0,55"};
        // 0.625 * 25 / 125 = 0.125, which a double holds exactly, so the half is real and must
        // give 0,13.
        QTest::newRow("a true half cent rounds away from zero")
            << QList<ReceiptItem>{line(0.625, 25.0)} << 0.0 << QStringList{"MwSt 25%: 0,13"};
        QTest::newRow("a sale and its refund never print -0,00")
            << QList<ReceiptItem>{line(0.1, 10.0), line(0.2, 10.0), line(-0.3, 10.0)} << 0.0
            << QStringList{"MwSt 10%: 0,00"};
        // -0.01 * 10 / 110 is about -0.0009, which rounds to zero and must lose its sign.
        QTest::newRow("a tiny negative amount prints 0,00")
            << QList<ReceiptItem>{line(-0.01, 0.1)} << 0.0 << QStringList{"MwSt 10%: 0,00"};
        QTest::newRow("a refund line keeps its sign")
            << QList<ReceiptItem>{line(-11.0, 10.0)} << -1.0 << QStringList{"MwSt 10%: -1,00"};
    }
    void linesByRate() {
        QFETCH(QList<ReceiptItem>, items);
        QFETCH(double, tax);
        QFETCH(QStringList, expected);
        QCOMPARE(printed(VatBreakdown::lines(items, tax)), expected);
    }

    void aFractionBecomesAnExactPercentage() {
        // Optionals are compared with ==, without the tolerance QCOMPARE has for plain doubles. In
        // doubles 0.07 * 100 is slightly above 7, so a bare multiplication would not pass.
        QCOMPARE(VatBreakdown::ratePercent(0.07), std::optional<double>(7.0));
        QCOMPARE(VatBreakdown::ratePercent(0.055), std::optional<double>(5.5));
        // 1.0 still counts as a fraction and means 100 %, not 1 %.
        QCOMPARE(VatBreakdown::ratePercent(1.0), std::optional<double>(100.0));
        QCOMPARE(VatBreakdown::ratePercent(19.0), std::optional<double>(19.0));
        QCOMPARE(VatBreakdown::ratePercent(0.0), std::nullopt);
        QCOMPARE(VatBreakdown::ratePercent(std::nullopt), std::nullopt);
    }
};

} // namespace tst_vat_breakdown

QTEST_GUILESS_MAIN(tst_vat_breakdown::TestVatBreakdown)
#include "tst_vat_breakdown.moc"
