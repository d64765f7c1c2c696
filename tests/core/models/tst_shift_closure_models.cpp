// The shift closure's records: every summary key required ("averageOrder" too, though not kept),
// integers told from decimals, absent lists empty, the history entry's extra keys checked for
// their kind, and one bad element failing the whole reply.
#include "core/models/shift_closure_data.h"
#include "core/models/shift_closure_history_entry.h"
#include "core/utils/json_reader.h"

#include <QTest>

namespace tst_shift_closure_models {

namespace {
// JSON written with single quotes, which read better in C++ literals.
Json parse(const QString &text) { return Json::parse(QString(text).replace('\'', '"').toStdString()); }

// A valid summary whose figures fit together: four orders, one of them canceled, and 61.5 over the
// three paid ones gives the average of 20.5. The single quotes let it be spliced into larger test
// texts.
const QString summary = QStringLiteral("{'totalOrders': 4, 'paidOrders': 3, 'canceledOrders': 1, 'totalRevenue': 61.5,"
                                       " 'totalTax': 9, 'totalTips': 2.5, 'canceledValue': 12.5, 'averageOrder': 20.5}");
// The smallest entry the tests read successfully. It has no "staffNames" and none of the optional
// range or cancellation keys, which tests add through with().
const QString entry = QStringLiteral("{'id': '/shift-closure/s1', 'date': '2025-03-01', 'createdAt': '2025-03-01T21:15:00Z',"
                                     " 'totalRevenue': 1234.5, 'totalOrders': 4}");

// The text with one key of the object replaced ("key": value), or dropped when value is empty.
QString with(QString object, const QString &key, const QString &value) {
    // The object is parsed, changed and dumped again, so the result is always one valid object.
    // The value goes through parse() as well: "2" puts in a number, "'2'" puts in text.
    Json json = parse(object);
    // An empty value means removal, so an empty JSON text has to be passed as "''".
    if (value.isEmpty())
        json.erase(key.toStdString());
    else
        json[key.toStdString()] = parse(value);
    // Turning the quotes back to single ones keeps the result in the form of the other test texts,
    // so calls can be nested and results joined. Decimals survive the trip: 4.0 is dumped as 4.0,
    // which the integer rows depend on.
    return QString::fromStdString(json.dump()).replace('"', '\'');
}
} // namespace

class TestShiftClosureModels : public QObject {
    Q_OBJECT
private slots:
    void detailReadsListsInOrder() {
        // The two payment lines name their fields differently: the second has "paymentMethod",
        // "count" and "amount" in place of "paymentMethodName", "orderCount" and "totalAmount".
        // The unknown key at the end must not disturb the reading.
        const ShiftClosureData data = ShiftClosureData::fromJson(parse("{'date': '2025-03-01', 'fromDate': '2025-03-01T17:00:00Z',"
            " 'toDate': null, 'summary': " + summary + ","
            " 'paymentSummary': [{'paymentMethodName': 'Bar', 'orderCount': 2, 'totalAmount': 20.5}, {'paymentMethod': 'Karte', 'count': 1, 'amount': 41}],"
            " 'categorySummary': [{'categoryName': 'Bier', 'totalQuantity': 4, 'totalRevenue': 19.2}],"
            " 'staffSummary': [{'staffName': 'Anna', 'orderCount': 3, 'totalRevenue': 40}],"
            " 'taxSummary': [{'rate': 20, 'amount': 1.2}, {'rate': 10, 'amount': 0.4}], 'unknown': 1}"));
        QCOMPARE(data.date, QStringLiteral("2025-03-01"));
        QCOMPARE(data.fromDate, std::optional<QString>("2025-03-01T17:00:00Z"));
        // Null leaves the optional unset, while "fromDate" keeps its text exactly as sent.
        QVERIFY(!data.toDate);
        QCOMPARE(data.summary.totalOrders, 4);
        QCOMPARE(data.summary.paidOrders, 3);
        QCOMPARE(data.summary.canceledOrders, 1);
        QCOMPARE(data.summary.totalRevenue, 61.5);
        // The JSON has the integer 9. A whole number is accepted where a decimal is expected; the
        // reverse, 4.0 for a count, is refused in detailRefuses().
        QCOMPARE(data.summary.totalTax, 9.0);
        QCOMPARE(data.summary.totalTips, 2.5);
        QCOMPARE(data.summary.canceledValue, 12.5);
        QCOMPARE(data.paymentSummary.size(), 2);
        // Shows that the name is also found under the shorter key "paymentMethod".
        QCOMPARE(data.paymentSummary[1].paymentMethodName, QStringLiteral("Karte"));
        QCOMPARE(data.categorySummary[0].totalQuantity, 4);
        QCOMPARE(data.staffSummary[0].staffName, QStringLiteral("Anna"));
        QCOMPARE(data.taxSummary[1].rate, 10.0);

        // Three lists are missing and "taxSummary" is null; both cases must give an empty list,
        // not an exception.
        const ShiftClosureData bare = ShiftClosureData::fromJson(parse("{'date': 'd', 'summary': " + summary + ", 'taxSummary': null}"));
        QVERIFY(bare.paymentSummary.isEmpty() && bare.categorySummary.isEmpty() && bare.staffSummary.isEmpty() &&
                bare.taxSummary.isEmpty());
    }

    void detailRefuses_data() {
        QTest::addColumn<QString>("json");
        // The smallest detail that can be read. Each row breaks it in one place, so the refusal
        // belongs to that place.
        const QString base = "{'date': 'd', 'summary': " + summary + "}";
        QTest::newRow("no date") << with(base, "date", "");
        QTest::newRow("no summary") << with(base, "summary", "");
        QTest::newRow("summary no object") << with(base, "summary", "[]");
        QTest::newRow("fromDate a number") << with(base, "fromDate", "5");
        // One element of the wrong kind fails the whole detail; it is not skipped, as that would
        // lose a payment line without notice.
        QTest::newRow("payment line no object") << with(base, "paymentSummary", "['Bar']");
        QTest::newRow("tax list an object") << with(base, "taxSummary", "{}");
        // Adds one row for each summary key. The inner with() drops the key from the summary, and
        // the outer one puts the shortened summary into the detail.
        for (const char *key : {"totalOrders", "paidOrders", "canceledOrders", "totalRevenue", "totalTax", "totalTips",
                                "canceledValue", "averageOrder"})
            QTest::newRow(qPrintable(QStringLiteral("summary without ") + key))
                << with(base, "summary", with(summary, key, ""));
        QTest::newRow("totalOrders 4.0") << with(base, "summary", with(summary, "totalOrders", "4.0"));
        // Null is no substitute for a required number, not even for a figure that the model does
        // not keep.
        QTest::newRow("averageOrder null") << with(base, "summary", with(summary, "averageOrder", "null"));
        QTest::newRow("totalTips as text") << with(base, "summary", with(summary, "totalTips", "'2'"));
    }
    void detailRefuses() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, ShiftClosureData::fromJson(parse(json)));
    }

    // Reads the smallest entry first, then one with the optional keys added one by one through
    // nested with() calls, the innermost being applied first.
    void historyEntry() {
        const ShiftClosureHistoryEntry plain = ShiftClosureHistoryEntry::fromJson(parse(entry));
        QCOMPARE(plain.id, QStringLiteral("/shift-closure/s1"));
        QCOMPARE(plain.createdAt, QStringLiteral("2025-03-01T21:15:00Z"));
        QCOMPARE(plain.totalRevenue, 1234.5);
        QCOMPARE(plain.totalOrders, 4);
        // A missing "staffNames" gives an empty list and no exception.
        QVERIFY(plain.staffNames.isEmpty());

        // Names in their text form; the extra keys accepted with their kinds, or null.
        const ShiftClosureHistoryEntry full = ShiftClosureHistoryEntry::fromJson(parse(
            with(with(with(with(with(entry, "staffNames", "['Anna', 7, true]"), "fromDate", "'2025-03-01'"), "toDate", "null"),
                      "totalCanceledOrders", "2"),
                 "totalCanceledAmount", "3.5")));
        // Elements that are not text are converted, so 7 becomes "7" and true becomes "true". That
        // leniency covers the elements only: the value itself must be a list, as historyRefuses()
        // shows.
        QCOMPARE(full.staffNames, QStringList({"Anna", "7", "true"}));
    }

    void historyRefuses_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("no id") << with(entry, "id", "");
        QTest::newRow("no createdAt") << with(entry, "createdAt", "");
        QTest::newRow("totalOrders 4.0") << with(entry, "totalOrders", "4.0");
        QTest::newRow("no totalOrders") << with(entry, "totalOrders", "");
        QTest::newRow("totalRevenue as text") << with(entry, "totalRevenue", "'1234.50'");
        QTest::newRow("staffNames no list") << with(entry, "staffNames", "'Anna'");
        QTest::newRow("fromDate a number") << with(entry, "fromDate", "1");
        // An optional key may be missing, but if present it must have the right kind: 2 is
        // accepted in historyEntry(), 1.5 is not.
        QTest::newRow("totalCanceledOrders decimal") << with(entry, "totalCanceledOrders", "1.5");
        QTest::newRow("totalCanceledAmount text") << with(entry, "totalCanceledAmount", "'3'");
    }
    void historyRefuses() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, ShiftClosureHistoryEntry::fromJson(parse(json)));
    }

    void historyReply() {
        // The second entry is the first with another id, so the ids alone show whether the order
        // was kept.
        const auto list = ShiftClosureHistoryEntry::listFromReply(parse("{'closures': [" + entry + ", " + with(entry, "id", "'s2'") + "]}"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].id, QStringLiteral("s2")); // the backend's order
        // In turn: no list, a null list, an object for a list, a good entry followed by a number,
        // and an entry with a decimal count. Unlike the lists of a detail, "closures" may be
        // neither missing nor null, so a broken reply is not mistaken for an empty history.
        const QStringList broken{"{}", "{'closures': null}", "{'closures': {}}", "{'closures': [" + entry + ", 5]}",
                                 "{'closures': [" + with(entry, "totalOrders", "4.0") + "]}"};
        // The good entry in the fourth reply does not rescue it: the call throws and returns no
        // partial list.
        for (const QString &reply : broken)
            QVERIFY_THROWS_EXCEPTION(JsonReadError, ShiftClosureHistoryEntry::listFromReply(parse(reply)));
    }
};

} // namespace tst_shift_closure_models

// No window system is needed to run these tests.
QTEST_GUILESS_MAIN(tst_shift_closure_models::TestShiftClosureModels)
#include "tst_shift_closure_models.moc"
