// Screenshots of the checkout of the demo's Tisch 2 for a look by eye: wide (at 1280×800 and
// 1024×768) and narrow, light and dark, its processing and success views, the split editor, an
// applied voucher, the customer dialog and the new-customer form. Skipped unless KPOS_SHOTS_DIR
// names a folder; run under Xvfb with QT_QPA_PLATFORM=xcb.
#include "screenshot_app.h"
#include "visible_items.h"
#include "core/app_services.h"
#include "features/checkout/checkout_screen_state.h"
#include "features/checkout/customer_selection_dialog_state.h"
#include "shared/widgets/new_customer_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_checkout_screenshots {

class TestCheckoutScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
    }

    void tableTwo_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("view");
        QTest::newRow("wide-light") << false << QSize(1280, 800) << "";
        QTest::newRow("wide-dark") << true << QSize(1280, 800) << "";
        QTest::newRow("wide-1024-light") << false << QSize(1024, 768) << "";
        QTest::newRow("wide-1024-dark") << true << QSize(1024, 768) << "";
        QTest::newRow("narrow-light") << false << QSize(700, 1000) << "";
        QTest::newRow("narrow-dark") << true << QSize(700, 1000) << "";
        QTest::newRow("processing-light") << false << QSize(1280, 800) << "processing";
        QTest::newRow("processing-dark") << true << QSize(1280, 800) << "processing";
        QTest::newRow("success-light") << false << QSize(1280, 800) << "success";
        QTest::newRow("success-dark") << true << QSize(1280, 800) << "success";
        QTest::newRow("split-wide-light") << false << QSize(1280, 800) << "split";
        QTest::newRow("split-wide-dark") << true << QSize(1280, 800) << "split";
        QTest::newRow("split-narrow-light") << false << QSize(700, 1000) << "split";
        QTest::newRow("split-narrow-dark") << true << QSize(700, 1000) << "split";
        QTest::newRow("voucher-wide-light") << false << QSize(1280, 800) << "voucher";
        QTest::newRow("voucher-wide-dark") << true << QSize(1280, 800) << "voucher";
        QTest::newRow("voucher-narrow-light") << false << QSize(700, 1000) << "voucher";
        QTest::newRow("voucher-wide-1024-light") << false << QSize(1024, 768) << "voucher";
        QTest::newRow("customers-light") << false << QSize(1280, 800) << "customers";
        QTest::newRow("customers-dark") << true << QSize(1280, 800) << "customers";
        QTest::newRow("newcustomer-light") << false << QSize(1280, 800) << "newcustomer";
        QTest::newRow("newcustomer-dark") << true << QSize(1280, 800) << "newcustomer";
        QTest::newRow("newcustomer-narrow-light") << false << QSize(700, 1000) << "newcustomer";
    }
    void tableTwo() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        QFETCH(QString, view);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.start(size, dark));
        QQuickWindow *window = app.window();
        KPOS_VERIFY_DONE(app.enterMapWithSession());
        app.router()->go("/checkout/mitte/u/s/t2");
        CheckoutScreenState *state = nullptr;
        QTRY_VERIFY((state = window->findChild<CheckoutScreenState *>("checkoutState")) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(state->contentView() == "content" && state->seatRecord().has_value(), 10000);
        if (view == "processing")
            state->setProcessing(true, "Rechnung wird erstellt...");
        else if (view == "success")
            state->setCheckoutSuccess();
        else if (view == "split") {
            // Three parts: cash, card and one still without a method.
            state->setSplitPaymentOn(true);
            state->addSplit();
            state->addSplit();
            state->setSplitMethod(1, "pm-karte");
            state->setSplitAmountText(0, "40");
            state->setSplitAmountText(1, "20");
        } else if (view == "voucher") {
            state->voucherChipTapped();
            state->setVoucherCodeText("GUT-2025-0001");
            state->validateVoucher();
            await(state->settled());
        } else if (view == "customers" || view == "newcustomer") {
            state->showCustomerSelection();
            QTRY_VERIFY(app.services().dialogs().top<CustomerSelectionDialogState>());
            app.services().dialogs().top<CustomerSelectionDialogState>()->choose("cust-1002");
            QTRY_VERIFY(state->hasCustomer());
            state->showCustomerSelection();
            QTRY_VERIFY(app.services().dialogs().top<CustomerSelectionDialogState>());
            if (view == "newcustomer") {
                app.services().dialogs().top<CustomerSelectionDialogState>()->openNewCustomerForm();
                QTRY_VERIFY(app.services().dialogs().top<NewCustomerDialogState>());
                auto *form = app.services().dialogs().top<NewCustomerDialogState>();
                form->setProperty("type", "business");
                form->setProperty("companyName", "Krämer Bau GmbH");
                form->setProperty("lastName", "Krämer");
            }
        }
        KPOS_VERIFY_DONE(app.save(shots, "checkout-tisch2-" + suffix));
        while (DialogState *open = app.services().dialogs().top())
            open->dismiss();
        stillFrame(*app.window());
    }
};

} // namespace tst_checkout_screenshots

QTEST_MAIN(tst_checkout_screenshots::TestCheckoutScreenshots)
#include "tst_checkout_screenshots.moc"
