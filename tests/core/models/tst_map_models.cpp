/*
 * Checks how the reply behind the table map is read, and how seats, branches, sections and floor
 * plan lines are written back. Small JSON fragments are joined into whole replies, so that one
 * test can vary a single part, such as the seat. MapData::fromJson reads the reply in one go and
 * throws JsonReadError if any part is wrong. Staff initials and the label of a table are checked
 * on their own from tables of names.
 */
#include "core/models/map_data.h"
#include "core/models/table_label.h"
#include "core/utils/json_reader.h"

#include <QTest>

namespace tst_map_models {

namespace {
// JSON written with single quotes, so the tests need no raw strings.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }
Json parse(const QByteArray &text) { return JsonText::parse(text); }

// Only a key and its value, without outer braces, so each test adds the braces and the other lists
// itself.
const QByteArray minimalBranch = q("'branch':{'id':'/branch/mitte','name':'Mitte'}");
const QByteArray validCart =
    q("{'id':'c1','seatId':'/seat/t1','items':[],'createdAt':'2026-12-14T18:00:00Z','updatedAt':'2026-12-14T18:00:00Z'}");

// A whole map data reply around one seat.
QByteArray withSeat(const QByteArray &seat) {
    // The seat is inserted as it comes and must already have been through q().
    return "{" + minimalBranch + q(",'sections':[],'seats':[") + seat + q("],'carts':[]}");
}
} // namespace

class TestMapModels : public QObject {
    Q_OBJECT
private slots:
    // 'staff' is null and 'floorPlanLines' is missing; both end up as empty lists.
    void mapDataReadsOptionalListsAsEmpty() {
        const MapData data = MapData::fromJson(parse("{" + minimalBranch + q(",'sections':[],'seats':[],'carts':[") +
                                                     validCart + q("],'staff':null}")));
        QCOMPARE(data.branch.name, QStringLiteral("Mitte"));
        QCOMPARE(data.carts.size(), 1);
        QVERIFY(data.staff.isEmpty());
        QVERIFY(data.floorPlanLines.isEmpty());
    }

    // Whichever part is wrong, no partial map comes back. 'sections', 'seats', 'carts' and the
    // branch are present in each row except where their absence is the case under test.
    void mapDataFailsAsAWhole_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no carts") << "{" + minimalBranch + q(",'sections':[],'seats':[]}");
        // 'carts' is a required list, so null fails here, while the same null under 'staff' is
        // read as empty.
        QTest::newRow("carts null") << "{" + minimalBranch + q(",'sections':[],'seats':[],'carts':null}");
        QTest::newRow("no branch") << q("{'sections':[],'seats':[],'carts':[]}");
        QTest::newRow("branch without name") << q("{'branch':{'id':'b'},'sections':[],'seats':[],'carts':[]}");
        QTest::newRow("cart without createdAt")
            << "{" + minimalBranch +
                   q(",'sections':[],'seats':[],'carts':[{'id':'c','seatId':'s','items':[],'updatedAt':'x'}]}");
        QTest::newRow("staff without id") << "{" + minimalBranch + q(",'sections':[],'seats':[],'carts':[],'staff':[{'firstName':'A'}]}");
        QTest::newRow("line without endY")
            << "{" + minimalBranch +
                   q(",'sections':[],'seats':[],'carts':[],'floorPlanLines':[{'id':'l','roomGroup':'g','startX':0,'startY':0,'endX':1}]}");
        // A seat needs no key of its own, as seatDefaultsAndRoundTrip shows, so in the seat rows
        // the failure comes from the named key alone. Here the object passes and the text 'x' does
        // not.
        QTest::newRow("preOrderItems with a text") << withSeat(q("{'preOrderItems':[{'n':1},'x']}"));
        QTest::newRow("isReadOnly as text") << withSeat(q("{'isReadOnly':'true'}"));
        QTest::newRow("specialOrderTotal as text") << withSeat(q("{'specialOrderTotal':'12,50'}"));
        QTest::newRow("specialOrderItemCount as decimal") << withSeat(q("{'specialOrderItemCount':2.5}"));
        // The null is allowed, as the seat test below reads one; it is the 3 that fails.
        QTest::newRow("specialOrderItems with a number") << withSeat(q("{'specialOrderItems':[null,3]}"));
        QTest::newRow("position as decimal") << withSeat(q("{'position':1.5}"));
        QTest::newRow("section active as text")
            << "{" + minimalBranch + q(",'sections':[{'active':'yes'}],'seats':[],'carts':[]}");
    }
    void mapDataFailsAsAWhole() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, MapData::fromJson(parse(json)));
    }

    // The first half reads a sparse seat, the second writes a full one back unchanged.
    void seatDefaultsAndRoundTrip() {
        const MapData data = MapData::fromJson(parse(withSeat(q("{'name':'Tisch 1','isReadOnly':true,"
                                                                "'specialOrderTotal':12,'specialOrderItems':[null,{}]}"))));
        const Seat &seat = data.seats.constFirst();
        QCOMPARE(seat.id, QString());
        QVERIFY(seat.active);
        QVERIFY(!seat.shape); // drawn as a circle
        // The read-only flag and the special order values were read but are not written. Missing
        // id and section come out as empty text, and the other optional keys are left out.
        QCOMPARE(JsonText::dump(seat.toJson()), q("{'id':'','name':'Tisch 1','active':true,'section':''}"));

        // Decimal fields are spelled 170.0 and 2.0, because the seat writes them that way; 170
        // would make the two dumps differ. The keys also have to stand in the order toJson uses.
        const Json full = parse(
            q("{'id':'/seat/t4','name':'Tisch 4','active':false,'section':'sec','position':3,'x':40.5,'y':170.0,"
              "'shape':'rectangle','size':'large','width':2.0,'height':1.0,'rotation':90.0,'preOrderId':'po1',"
              "'preOrderStatus':'pending','preOrderScheduledFor':'2026-12-14T19:30:00Z','preOrderItemCount':2,"
              "'preOrderItems':[{'name':'Suppe'},{'name':'Pils'}],'preOrderNotes':'Geburtstag',"
              "'preOrderCustomerId':'cu1','preOrderSeatId':'/seat/t4','preOrderCreatedAt':'2026-12-13T10:00:00Z'}"));
        QCOMPARE(JsonText::dump(Seat::fromJson(full).toJson()), JsonText::dump(full));
    }

    // Three entries go in and one remains. The order items are optional as a whole, so the test
    // first checks that they are set.
    void preOrderItemsDropNullEntries() {
        const Seat seat = Seat::fromJson(parse(q("{'preOrderItems':[null,{'name':'Suppe'},null]}")));
        QVERIFY(seat.preOrderItems);
        QCOMPARE(seat.preOrderItems->size(), 1);
        QVERIFY(seat.preOrderItems->constFirst()["name"] == Json("Suppe"));
    }

    void branchAndSectionWriting() {
        // A branch writes its full set of keys: the null 'zip' and the missing address and city
        // become empty text, and missing flags become false.
        const Branch branch = Branch::fromJson(parse(q("{'id':'/branch/mitte','name':'Mitte','zip':null,'isKioskMode':true}")));
        QCOMPARE(JsonText::dump(branch.toJson()),
                 q("{'id':'/branch/mitte','name':'Mitte','address':'','zip':'','city':'','isDefault':false,"
                   "'isStorage':false,'isKioskMode':true}"));
        const Section plain = Section::fromJson(parse(q("{'name':'Gastraum','branch':null}")));
        QCOMPARE(JsonText::dump(plain.toJson()),
                 q("{'id':'','name':'Gastraum','shortcut':'','branch':'','active':true}"));
        // roomGroup and color are added after the fixed keys only when they are set; the plain
        // section above has neither.
        const Section grouped = Section::fromJson(parse(q("{'id':'s','roomGroup':'g1','color':'#ff8800','active':false}")));
        QCOMPARE(JsonText::dump(grouped.toJson()),
                 q("{'id':'s','name':'','shortcut':'','branch':'','active':false,'roomGroup':'g1','color':'#ff8800'}"));
        const FloorPlanLine line = FloorPlanLine::fromJson(
            parse(q("{'id':'l','roomGroup':'g','startX':0,'startY':0.5,'endX':10,'endY':0.5,'label':'Theke'}")));
        QCOMPARE(line.endX, 10.0);
        QVERIFY(!line.thickness);
        // Takes the text after the last comma, which shows that 'label' is written last and that
        // the unset thickness adds nothing behind it.
        QCOMPARE(QString::fromUtf8(JsonText::dump(line.toJson())).section(QLatin1Char(','), -1),
                 QStringLiteral("\"label\":\"Theke\"}"));
    }

    // Each name is trimmed, its first letter taken and put in upper case: 'anna' and 'berger' give
    // AB. A missing, null or blank name adds no letter, and if both add none the result is '?'.
    void staffInitials_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("initials");
        QTest::newRow("both names") << q("{'id':'s','firstName':'anna','lastName':'berger'}") << "AB";
        QTest::newRow("first name only") << q("{'id':'s','firstName':'mehmet'}") << "M";
        QTest::newRow("last name only") << q("{'id':'s','firstName':null,'lastName':'vogt'}") << "V";
        // The doubled backslash puts the JSON escape \t into the text, so the parsed last name
        // starts with a real tab, which has to be trimmed like the blanks.
        QTest::newRow("surrounding blanks") << q("{'id':'s','firstName':'  jonas ','lastName':'\\tkeller'}") << "JK";
        QTest::newRow("both blank") << q("{'id':'s','firstName':'  ','lastName':''}") << "?";
        QTest::newRow("no names") << q("{'id':'s'}") << "?";
        // Ö and ü take two bytes each in UTF-8, so the initials must be cut from characters, not
        // bytes.
        QTest::newRow("umlaut") << q("{'id':'s','firstName':'Özlem','lastName':'ünal'}") << "ÖÜ";
    }
    void staffInitials() {
        QFETCH(QByteArray, json);
        QFETCH(QString, initials);
        QCOMPARE(Staff::fromJson(parse(json)).initials(), initials);
    }

    // Titles and toasts name a table once, whether the backend calls it "12" or "Tisch 12".
    void tableLabelSaysTischOnce_data() {
        // 'Tisch ' is put in front unless the name is that word alone or starts with it as a
        // separate word, in either case: 'tisch 3' stays as it is. 'Tischecke' merely begins with
        // the same letters and becomes 'Tisch Tischecke'.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("number") << "12" << "Tisch 12";
        QTest::newRow("named Tisch") << "Tisch 12" << "Tisch 12";
        QTest::newRow("lower case") << "tisch 3" << "tisch 3";
        QTest::newRow("word alone") << "Tisch" << "Tisch";
        QTest::newRow("other name") << "Theke" << "Tisch Theke";
        QTest::newRow("word inside a name") << "Tischecke" << "Tisch Tischecke";
    }
    void tableLabelSaysTischOnce() {
        QFETCH(QString, name);
        QTEST(tableLabel(name), "label");
    }
};

} // namespace tst_map_models

// Needs no display, as the models are tested without any GUI.
QTEST_GUILESS_MAIN(tst_map_models::TestMapModels)
#include "tst_map_models.moc"
