/*
 * Checks how the summary lines of a closing are read from JSON, with most of the cases on the
 * payment line, which accepts two names for each value. A table gives the JSON and the expected
 * name, count and amount, and the test reads the record and compares all three. The tax, staff and
 * category lines get plain reads, and a second table lists input that must throw JsonReadError.
 */
#include "core/models/closing_summaries.h"
#include "core/utils/json_reader.h"

#include <QTest>

namespace tst_closing_summaries {

namespace {
// JSON written with single quotes, to keep the test readable.
Json J(const char *text) { return JsonText::parse(QByteArray(text).replace('\'', '"')); }
} // namespace

class TestClosingSummaries : public QObject {
    Q_OBJECT
private slots:
    // The long key is tried first, and the short one is read only if the long one is missing or
    // null.
    void paymentSummaryFallsBackToTheShortKeys_data() {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("name");
        // QTEST fetches a column with the type of the value it checks, so this must stay qint64 to
        // match orderCount.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("amount");
        QTest::newRow("long keys") << J("{'paymentMethodName':'Bar','orderCount':12,'totalAmount':345.5}")
                                   << "Bar" << qint64(12) << 345.5;
        QTest::newRow("short keys") << J("{'paymentMethod':'Karte','count':3,'amount':20}")
                                    << "Karte" << qint64(3) << 20.0;
        // Neither amount key is given, so the amount ends at 0.0 while name and count come from
        // the short keys.
        QTest::newRow("null first key reads the second")
            << J("{'paymentMethodName':null,'paymentMethod':'Gutschein','orderCount':null,'count':1}")
            << "Gutschein" << qint64(1) << 0.0;
        // The short keys hold wrong types (5 as a name, 'x' as an amount) and still do no harm,
        // because a long key with a value keeps them from being read.
        QTest::newRow("first key wins") << J("{'paymentMethodName':'Bar','paymentMethod':5,'totalAmount':1,'amount':'x'}")
                                        << "Bar" << qint64(0) << 1.0;
        // An empty object is accepted and gets the placeholder name 'Unbekannt'.
        QTest::newRow("nothing") << J("{}") << "Unbekannt" << qint64(0) << 0.0;
    }
    void paymentSummaryFallsBackToTheShortKeys() {
        QFETCH(Json, json);
        const ClosingPaymentSummary summary = ClosingPaymentSummary::fromJson(json);
        QTEST(summary.paymentMethodName, "name");
        QTEST(summary.orderCount, "count");
        QTEST(summary.totalAmount, "amount");
    }

    void otherSummariesReadTheirKeys() {
        const auto tax = ClosingTaxSummary::fromJson(J("{'rate':19,'amount':12.34}"));
        QCOMPARE(tax.rate, 19.0);
        QCOMPARE(tax.amount, 12.34);
        const auto staff = ClosingStaffSummary::fromJson(J("{'staffName':'Jürgen','orderCount':4,'totalRevenue':99}"));
        QCOMPARE(staff.staffName, QStringLiteral("Jürgen"));
        QCOMPARE(staff.orderCount, 4);
        QCOMPARE(staff.totalRevenue, 99.0);
        // An unknown key is ignored, and the missing ones give the placeholder name and zero.
        const auto category = ClosingCategorySummary::fromJson(J("{'extra':true}"));
        QCOMPARE(category.categoryName, QStringLiteral("Unbekannt"));
        QCOMPARE(category.totalQuantity, 0);
    }

    // Falling back covers missing and null only. A wrong type in the key that is read throws,
    // under the long and the short names alike.
    void wrongTypesFailTheRead_data() {
        QTest::addColumn<Json>("json");
        QTest::newRow("text for a count") << J("{'orderCount':'3'}");
        QTest::newRow("fraction for a count") << J("{'count':2.5}");
        QTest::newRow("number for a name") << J("{'paymentMethodName':7}");
        QTest::newRow("text for an amount") << J("{'amount':'12'}");
        QTest::newRow("not an object") << J("[]");
    }
    void wrongTypesFailTheRead() {
        QFETCH(Json, json);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, ClosingPaymentSummary::fromJson(json));
    }
};

} // namespace tst_closing_summaries

QTEST_GUILESS_MAIN(tst_closing_summaries::TestClosingSummaries)
#include "tst_closing_summaries.moc"
