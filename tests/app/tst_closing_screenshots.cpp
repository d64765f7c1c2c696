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
#include "core/services/unsettled_closures.h"
#include "core/utils/clock.h"
#include "core/network/api_client.h"
#include "core/utils/json.h"
#include "test_env.h"

#include <QQuickWindow>
#include <QTest>

namespace tst_closing_screenshots {

// Each test starts its own app on the demo backend, sets up the day or the hold it needs, then
// opens the closing page and saves what it shows.
class TestClosingScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    // Skipping here skips the test functions below as well, so no app starts without a folder.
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
        // The demo's dates are moved to today before the app starts, so that the day the screen
        // opens on has invoices to close.
        anchorDemoDates(app.backend(), QDate::currentDate());
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), dark));
        KPOS_VERIFY_DONE(app.enterMapWithSession());
        app.router()->push("/closing/mitte");
        ClosingScreenState *state = nullptr;
        QTRY_VERIFY((state = app.window()->findChild<ClosingScreenState *>("closingState")) != nullptr);
        // The dialog is asked for once creating is possible and the history list has loaded, so
        // the page behind it is complete in the picture.
        QTRY_VERIFY_WITH_TIMEOUT(state->createEnabled() && state->historyState() == "list", 10000);
        state->showCreateTurnoverDialog();
        DialogService &dialogs = app.services().dialogs();
        QTRY_VERIFY(dialogs.top<CreateTurnoverDialogState>() != nullptr);
        KPOS_VERIFY_DONE(app.save(shots, "closing-create-dialog-" + suffix));
        dialogs.top()->dismiss();
        stillFrame(*app.window());
    }

    // The day's figures after a voucher sold (beside the demo's voucher redeemed): "Gutscheine"
    // and "Kassen-Soll" under the payment chips, at both till sizes.
    void dayWithVouchers_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void dayWithVouchers() {
        QFETCH(QSize, size);
        ScreenshotApp app;
        anchorDemoDates(app.backend(), QDate::currentDate());
        KPOS_VERIFY_DONE(app.start(size, false));
        KPOS_VERIFY_DONE(app.enterMapWithSession());
        const Json sale = {{"type", "value"}, {"amount", 25.0}, {"paymentId", "pm-bar"}, {"branchId", "/branch/mitte"},
                           {"staffId", "/staff/s-anna"}, {"staffName", "Anna Berger"}};
        // The sale is made before the page opens, so the first load of the day's figures already
        // holds it: 25.00 taken in cash, which counts as money in the till but not as revenue.
        await(app.services().apiClient().post(QStringLiteral("/api/pos/voucher/sell"), sale));
        app.router()->push("/closing/mitte");
        ClosingScreenState *state = nullptr;
        QTRY_VERIFY((state = app.window()->findChild<ClosingScreenState *>("closingState")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(state->dayState() == "data" && state->historyState() == "list", 10000);
        // The state can have its data before the section is drawn, so the item itself is awaited
        // too.
        QTRY_VERIFY(visibleItem(app.window()->contentItem(), "voucherSections") != nullptr);
        stillFrame(*app.window());
        // The size tells the two pictures apart, as in "closing-day-vouchers-1024x768".
        KPOS_VERIFY_DONE(app.save(shots, QStringLiteral("closing-day-vouchers-%1x%2").arg(size.width()).arg(size.height())));
    }

    // The create buttons while the branch's last closure is being checked: each says until when
    // to wait.
    void heldCreation() {
        ScreenshotApp app;
        anchorDemoDates(app.backend(), QDate::currentDate());
        KPOS_VERIFY_DONE(app.start(QSize(1024, 768), false));
        KPOS_VERIFY_DONE(app.enterMapWithSession());
        UnsettledClosures &unsettled = app.services().unsettledClosures();
        // One time for both kinds, 65 seconds ahead on the app's clock, so both pages name the
        // same end of the wait.
        const QDateTime until = app.services().clock().now().addSecs(65);
        for (const UnsettledClosures::Kind kind : {UnsettledClosures::Kind::dayClosing, UnsettledClosures::Kind::shiftClosure}) {
            UnsettledRequest entry;
            entry.sentAt = app.services().clock().now();
            entry.recheckAt = until;
            entry.label = QStringLiteral("Abschluss");
            // The hold is placed first, as if the request were on its way; settleAt() then says
            // when to check it and how. Both are keyed by kind and branch, so the two kinds are
            // held separately.
            QVERIFY(unsettled.holdWhileSending(kind, "mitte", entry));
            unsettled.settleAt(kind, "mitte", until, [] { return settledAtOnce(); });
        }
        app.router()->push("/closing/mitte");
        ClosingScreenState *state = nullptr;
        QTRY_VERIFY((state = app.window()->findChild<ClosingScreenState *>("closingState")) != nullptr);
        // A held creation shows as a text beside a button whose createEnabled() is still true, so
        // both conditions are awaited together.
        QTRY_VERIFY_WITH_TIMEOUT(state->createEnabled() && !state->createHeldText().isEmpty(), 10000);
        KPOS_VERIFY_DONE(app.save(shots, "closing-create-held"));
        app.router()->push("/shift-closure/mitte");
        // No state object of this page is looked up here, so a fixed pause gives it time to load.
        QTest::qWait(500);
        KPOS_VERIFY_DONE(app.save(shots, "shift-closure-create-held"));
        // Both holds are ended by hand, as the test does not wait for the check at the set time.
        unsettled.release(UnsettledClosures::Kind::dayClosing, "mitte");
        unsettled.release(UnsettledClosures::Kind::shiftClosure, "mitte");
    }

private:
    // Stands in for reading the closures again: the task finishes at once and reports the request
    // as settled, without asking the backend.
    static QCoro::Task<UnsettledClosures::Reread> settledAtOnce() { co_return UnsettledClosures::Reread::settled; }
};

} // namespace tst_closing_screenshots

QTEST_MAIN(tst_closing_screenshots::TestClosingScreenshots)
#include "tst_closing_screenshots.moc"
