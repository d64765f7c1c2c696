// The table map screen as staff see it, built from its route's page with the app's services
// against the demo backend: the sidebar, tiles and header of "mitte" without a single QML
// warning, a tab and a seat tapped, the error view with its retry, the kiosk hand-over text, the
// header and body by width, empty sections in every view mode, an id with a slash, the start page
// of a branch with only special bookings, the "Sonderbuchungen" list and the map's drawer. With
// KPOS_SHOTS_DIR set (under Xvfb, QT_QPA_PLATFORM=xcb) it saves each view in light and dark.
#include "core/providers/shared_preferences_provider.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "core/providers/map_data_provider.h"
#include "core/services/time_tracking_notifier.h"
#include "fake_timer_source.h"
#include "features/table_map/table_map_screen_state.h"
#include "shared/widgets/pos_sidebar_drawer_screen_state.h"
#include "plain_text_check.h"
#include "material_theme.h"
#include "screen_view.h"
#include "test_env.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace tst_table_map_view {

namespace {
QStringList &warnings = collectedQtWarnings();

// The texts of the visible buttons under the named item, in item order.
QStringList buttonTexts(QQuickItem *root, const QString &container) {
    QStringList texts;
    QQuickItem *box = visibleItem(root, container);
    if (!box)
        return texts;
    const QList<QQuickItem *> buttons =
        visibleItemsWhere(box, [](QQuickItem *item) { return item->inherits("QQuickAbstractButton"); });
    for (QQuickItem *button : buttons)
        texts.append(button->property("text").toString());
    return texts;
}
} // namespace

class TestTableMapView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScreenView> view;

    QQuickItem *open(const QString &branch, bool dark, QSize size = QSize(1280, 800)) {
        view.reset();
        view = std::make_unique<ScreenView>(
            env->services(), ScreenView::Setup{.view = "features/table_map/TableMapScreen.qml",
                                               .location = "/map/" + branch,
                                               .session = {true, false, "/branch/mitte", "s-mehmet"},
                                               .startRouter = true,
                                               .size = size,
                                               .dark = dark});
        return view->root();
    }

    void tap(QQuickItem *target) {
        QVERIFY(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&view->window(), Qt::LeftButton, {}, centre);
    }

    void shot(const QString &name, bool dark) {
        view->shot("table-map-" + name + (dark ? "-dark" : "-light"));
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }
    void init() {
        warnings.clear();
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
        // The evening of the demo's open carts.
        env->clock().set(QDateTime::fromString("2026-12-14T20:00:00.000Z", Qt::ISODateWithMs));
    }

    // A new size, laid out (layouts place their items when the next frame is polished).
    void resize(int width, int height = 800) {
        view->resize(QSize(width, height));
        QVERIFY(waitForFrame(view->window()));
    }
    // The map's own loads have been answered (none is cut off when the test ends).
    void settle(TableMapScreenState *state) {
        QTRY_COMPARE(state->view(), QStringLiteral("map"));
        QTRY_VERIFY(env->backend().requestsTo("/api/pos/map-data").size() >= 2);
        QTRY_VERIFY(!env->services().mapDataProvider().peek(state->branchId()).isLoading);
    }
    void cleanup() {
        view.reset();
        env.reset();
    }

    void listTabsSeatsAndError_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void listTabsSeatsAndError() {
        QFETCH(bool, dark);
        QQuickItem *screen = open("mitte", dark);
        auto *state = screen->findChild<TableMapScreenState *>();
        QVERIFY(state);
        QTRY_COMPARE(state->view(), QStringLiteral("map"));
        QTRY_COMPARE(buttonTexts(screen, "mapSidebar"),
                     QStringList({"Draußen", "Obergeschoss", "Vorbestellungen (3)", "Kunden", "Sonderbuchungen",
                                  "Gastraum", "Terrasse", "Biergarten"}));
        QTRY_COMPARE(buttonTexts(screen, "seatGrid"),
                     QStringList({"Tisch 1", "Tisch 2", "Tisch 3", "Tisch 4", "Tisch 5", "Stammtisch", "Theke"}));
        QTRY_COMPARE(visibleItem(screen, "occupiedCount")->property("text").toString(), QStringLiteral("3/7"));
        QVERIFY(showsText(screen, "KELVARION • Tischplan"));
        // Tisch 2: Anna's cart, last line at 17:43 → 2h 16m, red.
        QQuickItem *tableTwo = visibleItem(screen, "seat-/seat/t2");
        QVERIFY(tableTwo);
        QCOMPARE(tableTwo->property("accessibleText").toString(), QStringLiteral("Besetzt, 2h 16m, AB"));
        QCOMPARE(tableTwo->property("fillColour").toString(), QStringLiteral("#FFEBEE"));
        QVERIFY(showsText(tableTwo, "2h 16m"));
        QVERIFY(showsText(tableTwo, "AB"));
        QCOMPARE(visibleItem(screen, "seat-/seat/t4")->property("accessibleText").toString(), QStringLiteral("Frei"));
        // The sidebar's badges: Gastraum has three of seven occupied, Biergarten none.
        QVERIFY(showsText(visibleItem(screen, "section-sec-gastraum"), "3/7"));
        QVERIFY(showsText(visibleItem(screen, "section-sec-biergarten"), "0/2"));
        shot("list", dark);

        tap(visibleButton(screen, "Obergeschoss"));
        QTRY_COMPARE(buttonTexts(screen, "seatGrid"), QStringList({"Tisch 20", "Tisch 21", "Tisch 22"}));
        QCOMPARE(buttonTexts(screen, "sectionList"), QStringList({"Gastraum", "Festsaal"}));

        env->backend().setFault("/api/pos/map-data", FakeFault::answering(503));
        state->retry();
        QTRY_COMPARE(state->view(), QStringLiteral("error"));
        QTRY_VERIFY(showsText(screen, "Kontext: Tischplan laden"));
        QVERIFY(visibleButton(screen, "Erneut versuchen"));
        QVERIFY(visibleButton(screen, "Server wechseln"));
        QVERIFY(!visibleButton(screen, "Tisch 20")); // the map is replaced
        shot("error", dark);

        env->backend().clearFault("/api/pos/map-data");
        tap(visibleButton(screen, "Erneut versuchen"));
        QTRY_COMPARE(state->view(), QStringLiteral("map"));
        QTRY_VERIFY(visibleButton(screen, "Tisch 20"));

        tap(visibleButton(screen, "Tisch 21"));
        QCOMPARE(view->router().currentLocation(), QStringLiteral("/order/mitte/t21"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The header by screen width; the body by width and view mode.
    void widths() {
        QQuickItem *screen = open("mitte", false);
        auto *state = screen->findChild<TableMapScreenState *>();
        settle(state);
        const auto shown = [&](const QString &name) { return visibleItem(screen, name) != nullptr; };
        struct Row {
            int width;
            bool viewButtons, logo, name, planButton;
        };
        for (const Row &row : {Row{359, false, false, false, false}, Row{360, true, false, false, false},
                               Row{600, true, false, false, false}, Row{601, true, true, false, false},
                               Row{799, true, true, false, false}, Row{800, true, true, true, true}}) {
            resize(row.width);
            const QByteArray at = QByteArray::number(row.width);
            QVERIFY2(shown("viewModeButtons") == row.viewButtons, at);
            QTRY_VERIFY2(shown("companyLogo") == row.logo, at);
            QVERIFY2(shown("staffTitle") == row.name, at);
            QVERIFY2(shown("viewMode-plan") == row.planButton, at);
        }
        QCOMPARE(env->backend().requestsTo("/api/pos/company-logo").size(), 1);

        state->setViewMode("plan");
        resize(799);
        QVERIFY(shown("stripLayout") && shown("tabStrip") && shown("sectionStrip") && shown("seatGrid"));
        QVERIFY(!shown("planLayout") && !shown("sectionHeader"));
        for (const char *mode : {"viewMode-grid", "viewMode-open"})
            QVERIFY2(!visibleItem(screen, mode)->property("current").toBool(), mode);
        shot("narrow-plan", false);
        resize(800);
        QVERIFY(shown("planLayout") && shown("tabChips"));
        QVERIFY(!shown("stripLayout") && !shown("sectionHeader"));
        QVERIFY(visibleItem(screen, "viewMode-plan")->property("current").toBool());
        // The floor plan needs 800 px of its own area; the panel at 800 is narrower.
        QVERIFY(shown("seatGrid") && !shown("floorPlan"));
        resize(1280);
        QVERIFY(shown("floorPlan") && !shown("seatGrid"));

        // The strip picks a tab's first section, the chip keeps the section until the fallback.
        resize(700);
        tap(visibleItem(screen, "stripTab-rg-obergeschoss"));
        QCOMPARE(state->selectedSectionId(), std::optional<QString>("sec-festsaal"));
        QTRY_COMPARE(buttonTexts(screen, "seatGrid"), QStringList({"Tisch 20", "Tisch 21", "Tisch 22"}));
        state->setViewMode("open");
        QVERIFY(shown("openTables") && !shown("stripLayout"));
        resize(1280);
        QVERIFY(shown("openTables") && !shown("sidebarLayout"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // "Keine Einträge in dieser Sektion" for an empty section in every view mode and width, a
    // virtual one too; "plan" without a floor plan shows tiles without the header row.
    void emptySectionsAndNoPlan() {
        QJsonArray sections = env->backend().state().value("sections").toArray();
        sections.append(QJsonObject{{"id", "sec-leer"}, {"name", "Leer"}, {"branch", "/branch/mitte"}});
        sections.append(QJsonObject{{"id", "sec-leer-customers-bookings"}, {"name", "Neue Kunden"}, {"branch", "/branch/mitte"}});
        env->backend().state()["sections"] = sections;
        QJsonArray seats;
        for (const QJsonValue &value : env->backend().state().value("seats").toArray()) {
            QJsonObject seat = value.toObject();
            seat.remove("x"); // no floor plan anywhere
            seats.append(seat);
        }
        env->backend().state()["seats"] = seats;
        env->services().preferences().setString("pos-selected-roomgroup", "rg-draussen");
        env->services().preferences().setString("pos-selected-section", "sec-leer");
        QQuickItem *screen = open("mitte", false);
        auto *state = screen->findChild<TableMapScreenState *>();
        settle(state);
        for (const QString &tab : {QStringLiteral("rg-draussen"), QStringLiteral("__customers__")}) {
            state->selectTab(tab);
            state->selectSection(tab == "rg-draussen" ? "sec-leer" : "sec-leer-customers-bookings");
            for (const QString &mode : {QStringLiteral("grid"), QStringLiteral("plan")}) {
                state->setViewMode(mode);
                for (int width : {1280, 700}) {
                    resize(width);
                    const QByteArray at = (tab + " " + mode + " " + QString::number(width)).toUtf8();
                    QVERIFY2(showsText(screen, "Keine Einträge in dieser Sektion"), at);
                    QVERIFY2(!visibleItem(screen, "seatGrid") && !visibleItem(screen, "virtualSectionList"), at);
                }
            }
        }
        state->selectTab("rg-draussen");
        state->selectSection("sec-terrasse");
        resize(1280);
        QVERIFY(visibleItem(screen, "planLayout") && visibleItem(screen, "seatGrid"));
        QVERIFY(!visibleItem(screen, "floorPlan") && !visibleItem(screen, "sectionHeader"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The floor plan of "Draußen": a long press on a free table does nothing, on an occupied one
    // it asks for the seat menu; a tap opens order entry.
    void floorPlanTapsAndPresses() {
        env->services().preferences().setString("pos-selected-roomgroup", "rg-draussen");
        env->services().preferences().setString("pos-selected-section", "sec-terrasse");
        QQuickItem *screen = open("mitte", false);
        auto *state = screen->findChild<TableMapScreenState *>();
        settle(state);
        state->setViewMode("plan");
        QTRY_VERIFY(!visibleItems(screen, "floorPlanTable").isEmpty());
        QVERIFY(waitForFrame(view->window()));
        const QList<QQuickItem *> tables = visibleItems(screen, "floorPlanTable");
        QVERIFY(!tables.isEmpty());
        const auto table = [&](const QString &seatId) -> QQuickItem * {
            for (QQuickItem *item : tables) {
                if (item->property("modelData").toMap().value("seatId") == seatId)
                    return item;
            }
            return nullptr;
        };
        QSignalSpy menus(state, &TableMapScreenState::seatMenuRequested);
        const auto press = [&](QQuickItem *target) {
            QVERIFY(target);
            const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
            QTest::mousePress(&view->window(), Qt::LeftButton, {}, centre);
            QTest::qWait(1000);
            QTest::mouseRelease(&view->window(), Qt::LeftButton, {}, centre);
        };
        press(table("/seat/t12")); // free
        QCOMPARE(menus.size(), 0);
        press(table("/seat/t10")); // occupied
        QTRY_COMPARE(menus.size(), 1);
        QCOMPARE(menus.first().first().toString(), QStringLiteral("/seat/t10"));
        tap(table("/seat/t12"));
        QTRY_COMPARE(view->router().currentLocation(), QStringLiteral("/order/mitte/t12"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // A seat id with a slash goes into the route as one segment and reaches order entry whole.
    // Names from outside (seat, section, room group) are shown as plain text at every width.
    void seatIdWithASlash() {
        QJsonArray seats = env->backend().state().value("seats").toArray();
        seats.append(QJsonObject{{"id", "x/y"}, {"name", "<b>Ecke</b>"}, {"section", "sec-gastraum"}});
        env->backend().state()["seats"] = seats;
        QJsonArray sections = env->backend().state().value("sections").toArray();
        QJsonObject gastraum = sections.at(0).toObject();
        gastraum.insert("name", "<i>Gastraum</i>");
        sections.replace(0, gastraum);
        QJsonObject terrasse = sections.at(1).toObject();
        terrasse.insert("roomGroupName", "<u>Draußen</u>");
        sections.replace(1, terrasse);
        env->backend().state()["sections"] = sections;
        env->services().preferences().setString("pos-selected-section", "sec-gastraum");
        QQuickItem *screen = open("mitte", false);
        auto *state = screen->findChild<TableMapScreenState *>();
        settle(state);
        QTRY_VERIFY(visibleButton(screen, "<b>Ecke</b>"));
        for (const QString &mode : {QStringLiteral("grid"), QStringLiteral("plan")}) {
            state->setViewMode(mode);
            for (int width : {1280, 700}) {
                resize(width);
                QVERIFY2(markupReadingTexts(screen).isEmpty(), qPrintable(markupReadingTexts(screen).join('\n')));
            }
        }
        state->setViewMode("grid");
        resize(1280);
        tap(visibleButton(screen, "<b>Ecke</b>"));
        QCOMPARE(view->router().currentLocation(), QStringLiteral("/order/mitte/x%2Fy"));
        QCOMPARE(view->router().currentPage()->arguments().value("seatId").toString(), QStringLiteral("x/y"));
    }

    // The demo's "sonder" has only special bookings: the start page with the staff member in its
    // header from 800 px on, the two choices; its drawer stays open through new map data and the
    // minute tick, which takes the working time anew.
    void specialBookingsStart_data() { listTabsSeatsAndError_data(); }
    void specialBookingsStart() {
        QFETCH(bool, dark);
        auto fakeTimers = std::make_unique<FakeTimerSource>(&env->clock());
        FakeTimerSource *timers = fakeTimers.get();
        env->services().useTimers(std::move(fakeTimers));
        QQuickItem *screen = open("sonder", dark);
        auto *state = screen->findChild<TableMapScreenState *>();
        QTRY_COMPARE(state->view(), QStringLiteral("specialOnly"));
        QTRY_VERIFY(env->backend().requestsTo("/api/pos/map-data").size() >= 2);
        QVERIFY(showsText(screen, "Willkommen im Kiosk-Modus"));
        QVERIFY(visibleButton(screen, "Buchung erfassen") && visibleButton(screen, "Sonderbuchung"));
        QVERIFY(!visibleItem(screen, "mapAvatar") && !showsText(screen, "Sonderbuchungen")); // no map around it
        QTRY_COMPARE(visibleItem(screen, "kioskAvatarInitials")->property("text").toString(), state->avatarInitials());
        QVERIFY(visibleItem(screen, "kioskChevron"));
        for (int width : {799, 800}) {
            resize(width);
            const bool wide = width >= 800;
            QVERIFY2((visibleItem(screen, "kioskStaffTitle") != nullptr) == wide, QByteArray::number(width));
            QCOMPARE(showsText(screen, "KELVARION • Kiosk-Modus"), wide);
            QCOMPARE(showsText(screen, state->staffName()), wide);
        }
        resize(1280);
        shot("start-1280", dark);
        resize(700);
        shot("start-700", dark);

        await(env->services().timeTrackingProvider().clockIn("sonder", "s-sonder"));
        auto *drawer = view->root()->findChild<QObject *>("startDrawer");
        QVERIFY(drawer);
        if (dark) // a popup takes its theme from the window, which the app switches as a whole
            QCOMPARE(useDarkMaterialTheme(drawer), QString());
        tap(visibleItem(screen, "kioskAvatar"));
        QTRY_VERIFY(drawer->property("opened").toBool());
        env->services().mapDataProvider().invalidate("sonder");
        QTRY_VERIFY(!env->services().mapDataProvider().peek("sonder").isLoading);
        timers->advance(std::chrono::seconds(60)); // the clock with it
        QCOMPARE(state->view(), QStringLiteral("specialOnly"));
        QVERIFY(drawer->property("opened").toBool());
        auto *sidebar = drawer->findChild<PosSidebarDrawerScreenState *>();
        QCOMPARE(sidebar->clockText(), QStringLiteral("Ausstempeln (00:01)"));
        QVERIFY(!sidebar->mapVariant()); // the app's drawer, with its special bookings
        resize(1280);
        shot("start-drawer", dark);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The list of the "Sonderbuchungen" tab, with an open cart on the own-consumption seat.
    void specialBookingsList_data() { listTabsSeatsAndError_data(); }
    void specialBookingsList() {
        QFETCH(bool, dark);
        QJsonArray carts = env->backend().state().value("carts").toArray();
        const QJsonObject pils{{"productId", "p-pils"}, {"productName", "Pils"}, {"quantity", 2}, {"price", 4.8}, {"tax", 20}};
        carts.append(QJsonObject{{"id", "c-eigen"}, {"seatId", "/seat/special-eigenverbrauch-mitte"},
                                 {"branchId", "/branch/mitte"}, {"status", "active"}, {"items", QJsonArray{pils, pils, pils}},
                                 {"createdAt", "2026-12-14T19:00:00.000Z"}, {"updatedAt", "2026-12-14T19:00:00.000Z"}});
        env->backend().state()["carts"] = carts;
        env->services().preferences().setString("pos-selected-roomgroup", "__special-bookings__");
        env->services().preferences().setString("pos-selected-section", "sec-mitte-special-bookings");
        QQuickItem *screen = open("mitte", dark);
        auto *state = screen->findChild<TableMapScreenState *>();
        settle(state);
        QTRY_VERIFY(visibleItem(screen, "specialBookingsList"));
        QTRY_COMPARE(buttonTexts(screen, "specialBookingsList"), QStringList({"Eigenverbrauch", "Marketing"}));
        QVERIFY(showsText(screen, "3 Artikel im Warenkorb"));
        QVERIFY(showsText(screen, "Offen"));
        shot("special-list", dark);
        tap(visibleButton(screen, "Marketing"));
        QCOMPARE(view->router().currentLocation(), QStringLiteral("/order/mitte/special-geschenk-mitte"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The map's drawer: the map variant, without "Sonderbuchungen"; the minute tick while
    // clocked in takes the working time anew.
    void mapDrawer_data() { listTabsSeatsAndError_data(); }
    void mapDrawer() {
        QFETCH(bool, dark);
        auto fakeTimers = std::make_unique<FakeTimerSource>(&env->clock());
        FakeTimerSource *timers = fakeTimers.get();
        env->services().useTimers(std::move(fakeTimers));
        env->clock().set(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        await(env->services().timeTrackingProvider().clockIn("mitte", "s-mehmet"));
        QQuickItem *screen = open("mitte", dark);
        auto *state = screen->findChild<TableMapScreenState *>();
        QTRY_COMPARE(state->view(), QStringLiteral("map"));
        QTRY_VERIFY(env->backend().requestsTo("/api/pos/map-data").size() >= 2);
        auto *drawer = view->root()->findChild<QObject *>("mapDrawer");
        QVERIFY(drawer);
        if (dark)
            QCOMPARE(useDarkMaterialTheme(drawer), QString());
        QVERIFY(QMetaObject::invokeMethod(drawer, "open"));
        QTRY_VERIFY(drawer->property("opened").toBool());
        auto *sidebar = drawer->findChild<PosSidebarDrawerScreenState *>();
        QVERIFY(sidebar->mapVariant());
        QCOMPARE(sidebar->clockText(), QStringLiteral("Ausstempeln (00:00)"));
        auto *content = qvariant_cast<QQuickItem *>(drawer->property("contentItem"));
        QVERIFY(content);
        QVERIFY(showsText(content, "Tagesabschluss"));
        QVERIFY(!showsText(content, "Sonderbuchungen"));
        timers->advance(std::chrono::seconds(60)); // the clock with it
        QCOMPARE(sidebar->clockText(), QStringLiteral("Ausstempeln (00:01)"));
        QVERIFY(showsText(content, "Ausstempeln (00:01)"));
        QVERIFY(drawer->property("opened").toBool());
        shot("drawer", dark);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void kioskHandOver_data() { listTabsSeatsAndError_data(); }
    void kioskHandOver() {
        QFETCH(bool, dark);
        QQuickItem *screen = open("kiosk-bahnhof", dark);
        QTRY_COMPARE(view->router().currentLocation(), QStringLiteral("/order/kiosk-bahnhof/kiosk"));
        QVERIFY(showsText(screen, "Kiosk-Modus wird geladen..."));
        shot("kiosk", dark);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

} // namespace tst_table_map_view

QTEST_MAIN(tst_table_map_view::TestTableMapView)
#include "tst_table_map_view.moc"
