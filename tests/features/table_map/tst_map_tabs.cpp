// What one build of the table map derives from the map data, the selection and the time: the
// tabs, the visible sections and their fallbacks, the current seats, the occupancy and whether
// the floor plan has anything to show; and the view state read from the preferences store.
#include "core/utils/preferences_store.h"
#include "features/table_map/map_tabs.h"
#include "features/table_map/map_view.h"
#include "features/table_map/seat_occupancy.h"
#include "features/table_map/table_map_preferences.h"

#include <QTemporaryDir>
#include <QTest>

// Lets QList<Cart> serve as a test data column in occupancy_data(). The macro specialises a Qt
// template, so it stands outside the test's namespace.
Q_DECLARE_METATYPE(Cart)

namespace tst_map_tabs {

namespace {
// 19:00 on the clock in Berlin. Built in UTC, so the time zone set later in initTestCase() does
// not move it.
const QDateTime now(QDate(2026, 12, 14), QTime(18, 0), Qt::UTC);

// The name differs from both id and group, so a tab or list that took its text from the wrong
// field would be noticed.
Section section(const QString &id, std::optional<QString> group = std::nullopt,
                std::optional<QString> groupName = std::nullopt) {
    Section s;
    s.id = id;
    s.name = QStringLiteral("Name ") + id;
    s.roomGroup = std::move(group);
    s.roomGroupName = std::move(groupName);
    return s;
}

// The seat has no x or y set here; floorPlan() adds them where a test needs a placed seat.
Seat seat(const QString &id, const QString &sectionId, bool active = true) {
    Seat s;
    s.id = id;
    s.name = id;
    s.section = sectionId;
    s.active = active;
    return s;
}

// The seat is inactive, and the counts below still include it: whether a pre-order is due does not
// hang on the active flag. Without withId the pre-order id stays unset.
Seat preOrder(const QString &id, std::optional<QString> scheduledFor, bool withId = true) {
    Seat s = seat(id, QStringLiteral("sec-pre-orders-bookings"), false);
    if (withId)
        s.preOrderId = QStringLiteral("/pre-order/") + id;
    s.preOrderScheduledFor = std::move(scheduledFor);
    return s;
}

// Negative minutes lie in the past. The text is UTC with milliseconds, such as
// 2026-12-14T17:46:00.000Z for -14.
QString minutesFromNow(int minutes) { return now.addSecs(minutes * 60).toString(Qt::ISODateWithMs); }

// The id joins seat id and status, so cart("/seat/12", "active", 1) becomes "cart-/seat/12active"
// and a test can tell by the id which of several carts was found.
Cart cart(const QString &seatId, const QString &status, int lines) {
    Cart c;
    c.id = QStringLiteral("cart-") + seatId + status;
    c.seatId = seatId;
    c.status = status;
    for (int i = 0; i < lines; ++i) {
        CartItem item;
        item.productId = QStringLiteral("p");
        item.quantity = 1;
        c.items.append(item);
    }
    return c;
}

// rg1 (two sections, named "Innen" by its first), rg2 (no name), and one section of each
// virtual kind.
MapData groupedMap() {
    // The sections of rg1 stand apart with rg2 between them, so grouping has to gather by id and
    // not by neighbourhood.
    MapData data;
    data.sections = {section("s-innen-1", "rg1", "Innen"), section("s-rg2", "rg2"), section("s-innen-2", "rg1", "Anders"),
                     section("sec-pre-orders-bookings"), section("sec-customers-bookings"),
                     section("sec-special-bookings")};
    return data;
}

QStringList names(const QList<MapTab> &tabs) {
    QStringList list;
    for (const MapTab &tab : tabs)
        list.append(tab.name);
    return list;
}

QStringList ids(const QList<Section> &sections) {
    QStringList list;
    for (const Section &s : sections)
        list.append(s.id);
    return list;
}

// Turns a null string into "not set". The test is for null and not for empty: an empty but
// non-null text would stay a value.
std::optional<QString> opt(const QString &text) { return text.isNull() ? std::nullopt : std::optional<QString>(text); }
} // namespace


class TestMapTabs : public QObject {
    Q_OBJECT

private slots:
    // A zone with summer time: times without a zone are on its clock.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }

    // The ids in the two precedence rows carry the marks of two kinds, so they pin down which kind
    // is asked for first: special bookings, then customers, then pre-orders.
    void sectionKindsAreToldByIdInOrder_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind");
        QTest::newRow("special") << "b1-special-bookings" << int(SectionKind::specialBookings);
        QTest::newRow("customers") << "b1-customers-bookings" << int(SectionKind::customers);
        QTest::newRow("pre-orders") << "b1-pre-orders-bookings" << int(SectionKind::preOrders);
        QTest::newRow("special wins") << "customers-bookings-special-bookings" << int(SectionKind::specialBookings);
        QTest::newRow("customers before pre-orders") << "pre-orders-bookings-customers-bookings" << int(SectionKind::customers);
        QTest::newRow("regular") << "sec-gastraum" << int(SectionKind::regular);
    }
    void sectionKindsAreToldByIdInOrder() {
        QFETCH(QString, id);
        QFETCH(int, kind);
        // Each section is given a room group as well, which must not turn a virtual kind into a
        // regular one.
        QCOMPARE(int(sectionKind(section(id, "rg1"))), kind);
    }

    void tabsInOrderWithDuePreOrders() {
        MapData data = groupedMap();
        // Due: strictly after now − 15 min and strictly before now + 1 h.
        data.seats = {preOrder("a", minutesFromNow(-15)), preOrder("b", minutesFromNow(-14)),
                      preOrder("c", minutesFromNow(59)), preOrder("d", minutesFromNow(60)),
                      preOrder("e", QStringLiteral("morgen")), preOrder("f", std::nullopt),
                      preOrder("g", minutesFromNow(5), false)};
        const QList<MapTab> tabs = mapTabs(data, now);
        // "Innen" comes from the first section of rg1, and the later "Anders" is ignored. rg2 has
        // no group name, so its id is shown instead.
        QCOMPARE(names(tabs), QStringList({"Innen", "rg2", "Vorbestellungen (2)", "Kunden", "Sonderbuchungen"}));
        QCOMPARE(tabs.at(0).id, QStringLiteral("rg1"));
        QCOMPARE(tabs.at(2).id, MapTabIds::preOrders);
        QCOMPARE(tabs.at(3).id, MapTabIds::customers);
        QCOMPARE(tabs.at(4).id, MapTabIds::specialBookings);

        // A time with an offset counts by the instant it names.
        data.seats = {preOrder("h", now.toOffsetFromUtc(3600).addSecs(30 * 60).toString(Qt::ISODate))};
        // The text says 19:30 at +01:00, which is 18:30 UTC and thus half an hour ahead. Were the
        // offset dropped and 19:30 taken as UTC, it would be 90 minutes ahead and not due.
        QCOMPARE(mapTabs(data, now).at(2).name, QStringLiteral("Vorbestellungen (1)"));

        // With nothing due the name carries no number at all, not "(0)".
        data.seats.clear();
        QCOMPARE(mapTabs(data, now).at(2).name, QStringLiteral("Vorbestellungen"));
    }

    // Every form a pre-order's time comes in counts by the instant QDateTime reads in it, times on
    // the local clock (no zone) too: far from a change of the local offset, and minute by minute
    // across one (Berlin, 25 October 2026, 03:00 summer time back to 02:00 winter time; 29 March,
    // 02:00 on to 03:00), where the local clock's hour repeats or is skipped.
    void duePreOrdersCountByTheInstantTheirTimeNames_data() {
        // The last four rows lie near the change at 01:00 UTC: 00:40 is 20 minutes before it,
        // 02:05 is 65 minutes after. The seven hours walked by the test cross the change in each
        // of them.
        QTest::addColumn<QDateTime>("now");
        QTest::newRow("winter evening") << QDateTime(QDate(2026, 12, 14), QTime(18, 0), Qt::UTC);
        QTest::newRow("summer evening, local now") << QDateTime(QDate(2026, 7, 3), QTime(20, 10, 30));
        QTest::newRow("offset goes back") << QDateTime(QDate(2026, 10, 25), QTime(0, 40), Qt::UTC);
        QTest::newRow("offset goes back, later") << QDateTime(QDate(2026, 10, 25), QTime(2, 5), Qt::UTC);
        QTest::newRow("offset goes forward") << QDateTime(QDate(2026, 3, 29), QTime(0, 50), Qt::UTC);
        QTest::newRow("offset goes forward, later") << QDateTime(QDate(2026, 3, 29), QTime(3, 30), Qt::UTC);
    }
    void duePreOrdersCountByTheInstantTheirTimeNames() {
        QFETCH(QDateTime, now);
        // The yardstick: the form with milliseconds is tried first, then the plain one. The result
        // may be invalid, which the loop counts as not due.
        const auto readByQt = [](const QString &text) {
            QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
            return time.isValid() ? time : QDateTime::fromString(text, Qt::ISODate);
        };
        const QDateTime from = now.addSecs(-15 * 60);
        const QDateTime until = now.addSecs(60 * 60);
        int due = 0;
        // 29 seconds is less than a minute and no divisor of 60, so each minute from three hours
        // before to four hours after is met, at shifting seconds.
        for (int seconds = -3 * 3600; seconds <= 4 * 3600; seconds += 29) {
            const QDateTime at = now.addSecs(seconds);
            const QDateTime local = at.toLocalTime();
            // Three forms that name their offset and so stay clear in the repeated hour too. Five
            // hours behind UTC is never Berlin's offset, so reading the text on the local clock
            // would give another instant.
            QStringList texts = {at.toUTC().toString(Qt::ISODateWithMs), at.toUTC().toString(Qt::ISODate),
                                 at.toOffsetFromUtc(-5 * 3600).toString(Qt::ISODate)};
            // A clock reading of the repeated hour names two instants, and which one QDateTime
            // takes depends on what the C library was asked before: no reading is right there.
            const bool repeated = at.addSecs(3600).toLocalTime().time() == local.time() ||
                                  at.addSecs(-3600).toLocalTime().time() == local.time();
            // Local forms without a zone: seconds, milliseconds, and 16 characters, which end at
            // the minute. 02:30 on 25 October is left out, since an hour later the clock reads
            // 02:30 again.
            if (!repeated)
                texts << local.toString(Qt::ISODate) << local.toString(Qt::ISODateWithMs)
                      << local.toString(Qt::ISODate).left(16);
            for (const QString &text : texts) {
                const QDateTime read = readByQt(text);
                // Judged from the text as read and not from the instant it was made of, because
                // the short form has lost its seconds and may fall on the other side of a limit.
                const int expected = read.isValid() && read > from && read < until ? 1 : 0;
                due += expected;
                if (duePreOrderCount({preOrder("a", text)}, now) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 against %2: not %3").arg(text, now.toString(Qt::ISODate)).arg(expected)));
            }
        }
        // Guards against a loop that agrees merely because nothing was ever due.
        QVERIFY(due > 0);
        // A quarter of an hour before and an hour after, exactly: not due; a millisecond inside: due.
        const QDateTime utc = now.toUTC();
        // d is written on the local clock. With now at 00:40 UTC on 25 October it reads
        // 02:39:59.999, which names both 00:39:59.999 and 01:39:59.999 UTC; both lie between 00:25
        // and 01:40, so the count is 2 either way.
        QCOMPARE(duePreOrderCount({preOrder("a", utc.addSecs(-15 * 60).toString(Qt::ISODateWithMs)),
                                   preOrder("b", utc.addSecs(3600).toString(Qt::ISODateWithMs)),
                                   preOrder("c", utc.addMSecs(-15 * 60 * 1000 + 1).toString(Qt::ISODateWithMs)),
                                   preOrder("d", utc.addMSecs(3600 * 1000 - 1).toLocalTime().toString(Qt::ISODateWithMs))},
                                  now),
                 2);
    }

    // A null fallback column means that the selection may stay as it is.
    void visibleSectionsAndFallbacks_data() {
        QTest::addColumn<QStringList>("sectionIds"); // "id" or "id@group"
        QTest::addColumn<QString>("selectedTab");   // null: none
        QTest::addColumn<QString>("selectedSection");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("tabFallback");
        QTest::addColumn<QString>("sectionFallback");

        // U stands between the two sections of rg1 on purpose: the visible list puts it first
        // although the map does not.
        const QStringList withUngrouped{"s1@rg1", "U", "s2@rg1", "s3@rg2"};
        QTest::newRow("group with ungrouped: the ungrouped first")
            << withUngrouped << "rg1" << QString() << QStringList{"U", "s1", "s2"} << QString() << "U";
        QTest::newRow("group without ungrouped: its first")
            << QStringList{"s1@rg1", "s2@rg1", "s3@rg2"} << "rg2" << QString() << QStringList{"s3"} << QString() << "s3";
        QTest::newRow("visible section kept")
            << withUngrouped << "rg1" << "s2" << QStringList{"U", "s1", "s2"} << QString() << QString();
        // s3 exists but belongs to rg2, so being in the map is not enough; the section has to be
        // visible under the selected tab.
        QTest::newRow("section of another group replaced")
            << withUngrouped << "rg1" << "s3" << QStringList{"U", "s1", "s2"} << QString() << "U";
        QTest::newRow("customers tab: its first")
            << QStringList{"s1@rg1", "a-customers-bookings", "b-customers-bookings"} << "__customers__" << QString()
            << QStringList{"a-customers-bookings", "b-customers-bookings"} << QString() << "a-customers-bookings";
        // A virtual tab does not bring the ungrouped sections along, so nothing is visible. The
        // selected U gets no replacement, as there is no visible section to offer.
        QTest::newRow("stored virtual tab gone: the first tab")
            << withUngrouped << "__pre-orders__" << "U" << QStringList{} << "rg1" << QString();
        // An unknown id is treated as a room group without sections of its own: U remains visible
        // and selected while the tab falls back to rg1.
        QTest::newRow("stored room group gone: the first tab")
            << withUngrouped << "rg9" << "U" << QStringList{"U"} << "rg1" << QString();
        // The map lists the special bookings before the customers, yet the customers tab is
        // chosen: the virtual tabs have their own fixed order.
        QTest::newRow("no room group, a virtual section: the first virtual tab")
            << QStringList{"U", "x-special-bookings", "x-customers-bookings"} << QString() << QString()
            << QStringList{"U"} << "__customers__" << "U";
        QTest::newRow("no tab at all: the ungrouped regular sections")
            << QStringList{"U", "V"} << QString() << QString() << QStringList{"U", "V"} << QString() << "U";
        // The fallback tab is named but not yet applied, so its section is neither visible nor
        // offered as a fallback.
        QTest::newRow("only a virtual kind, no tab yet: nothing visible")
            << QStringList{"x-customers-bookings"} << QString() << QString() << QStringList{} << "__customers__"
            << QString();
        // Were rg9 taken for a room group, it would make a tab and become the fallback in place of
        // the customers tab.
        QTest::newRow("virtual group id is not a room group")
            << QStringList{"x-customers-bookings@rg9", "U"} << QString() << QString() << QStringList{"U"}
            << "__customers__" << "U";
    }
    void visibleSectionsAndFallbacks() {
        QFETCH(QStringList, sectionIds);
        QFETCH(QString, selectedTab);
        QFETCH(QString, selectedSection);
        QFETCH(QStringList, visible);
        QFETCH(QString, tabFallback);
        QFETCH(QString, sectionFallback);
        MapData data;
        for (const QString &entry : sectionIds) {
            // "s1@rg1" gives section s1 in group rg1; "U" has a single part and stays ungrouped.
            const QStringList parts = entry.split('@');
            data.sections.append(section(parts.at(0), parts.size() > 1 ? opt(parts.at(1)) : std::nullopt));
        }
        // The fallbacks are reported next to the view and not used in it: the visible sections
        // still follow the selection passed in, and a caller has to select the fallback and derive
        // again.
        const MapView view = deriveMapView(data, MapSelection{opt(selectedTab), opt(selectedSection)}, now);
        QCOMPARE(ids(view.visibleSections), visible);
        QCOMPARE(view.tabFallback, opt(tabFallback));
        QCOMPARE(view.sectionFallback, opt(sectionFallback));
    }

    void currentSeatsAndOccupiedCount() {
        MapData data;
        data.sections = {section("U"), section("s1", "rg1")};
        data.seats = {seat("/seat/1", "U"), seat("/seat/2", "s1"), seat("/seat/3", "s1", false), seat("/seat/4", "s1")};
        // The cart with the bare id "4" occupies "/seat/4". The one on "/seat/3" is open too, but
        // that seat is inactive, so the count below is 1 and not 2.
        data.carts = {cart("4", "checkout", 1), cart("/seat/3", "active", 1)};

        MapView view = deriveMapView(data, MapSelection{QString("rg1"), QString("s1")}, now);
        QCOMPARE(view.currentSection->id, QStringLiteral("s1"));
        QCOMPARE(view.currentSeats.size(), 2); // the inactive seat is left out
        QCOMPARE(view.currentSeats.at(1).id, QStringLiteral("/seat/4"));
        QCOMPARE(view.occupiedCount, 1);

        // A selected section that is not visible: the first visible one until the fallback lands.
        view = deriveMapView(data, MapSelection{QString("rg1"), QString("gone")}, now);
        QCOMPARE(view.currentSection->id, QStringLiteral("U"));
        // No section selected yet: nothing current.
        view = deriveMapView(data, MapSelection{QString("rg1"), std::nullopt}, now);
        // Unlike the unknown id above, a missing selection is not bridged with the first visible
        // section.
        QVERIFY(!view.currentSection);
        QVERIFY(view.currentSeats.isEmpty());
    }

    void occupancy_data() {
        QTest::addColumn<QList<Cart>>("carts");
        QTest::addColumn<QString>("askedFor");
        QTest::addColumn<QString>("occupyingCart"); // empty: free
        QTest::newRow("prefixed cart, bare seat") << QList<Cart>{cart("/seat/12", "active", 1)} << "12" << "cart-/seat/12active";
        QTest::newRow("prefixed cart, prefixed seat") << QList<Cart>{cart("/seat/12", "active", 1)} << "/seat/12" << "cart-/seat/12active";
        QTest::newRow("bare cart, bare seat") << QList<Cart>{cart("12", "checkout", 2)} << "12" << "cart-12checkout";
        QTest::newRow("bare cart, prefixed seat") << QList<Cart>{cart("12", "checkout", 2)} << "/seat/12" << "cart-12checkout";
        // The completed cart comes first in the list and has lines, so a search that stopped at
        // the first cart of the seat would report the table as free.
        QTest::newRow("completed, then active with lines")
            << QList<Cart>{cart("12", "completed", 3), cart("/seat/12", "active", 1)} << "12" << "cart-/seat/12active";
        QTest::newRow("active without lines") << QList<Cart>{cart("12", "active", 0)} << "12" << "";
        // Ids are compared whole: neither "120", which begins with 12, nor "1", with which 12
        // begins, is a match.
        QTest::newRow("other seat") << QList<Cart>{cart("/seat/120", "active", 1), cart("1", "active", 1)} << "12" << "";
        // A cart without a seat belongs to no seat, even when the id asked for is empty as well.
        // The last row differs: there the cart's id is the bare prefix, which does match the empty
        // id.
        QTest::newRow("empty seat id skipped") << QList<Cart>{cart("", "active", 1)} << "" << "";
        QTest::newRow("unknown status") << QList<Cart>{cart("12", "paid", 1)} << "12" << "";
        // The place in the list decides between two open carts, not the status or the way the seat
        // id is written; the next row turns the order round.
        QTest::newRow("two open carts: the first in the list")
            << QList<Cart>{cart("12", "active", 1), cart("/seat/12", "checkout", 1)} << "/seat/12" << "cart-12active";
        QTest::newRow("two open carts, other order")
            << QList<Cart>{cart("/seat/12", "checkout", 1), cart("12", "active", 1)} << "12" << "cart-/seat/12checkout";
        QTest::newRow("doubled prefix on the cart") << QList<Cart>{cart("/seat//seat/12", "active", 1)} << "/seat/12" << "";
        // One prefix is taken off the id asked for, which leaves "/seat/12", the cart's id as
        // written. In the row above this leaves "12", and the cart's doubled id equals neither
        // "12" nor "/seat/12".
        QTest::newRow("doubled prefix asked") << QList<Cart>{cart("/seat/12", "active", 1)} << "/seat//seat/12" << "cart-/seat/12active";
        QTest::newRow("prefix alone") << QList<Cart>{cart("/seat/", "active", 1)} << "" << "cart-/seat/active";
    }
    void occupancy() {
        QFETCH(QList<Cart>, carts);
        QFETCH(QString, askedFor);
        QFETCH(QString, occupyingCart);
        MapData data;
        data.carts = carts;
        const Cart *found = SeatOccupancy::activeCartForSeat(askedFor, data);
        // A null pointer means no cart and is compared as an empty id, so the one column serves
        // both the cart and the yes-or-no answer.
        QCOMPARE(found ? found->id : QString(), occupyingCart);
        QCOMPARE(SeatOccupancy::isSeatOccupied(askedFor, data), !occupyingCart.isEmpty());
    }

    // The seat index is made once and kept with the data; carts edited after a question are
    // indexed afresh, while a copy made before the edit keeps its answers.
    void editedCartsAreIndexedAfresh() {
        MapData data;
        data.carts = {cart("12", "active", 1)};
        QVERIFY(SeatOccupancy::isSeatOccupied("12", data));
        // Taken after the first question, when the index already exists. The lists share their
        // data until the edit below detaches them, so the copy keeps its active cart.
        const MapData copy = data;
        // Changes a cart in place, with the list's length unchanged, so an index checked by the
        // number of carts would miss it.
        data.carts[0].status = QStringLiteral("completed");
        QVERIFY(!SeatOccupancy::isSeatOccupied("12", data));
        QVERIFY(SeatOccupancy::isSeatOccupied("/seat/12", copy));
        data.carts.append(cart("/seat/13", "checkout", 1));
        // Compares addresses: the answer points into the data's own cart list and not to a copy,
        // so it must not be kept across a change of that list.
        QCOMPARE(SeatOccupancy::activeCartForSeat("13", data), &data.carts.at(1));
        // The seat pickers compare with the seat id as written, "/seat/" and all.
        QVERIFY(copy.seatCarts().hasOpenCartWithPrefixedId("/seat/12"));
        QVERIFY(!copy.seatCarts().hasOpenCartWithPrefixedId("12"));
    }

    void floorPlan() {
        MapData data;
        data.sections = {section("s1", "rg1"), section("s2", "rg2"), section("x-customers-bookings")};
        Seat placed = seat("/seat/1", "s1");
        placed.x = 10;
        placed.y = 20;
        // One coordinate is not a place: this seat is active and in rg2 but cannot be drawn, which
        // is why rg2 has no plan.
        Seat onlyX = seat("/seat/2", "s2");
        onlyX.x = 10;
        data.seats = {placed, onlyX};
        QVERIFY(hasFloorPlan(data, QString("rg1")));
        QVERIFY(hasFloorPlan(data, std::nullopt));
        QVERIFY(!hasFloorPlan(data, QString("rg2"))); // no y
        QVERIFY(!hasFloorPlan(data, MapTabIds::customers));
        // The test's own variable was copied into the list, so the flag is changed there. An
        // inactive seat does not count even with both coordinates.
        data.seats[0].active = false;
        QVERIFY(!hasFloorPlan(data, QString("rg1")));
    }

    void viewStatePreferences_data() {
        QTest::addColumn<QString>("storedMode");
        QTest::addColumn<QString>("viewMode");
        QTest::newRow("list reads as grid") << "list" << "grid";
        QTest::newRow("plan stays") << "plan" << "plan";
        QTest::newRow("open stays") << "open" << "open";
        QTest::newRow("none") << QString() << "grid";
    }
    void viewStatePreferences() {
        QFETCH(QString, storedMode);
        QFETCH(QString, viewMode);
        // Declared before the store, so the folder outlives it and is removed last.
        QTemporaryDir dir;
        PreferencesStore store(dir.filePath("p.json"));
        // The folder is new and holds no file yet: loading then succeeds with nothing stored.
        QVERIFY(store.load());
        // The row without a mode leaves the key absent and does not store an empty text, so it
        // tests the default for a missing key.
        if (!storedMode.isNull())
            store.setString(TableMapPreferenceKeys::viewMode, storedMode);
        store.setString(TableMapPreferenceKeys::preOrderFilter, "date:2026-12-24"); // taken as stored
        store.setString(TableMapPreferenceKeys::roomGroup, "__customers__");
        const TableMapPreferences prefs = TableMapPreferences::read(store);
        QCOMPARE(prefs.viewMode, viewMode);
        QCOMPARE(prefs.preOrderFilter, QStringLiteral("date:2026-12-24"));
        // Never stored above, so this is the default, as is the unset section below.
        QCOMPARE(prefs.preOrderStatusFilter, QStringLiteral("open"));
        QCOMPARE(prefs.roomGroupId, std::optional<QString>("__customers__"));
        QVERIFY(!prefs.sectionId);
    }
};

} // namespace tst_map_tabs

QTEST_GUILESS_MAIN(tst_map_tabs::TestMapTabs)
#include "tst_map_tabs.moc"
