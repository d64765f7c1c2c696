// Screenshots of the payment flow's views for a look by eye, light and dark: the processing and
// success views of the checkout, its "Senden" dialog, the checkout QR screen and its desktop share
// dialog. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with QT_QPA_PLATFORM=xcb.
#include "screenshot_app.h"
#include "core/app_services.h"
#include "core/routing/app_router.h"
#include "features/checkout/checkout_qr_screen_state.h"
#include "features/checkout/checkout_screen_state.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_payment_screenshots {

// Renders one picture per data row: each row starts its own app in the wanted theme, signs in to
// the table map, routes to a checkout screen and puts that screen's state object into the view to
// be shown, then saves the window. The folder read once in initTestCase is shared by the rows.
// Nothing compares the pictures; a row fails only when a step or a wait does.
class TestPaymentScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        // A skip raised in initTestCase skips the data rows too, so views() can rely on a folder
        // name being there.
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
    }

    // Five views in two themes give ten rows, tagged like "qr-dark"; the tag later becomes part of
    // the file name.
    void views_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("view");
        for (const char *view : {"processing", "success", "qr", "share", "send"}) {
            QTest::newRow(qPrintable(QString(view) + "-light")) << false << QString(view);
            QTest::newRow(qPrintable(QString(view) + "-dark")) << true << QString(view);
        }
    }
    void views() {
        QFETCH(bool, dark);
        QFETCH(QString, view);
        const QSize size(1280, 800);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.start(size, dark));
        QQuickWindow *window = app.window();
        KPOS_VERIFY_DONE(app.enterMapWithSession());
        AppRouter *router = app.router();
        if (view == "qr" || view == "share") {
            router->go("/checkout/qr?branchId=mitte&invoice=1001&hash=3f9a2c&amount=12.50");
            CheckoutQrScreenState *qr = nullptr;
            // The screen may appear some time after go(), so the lookup is repeated; the
            // assignment inside the condition leaves the found state in qr for the share step.
            QTRY_VERIFY((qr = window->findChild<CheckoutQrScreenState *>("checkoutQrState")) != nullptr);
            if (view == "share")
                qr->shareLink();
        } else {
            router->go("/checkout/mitte/u/s/t2");
            CheckoutScreenState *state = nullptr;
            QTRY_VERIFY((state = window->findChild<CheckoutScreenState *>("checkoutState")) != nullptr);
            // Finding the state object is not enough: the view is switched only once the content
            // is showing and the seat record is there, with up to 10 seconds allowed for it.
            QTRY_VERIFY_WITH_TIMEOUT(state->contentView() == "content" && state->seatRecord().has_value(), 10000);
            if (view == "processing")
                state->setProcessing(true, "Rechnung wird erstellt...");
            else if (view == "send")
                state->showSendOptions();
            else
                state->setCheckoutSuccess();
        }
        KPOS_VERIFY_DONE(app.save(shots, "payment-" + QString::fromLatin1(QTest::currentDataTag())));
    }
};

} // namespace tst_payment_screenshots

QTEST_MAIN(tst_payment_screenshots::TestPaymentScreenshots)
#include "tst_payment_screenshots.moc"
