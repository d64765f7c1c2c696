// The pre-order list in the running app against the demo backend (its pre-orders around now):
// the cards of "mitte" without a QML warning, the two filter menus opened from their buttons and
// chosen, the details dialog of a completed pre-order and the date picker. With KPOS_SHOTS_DIR
// set (under Xvfb, QT_QPA_PLATFORM=xcb) it saves the list, a menu, the dialog and the picker in
// light and dark.
#include "core/app_services.h"
#include <QImage>
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/table_map/pre_order_date_picker_state.h"
#include "features/table_map/pre_order_details_dialog_state.h"
#include "features/table_map/table_map_screen_state.h"
#include "qt_warnings.h"
#include "screenshot_app.h"
#include "core/dialogs/dialog_service.h"
#include "visible_items.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_pre_order_list_view {

class TestPreOrderListView : public QObject {
    Q_OBJECT

    QString shots;
    QQuickWindow *window = nullptr;

    void shot(const QString &name, bool dark) {
        if (shots.isEmpty())
            return;
        QVERIFY(stillFrame(*window).save(shots + "/pre-orders-" + name + (dark ? "-dark" : "-light") + ".png"));
    }

private slots:
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }

    void listMenusAndDialogs_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void listMenusAndDialogs() {
        QFETCH(bool, dark);
        collectedQtWarnings().clear();
        ScreenshotApp app;
        FakeBackend &backend = app.backend();
        anchorDemoCarts(backend, QDateTime::currentDateTimeUtc());
        // The pre-order tab chosen on an earlier visit.
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), dark,
                                   QJsonObject{{"pos-selected-roomgroup", "__pre-orders__"},
                                               {"pos-selected-section", "sec-mitte-pre-orders-bookings"}}));
        KPOS_VERIFY_DONE(app.enterMapWithSession());
        window = app.window();
        TableMapScreenState *map = nullptr;
        QTRY_VERIFY((map = window->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        QTRY_VERIFY(backend.requestsTo("/api/pos/map-data").size() >= 2);
        QQuickItem *root = window->contentItem();

        // Due within the hour and the untimed one, sorted; the overdue one first.
        QTRY_COMPARE(visibleTexts(root, "preOrderName"), QStringList({"Vorbestellung Tisch 12", "Abholung Hoffmann",
                                                                 "Familie Berger, Tisch 5", "Telefonbestellung Tisch 3"}));
        QCOMPARE(visibleTexts(root, "preOrderSummary"),
                 QStringList({"Bald fallig (1 Std.) · Offen — 4 Vorbestellungen"}));
        QVERIFY(visibleTexts(root, "preOrderTime").contains("Keine Zeitangabe"));
        shot("list", dark);

        // The time menu from its button: "Alle anzeigen" lists the closed ones too (status "all").
        tapVisible(root, "preOrderTimeFilter");
        QTRY_VERIFY(!visibleTexts(window->contentItem(), "menuEntry-all").isEmpty());
        // The button sits at the window's right edge: the widest entry still shows whole.
        QQuickItem *widest = visibleItem(window->contentItem(), "menuEntry-upcoming");
        QVERIFY(widest);
        QTRY_VERIFY(widest->width() >= widest->implicitWidth());
        QVERIFY(widest->mapRectToScene(QRectF(0, 0, widest->width(), widest->height())).right() <= window->width());
        shot("time-menu", dark);
        tapVisible(window->contentItem(), "menuEntry-all");
        QTRY_COMPARE(map->preOrderFilter(), QStringLiteral("all"));
        tapVisible(root, "preOrderStatusFilter");
        QTRY_VERIFY(visibleItem(window->contentItem(), "menuEntry-ready"));
        tapVisible(window->contentItem(), "menuEntry-ready");
        QTRY_COMPARE(map->preOrderStatusFilter(), QStringLiteral("ready"));
        QTRY_COMPARE(visibleTexts(root, "preOrderName"), QStringList({"Vorbestellung Tisch 12"}));

        // A completed pre-order opens its details.
        map->choosePreOrderStatusFilter("completed");
        QTRY_COMPARE(visibleTexts(root, "preOrderName"), QStringList({"Stammtisch Schach"}));
        tapVisible(root, "preOrderCard");
        DialogService &dialogs = app.services().dialogs();
        QTRY_VERIFY(dialogs.top<PreOrderDetailsDialogState>() != nullptr);
        QQuickItem *overlay = window->contentItem();
        QTRY_COMPARE(visibleTexts(overlay, "preOrderDetailsTotal"), QStringList({"19.20 EUR"}));
        QCOMPARE(visibleTexts(overlay, "preOrderDetailsQuantity"), QStringList({"4x"}));
        shot("details", dark);
        tapVisible(overlay, "preOrderDetailsClose");
        QTRY_VERIFY(dialogs.openDialogs().isEmpty());

        // The date picker.
        map->choosePreOrderFilter("__pick_date__");
        QTRY_VERIFY(dialogs.top<PreOrderDatePickerState>() != nullptr);
        QTRY_VERIFY(visibleItem(overlay, "dayGrid"));
        shot("date-picker", dark);
        tapVisible(overlay, "cancelDate");
        QTRY_VERIFY(dialogs.openDialogs().isEmpty());

        // A search that finds nothing: the time filter's text.
        map->preOrders()->setSearch("gibt es nicht");
        QTRY_COMPARE(visibleTexts(root, "preOrderEmpty"), QStringList({"Keine Vorbestellungen vorhanden"}));
        QTest::qWait(100);
        QVERIFY2(collectedQtWarnings().isEmpty(), qPrintable(collectedQtWarnings().join('\n')));
    }
};

} // namespace tst_pre_order_list_view

QTEST_MAIN(tst_pre_order_list_view::TestPreOrderListView)
#include "tst_pre_order_list_view.moc"
