// The table map's open-tables list: which carts are listed, their seat and section, order,
// amounts and pieces, the section chips and filter, and where a row leads.
#include "core/utils/json.h"
#include "features/table_map/open_tables.h"

#include <QTest>

namespace tst_open_tables {

namespace {
// Fixtures are written with single quotes so that the C++ strings need no escapes. The swap hits
// each apostrophe in the text, so a name or product containing one would end its JSON string
// early.
MapData mapData(const char *json) {
    QByteArray text(json);
    text.replace('\'', '"');
    return MapData::fromJson(JsonText::parse(text));
}

// Titles stand in for whole entries in the comparisons, in the order given, so one QCOMPARE checks
// both which carts are there and how they are sorted.
QStringList titles(const QList<OpenTables::Entry> &entries) {
    QStringList list;
    for (const OpenTables::Entry &entry : entries)
        list.append(OpenTables::title(entry));
    return list;
}

// Branch, two sections, seats "/seat/12" (Terrasse) and "/seat/t1" (Gastraum), and `carts`.
QByteArray withCarts(const QByteArray &carts) {
    // The carts are pasted between the brackets as raw text: several need a comma between them,
    // and an empty argument gives an empty list. Terrasse comes before Gastraum here, which the
    // chip test relies on to show sorting by name.
    return "{'branch':{'id':'/branch/b1','name':'B'},"
           "'sections':[{'id':'sec-t','name':'Terrasse','shortcut':'T','branch':'/branch/b1'},"
           "{'id':'sec-g','name':'Gastraum','shortcut':'G','branch':'/branch/b1'}],"
           "'seats':[{'id':'/seat/12','name':'Tisch 12','section':'sec-t'},"
           "{'id':'/seat/t1','name':'Tisch 1','section':'sec-g'}],"
           "'carts':[" + carts + "],'staff':[],'floorPlanLines':[]}";
}

// The items are raw JSON too, and an empty string makes a cart without lines. All carts share one
// createdAt, and updatedAt is no date, so a difference in order can only come from the addedAt of
// the lines.
QByteArray cart(const char *id, const char *seat, const char *status, const char *items) {
    return QByteArray("{'id':'") + id + "','seatId':'" + seat + "','status':'" + status +
           "','createdAt':'2026-12-14T10:00:00.000Z','updatedAt':'x','items':[" + items + "]}";
}
} // namespace

// Apart from formatAmount, the tests turn fixture text into a MapData, build the entries from it
// and check the list rules on those entries, so no window or server is involved.
class TestOpenTables : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. Expected local times depend on it: the epoch reads 01:00
    // on 01.01.1970 only in a zone one hour ahead of UTC.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }

    // Only "active" and "checkout" carts with lines; the newest first; a cart without times last.
    void listedAndOrdered() {
        // c2 got its line five minutes after c1, c3 has a line without a time, c4 has a status
        // that is not listed and c5 has no lines. Three of the five carts should remain.
        const QByteArray carts =
            cart("c1", "/seat/t1", "active", "{'productId':'p','productName':'P','quantity':1,'price':2,'tax':20,'addedAt':'2026-12-14T12:00:00+01:00'}") + "," +
            cart("c2", "12", "checkout", "{'productId':'p','productName':'P','quantity':1,'price':2,'tax':20,'addedAt':'2026-12-14T12:05:00+01:00'}") + "," +
            cart("c3", "/seat/x9", "active", "{'productId':'p','productName':'P','quantity':1,'price':2,'tax':20}") + "," +
            cart("c4", "/seat/t1", "completed", "{'productId':'p','productName':'P','quantity':1,'price':2,'tax':20}") + "," +
            cart("c5", "/seat/t1", "active", "");
        const MapData data = mapData(withCarts(carts).constData());
        const QList<OpenTables::Entry> all = OpenTables::entries(data);
        // entries() already drops c4 and c5 but keeps the order of the map; sorting happens in
        // listed(). No seat has the id "/seat/x9", so that title is made from the last part of the
        // id.
        QCOMPARE(titles(all), (QStringList{"Tisch 1", "Tisch 12", "Tisch x9"}));
        const QList<OpenTables::Entry> shown = OpenTables::listed(all, "all");
        QCOMPARE(titles(shown), (QStringList{"Tisch 12", "Tisch 1", "Tisch x9"}));
        // A cart whose lines carry no time gets the epoch as its last activity, which puts it
        // behind the dated ones. Its createdAt is set, yet it is not used as a substitute.
        QCOMPARE(shown.last().lastActivity.toString("dd.MM.yyyy HH:mm"), QStringLiteral("01.01.1970 01:00"));
        QVERIFY(!shown.last().section);
    }

    // Cart "12" finds "/seat/12"; cart "/seat/12" does not find a seat "12" unless "/seat/12"
    // exists; without a seat the title is built from the id and no chip is added.
    void seatLookup() {
        const QByteArray line = "{'productId':'p','productName':'P','quantity':1,'price':2,'tax':20}";
        MapData data = mapData(withCarts(cart("c1", "12", "active", line.constData())).constData());
        QList<OpenTables::Entry> all = OpenTables::entries(data);
        QCOMPARE(all.first().seat->id, QStringLiteral("/seat/12"));
        QCOMPARE(all.first().section->name, QStringLiteral("Terrasse"));
        // The order uses the id as the cart holds it without the "/seat/" prefix, not the id of
        // the seat that was found.
        QCOMPARE(OpenTables::orderSeatId(all.first().cart), QStringLiteral("12"));

        QByteArray onlyBare = withCarts(cart("c1", "/seat/12", "active", line.constData()));
        // This works on the text before mapData swaps the quotes, so the pattern must equal the
        // seat entry in withCarts character for character. If it did not, nothing would be
        // replaced and "/seat/12" would still be found.
        onlyBare.replace("{'id':'/seat/12','name':'Tisch 12','section':'sec-t'},",
                         "{'id':'12','name':'Bar 12','section':'sec-t'},");
        data = mapData(onlyBare.constData());
        all = OpenTables::entries(data);
        QVERIFY(!all.first().seat);
        QCOMPARE(OpenTables::title(all.first()), QStringLiteral("Tisch 12"));
        QVERIFY(OpenTables::chipSections(all).isEmpty());
        QCOMPARE(OpenTables::orderSeatId(all.first().cart), QStringLiteral("12"));
    }

    // Chips by name over all entries; a filter narrows the rows but not the chips.
    void chipsAndFilter() {
        const QByteArray line = "{'productId':'p','productName':'P','quantity':1,'price':2,'tax':20}";
        const MapData data = mapData(
            withCarts(cart("c1", "/seat/t1", "active", line.constData()) + "," + cart("c2", "12", "active", line.constData()))
                .constData());
        const QList<OpenTables::Entry> all = OpenTables::entries(data);
        const QList<Section> chips = OpenTables::chipSections(all);
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips[0].name, QStringLiteral("Gastraum"));
        QCOMPARE(chips[1].name, QStringLiteral("Terrasse"));
        QCOMPARE(titles(OpenTables::listed(all, "sec-t")), QStringList{"Tisch 12"});
        // An unknown section id yields no rows; it does not fall back to showing all of them.
        QVERIFY(OpenTables::listed(all, "sec-none").isEmpty());
    }

    // 2 × 3.50 with a 0.50 side per unit and 1 × 2.00: 10.00 and 3 pieces.
    void amountsAndPieces() {
        // The side is added to the unit price before multiplying: 2 × (3.50 + 0.50) = 8.00, plus
        // 2.00 makes 10.00. Pieces add up the quantities, 2 + 1, and leave sides out.
        const MapData data = mapData(withCarts(cart("c1", "/seat/t1", "active",
            "{'productId':'p','productName':'P','quantity':2,'price':3.5,'tax':20,'sides':[{'id':'s','name':'S','price':0.5}]},"
            "{'productId':'q','productName':'Q','quantity':1,'price':2,'tax':20}")).constData());
        const OpenTables::Entry entry = OpenTables::entries(data).first();
        QCOMPARE(entry.amount, 10.0);
        QCOMPARE(OpenTables::pieces(entry.cart), 3);
        QCOMPARE(OpenTables::formatAmount(entry.amount), QStringLiteral("EUR\u00A010,00"));
    }

    // The expected texts use no-break spaces (U+00A0) after EUR and between groups of three
    // digits, so an ordinary space would fail the comparison although it looks the same. The
    // decimal mark is a comma.
    void formatAmount_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands") << 1234.5 << QStringLiteral("EUR\u00A01\u00A0234,50");
        QTest::newRow("millions") << 1234567.0 << QStringLiteral("EUR\u00A01\u00A0234\u00A0567,00");
        QTest::newRow("zero") << 0.0 << QStringLiteral("EUR\u00A00,00");
        // The minus sign goes in front of the currency, not in front of the digits.
        QTest::newRow("negative") << -3.2 << QStringLiteral("-EUR\u00A03,20");
    }
    void formatAmount() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(OpenTables::formatAmount(amount), text);
    }
};

} // namespace tst_open_tables

QTEST_MAIN(tst_open_tables::TestOpenTables)
#include "tst_open_tables.moc"
