// Moving Tisch 2 of the demo to a table on "Terrasse" as staff do it, with the mouse as a finger,
// at the tills' two sizes: in the order screen's seat picker ("Umbuchen") and in the table map's
// transfer dialog, the tab strip is swiped to reach the tabs past the dialog's edge. The swipe
// scrolls the strip and nothing else: the screen behind the dialog stays (the order screen's fast
// right-to-left swipe is a way back, but not from inside a dialog), and a cue marks the edge past
// which tabs lie. The table then tapped moves the cart and says so. A swipe over the order view
// itself, and one on a message lying over it, are checked beside it. With KPOS_SHOTS_DIR set
// (under Xvfb, QT_QPA_PLATFORM=xcb) it saves both dialogs before and after the swipe.
#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/error/message_center.h"
#include "core/providers/map_data_provider.h"
#include "demo_routes.h"
#include "features/order/order_screen_state.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_menu.h"
#include "features/table_map/table_map_screen_state.h"
#include "screenshot_app.h"
#include "visible_items.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_picker_swipe {

namespace {
QRectF sceneRect(const QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// A finger's quick swipe by `dx` from `from`, in 16 moves 10 ms apart: far faster than the 300
// pixels a second a way back asks for.
void swipe(QQuickWindow *window, QPoint from, int dx) {
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    const int steps = 16;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, from + QPoint(dx * i / steps, 0), 10);
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(dx, 0), 10);
}

// The seat of the demo's cart that was Tisch 2's, or empty.
QString seatOfCart(FakeBackend &backend, const QString &cartId) {
    for (const QJsonValue &cart : backend.state().value("carts").toArray()) {
        if (cart["id"].toString() == cartId)
            return cart["seatId"].toString();
    }
    return {};
}

QString cartOfSeat(FakeBackend &backend, const QString &seatId) {
    for (const QJsonValue &cart : backend.state().value("carts").toArray()) {
        if (cart["seatId"].toString() == seatId && cart["status"].toString() != "completed")
            return cart["id"].toString();
    }
    return {};
}
} // namespace

class TestPickerSwipe : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenshotApp> app;

    QQuickItem *root() { return app->window()->contentItem(); }
    DialogService &dialogs() { return app->services().dialogs(); }

    // With KPOS_SHOTS_DIR set (under Xvfb, QT_QPA_PLATFORM=xcb): the window as "<name>-<size>".
    void shot(const QString &name) {
        if (ScreenshotApp::shotsFolder().isEmpty())
            return;
        const QSize size = app->window()->size();
        KPOS_VERIFY_DONE(app->save(ScreenshotApp::shotsFolder(),
                                   QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height())));
    }

    OrderScreenState *openTisch2(QSize size) {
        app = std::make_unique<ScreenshotApp>();
        anchorDemoCarts(app->backend(), QDateTime::currentDateTimeUtc());
        const QString started = app->start(size, false);
        if (!started.isEmpty() || !app->signInAsAnna().isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([&] { return app->services().mapDataProvider().peek("mitte").hasData(); }, 15000))
            return nullptr;
        app->router()->go("/order/mitte/t2");
        OrderScreenState *order = nullptr;
        const bool ready = QTest::qWaitFor([&] {
            order = app->window()->findChild<OrderScreenState *>("orderState");
            return order && !order->isLoadingCart() && order->seat() && visibleItem(root(), "transferButton");
        }, 15000);
        return ready ? order : nullptr;
    }

    // Swipes the strip from near its right end leftwards by most of its width, and checks what
    // staff then see: the strip moved on, with its cue at the start, the dialog and the screen
    // behind it where they were.
    void swipeTheStrip(QQuickItem *bar, const std::function<bool()> &dialogOpen, const QString &location,
                       const QString &shotName) {
        QVERIFY(bar);
        QQuickItem *strip = bar->property("contentItem").value<QQuickItem *>();
        QVERIFY(strip);
        QTRY_VERIFY(strip->property("contentWidth").toReal() > strip->width());
        QCOMPARE(strip->property("contentX").toReal(), 0.0);
        QVERIFY(visibleItem(bar, "moreTabsAfter"));
        QVERIFY(!visibleItem(bar, "moreTabsBefore"));
        const QPoint centre = stillCentre(bar);
        shot(shotName);
        const QPoint from(int(sceneRect(bar).right()) - 60, centre.y());
        swipe(app->window(), from, -int(bar->width() * 0.6));
        QTRY_VERIFY(strip->property("contentX").toReal() > 40);
        QTRY_VERIFY(!strip->property("moving").toBool());
        QVERIFY(dialogOpen());
        QTest::qWait(400); // a way back would have begun by now
        QCOMPARE(app->location(), location);
        QVERIFY(dialogOpen());
        QVERIFY(visibleItem(bar, "moreTabsBefore"));
        shot(shotName + "-swiped");
    }

    // The tab named `name`, once it lies whole inside the strip, tapped.
    void tapTab(QQuickItem *bar, const QString &name) {
        QQuickItem *tab = nullptr;
        for (QQuickItem *item : visibleItemsWhere(bar, [](QQuickItem *item) { return item->inherits("QQuickTabButton"); })) {
            if (item->property("Accessible.name").toString() == name || visibleItemsWhere(item, [&](QQuickItem *label) {
                    return label->inherits("QQuickText") && label->property("text").toString() == name;
                }).size() > 0)
                tab = item;
        }
        QVERIFY2(tab, qPrintable(name));
        QVERIFY2(sceneRect(bar).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(tab)),
                 qPrintable(name + " lies past the strip's edge after the swipe"));
        QTest::mouseClick(app->window(), Qt::LeftButton, {}, stillCentre(tab));
        QTRY_VERIFY(tab->property("checked").toBool());
    }

    // In the open dialog: the strip named `barName` swiped, "Terrasse" tapped, then Tisch 12's
    // tile (`tileName`).
    void tapTisch12OnTerrasse(const QString &barName, const QString &tileName, const std::function<bool()> &dialogOpen,
                              const QString &location, const QString &shotName) {
        QQuickItem *bar = nullptr;
        QTRY_VERIFY((bar = visibleItem(root(), barName)) != nullptr);
        swipeTheStrip(bar, dialogOpen, location, shotName);
        if (QTest::currentTestFailed())
            return;
        tapTab(bar, "Terrasse");
        if (QTest::currentTestFailed())
            return;
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = visibleItem(root(), tileName)) != nullptr);
        QTest::mouseClick(app->window(), Qt::LeftButton, {}, stillCentre(tile));
    }

private slots:
    void cleanup() { app.reset(); }

    void sizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }

    // "Umbuchen" on the order screen: the strip swiped, "Terrasse" tapped, Tisch 12 tapped.
    void orderScreenPicker_data() { sizes_data(); }
    void orderScreenPicker() {
        QFETCH(QSize, size);
        OrderScreenState *order = openTisch2(size);
        QVERIFY(order);
        const QString cartId = cartOfSeat(app->backend(), "/seat/t2");
        QVERIFY(!cartId.isEmpty());
        const int units = order->cartItemCount();

        QTest::mouseClick(app->window(), Qt::LeftButton, {}, stillCentre(visibleItem(root(), "transferButton")));
        SeatPickerDialogState *picker = nullptr;
        QTRY_VERIFY((picker = dialogs().top<SeatPickerDialogState>()) != nullptr);
        // A swipe across the picker's title, where nothing in the dialog takes it.
        QQuickItem *title = nullptr;
        QTRY_VERIFY((title = visibleItem(root(), "seatPickerTitle")) != nullptr);
        swipe(app->window(), stillCentre(title) + QPoint(120, 0), -300);
        QTest::qWait(400);
        QCOMPARE(app->location(), QStringLiteral("/order/mitte/t2"));
        QCOMPARE(dialogs().top<SeatPickerDialogState>(), picker);
        tapTisch12OnTerrasse("seatGroupTabs", "seatTile_/seat/t12",
                             [&] { return dialogs().top<SeatPickerDialogState>() == picker; },
                             QStringLiteral("/order/mitte/t2"), QStringLiteral("seat-picker-tabs"));
        if (QTest::currentTestFailed())
            return;

        MessageCenter &messages = app->services().messages();
        QTRY_COMPARE_WITH_TIMEOUT(messages.message(), QStringLiteral("%1 Artikel zu Tisch 12 umgebucht").arg(units), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(app->location(), QStringLiteral("/map/mitte"), 15000);
        QCOMPARE(seatOfCart(app->backend(), cartId), QStringLiteral("/seat/t12"));
    }

    // "Tisch umbuchen" of the map's seat menu: the same strip, the same move, the map staying.
    void tableMapTransfer_data() { sizes_data(); }
    void tableMapTransfer() {
        QFETCH(QSize, size);
        app = std::make_unique<ScreenshotApp>();
        anchorDemoCarts(app->backend(), QDateTime::currentDateTimeUtc());
        KPOS_VERIFY_DONE(app->start(size, false));
        KPOS_VERIFY_DONE(app->signInAsAnna());
        const QString cartId = cartOfSeat(app->backend(), "/seat/t2");
        TableMapScreenState *map = nullptr;
        QTRY_VERIFY((map = app->window()->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(map->view() == "map" && map->tiles()->rowCount() > 0, 15000);
        map->longPressSeat("/seat/t2");
        QTRY_VERIFY(dialogs().top<SeatMenuState>() != nullptr);
        dialogs().top<SeatMenuState>()->choose(SeatMenu::transfer);
        MapTransferDialogState *transfer = nullptr;
        QTRY_VERIFY((transfer = dialogs().top<MapTransferDialogState>()) != nullptr);
        tapTisch12OnTerrasse("mapTransferTabs", "mapTransferSeat-/seat/t12",
                             [&] { return dialogs().top<MapTransferDialogState>() == transfer; },
                             QStringLiteral("/map/mitte"), QStringLiteral("map-transfer-tabs"));
        if (QTest::currentTestFailed())
            return;

        QTRY_COMPARE_WITH_TIMEOUT(app->services().messages().message(),
                                  QStringLiteral("Tisch 2 wurde auf Tisch 12 umgebucht"), 15000);
        QCOMPARE(seatOfCart(app->backend(), cartId), QStringLiteral("/seat/t12"));
        KPOS_VERIFY_DONE(app->backToMap());
    }

    // The same swipe over the order view is a way back; on a notice lying over the view it only
    // swipes the notice aside.
    void theSwipeOutsideADialog() {
        OrderScreenState *order = openTisch2(QSize(1024, 768));
        QVERIFY(order);
        MessageCenter &messages = app->services().messages();
        SnackBar notice;
        notice.title = QStringLiteral("Neue QR-Bestellung - Tisch 11");
        notice.text = QStringLiteral("2 Artikel");
        notice.backgroundColor = QColor("#388E3C");
        notice.action = SnackBarAction{QStringLiteral("Anzeigen"), {}};
        messages.showSnackBar(notice);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = visibleItem(root(), "messageCard")) != nullptr && card->height() > 40);
        const QPoint onCard = stillCentre(card);
        swipe(app->window(), onCard + QPoint(100, 0), -300);
        QTRY_VERIFY(!messages.showing());
        QTest::qWait(400);
        QCOMPARE(app->location(), QStringLiteral("/order/mitte/t2"));

        QQuickItem *catalogue = visibleItem(root(), "catalogueSlot");
        QVERIFY(catalogue);
        swipe(app->window(), stillCentre(catalogue) + QPoint(150, 0), -300);
        QTRY_COMPARE_WITH_TIMEOUT(app->location(), QStringLiteral("/map/mitte"), 15000);
    }
};

} // namespace tst_picker_swipe

QTEST_MAIN(tst_picker_swipe::TestPickerSwipe)
#include "tst_picker_swipe.moc"
