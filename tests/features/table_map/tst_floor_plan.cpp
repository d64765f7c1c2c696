// The floor plan's geometry: plan size and table places from grid units, marker sizes by shape
// and size, colours by waiting time, wall lines and their colours, which seats are drawn, and
// the label size.
#include "features/table_map/floor_plan.h"

#include <QTest>

namespace tst_floor_plan {

namespace {
// The id doubles as the name. std::nullopt stands for a coordinate the seat does not have, which
// is not the same as 0.
Seat seat(const QString &id, std::optional<double> x, std::optional<double> y, const QString &section = "s1") {
    Seat s;
    s.id = id;
    s.name = id;
    s.section = section;
    s.x = x;
    s.y = y;
    return s;
}
Section section(const QString &id, std::optional<QString> roomGroup) {
    Section s;
    s.id = id;
    s.roomGroup = roomGroup;
    return s;
}
} // namespace

// Needs no backend, window or QML: each test fills an Inputs value, or calls a helper of
// FloorPlan, and compares the plain values that come back.
class TestFloorPlan : public QObject {
    Q_OBJECT

private slots:
    void oneSeatGivesAFourUnitPlan() {
        FloorPlan::Inputs inputs;
        inputs.seats = {seat("t1", 3, 7)};
        const FloorPlan::Plan plan = FloorPlan::build(inputs);
        QVERIFY(!plan.empty);
        // A grid unit is 120 px, so 480 is four units. The plan is laid around the seat and not
        // from the grid's origin: the seat at (3, 7) lands in the middle, at 240 on both axes.
        QCOMPARE(plan.width, 480.0);
        QCOMPARE(plan.height, 480.0);
        const FloorPlan::Marker &m = plan.markers.first();
        // left and top are the marker's corner, so half its size is added to get the centre.
        QCOMPARE(m.left + m.width / 2, 240.0);
        QCOMPARE(m.top + m.height / 2, 240.0);
        QVERIFY(m.circle);
    }

    void markerSizes_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("size");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QSizeF>("expected");
        QTest::addColumn<bool>("circle");
        // 3 x 1.5 units are 360 x 180 px, and "large" multiplies by 1.4, which gives 504 x 252.
        // The small square ignores its 3 x 1.5 and takes one unit times 0.7, so 84. A rectangle
        // without sizes counts as 2 x 1 units, and the circle stays at one unit although 2 x 2 is
        // given.
        QTest::newRow("large rectangle 3 x 1.5") << "rectangle" << "large" << 3.0 << 1.5 << QSizeF(504, 252) << false;
        QTest::newRow("small square") << "square" << "small" << 3.0 << 1.5 << QSizeF(84, 84) << false;
        QTest::newRow("rectangle without sizes") << "rectangle" << "" << -1.0 << -1.0 << QSizeF(240, 120) << false;
        QTest::newRow("circle") << "circle" << "" << 2.0 << 2.0 << QSizeF(120, 120) << true;
    }
    void markerSizes() {
        QFETCH(QString, shape);
        QFETCH(QString, size);
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QSizeF, expected);
        QFETCH(bool, circle);
        Seat s = seat("t1", 1, 1);
        s.shape = shape;
        // An empty size and a width or height of -1 mean "not given": the seat's field is left
        // alone, so build() has to use its own default.
        if (!size.isEmpty())
            s.size = size;
        if (w > 0)
            s.width = w;
        if (h > 0)
            s.height = h;
        FloorPlan::Inputs inputs;
        inputs.seats = {s};
        const FloorPlan::Marker m = FloorPlan::build(inputs).markers.first();
        QCOMPARE(QSizeF(m.width, m.height), expected);
        QCOMPARE(m.circle, circle);
    }

    void colors_data() {
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<quint32>("border");
        // A free table keeps its colour whatever the minutes say; 90 would be red on an occupied
        // one. The other rows stand on both sides of each limit: 30 and 60 already belong to the
        // next colour.
        QTest::newRow("free") << false << qint64(90) << quint32(0xFF22C55E);
        QTest::newRow("29") << true << qint64(29) << quint32(0xFF93C5FD);
        QTest::newRow("30") << true << qint64(30) << quint32(0xFFFBBF24);
        QTest::newRow("59") << true << qint64(59) << quint32(0xFFFBBF24);
        QTest::newRow("60") << true << qint64(60) << quint32(0xFFEF4444);
    }
    void colors() {
        QFETCH(bool, occupied);
        QFETCH(qint64, minutes);
        QFETCH(quint32, border);
        QCOMPARE(FloorPlan::colors(occupied, minutes).border, border);
    }

    // Only seats with both coordinates and active; lines do not make a plan on their own.
    void whichSeatsAreDrawn() {
        FloorPlan::Inputs inputs;
        Seat inactive = seat("off", 1, 1);
        inactive.active = false;
        // One seat lacks y and the other is switched off, so neither counts and the plan stays
        // empty despite the wall.
        inputs.seats = {seat("xOnly", 1, std::nullopt), inactive};
        FloorPlanLine wall;
        wall.roomGroup = "rg";
        wall.endX = 3;
        inputs.lines = {wall};
        QVERIFY(FloorPlan::build(inputs).empty);

        // A seat has no room group of its own; it gets one through its section. "in" leads to
        // "s-in" and so to "rg", while "out" ends in "other" and is filtered out. The wall from
        // above is still in the inputs and names "rg" itself.
        inputs.seats = {seat("in", 1, 1, "s-in"), seat("out", 5, 5, "s-out")};
        inputs.sections = {section("s-in", QString("rg")), section("s-out", QString("other"))};
        inputs.selectedRoomGroup = QString("rg");
        FloorPlan::Plan plan = FloorPlan::build(inputs);
        QCOMPARE(plan.markers.size(), 1);
        QCOMPARE(plan.markers.first().seatId, QStringLiteral("in"));
        QCOMPARE(plan.lines.size(), 1);
        // Without a selected group nothing is filtered, so the seats of both groups are drawn.
        inputs.selectedRoomGroup.reset();
        plan = FloorPlan::build(inputs);
        QCOMPARE(plan.markers.size(), 2);
    }

    // A line without colour: the default grey, in the dark theme 35 % towards white; without
    // thickness 3 px; a colour that is not hexadecimal draws in the default.
    void lines() {
        FloorPlan::Inputs inputs;
        inputs.seats = {seat("t1", 1, 1)};
        FloorPlanLine plain;
        plain.startX = 1;
        plain.startY = 1;
        plain.endX = 2;
        plain.endY = 1;
        // A copy of the plain line, so the two differ only in colour and thickness.
        FloorPlanLine odd = plain;
        odd.color = QString("zzz");
        odd.thickness = 5;
        inputs.lines = {plain, odd};
        inputs.dark = true;
        const FloorPlan::Plan plan = FloorPlan::build(inputs);
        QCOMPARE(plan.lines[0].color, FloorPlan::towardsWhite(0xFF374151, 0.35));
        QCOMPARE(plan.lines[0].thickness, 3.0);
        // The only seat is at x = 1 and sits in the middle of the 480 px plan, so a line from 1
        // starts at 240 and ends one unit of 120 px further on, at 360. Lines and markers share
        // one origin.
        QCOMPARE(plan.lines[0].x1, 240.0);
        QCOMPARE(plan.lines[0].x2, 360.0);
        QCOMPARE(plan.lines[1].thickness, 5.0);
        QVERIFY(!plan.empty);
        QCOMPARE(FloorPlan::parseColor("#FF0000"), quint32(0xFFFF0000));
        // Eight digits carry the alpha first and need no "#"; six digits, as above, get full
        // alpha.
        QCOMPARE(FloorPlan::parseColor("80FF0000"), quint32(0x80FF0000));
        QCOMPARE(FloorPlan::parseColor("zzz"), FloorPlan::defaultLineColor);
        // Each channel moves 35 % of its way to 255: from 0 that is 89.25, rounded to 89 or 0x59.
        // The alpha stays FF.
        QCOMPARE(FloorPlan::towardsWhite(0xFF000000, 0.35), quint32(0xFF595959));
    }

    // The label grows more slowly than the number passed in: from 900 to 1800 it goes from 16 to
    // 28, not to 32.
    void labelSize() {
        QCOMPARE(FloorPlan::labelSize(900), 16.0);
        QCOMPARE(FloorPlan::labelSize(1200), 20.0);
        QCOMPARE(FloorPlan::labelSize(1800), 28.0);
    }
};

} // namespace tst_floor_plan

// The test class is declared in this .cpp file, so its moc output has to be included below for the
// program to link.
QTEST_MAIN(tst_floor_plan::TestFloorPlan)
#include "tst_floor_plan.moc"
