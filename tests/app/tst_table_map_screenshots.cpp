// Screenshots of the demo's table map for a look by eye: wide (1280×800) and narrow (700×1000),
// light and dark, in the grid view and (wide) the plan view, with the demo's carts moved to the
// time of the run. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with
// QT_QPA_PLATFORM=xcb.
#include "screenshot_app.h"
#include "core/app_services.h"
#include "demo_routes.h"
#include "features/table_map/table_map_screen_state.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_table_map_screenshots {

class TestTableMapScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
    }

    void mapOfMitte_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide-light") << false << QSize(1280, 800);
        QTest::newRow("wide-dark") << true << QSize(1280, 800);
        QTest::newRow("narrow-light") << false << QSize(700, 1000);
        QTest::newRow("narrow-dark") << true << QSize(700, 1000);
    }
    void mapOfMitte() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        anchorDemoCarts(app.backend(), QDateTime::currentDateTimeUtc());
        KPOS_VERIFY_DONE(app.start(size, dark));
        QQuickWindow *window = app.window();
        KPOS_VERIFY_DONE(app.signInAsAnna());

        TableMapScreenState *state = nullptr;
        QTRY_VERIFY((state = window->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(state->view() == "map" && state->tiles()->rowCount() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(state->avatarInitials() == "AB", 10000);
        KPOS_VERIFY_DONE(app.save(shots, "table-map-" + suffix));
        state->setViewMode("open");
        KPOS_VERIFY_DONE(app.save(shots, "table-map-open-" + suffix));
        state->setViewMode("grid");
        if (size.width() >= 800) {
            state->setViewMode("plan");
            KPOS_VERIFY_DONE(app.save(shots, "table-map-plan-" + suffix));
            state->setViewMode("grid");
        } else {
            state->selectStripTab("__pre-orders__");
            KPOS_VERIFY_DONE(app.save(shots, "table-map-preorders-" + suffix));
        }
    }
};

} // namespace tst_table_map_screenshots

QTEST_MAIN(tst_table_map_screenshots::TestTableMapScreenshots)
#include "tst_table_map_screenshots.moc"
