// Screenshots of the checkout of the demo's Tisch 2 for a look by eye: wide (at 1280×800 and
// 1024×768) and narrow, light and dark, its processing and success views, the split editor, an
// applied voucher, the customer dialog and the new-customer form, the question before a seat is
// booked again, the message of a late landing, and a table held by a move with "Bon drucken"
// tapped. Skipped unless KPOS_SHOTS_DIR names a folder; run under Xvfb with QT_QPA_PLATFORM=xcb.
#include "screenshot_app.h"
#include "visible_items.h"
#include "core/app_services.h"
#include "features/checkout/checkout_screen_state.h"
#include "features/checkout/customer_selection_dialog_state.h"
#include "shared/widgets/new_customer_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"
#include "core/error/message_center.h"
#include "core/models/order.h"
#include "core/network/api_client.h"
#include "core/services/order_service.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/clock.h"
#include "features/checkout/checkout_check_message.h"
#include "features/checkout/checkout_late_landing.h"
#include "shared/widgets/confirm_dialog_state.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_checkout_screenshots {

// Each data row starts an app of its own, opens the checkout of Tisch 2, brings it into the row's
// view and saves one picture. The views are reached through the screen's state object and the
// app's services, not by taps on the window.
class TestCheckoutScreenshots : public QObject {
    Q_OBJECT

    QString shots;

private slots:
    // A skip in initTestCase() skips the test functions of the whole class, so without a folder no
    // app is started.
    void initTestCase() {
        shots = ScreenshotApp::shotsFolder();
        if (shots.isEmpty())
            QSKIP("KPOS_SHOTS_DIR not set");
    }

    // An empty view means the plain checkout: no branch of tableTwo() matches it and the loaded
    // screen is saved as it is. The row's name becomes part of the picture's file name, so two
    // rows must not share one.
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
        QTest::newRow("book-again-light") << false << QSize(1280, 800) << "book-again";
        QTest::newRow("book-again-narrow-dark") << true << QSize(700, 1000) << "book-again";
        QTest::newRow("late-landing-light") << false << QSize(1280, 800) << "late-landing";
        QTest::newRow("late-landing-narrow-dark") << true << QSize(700, 1000) << "late-landing";
        QTest::newRow("move-held-light") << false << QSize(1280, 800) << "move-held";
        QTest::newRow("move-held-1024-dark") << true << QSize(1024, 768) << "move-held";
        QTest::newRow("move-held-narrow-light") << false << QSize(700, 1000) << "move-held";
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
        // The page is built some time after go(), so the lookup is repeated until the object
        // exists; the assignment inside the macro keeps the pointer for the steps below.
        QTRY_VERIFY((state = window->findChild<CheckoutScreenState *>("checkoutState")) != nullptr);
        // The steps below act on the loaded cart and seat, so the object's existence alone is not
        // enough to go on.
        QTRY_VERIFY_WITH_TIMEOUT(state->contentView() == "content" && state->seatRecord().has_value(), 10000);
        if (view == "processing")
            state->setProcessing(true, "Rechnung wird erstellt...");
        else if (view == "success")
            state->setCheckoutSuccess();
        else if (view == "split") {
            // Three parts: cash, card and one still without a method.
            state->setSplitPaymentOn(true);
            // Parts are counted from 0: part 0 gets 40, part 1 the card and 20, and part 2 is left
            // untouched, which makes it the one still without a method.
            state->addSplit();
            state->addSplit();
            state->setSplitMethod(1, "pm-karte");
            state->setSplitAmountText(0, "40");
            state->setSplitAmountText(1, "20");
        } else if (view == "voucher") {
            state->voucherChipTapped();
            state->setVoucherCodeText("GUT-2025-0001");
            state->validateVoucher();
            // The code is checked in the background; without this wait the picture could show the
            // voucher field before the answer is in.
            await(state->settled());
        } else if (view == "book-again") {
            // A booking the backend never saw, found not made at the re-read time (scaled down):
            // the next "Bon drucken" asks first.
            FakeFault lost;
            lost.status = 504;
            lost.noReply = true;
            // The fault has to be in place before the first payment is sent, and the short limit
            // keeps the app from waiting long for a reply that does not come.
            app.backend().setFault("/api/cart/checkout", lost);
            app.services().orderService().setCheckoutLimit(std::chrono::milliseconds(300));
            state->processPayment("print");
            // The uncertain state must be seen first. The next wait asks for its absence, which
            // could also hold before the lost request has been noticed, and the second tap would
            // then come too early.
            QTRY_VERIFY_WITH_TIMEOUT(state->bookingUncertain(), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!state->bookingUncertain() && !state->isProcessing(), 15000);
            // Takes away what the first attempt reported, so that the picture shows the question
            // without an older message.
            app.services().messages().clear();
            state->processPayment("print");
            QTRY_VERIFY(app.services().dialogs().top<ConfirmDialogState>());
        } else if (view == "late-landing") {
            // The message of a late landing, with the demo's first invoice of Tisch 2 twice.
            const HttpReply reply = await(app.services().apiClient().get("/api/pos/orders/mitte"));
            const QList<Order> orders = Order::listFromReply(reply.data).orders;
            // first() and last() below need at least one order; with exactly one, both give the
            // same invoice.
            QVERIFY(!orders.isEmpty());
            // No booking is made in this row: the message is built from invoices already stored
            // and from a booking filled in by hand with the branch, the seat and its name.
            CheckoutBookingData data;
            data.branch = "mitte";
            data.seat = "t2";
            data.output.seatName = "Tisch 2";
            CheckoutCheckMessage::tellLateLanding(
                app.services().messages(), data,
                CheckoutLateLanding::doubleBookingText(orders.first(), QString(), {orders.last()}));
        } else if (view == "move-held") {
            // A move of Tisch 2 to Tisch 5 that is being checked, and "Bon drucken" tapped.
            UnsettledRequest move;
            // The key spells out the move as branch, source seat and target seat: mitte, t2 and
            // t5.
            move.key = "move|mitte/t2/t5";
            move.kind = UnsettledKind::move;
            move.branch = "mitte";
            move.seat = "t2";
            // Taken from the app's own clock rather than the system's, so that the times fit what
            // the app compares them with. The re-check lies 65 seconds later, which keeps the move
            // unsettled while the picture is taken.
            move.sentAt = app.services().clock().now();
            move.recheckAt = move.sentAt.addSecs(65);
            move.label = "Umbuchen von Tisch 2 zu Tisch 5";
            // A fixed text, not derived from recheckAt; both comparisons below expect it word for
            // word.
            move.waitText = "Umbuchen von Tisch 2 zu Tisch 5 wird noch geprüft – bitte bis 14:02:05 Uhr warten";
            move.details = Json{{"targetSeat", "/seat/t5"}};
            QVERIFY(app.services().unsettledRequests().write(move));
            // The checkout is already open when the move is written, so it has to take up the hold
            // by itself; the retry gives it time for that.
            QTRY_COMPARE(state->seatHoldText(), move.waitText);
            state->processPayment("print");
            // The tap has to be answered with the reason for the hold, in the same words the
            // screen shows.
            QTRY_COMPARE(app.services().messages().message(), move.waitText);
        } else if (view == "customers" || view == "newcustomer") {
            // Opened twice on purpose: the first round chooses a customer, so that the second
            // shows the dialog with one already selected.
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
                // Set by name, so the strings must match the form's declared properties: QObject
                // takes an unknown name as a new dynamic property and the field would stay empty.
                form->setProperty("type", "business");
                form->setProperty("companyName", "Krämer Bau GmbH");
                form->setProperty("lastName", "Krämer");
            }
        }
        // The row "wide-light", for example, is saved under "checkout-tisch2-wide-light".
        KPOS_VERIFY_DONE(app.save(shots, "checkout-tisch2-" + suffix));
        // Dialogs may lie on top of each other, so they are closed from the top until none is
        // left. The loop runs no events itself and therefore relies on dismiss() taking the dialog
        // off at once.
        while (DialogState *open = app.services().dialogs().top())
            open->dismiss();
        stillFrame(*app.window());
    }
};

} // namespace tst_checkout_screenshots

QTEST_MAIN(tst_checkout_screenshots::TestCheckoutScreenshots)
#include "tst_checkout_screenshots.moc"
