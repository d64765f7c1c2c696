// The seat picker of the table transfer and the split move on a small map: which seats are
// offered, their groups and order, which count as taken, the search with its badges and empty
// texts, and the columns by window width.
#include "core/models/map_data.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/order/seat_picker_rules.h"
#include "seat_records.h"

#include <QTest>
#include <QVariantMap>

namespace tst_seat_picker {

using namespace SeatPickerRules;

using namespace SeatRecords;

namespace {
Cart cart(const QString &seatId, const QString &status, int lines) {
    Cart c;
    c.id = "cart" + seatId;
    c.seatId = seatId;
    c.status = status;
    for (int i = 0; i < lines; ++i) {
        CartItem item;
        item.productId = "p";
        item.quantity = 1;
        c.items.append(item);
    }
    return c;
}

// Gastraum (t1, t2, an inactive t3, the virtual seats), Zelt, a lower-case "terrasse" and a seat
// in a section the map does not know.
MapData smallMap() {
    MapData data;
    data.sections = {section("sec-g", "Gastraum"), section("sec-t", "terrasse"), section("sec-z", "Zelt")};
    data.seats = {seat("/seat/t1", "Tisch 1", "sec-g"),
                  seat("/seat/t2", "Tisch 2", "sec-g"),
                  seat("/seat/t3", "Tisch 3", "sec-g", false),
                  seat("/seat/special-voucher-mitte", "Gutschein", "sec-g"),
                  seat("/seat/special-deposit-return-mitte", "Pfand", "sec-g"),
                  seat("pre-order-17", "Vorbestellung", "sec-g"),
                  seat("/seat/customer-c1", "Kunde", "sec-g"),
                  seat("/seat/t10", "Tisch 10", "sec-t"),
                  seat("/seat/z1", "Zelt 1", "sec-z"),
                  seat("/seat/bar", "Bar", "sec-unknown"),
                  seat("/seat/special-eigenverbrauch-mitte", "Eigenverbrauch", "sec-g")};
    data.carts = {cart("/seat/t2", "checkout", 2), cart("t10", "active", 1), cart("/seat/z1", "completed", 3),
                  cart("/seat/bar", "active", 0)};
    return data;
}

QStringList ids(const QList<Seat> &seats) {
    QStringList list;
    for (const Seat &s : seats)
        list.append(s.id);
    return list;
}
} // namespace

class TestSeatPicker : public QObject {
    Q_OBJECT
private slots:
    // The current seat in either route form, inactive seats and the virtual seats are never
    // offered; a special booking seat that is no virtual seat is.
    void offeredSeats_data() {
        QTest::addColumn<QString>("routeSeat");
        QTest::newRow("bare route id") << "t1";
        QTest::newRow("prefixed route id") << "/seat/t1";
    }
    void offeredSeats() {
        QFETCH(QString, routeSeat);
        QCOMPARE(ids(SeatPickerRules::offeredSeats(smallMap().seats, routeSeat)),
                 (QStringList{"/seat/t2", "/seat/t10", "/seat/z1", "/seat/bar", "/seat/special-eigenverbrauch-mitte"}));
        QVERIFY(isBlockedTransferTarget("/seat/special-voucher-x"));
        QVERIFY(isBlockedTransferTarget("special-deposit-return-x"));
        QVERIFY(isBlockedTransferTarget("/seat/pre-order-1"));
        QVERIFY(isBlockedTransferTarget("customer-1"));
        QVERIFY(!isBlockedTransferTarget("/seat/special-personal-x"));
        QVERIFY(!isBlockedTransferTarget("/seat/t1-customer-"));
    }

    // "Hauptbereich" (the unknown section) first, then code-unit order: "terrasse" after "Zelt".
    // Taken: active or checkout carts with lines, with or without "/seat/" on the cart's id.
    void groupsAndTakenSeats() {
        const MapData data = smallMap();
        const PickerInput input = pickerInput(SeatPickerRules::offeredSeats(data.seats, "t1"), data, "Tisch umbuchen");
        QCOMPARE(input.groupNames, (QStringList{"Hauptbereich", "Gastraum", "Zelt", "terrasse"}));
        QCOMPARE(ids(input.seatsByGroup.value("Gastraum")),
                 (QStringList{"/seat/t2", "/seat/special-eigenverbrauch-mitte"}));
        QCOMPARE(ids(input.seatsByGroup.value("Hauptbereich")), QStringList{"/seat/bar"});
        QCOMPARE(input.occupied.value("/seat/t2"), true);       // checkout with lines
        QCOMPARE(input.occupied.value("/seat/t10"), true);      // cart id without the prefix
        QCOMPARE(input.occupied.value("/seat/z1"), false);      // completed
        QCOMPARE(input.occupied.value("/seat/bar"), false);     // no lines
        QCOMPARE(sortedGroupNames({"b", "Hauptbereich", "A", "Ä"}), (QStringList{"Hauptbereich", "A", "b", "Ä"}));
    }

    // Tabs only from two groups; a search without a match gives "Keine Tische gefunden" and a 0
    // badge; no seat at all gives "Keine Tische". The search ignores case and is not trimmed.
    void pickerStateAndSearch() {
        const MapData data = smallMap();
        SeatPickerDialogState picker(pickerInput(SeatPickerRules::offeredSeats(data.seats, "t1"), data, "Tisch umbuchen"));
        QVERIFY(picker.showsTabs());
        QCOMPARE(picker.emptyText(), QStringLiteral("Keine Tische"));
        picker.setSearchText("TISCH");
        QCOMPARE(ids(picker.filteredSeats("Gastraum")), QStringList{"/seat/t2"});
        QVERIFY(picker.filteredSeats("Nirgendwo").isEmpty());
        picker.setSearchText(" tisch");
        QCOMPARE(ids(picker.filteredSeats("Gastraum")), QStringList{});
        picker.setSearchText("zelt");
        const QVariantList groups = picker.groups();
        QCOMPARE(groups.size(), 4);
        const QVariantMap gastraum = groups[1].toMap();
        QCOMPARE(gastraum.value("name").toString(), QStringLiteral("Gastraum"));
        QCOMPARE(gastraum.value("count").toInt(), 0);
        QCOMPARE(gastraum.value("emptyText").toString(), QStringLiteral("Keine Tische gefunden"));
        QCOMPARE(groups[2].toMap().value("count").toInt(), 1);

        MapData oneGroup = data;
        oneGroup.seats = {seat("/seat/t1", "Tisch 1", "sec-g"), seat("/seat/t2", "Tisch 2", "sec-g")};
        SeatPickerDialogState single(pickerInput(SeatPickerRules::offeredSeats(oneGroup.seats, "t1"), oneGroup, "x"));
        QVERIFY(!single.showsTabs());
        QVERIFY(single.hasGroups());

        MapData lonely = data;
        lonely.seats = {seat("/seat/t1", "Tisch 1", "sec-g")};
        SeatPickerDialogState none(pickerInput(SeatPickerRules::offeredSeats(lonely.seats, "t1"), lonely, "x"));
        QVERIFY(!none.hasGroups());
        QVERIFY(!none.showsTabs());
        QCOMPARE(none.emptyText(), QStringLiteral("Keine Tische"));
    }

    void columnsByWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("599") << 599.0 << 4 << true;
        QTest::newRow("599.5") << 599.5 << 4 << true;
        QTest::newRow("600") << 600.0 << 6 << false;
        QTest::newRow("1280") << 1280.0 << 6 << false;
    }
    void columnsByWidth() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(bool, narrow);
        QCOMPARE(columnsFor(width), columns);
        QCOMPARE(isNarrow(width), narrow);
    }

    // A tile ends the picker with the seat's id and name.
    void choosingASeat() {
        SeatPickerDialogState picker(PickerInput{});
        std::optional<QVariant> result;
        connect(&picker, &DialogState::closed, this, [&result](std::optional<QVariant> value) { result = value; });
        picker.choose("/seat/t2", "Tisch 2");
        QVERIFY(result);
        QCOMPARE(result->toMap(), (QVariantMap{{"id", "/seat/t2"}, {"name", "Tisch 2"}}));
    }
};

} // namespace tst_seat_picker

QTEST_MAIN(tst_seat_picker::TestSeatPicker)
#include "tst_seat_picker.moc"
