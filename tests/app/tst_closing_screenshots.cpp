// Screenshots of the day closing screen with its confirmation dialog open, light and dark, for a
// look by eye. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with QT_QPA_PLATFORM=xcb.
#include "core/app_services.h"
#include "visible_items.h"
#include "core/routing/app_router.h"
#include "demo_routes.h"
#include "features/closing/closing_screen_state.h"
#include "features/closing/create_turnover_dialog_state.h"
#include "screenshot_app.h"
#include "core/dialogs/dialog_service.h"

#include <QQuickWindow>
#include <QTest>

namespace tst_closing_screenshots {

class TestClosingScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
    }

    void createDialog_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void createDialog() {
        QFETCH(bool, dark);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        anchorDemoDates(app.backend(), QDate::currentDate());
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), dark));
        KPOS_VERIFY_DONE(app.enterMapWithSession());
        app.router()->push("/closing/mitte");
        ClosingScreenState *state = nullptr;
        QTRY_VERIFY((state = app.window()->findChild<ClosingScreenState *>("closingState")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(state->createEnabled() && state->historyState() == "list", 10000);
        state->showCreateTurnoverDialog();
        DialogService &dialogs = app.services().dialogs();
        QTRY_VERIFY(dialogs.top<CreateTurnoverDialogState>() != nullptr);
        KPOS_VERIFY_DONE(app.save(shots, "closing-create-dialog-" + suffix));
        dialogs.top()->dismiss();
        stillFrame(*app.window());
    }
};

} // namespace tst_closing_screenshots

QTEST_MAIN(tst_closing_screenshots::TestClosingScreenshots)
#include "tst_closing_screenshots.moc"
