// Screenshots of the special-bookings selection dialog over the start page of the demo's
// "sonder", light and dark, for a look by eye. Skipped unless KPOS_SHOTS_DIR names a folder; run
// under Xvfb with QT_QPA_PLATFORM=xcb.
#include "core/app_services.h"
#include "visible_items.h"
#include "features/table_map/special_bookings_dialog_state.h"
#include "features/table_map/table_map_screen_state.h"
#include "screenshot_app.h"
#include "core/dialogs/dialog_service.h"

#include <QQuickWindow>
#include <QTest>

namespace tst_special_bookings_screenshots {

// Rows run the same steps in an app of their own and differ only in the colour scheme. The dialog
// is opened over a map that has finished changing to its start page, so the background is the same
// in both pictures.
class TestSpecialBookingsScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        // With no folder named, this skips the whole class before an app is started.
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
    }

    void selectionDialog_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void selectionDialog() {
        QFETCH(bool, dark);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), dark));
        KPOS_VERIFY_DONE(app.enterMapWithSession("sonder", "s-sonder"));
        TableMapScreenState *map = nullptr;
        // Searches again in each poll until the map's state object exists.
        QTRY_VERIFY((map = app.window()->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_COMPARE(map->view(), QStringLiteral("specialOnly"));
        // Holds the dialog back until the backend has received at least two map-data requests;
        // with only one the picture could be taken too early.
        QTRY_VERIFY(app.backend().requestsTo("/api/pos/map-data").size() >= 2);
        map->showSpecialBookingsDialog();
        DialogService &dialogs = app.services().dialogs();
        QTRY_VERIFY(dialogs.top<SpecialBookingsDialogState>() != nullptr);
        KPOS_VERIFY_DONE(app.save(shots, "special-bookings-dialog-" + suffix));
        // Closes the dialog and lets the window come to rest before the app is destroyed at the
        // end of the row.
        dialogs.top()->dismiss();
        stillFrame(*app.window());
    }
};

} // namespace tst_special_bookings_screenshots

QTEST_MAIN(tst_special_bookings_screenshots::TestSpecialBookingsScreenshots)
#include "tst_special_bookings_screenshots.moc"
