// The seat grid's pure rules: the widths of header, body and grid; the tile values of a seat's
// open cart (last activity, minutes, duration text, colour band, waiter's initials); the cart
// amounts; the order-entry location of a seat; the avatar texts; the tile model's update by seat
// id.
#include "features/table_map/cart_amounts.h"
#include "features/table_map/map_header.h"
#include "features/table_map/map_layout.h"
#include "features/table_map/seat_tile_model.h"
#include "features/table_map/seat_tile_values.h"
#include "features/table_map/table_map_screen_state.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_seat_grid {

namespace {
// Checks calculations that get everything as arguments: widths, seats, carts, staff and a moment
// in time. There is no backend and no real clock; all ages are measured against this fixed moment,
// 20:00 UTC, which keeps the results the same on any day. Small builders make records with just
// the fields the rules read, seatTile turns a seat and its MapData into a tile, and the last test
// passes such tiles through SeatTileModel. The functions share nothing that changes, so their
// order does not matter.
const QDateTime now = QDateTime::fromString("2026-12-14T20:00:00.000Z", Qt::ISODateWithMs);

// Writes UTC with milliseconds: 90 becomes "2026-12-14T18:30:00.000Z". A negative number lies in
// the future, so -5 gives 20:05.
QString minutesAgo(qint64 minutes) { return now.addSecs(-60 * minutes).toString(Qt::ISODateWithMs); }

// Without addedAt the item has no time of its own, which is the case where the cart's createdAt
// has to step in.
CartItem item(double price, int quantity, std::optional<QString> addedAt = std::nullopt) {
    CartItem line;
    line.productId = "p";
    line.productName = "Produkt";
    line.price = price;
    line.quantity = quantity;
    line.addedAt = std::move(addedAt);
    return line;
}

// The default createdAt, 90 minutes back, differs from the ages used for items. A tile that took
// it in place of the item's time would show "1h 30m" and fail. The seat id is stored as given,
// with or without its prefix.
Cart cartFor(const QString &seatId, QList<CartItem> items, const QString &createdAt = minutesAgo(90)) {
    Cart cart;
    cart.id = "c-" + seatId;
    cart.seatId = seatId;
    cart.items = std::move(items);
    cart.createdAt = createdAt;
    cart.status = "active";
    return cart;
}

Seat seatNamed(const QString &id, const QString &name) {
    Seat seat;
    seat.id = id;
    seat.name = name;
    seat.section = "sec";
    return seat;
}

// The id is taken as given, so a test can mix "17" and "/staff/18" in one list.
Staff member(const QString &id, const QString &first, const QString &last) {
    Staff staff;
    staff.id = id;
    staff.firstName = first;
    staff.lastName = last;
    return staff;
}
} // namespace

// Has no init or cleanup: each test builds its own data from the helpers above.
class TestSeatGrid : public QObject {
    Q_OBJECT

private slots:
    // The rows sit on both sides of each limit. View buttons start at 360 and the name and plan
    // button at 800, both inclusive, while the logo needs more than 600: at exactly 600 it is
    // still missing.
    void headerByScreenWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("logo");
        QTest::addColumn<bool>("viewButtons");
        QTest::addColumn<bool>("planButton");
        QTest::newRow("359") << 359.0 << false << false << false << false;
        QTest::newRow("360") << 360.0 << false << false << true << false;
        QTest::newRow("600") << 600.0 << false << false << true << false;
        QTest::newRow("601") << 601.0 << false << true << true << false;
        QTest::newRow("799") << 799.0 << false << true << true << false;
        QTest::newRow("800") << 800.0 << true << true << true << true;
    }
    void headerByScreenWidth() {
        QFETCH(double, width);
        QFETCH(bool, name);
        QFETCH(bool, logo);
        QFETCH(bool, viewButtons);
        QFETCH(bool, planButton);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments. The values follow the order of Header's fields.
        QCOMPARE(MapLayout::header(width), (MapLayout::Header{name, logo, viewButtons, planButton}));
    }

    // "open" gives the same body on both sides of 800. Below that limit "plan" and "grid" look
    // alike, and only from 800 on do they part into plan and sidebar.
    void bodyByWidthAndMode_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("body");
        QTest::newRow("799 plan") << 799.0 << "plan" << "strips";
        QTest::newRow("799 grid") << 799.0 << "grid" << "strips";
        QTest::newRow("799 open") << 799.0 << "open" << "open";
        QTest::newRow("800 plan") << 800.0 << "plan" << "plan";
        QTest::newRow("800 grid") << 800.0 << "grid" << "sidebar";
        QTest::newRow("800 open") << 800.0 << "open" << "open";
    }
    void bodyByWidthAndMode() {
        QFETCH(double, width);
        QFETCH(QString, mode);
        QFETCH(QString, body);
        QCOMPARE(MapLayout::body(width, mode), body);
    }

    // Columns grow at 620, 800 and 1400. The step at 1100 changes no columns; it ends the smaller
    // sizes that apply from 800 to 1099, where four columns have the least room.
    void gridByAreaWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("nameSize");
        QTest::addColumn<int>("statusSize");
        QTest::newRow("619") << 619.0 << 2 << 16 << 28 << 12;
        QTest::newRow("620") << 620.0 << 3 << 16 << 28 << 12;
        QTest::newRow("799") << 799.0 << 3 << 16 << 28 << 12;
        QTest::newRow("800") << 800.0 << 4 << 12 << 22 << 11;
        QTest::newRow("1099") << 1099.0 << 4 << 12 << 22 << 11;
        QTest::newRow("1100") << 1100.0 << 4 << 16 << 28 << 12;
        QTest::newRow("1399") << 1399.0 << 4 << 16 << 28 << 12;
        QTest::newRow("1400") << 1400.0 << 5 << 16 << 28 << 12;
    }
    void gridByAreaWidth() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(int, spacing);
        QFETCH(int, nameSize);
        QFETCH(int, statusSize);
        const MapLayout::Grid grid = MapLayout::grid(width);
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.spacing, spacing);
        QCOMPARE(grid.nameSize, nameSize);
        QCOMPARE(grid.statusSize, statusSize);
        // The duration is one size below the status text: 11 beside 12, and 10 beside 11 in the
        // compact grid.
        QCOMPARE(grid.durationSize, statusSize - 1);
        // Compact goes together with the name size of 22, so it holds for the 800 and 1099 rows
        // only.
        QCOMPARE(grid.compact, nameSize == 22);
    }

    // Three conditions have to hold together: a width of at least 800, the mode "plan", and a plan
    // that exists. Each negative line breaks just one of them.
    void floorPlanOnlyWideInPlanWithAPlan() {
        QVERIFY(MapLayout::showsFloorPlan(800, "plan", true));
        QVERIFY(!MapLayout::showsFloorPlan(799, "plan", true));
        QVERIFY(!MapLayout::showsFloorPlan(1280, "plan", false)); // tiles without header row
        QVERIFY(!MapLayout::showsFloorPlan(1280, "grid", true));
    }

    // Minutes, duration text and colour band of an occupied seat, by its last activity.
    void durationAndBand_data() {
        // Blue holds up to 29 minutes, amber from 30 to 59, red from 60. Full hours drop the
        // minutes, as in "1h", and other minutes get two digits, so 61 reads "1h 01m".
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fill");
        QTest::newRow("0") << qint64(0) << "<1m" << "#E3F2FD";
        QTest::newRow("29") << qint64(29) << "29m" << "#E3F2FD";
        QTest::newRow("30") << qint64(30) << "30m" << "#FFF8E1";
        QTest::newRow("59") << qint64(59) << "59m" << "#FFF8E1";
        QTest::newRow("60") << qint64(60) << "1h" << "#FFEBEE";
        QTest::newRow("61") << qint64(61) << "1h 01m" << "#FFEBEE";
        QTest::newRow("125") << qint64(125) << "2h 05m" << "#FFEBEE";
        QTest::newRow("600") << qint64(600) << "10h" << "#FFEBEE";
        // A time stamp ahead of now, as from a device whose clock runs fast, looks like a seat
        // just taken.
        QTest::newRow("future") << qint64(-5) << "<1m" << "#E3F2FD";
    }
    void durationAndBand() {
        QFETCH(qint64, minutes);
        QFETCH(QString, text);
        QFETCH(QString, fill);
        MapData data;
        data.seats = {seatNamed("/seat/t1", "Tisch 1")};
        data.carts = {cartFor("/seat/t1", {item(4.5, 1, minutesAgo(minutes))})};
        const SeatTile tile = seatTile(data.seats.first(), data, now);
        QVERIFY(tile.occupied);
        // The minutes are not cut off at zero: the future row expects -5 here, although its text
        // and colour are those of a fresh seat.
        QCOMPARE(tile.minutes, std::optional<qint64>(minutes));
        QCOMPARE(tile.durationText, text);
        QCOMPARE(tile.colors.fill, fill);
        // The text function is also called on its own with the same time stamp, so that tile and
        // function cannot drift apart.
        QCOMPARE(formatOccupiedDuration(minutesAgo(minutes), now), text);
    }

    // The argument is minutes, so 45 falls into the amber band and 10 into the blue one.
    void amberIsOneShadeDarker() {
        QCOMPARE(occupiedSeatColors(45).status, QStringLiteral("#FF8F00"));
        QCOMPARE(occupiedSeatColors(45).accent, QStringLiteral("#FF6F00"));
        QCOMPARE(occupiedSeatColors(10).status, QStringLiteral("#1976D2"));
        QCOMPARE(freeSeatColors().fill, QStringLiteral("#E8F5E9"));
    }

    // The newest readable addedAt wins (an equal one keeps the earlier item's text); items
    // without one fall back to the cart's createdAt; an unreadable one is skipped, not the epoch.
    void lastActivity() {
        // A seat without a cart passes a null pointer, and the result is empty.
        QCOMPARE(cartLastItemAt(nullptr), std::optional<QString>());
        const Cart plain = cartFor("t", {item(1, 1), item(1, 1)}, "2026-12-14T18:00:00Z");
        // The result is the original text and not a reformatted time: the stamp comes back without
        // milliseconds, just as it went in.
        QCOMPARE(cartLastItemAt(&plain), std::optional<QString>("2026-12-14T18:00:00Z"));
        const Cart mixed = cartFor("t", {item(1, 1, "gestern"), item(1, 1, "2026-12-14T19:10:00.000Z"),
                                         item(1, 1, "2026-12-14T19:10:00Z"), item(1, 1, "2026-12-14T18:00:00Z")});
        // "gestern" is skipped. The next two items name the same instant, so the first of them
        // stays, recognisable by its ".000"; the 18:00 item is older.
        QCOMPARE(cartLastItemAt(&mixed), std::optional<QString>("2026-12-14T19:10:00.000Z"));
        // A millisecond later wins, and an offset is an instant like any other.
        const Cart close = cartFor("t", {item(1, 1, "2026-12-14T19:10:00Z"), item(1, 1, "2026-12-14T20:10:00.001+01:00"),
                                         item(1, 1, "2026-12-14T19:10:00.000Z")});
        // 20:10:00.001 at +01:00 is 19:10:00.001 in UTC, one millisecond after the other two.
        // Comparing whole seconds or the raw texts would not be a sound rule here.
        QCOMPARE(cartLastItemAt(&close), std::optional<QString>("2026-12-14T20:10:00.001+01:00"));
        const Cart unreadable = cartFor("t", {item(1, 1, "kaputt"), item(1, 1, "")}, "2026-12-14T19:00:00Z");
        // Not one item has a readable time, and the empty string counts as unreadable too, so
        // createdAt is used as if no item had a stamp.
        QCOMPARE(cartLastItemAt(&unreadable), std::optional<QString>("2026-12-14T19:00:00Z"));
    }

    // The minutes of a time stamp are those QDateTime reads, whatever its form: the backend's
    // own forms are read without it, every other form through it, against a UTC or a local now.
    void minutesAsQDateTimeCountsThem_data() {
        QTest::addColumn<QString>("stamp");
        // Besides the common forms, the list has stamps just before and after a full minute, one
        // before 1970, offsets, a missing zone, fractions of other lengths, hour 24, a 30
        // February, minute 60 and plain text. A hand-written reader can easily differ from
        // QDateTime on these.
        for (const char *stamp : {"2026-12-14T18:06:12.650Z", "2026-12-14T18:06:12Z", "2026-12-14T19:59:00.001Z",
                                  "2026-12-14T19:59:59.999Z", "2026-12-14T20:00:30.500Z", "2026-12-14T20:01:00.001Z",
                                  "2026-12-14T19:30:00+01:00", "2026-12-14T17:30:00.250-02:30", "2026-12-13T23:59:59Z",
                                  "1969-12-31T23:59:59.500Z", "2026-12-14T18:00:00", "2026-12-14T18:00:00.65Z",
                                  "2026-12-14T18:00:00.6509Z", "2026-12-14T18:00:00+0100", "2026-12-14T24:00:00Z",
                                  "2026-02-30T10:00:00Z", "2026-12-14T18:60:00Z", "2026-12-14T18:00:00+24:00",
                                  "2026-12-14T18:00:00.12xZ", "2026-12-14T18:00:00ZZ", "2026-12-14", "kaputt", ""})
            QTest::newRow(stamp) << QString::fromLatin1(stamp);
    }
    void minutesAsQDateTimeCountsThem() {
        QFETCH(QString, stamp);
        // The expected value is worked out here with QDateTime instead of being listed, first with
        // milliseconds and then without. If both attempts fail, the result must be empty.
        QDateTime time = QDateTime::fromString(stamp, Qt::ISODateWithMs);
        if (!time.isValid())
            time = QDateTime::fromString(stamp, Qt::ISODate);
        // The local time is the same instant as now and must give the same minutes. For the
        // invalid QDateTime, secsTo returns 0, so a readable stamp has to give 0 minutes and not
        // an empty result.
        for (const QDateTime &at : {now, now.toLocalTime(), QDateTime()}) {
            // Integer division drops the rest toward zero: 18:06:12.650 is 6827 whole seconds
            // before 20:00, which makes 113 minutes, and a stamp 30 seconds ahead gives 0, not -1.
            const std::optional<qint64> expected =
                time.isValid() ? std::optional<qint64>(time.secsTo(at) / 60) : std::nullopt;
            QCOMPARE(minutesSince(stamp, at), expected);
        }
    }

    // A cart without any readable time: blue, no duration text.
    void noReadableTime() {
        MapData data;
        data.seats = {seatNamed("/seat/t1", "Tisch 1")};
        // The cart says "t1" and the seat "/seat/t1"; the tile is still occupied, so the two are
        // matched without regard to the prefix. createdAt is unreadable as well, which leaves no
        // fallback.
        data.carts = {cartFor("t1", {item(4.5, 1, "kaputt")}, "auch kaputt")};
        const SeatTile tile = seatTile(data.seats.first(), data, now);
        QVERIFY(tile.occupied);
        QCOMPARE(tile.minutes, std::optional<qint64>());
        QCOMPARE(tile.durationText, QString());
        // Takes the colours for 0 minutes, although the minutes themselves stay empty.
        QCOMPARE(tile.colors, occupiedSeatColors(0));
        QCOMPARE(minutesSince(std::nullopt, now), std::optional<qint64>());
        QCOMPARE(formatOccupiedDuration(QString("kaputt"), now), QString());
    }

    void freeSeat() {
        MapData data;
        data.seats = {seatNamed("/seat/t1", "Tisch 1")};
        // A cart alone does not occupy a seat; it needs at least one item.
        data.carts = {cartFor("/seat/t1", {})}; // no lines: free
        const SeatTile tile = seatTile(data.seats.first(), data, now);
        QVERIFY(!tile.occupied);
        QCOMPARE(tile.durationText, QString());
        QCOMPARE(tile.initials, std::optional<QString>());
        QCOMPARE(tile.colors, freeSeatColors());
        QCOMPARE(SeatTileModel::accessibleText(tile), QStringLiteral("Frei"));
    }

    void staffInitialsMatchWithOrWithoutPrefix() {
        MapData data;
        // The ids are stored in both forms and looked up below in the opposite one. The third
        // member has a blank first name and an empty last name, so there is no letter to take.
        data.staff = {member("17", "Anna", "Berger"), member("/staff/18", "Jonas", "Keller"), member("19", " ", "")};
        QCOMPARE(staffInitials(QString("/staff/17"), data), std::optional<QString>("AB"));
        QCOMPARE(staffInitials(QString("18"), data), std::optional<QString>("JK"));
        // "?" stands for a member who was found but has no usable name. An unknown, empty or
        // missing id gives no initials at all, so the tile can leave them out.
        QCOMPARE(staffInitials(QString("19"), data), std::optional<QString>("?"));
        QCOMPARE(staffInitials(QString("20"), data), std::optional<QString>());
        QCOMPARE(staffInitials(QString(""), data), std::optional<QString>());
        QCOMPARE(staffInitials(std::nullopt, data), std::optional<QString>());

        data.seats = {seatNamed("/seat/t1", "Tisch 1")};
        Cart cart = cartFor("/seat/t1", {item(4.5, 1, minutesAgo(65))});
        cart.staffId = "/staff/17";
        data.carts = {cart};
        const SeatTile tile = seatTile(data.seats.first(), data, now);
        QCOMPARE(tile.initials, std::optional<QString>("AB"));
        // The parts are joined in the order status, duration, initials; a free seat, tested above,
        // has the status only.
        QCOMPARE(SeatTileModel::accessibleText(tile), QStringLiteral("Besetzt, 1h 05m, AB"));
    }

    // Sides are added to the unit price before it is multiplied: (3.5 + 0.5 + 0.5) * 2 = 9.00.
    // With the second line, 2.0 * 3 = 6.00, the cart comes to 15.00. Had the sub-option counted,
    // the first line would be far higher.
    void cartAmounts() {
        CartItem line = item(3.5, 2);
        CartItemSide side;
        side.id = "s";
        side.name = "Beilage";
        side.price = 0.5;
        CartItemSideSubOption extra;
        extra.id = "x";
        extra.name = "Extra";
        extra.price = 9;
        side.subOptions = QList<CartItemSideSubOption>{extra}; // not counted
        line.sides = QList<CartItemSide>{side, side};
        // Compared in whole cents, so that tiny errors of double arithmetic do not matter.
        QCOMPARE(qRound64(cartItemLineTotal(line) * 100), qint64(900));
        const QList<CartItem> lines{line, item(2.0, 3)};
        QCOMPARE(qRound64(cartItemsTotal(&lines) * 100), qint64(1500));
        QCOMPARE(cartItemsTotal(nullptr), 0.0);
    }

    // One leading "/seat/" goes; the rest is one path segment, so a "/" in an id still names
    // that seat.
    void orderLocation_data() {
        // An id with ? or # is the delicate case: unencoded, the first would start a query and the
        // second a fragment, and the location would name the seat "t". For "/seat//seat/7" only
        // the first prefix goes, and the rest is encoded like any other id.
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<QString>("location");
        QTest::newRow("prefixed") << "/seat/12" << "/order/b1/12";
        QTest::newRow("bare") << "12" << "/order/b1/12";
        QTest::newRow("slash") << "x/y" << "/order/b1/x%2Fy";
        QTest::newRow("prefixed slash") << "/seat/a/b/c" << "/order/b1/a%2Fb%2Fc";
        QTest::newRow("query and fragment") << "/seat/t?1#2" << "/order/b1/t%3F1%232";
        QTest::newRow("twice prefixed") << "/seat//seat/7" << "/order/b1/%2Fseat%2F7";
    }
    void orderLocation() {
        QFETCH(QString, seatId);
        QFETCH(QString, location);
        QCOMPARE(TableMapScreenState::orderLocation("b1", seatId), location);
    }

    // One value is taken through its states in turn: loading, loaded without a staff member,
    // loaded with the placeholder, and failed. Each step builds on the one before.
    void avatar() {
        AsyncValue<CurrentStaff> value;
        value.isLoading = true;
        QCOMPARE(avatarTexts(value), (AvatarTexts{"...", "Laden..."}));
        value.isLoading = false;
        value.data = CurrentStaff{};
        QCOMPARE(avatarTexts(value), (AvatarTexts{"U", "User"}));
        value.data = CurrentStaff{CurrentStaffProvider::placeholder("s-x")};
        QCOMPARE(avatarTexts(value), (AvatarTexts{"UU", "Unknown User"}));
        // The data from the step before is still set, so this also shows that an error takes
        // precedence over it.
        value.error = std::make_exception_ptr(std::runtime_error("weg"));
        QCOMPARE(avatarTexts(value), (AvatarTexts{"?", "Fehler"}));
        QCOMPARE(companyLogoAddress("http://127.0.0.1:8080"), QStringLiteral("http://127.0.0.1:8080/api/pos/company-logo"));
    }

    // A refresh changes rows in place; seats that come, go or move insert, remove or move rows,
    // and the model is never reset (a delegate under a long press lives on).
    void tileModelUpdatesBySeatId() {
        // Equal arguments give equal tiles, so passing tile("a") again counts as unchanged and
        // must not produce a signal.
        const auto tile = [](const QString &id, bool occupied = false) {
            SeatTile t;
            t.seatId = id;
            t.name = id;
            t.occupied = occupied;
            t.colors = occupied ? occupiedSeatColors(0) : freeSeatColors();
            return t;
        };
        SeatTileModel model;
        model.update({tile("a"), tile("b"), tile("c")});
        QCOMPARE(model.rowCount(), 3);
        // The spies are attached after the first fill, so its inserted rows are not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);

        model.update({tile("a"), tile("b", true), tile("c")});
        // Only "b" differs from the tile held for its id, so one signal for row 1 is enough, and a
        // and c stay silent.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(inserts.size() + removals.size(), 0);

        // Combines the cases in one step: b goes, d comes, and c moves ahead of a.
        model.update({tile("c"), tile("d"), tile("a")});
        QCOMPARE(resets.size(), 0);
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.append(model.data(model.index(row), SeatTileModel::SeatIdRole).toString());
        // Read row by row through the model's own role, as a view would do, before the stored list
        // is compared as a whole.
        QCOMPARE(ids, QStringList({"c", "d", "a"}));
        QCOMPARE(model.tiles(), QList<SeatTile>({tile("c"), tile("d"), tile("a")}));
        QCOMPARE(model.data(model.index(0), SeatTileModel::StatusTextRole).toString(), QStringLiteral("Frei"));

        // Two tiles with the same id are kept as two rows, then reduced to one and to none. An
        // update that looks rows up by id has to end with the right count here as well.
        model.update({tile("x"), tile("x")});
        model.update({tile("x")});
        QCOMPARE(model.rowCount(), 1);
        model.update({});
        QCOMPARE(model.rowCount(), 0);
    }
};

} // namespace tst_seat_grid

// Runs with a core application only, since no test here needs a window or a screen.
QTEST_GUILESS_MAIN(tst_seat_grid::TestSeatGrid)
#include "tst_seat_grid.moc"
