// Screenshots of the demo's table map announcing a QR order, light and dark (1280×800): the demo's
// Tisch 11 holds QR lines on the first start, and a guest then orders a Cola at Tisch 4, which
// waits behind it. For a look by eye; skipped unless KPOS_SHOTS_DIR names a folder; run under
// Xvfb with QT_QPA_PLATFORM=xcb.
#include "core/app_services.h"
#include <QImage>
#include "visible_items.h"
#include "core/error/message_center.h"
#include "core/network/api_client.h"
#include "core/utils/job_runner.h"
#include "demo_routes.h"
#include "features/table_map/table_map_screen_state.h"
#include "screenshot_app.h"
#include "test_env.h"

#include <QQuickWindow>
#include <QTest>

namespace tst_table_map_qr_screenshots {

class TestTableMapQrScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
    }

    void qrNoticeOnTheMap_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void qrNoticeOnTheMap() {
        QFETCH(bool, dark);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        anchorDemoCarts(app.backend(), QDateTime::currentDateTimeUtc());
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), dark));
        KPOS_VERIFY_DONE(app.signInAsAnna());
        QQuickWindow *window = app.window();
        AppServices &services = app.services();

        TableMapScreenState *state = nullptr;
        QTRY_VERIFY((state = window->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(state->view() == "map" && state->tiles()->rowCount() > 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(services.messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 11"), 10000);

        Json order = Json::object();
        order["seatId"] = "/seat/t4";
        await(services.apiClient().post(QStringLiteral("/api/demo/qr-order"), order));
        services.mapDataProvider().invalidate(QStringLiteral("mitte"));
        QTRY_COMPARE_WITH_TIMEOUT(services.messages().waiting(), 1, 10000);
        QVERIFY(stillFrame(*window).save(shots + "/table-map-qr-" + suffix + ".png"));
        // The demo's printer is not running here: the prints end at once without a slip.
        QTRY_COMPARE_WITH_TIMEOUT(services.jobs().pending(), 0, 10000);
    }
};

} // namespace tst_table_map_qr_screenshots

QTEST_MAIN(tst_table_map_qr_screenshots::TestTableMapQrScreenshots)
#include "tst_table_map_qr_screenshots.moc"
