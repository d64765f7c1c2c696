// The day closing's records: strict kinds (an integer is no decimal, a text is no number),
// optional keys that fail on the wrong kind, and one bad element failing the whole reply.
#include "core/models/closing_data.h"
#include "core/models/turnover_history_entry.h"
#include "core/utils/json_reader.h"

#include <QTest>

namespace tst_closing_models {

namespace {
// JSON written with single quotes, which read better in C++ literals.
Json parse(const QString &text) { return Json::parse(QString(text).replace('\'', '"').toStdString()); }
} // namespace

// Exercises two entry points: ClosingData::fromJson for a single closing, and
// TurnoverHistoryEntry::listFromReply for the entries under 'turnovers'. Each has tests for
// replies that read and a table of replies that must throw JsonReadError.
class TestClosingModels : public QObject {
    Q_OBJECT
private slots:
    // One reply fills each list once, leaves some summary keys out and adds an unknown key, which
    // the reader has to ignore.
    void closingReadsEveryList() {
        const ClosingData data = ClosingData::fromJson(parse("{"
            "'date': '2025-03-14', 'fromDate': '2025-03-14T08:00:00Z', 'toDate': null,"
            "'summary': {'paidOrders': 3, 'totalRevenue': 3, 'totalTax': 0.5, 'voucherSalesCount': 2},"
            "'revenueByPayment': [{'paymentMethod': 'Bar', 'count': 2, 'amount': -5, 'isCash': true, 'icon': 'money'}],"
            "'paymentSummary': [{'paymentMethodName': 'Bar', 'orderCount': 2, 'totalAmount': 20.5}],"
            "'categorySummary': [{'categoryName': 'Bier', 'totalQuantity': 4, 'totalRevenue': 19.2}],"
            "'staffSummary': [{'staffName': 'Anna', 'orderCount': 3, 'totalRevenue': 40}],"
            "'taxSummary': [{'rate': 19, 'amount': 1.2}, {'rate': 7, 'amount': 0.4}],"
            "'specialTransactions': [{'amount': -3, 'category': 'Bruch', 'type': 'x', 'createdBy': null}],"
            "'unknown': {'ignored': true}"
            "}"));
        QCOMPARE(data.date, QStringLiteral("2025-03-14"));
        // The timestamp is kept as the text that came in, and a null 'toDate' leaves the optional
        // unset.
        QCOMPARE(data.fromDate, std::optional<QString>("2025-03-14T08:00:00Z"));
        QVERIFY(!data.toDate);
        QCOMPARE(data.summary.paidOrders, 3);
        QCOMPARE(data.summary.totalRevenue, 3.0); // an integer is a number too
        QCOMPARE(data.summary.voucherSalesCount, 2);
        // Not in the summary above, so it reads as 0 and is not worked out from revenue and
        // orders, which would give 3 / 3 = 1.
        QCOMPARE(data.summary.averageOrder, 0.0);
        QCOMPARE(data.revenueByPayment.size(), 1);
        // Negative amounts are kept as they are, with no clamping to zero.
        QCOMPARE(data.revenueByPayment[0].amount, -5.0);
        // 'isCard' is missing from the reply and so reads as false.
        QVERIFY(data.revenueByPayment[0].isCash && !data.revenueByPayment[0].isCard);
        QCOMPARE(data.revenueByPayment[0].icon, std::optional<QString>("money"));
        QCOMPARE(data.paymentSummary[0].totalAmount, 20.5);
        QCOMPARE(data.categorySummary[0].totalQuantity, 4);
        QCOMPARE(data.staffSummary[0].staffName, QStringLiteral("Anna"));
        QCOMPARE(data.taxSummary.size(), 2);
        // The list keeps the order of the reply: 19 first, then 7.
        QCOMPARE(data.taxSummary[1].rate, 7.0);
        QCOMPARE(data.specialTransactions.size(), 1);
        QCOMPARE(data.specialTransactions[0].category, QStringLiteral("Bruch"));
    }

    // The summary object itself is required, but each of the keys summed here may be missing and
    // then counts as zero.
    void emptySummaryGivesZeros() {
        const ClosingData data = ClosingData::fromJson(parse("{'date': 'd', 'summary': {}}"));
        const ClosingSummary &s = data.summary;
        QCOMPARE(s.totalOrders + s.paidOrders + s.canceledOrders + s.voucherSalesCount, 0);
        // For doubles QCOMPARE allows a relative difference, which shrinks to nothing against 0.0,
        // so the sum has to be exactly zero.
        QCOMPARE(s.totalRevenue + s.totalTax + s.averageOrder + s.canceledValue + s.voucherSalesTotal +
                     s.voucherRedeemedTotal,
                 0.0);
        QVERIFY(data.revenueByPayment.isEmpty() && data.specialTransactions.isEmpty() && data.taxSummary.isEmpty());
        // An explicit null reads like a missing list. An object in the same place fails, as a row
        // of badClosingsFail shows.
        QVERIFY(ClosingData::fromJson(parse("{'date': 'd', 'summary': {}, 'specialTransactions': null}"))
                    .specialTransactions.isEmpty());
    }

    // Each row breaks one rule and leaves the rest of the closing valid, so a row that stops
    // throwing points to a single check. Keep 'date' and 'summary' in new rows, or they will fail
    // for the wrong reason.
    void badClosingsFail_data() {
        QTest::addColumn<QString>("json");
        // 3.0 has no fractional part in value, but its decimal notation is enough to refuse it as
        // a count; 3 would be read.
        QTest::newRow("paidOrders with a fraction") << "{'date': 'd', 'summary': {'paidOrders': 3.0}}";
        QTest::newRow("no summary") << "{'date': 'd'}";
        QTest::newRow("no date") << "{'summary': {}}";
        QTest::newRow("revenue as text") << "{'date': 'd', 'summary': {'totalRevenue': '3'}}";
        QTest::newRow("specials as an object") << "{'date': 'd', 'summary': {}, 'specialTransactions': {}}";
        QTest::newRow("special without amount") << "{'date': 'd', 'summary': {}, 'specialTransactions': [{'category': 'x'}]}";
        // The required amount is present, so the failure comes from the optional 'type' holding a
        // number.
        QTest::newRow("special type as number")
            << "{'date': 'd', 'summary': {}, 'specialTransactions': [{'amount': 1, 'type': 2}]}";
        QTest::newRow("payment count as decimal")
            << "{'date': 'd', 'summary': {}, 'revenueByPayment': [{'paymentMethod': 'Bar', 'count': 1.5, 'amount': 1}]}";
        // Flags take only true or false; 1 is not converted.
        QTest::newRow("payment isCash as number")
            << "{'date': 'd', 'summary': {}, 'revenueByPayment': [{'paymentMethod': 'Bar', 'count': 1, 'amount': 1, 'isCash': 1}]}";
        QTest::newRow("list element not an object") << "{'date': 'd', 'summary': {}, 'taxSummary': [19]}";
        QTest::newRow("staff line count as text")
            << "{'date': 'd', 'summary': {}, 'staffSummary': [{'staffName': 'A', 'orderCount': '2'}]}";
        QTest::newRow("fromDate as number") << "{'date': 'd', 'fromDate': 1, 'summary': {}}";
        QTest::newRow("not an object") << "[]";
    }
    void badClosingsFail() {
        QFETCH(QString, json);
        // Passes only if JsonReadError is thrown; an exception of an unrelated type fails the row
        // too.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, ClosingData::fromJson(parse(json)));
    }

    // The first entry has only the five required keys and shows the defaults, the second sets the
    // optional ones as well.
    void historyEntryDefaults() {
        const QList<TurnoverHistoryEntry> list = TurnoverHistoryEntry::listFromReply(parse("{'turnovers': ["
            "{'id': 't1', 'date': '2025-03-14', 'createdAt': 'c', 'totalRevenue': 10, 'totalOrders': 2},"
            "{'id': 't2', 'date': '2025-03-13', 'createdAt': 'c', 'totalRevenue': 1.5, 'totalOrders': 1,"
            "'totalCanceledOrders': 1, 'totalCanceledAmount': 2.5, 'staffName': 'Anna', 'status': 'finalized',"
            "'isAutomated': true, 'fromDate': 'f', 'toDate': 't'}]}"));
        QCOMPARE(list.size(), 2);
        // A missing status becomes 'open', so isFinalized() is false; the second entry, with
        // 'finalized', gives true.
        QCOMPARE(list[0].status, QStringLiteral("open"));
        QVERIFY(!list[0].isFinalized() && !list[0].isAutomated);
        // A null and an empty QString compare equal, so this check does not tell the two apart.
        QCOMPARE(list[0].staffName, QString());
        QCOMPARE(list[0].totalCanceledOrders, 0);
        QVERIFY(list[1].isFinalized() && list[1].isAutomated);
        QCOMPARE(list[1].totalRevenue, 1.5);
        QCOMPARE(list[1].fromDate, std::optional<QString>("f"));
        // An empty list is a valid history, whereas a reply without 'turnovers' throws.
        QVERIFY(TurnoverHistoryEntry::listFromReply(parse("{'turnovers': []}")).isEmpty());
    }

    // One bad entry fails the whole list; no shorter list comes back.
    void badHistoriesFail_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("canceled amount as text")
            << "{'turnovers': [{'id': 't', 'date': 'd', 'createdAt': 'c', 'totalRevenue': 1, 'totalOrders': 1, 'totalCanceledAmount': '2'}]}";
        QTest::newRow("no turnovers") << "{}";
        QTest::newRow("turnovers not a list") << "{'turnovers': {}}";
        // Only the notation differs from a valid entry: 1.0 is a decimal, and an order count must
        // be an integer.
        QTest::newRow("orders as decimal")
            << "{'turnovers': [{'id': 't', 'date': 'd', 'createdAt': 'c', 'totalRevenue': 1, 'totalOrders': 1.0}]}";
        // The key is required, though its text is not checked as a date: 'c' is accepted elsewhere
        // in these tests.
        QTest::newRow("no createdAt") << "{'turnovers': [{'id': 't', 'date': 'd', 'totalRevenue': 1, 'totalOrders': 1}]}";
        QTest::newRow("isAutomated as text")
            << "{'turnovers': [{'id': 't', 'date': 'd', 'createdAt': 'c', 'totalRevenue': 1, 'totalOrders': 1, 'isAutomated': 'ja'}]}";
        QTest::newRow("reply is a list") << "[]";
    }
    void badHistoriesFail() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, TurnoverHistoryEntry::listFromReply(parse(json)));
    }
};

} // namespace tst_closing_models

QTEST_GUILESS_MAIN(tst_closing_models::TestClosingModels)
#include "tst_closing_models.moc"
