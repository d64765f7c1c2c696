// Screenshots of the split dialog and the seat picker on Tisch 2 of the demo, wide and narrow,
// light and dark, for a look by eye. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb
// with QT_QPA_PLATFORM=xcb.
#include "core/app_services.h"
#include <QImage>
#include "visible_items.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "demo_routes.h"
#include "features/order/order_screen_state.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/order/split_bill_dialog_state.h"
#include "screenshot_app.h"
#include "core/dialogs/dialog_service.h"

#include <QQuickWindow>
#include <QTest>

namespace tst_split_transfer_screenshots {

// Each data row starts its own ScreenshotApp and goes once through both dialogs at two window
// sizes. That makes three pictures per size, so six for light and six for dark. The row's name
// ends each file name, which keeps the light pictures from overwriting the dark ones.
class TestSplitTransferScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    // A skip in initTestCase makes Qt Test pass over all the test functions, so without a folder
    // no app is started.
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
    }

    void splitAndPicker_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void splitAndPicker() {
        QFETCH(bool, dark);
        const QString theme = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        // The carts are moved before the app starts, so that its first load already gets the new
        // times.
        anchorDemoCarts(app.backend(), QDateTime::currentDateTimeUtc());
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), dark));
        KPOS_VERIFY_DONE(app.signInAsAnna());
        QQuickWindow *window = app.window();
        // The table map has cached the branch's map data, as when staff open a table from it.
        QTRY_VERIFY_WITH_TIMEOUT(app.services().mapDataProvider().peek("mitte").hasData(), 10000);
        app.router()->go(RoutePaths::order("mitte", "t2"));

        OrderScreenState *order = nullptr;
        // The assignment sits inside the retried condition: the screen is looked up again until
        // the route has built it. Cart and seat must then have arrived before a dialog is opened
        // on them.
        QTRY_VERIFY_WITH_TIMEOUT((order = window->findChild<OrderScreenState *>()) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!order->isLoadingCart() && order->seat(), 10000);
        DialogService &dialogs = app.services().dialogs();

        for (const QSize size : {QSize(1280, 800), QSize(420, 820)}) {
            // The limit of 600 only picks the word in the file name: 1280 gives "wide", 420 gives
            // "narrow". The dialogs get their layout from the resized window itself.
            const QString layout = size.width() >= 600 ? QStringLiteral("wide") : QStringLiteral("narrow");
            window->resize(size);
            stillFrame(*window);

            order->openSplitDialog();
            SplitBillDialogState *split = nullptr;
            QTRY_VERIFY((split = dialogs.top<SplitBillDialogState>()) != nullptr);
            split->pick(0);
            split->pick(1);
            split->pick(1);
            QVERIFY(stillFrame(*window).save(shots + "/split-" + layout + "-" + theme + ".png"));
            split->cancel();
            // The split must be closed before the transfer is opened, because the picker is looked
            // up as the top dialog.
            QTRY_VERIFY(!order->isSplitOpen());
            stillFrame(*window);

            order->openTransferDialog();
            SeatPickerDialogState *picker = nullptr;
            QTRY_VERIFY((picker = dialogs.top<SeatPickerDialogState>()) != nullptr);
            QVERIFY(stillFrame(*window).save(shots + "/seat-picker-" + layout + "-" + theme + ".png"));
            picker->setSearchText("1");
            QVERIFY(stillFrame(*window).save(shots + "/seat-picker-search-" + layout + "-" + theme + ".png"));
            picker->cancel();
            stillFrame(*window);
        }
        // The window is back on the map before the app goes out of scope and the next row starts
        // another.
        KPOS_VERIFY_DONE(app.backToMap());
    }
};

} // namespace tst_split_transfer_screenshots

QTEST_MAIN(tst_split_transfer_screenshots::TestSplitTransferScreenshots)
#include "tst_split_transfer_screenshots.moc"
