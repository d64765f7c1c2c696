// The checkout screen as staff see it, built from the route's page with the app's services and
// without a single QML warning: the demo's Tisch 2 wide and narrow, a seat without a chosen
// method, a special booking, a missing cart, the processing and the success views.
#include "core/providers/shared_preferences_provider.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "core/routing/route_paths.h"
#include "features/checkout/checkout_screen_state.h"
#include "screen_view.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

namespace tst_checkout_screen_view {

namespace {
// A reference, not a copy: init() clears and cleanup() reads the very list that the collector
// fills, whereas a copy would stay as it was when the program started.
QStringList &warnings = collectedQtWarnings();

} // namespace

// Each test starts with a fresh TestEnv from init(), changes the backend's data or the preferences
// if it needs to, and only then calls openScreen(), which builds the page on those services. After
// that it reads the page by object name with visibleItem() and visibleValue(), and drives it by
// clicks, by its width or through the page's own state object. A warning collected on the way
// fails the test in cleanup(), even when all its own checks held.
class TestCheckoutScreenView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Declared after env, so it is destroyed before the services it was built with; cleanup()
    // keeps the same order by hand.
    std::unique_ptr<ScreenView> view;
    // Not owned: it belongs to the page inside view, so it is good only from openScreen() until
    // that view is reset.
    CheckoutScreenState *state = nullptr;

    // Returns the page's root item, which view owns. The seat is given without "/seat/", and the
    // default size of 1280 x 800 leads to the wide layout. Carts and methods the page is to load
    // must be in the backend before this call.
    QQuickItem *openScreen(const QString &seat, QSize size = {1280, 800}, bool partsOverFrames = false) {
        // The old page goes first; otherwise make_unique would build the new one while the old one
        // still ran on the same services.
        view.reset();
        view = std::make_unique<ScreenView>(
            env->services(),
            ScreenView::Setup{.view = "features/checkout/CheckoutScreen.qml",
                              .location = RoutePaths::checkout("mitte", "u", "s", seat),
                              .size = size,
                              .partsOverFrames = partsOverFrames});
        QQuickItem *screen = view->root();
        // Found by type and object name together. If the name in the QML changes, this is null and
        // the tests that use state can't run.
        state = screen->findChild<CheckoutScreenState *>("checkoutState");
        return screen;
    }

    // Waits for two separate things, the payment area on show and the seat's record in the state.
    // A timeout is recorded as a failure but leaves only this helper, so the calling test still
    // runs its next line.
    void waitForContent(QQuickItem *screen) {
        QTRY_VERIFY(visibleItem(screen, "paymentArea"));
        QTRY_VERIFY(state->seatRecord().has_value());
    }

    // Adds a cart to the demo's own. The seat is given here as the full id, such as
    // "/seat/special-bruch-mitte", while openScreen() takes only its last part.
    void addCart(const QString &seatId, const QJsonArray &items) {
        QJsonArray carts = env->backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-x"}, {"seatId", seatId}, {"branchId", "/branch/mitte"},
                                 {"status", "checkout"}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", items}});
        // toArray() gave a copy, so the backend sees the new cart only once the array is put back.
        env->backend().state().insert("carts", carts);
    }

private slots:
    void initTestCase() {
        // Qt Quick Controls take their style when they are first loaded, so it is set before any
        // test builds a page.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }
    void init() {
        // Emptied before the services are made, so that a warning from their start counts against
        // this test and one from the test before does not.
        warnings.clear();
        env = std::make_unique<TestEnv>();
        // The preferences are ready before any page exists, since a test may write one before it
        // opens its page.
        env->services().sharedPreferences().load();
    }
    void cleanup() {
        QTest::qWait(100); // answers on their way arrive before the services go
        // The page uses the services, so it has to be gone before env is.
        view.reset();
        env.reset();
        // Checked last, so warnings raised while the page and the services are taken down count
        // too.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void tableTwoWideAndNarrow() {
        QQuickItem *screen = openScreen("t2");
        // The data may already be there when openScreen() returns, so either view is right; what
        // must not happen is a page showing neither.
        QVERIFY(visibleItem(screen, "loadingIndicator") || visibleItem(screen, "paymentArea"));
        waitForContent(screen);
        QVERIFY(!visibleItem(screen, "loadingIndicator"));
        QCOMPARE(visibleValue(screen, "headerTitle"), QStringLiteral("Kasse"));
        QCOMPARE(visibleValue(screen, "headerSubtitle"), QStringLiteral("Kasse"));
        QVERIFY(visibleItem(screen, "backButton"));
        QVERIFY(visibleItem(screen, "wideLayout"));
        QVERIFY(visibleItem(screen, "receiptPreview"));
        // Retried, because the title may arrive after the payment area; the plain comparisons that
        // follow rely on this wait.
        QTRY_COMPARE(visibleValue(screen, "previewTitle"), QStringLiteral("Tisch 2"));
        QCOMPARE(visibleValue(screen, "totalRow", "amount"), QStringLiteral("€73,95"));
        QCOMPARE(visibleValue(screen, "paymentLine"), QStringLiteral("Zahlungsart: Bar"));
        QCOMPARE(visibleItems(screen, "vatRow").size(), 3);
        QCOMPARE(visibleValue(screen, "lineNote"), QStringLiteral("ohne Eis"));
        // "Bar" is chosen on opening without a tap. That is why the required mark and the hint are
        // absent and the buttons below are enabled; withoutAMethodTheButtonsWait() shows the
        // opposite case.
        QVERIFY(visibleItem(screen, "paymentChip_pm-bar")->property("selected").toBool());
        QVERIFY(!visibleItem(screen, "paymentChip_pm-karte")->property("selected").toBool());
        QVERIFY(visibleItem(screen, "paymentChip_pm-rechnung")); // disabled methods get a chip too
        QVERIFY(visibleItem(screen, "voucherChip"));
        QVERIFY(!visibleItem(screen, "methodRequiredMark"));
        QVERIFY(!visibleItem(screen, "methodHint"));
        QVERIFY(!visibleItem(screen, "specialBanner"));
        QVERIFY(visibleItem(screen, "printReceiptButton")->isEnabled());
        QVERIFY(visibleItem(screen, "sendButton")->isEnabled());
        QVERIFY(!visibleItem(screen, "submitSpecialButton"));

        // The chip chooses; the preview's payment line follows.
        clickVisible(screen, "paymentChip_pm-karte");
        // Not retried: the chip must be selected by the time clickVisible() returns.
        QVERIFY(visibleItem(screen, "paymentChip_pm-karte")->property("selected").toBool());
        QCOMPARE(visibleValue(screen, "paymentLine"), QStringLiteral("Zahlungsart: Karte"));
        clickVisible(screen, "voucherChip");
        QVERIFY(visibleItem(screen, "voucherChip")->property("selected").toBool());

        // 16 pixels of margin on each side: the content is 800 wide at 832.
        screen->setWidth(832);
        QTRY_COMPARE(visibleItem(screen, "paymentArea")->width(), 800.0);
        QVERIFY(visibleItem(screen, "wideLayout"));
        // 831 - 2 x 16 = 799, one pixel short of the 800 that still gave the wide layout, so the
        // two widths fix the limit from both sides.
        screen->setWidth(831);
        QTRY_VERIFY(visibleItem(screen, "narrowLayout"));
        QVERIFY(!visibleItem(screen, "wideLayout"));
        QVERIFY(visibleItem(screen, "compactReceiptPreview"));
        QCOMPARE(visibleValue(screen, "compactTotalRow", "amount"), QStringLiteral("€73,95"));
        QVERIFY(visibleItem(screen, "compactLine_3"));
        QVERIFY(visibleItem(screen, "bottomPanel"));
        QVERIFY(visibleItem(screen, "printReceiptButton"));
        QVERIFY(!visibleItem(screen, "methodHint"));
    }

    // The payment layout is made over the frames after the page's first one, as in the app: until
    // it is whole the header and the loading view show and nothing of it is drawn or tapped (the
    // cart and methods come before or after it is whole, run by run); then it shows whole at
    // once, and a chip tapped as soon as it shows chooses. Only the layout in use is made; one
    // wanted later (the window narrowed or widened) is made then.
    void layoutShowsWholeAfterTheLoadingView_data() {
        // Each row starts on one side of the 832 pixel limit and names a width on the other: 700
        // leaves 668 for the content, 1280 leaves 1248.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("otherWidth");
        QTest::addColumn<QString>("otherLayout");
        QTest::newRow("1280x800") << QSize(1280, 800) << "wideLayout" << 700 << "narrowLayout";
        QTest::newRow("1024x768") << QSize(1024, 768) << "wideLayout" << 700 << "narrowLayout";
        QTest::newRow("700x1000") << QSize(700, 1000) << "narrowLayout" << 1280 << "wideLayout";
    }
    void layoutShowsWholeAfterTheLoadingView() {
        QFETCH(QSize, size);
        QFETCH(QString, layout);
        QFETCH(int, otherWidth);
        QFETCH(QString, otherLayout);
        // The last argument has the page's parts made over several frames; the other tests leave
        // it false and so don't see this phase.
        QQuickItem *screen = openScreen("t2", size, true);
        QElapsedTimer waited;
        waited.start();
        // A loop by hand instead of QTRY_VERIFY, because the page has to be right on every round
        // and not just at the end. It may run no round at all, and after 10 seconds it gives up
        // and the check below fails.
        while (!visibleItem(screen, "paymentArea") && waited.elapsed() < 10000) {
            QVERIFY(visibleItem(screen, "loadingIndicator"));
            QCOMPARE(visibleValue(screen, "headerTitle"), QStringLiteral("Kasse"));
            QVERIFY(visibleItem(screen, "backButton"));
            for (const char *part : {"paymentMethodGrid", "paymentChip_pm-bar", "printReceiptButton", "receiptPreview",
                                     "compactReceiptPreview", "errorView", "successView", "processingView"})
                QVERIFY2(!visibleItem(screen, part), part);
            // Lets the event loop run; without it neither frames nor replies would come and the
            // loop would only use up its time.
            QTest::qWait(1);
        }
        QVERIFY(visibleItem(screen, "paymentArea"));
        QVERIFY(!visibleItem(screen, "loadingIndicator"));
        QVERIFY(visibleItem(screen, layout));
        // Counted rather than just found, so a second grid showing at the same time would fail.
        QCOMPARE(visibleItems(screen, "paymentMethodGrid").size(), 1);
        QVERIFY(visibleItem(screen, "printReceiptButton")->isEnabled());
        QVERIFY(visibleItem(screen, layout == "wideLayout" ? "receiptPreview" : "compactReceiptPreview"));
        // findChild() finds hidden items as well, so this proves that the other layout does not
        // exist, where visibleItem() could only prove that it is not shown.
        QVERIFY2(!screen->findChild<QQuickItem *>(otherLayout), "only the layout in use is made");
        tapVisible(screen, "paymentChip_pm-karte");
        QTRY_VERIFY(visibleItem(screen, "paymentChip_pm-karte")->property("selected").toBool());
        QVERIFY(!visibleItem(screen, "paymentChip_pm-bar")->property("selected").toBool());

        // Resizes the view itself, where other tests set only the page's width. The height stays
        // that of the row.
        view->resize({otherWidth, size.height()});
        QTRY_VERIFY(visibleItem(screen, otherLayout));
        QVERIFY(!visibleItem(screen, layout));
        // Making the second layout must not bring the loading view back, and its new chips must
        // show the choice made in the first one.
        QVERIFY(!visibleItem(screen, "loadingIndicator"));
        QVERIFY(visibleItem(screen, "paymentChip_pm-karte")->property("selected").toBool());
    }

    // To open without a choice, both the remembered method and the default have to be out of the
    // way: the stored id is "pm-gone" and no method keeps isDefault. Both are done before the page
    // is opened.
    void withoutAMethodTheButtonsWait() {
        // The key ends in the branch, so it has to match the "mitte" that openScreen() puts into
        // the route.
        QVERIFY(env->services().preferences().setString("last_payment_method_mitte", "pm-gone"));
        QJsonArray methods = env->backend().state().value("paymentMethods").toArray();
        for (qsizetype i = 0; i < methods.size(); ++i) {
            QJsonObject m = methods[i].toObject();
            m.insert("isDefault", false);
            // toObject() gave a copy, so the changed method is written back into the array, and
            // the array into the state below.
            methods.replace(i, m);
        }
        env->backend().state().insert("paymentMethods", methods);
        QQuickItem *screen = openScreen("t2");
        waitForContent(screen);
        QCOMPARE(visibleValue(screen, "methodRequiredMark"), QStringLiteral("*"));
        QCOMPARE(visibleValue(screen, "methodHint"), QStringLiteral("Bitte wählen Sie eine Zahlungsart"));
        for (const char *name : {"printReceiptButton", "qrButton", "a4Button", "sendButton"})
            QVERIFY2(!visibleItem(screen, name)->isEnabled(), name);
        QVERIFY(!visibleItem(screen, "paymentLine"));
        // One chosen method is enough to enable the button and take the hint away, with nothing
        // else entered.
        clickVisible(screen, "paymentChip_pm-bar");
        QVERIFY(visibleItem(screen, "printReceiptButton")->isEnabled());
        QVERIFY(!visibleItem(screen, "methodHint"));
    }

    // A special seat is closed with the submit button, and no receipt button shows in either
    // layout. The cart is added first because the page needs one to show its content.
    void specialBookingWideAndNarrow() {
        addCart("/seat/special-bruch-mitte",
                QJsonArray{QJsonObject{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"},
                                       {"quantity", 1}, {"price", 4.8}, {"tax", 20}}});
        QQuickItem *screen = openScreen("special-bruch-mitte");
        QTRY_VERIFY(visibleItem(screen, "paymentArea"));
        QVERIFY(visibleItem(screen, "specialBanner"));
        QVERIFY(!visibleItem(screen, "paymentMethodGrid"));
        QVERIFY(!visibleItem(screen, "printReceiptButton"));
        QVERIFY(visibleItem(screen, "submitSpecialButton")->isEnabled());
        screen->setWidth(700);
        QTRY_VERIFY(visibleItem(screen, "narrowLayout"));
        // The layouts differ here: the wide one shows the banner without the method grid, the
        // narrow one the grid without the banner.
        QVERIFY(!visibleItem(screen, "specialBanner"));
        QVERIFY(visibleItem(screen, "paymentMethodGrid"));
        QVERIFY(visibleItem(screen, "submitSpecialButton"));
        QVERIFY(!visibleItem(screen, "printReceiptButton"));
    }

    // A cart without lines is still a cart: the page shows its content and only disables the
    // button, unlike the missing cart below, which gives the error view.
    void specialBookingWithoutLines() {
        addCart("/seat/special-bruch-mitte", QJsonArray{});
        QQuickItem *screen = openScreen("special-bruch-mitte");
        QTRY_VERIFY(visibleItem(screen, "paymentArea"));
        QVERIFY(!visibleItem(screen, "submitSpecialButton")->isEnabled());
    }

    void missingCartShowsTheErrorAndWayBack() {
        QQuickItem *screen = openScreen("t1");
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(screen, "errorView"), 5000);
        QCOMPARE(visibleValue(screen, "errorLabel"), QStringLiteral("Kein Warenkorb gefunden"));
        QVERIFY(visibleItem(screen, "backButton"));
        clickVisible(screen, "errorBackButton");
        // Only the start is compared, since the value after "refresh=" is not fixed. The way back
        // leads to the order page of the same branch and seat.
        QVERIFY(view->router().currentLocation().startsWith("/order/mitte/t1?refresh="));
    }

    // Sets the state directly instead of paying, so each phase stands still until the test moves
    // on and no reply is needed.
    void processingThenSuccess() {
        QQuickItem *screen = openScreen("t2");
        waitForContent(screen);
        state->setProcessing(true);
        // Checked without a wait, as the page has to follow within the call to setProcessing().
        QVERIFY(visibleItem(screen, "processingView"));
        QCOMPARE(visibleValue(screen, "processingTitle"), QStringLiteral("Zahlung wird verarbeitet"));
        // Without a text there is no status line; the second call below, still processing, adds
        // one.
        QVERIFY(!visibleItem(screen, "processingStatus"));
        QVERIFY(!visibleItem(screen, "paymentArea"));
        QVERIFY(!visibleItem(screen, "backButton"));
        QCOMPARE(visibleValue(screen, "headerSubtitle"), QStringLiteral("Wird verarbeitet..."));
        state->setProcessing(true, "Rechnung wird erstellt...");
        QCOMPARE(visibleValue(screen, "processingStatus"), QStringLiteral("Rechnung wird erstellt..."));

        // Success ends the processing view by itself, with no setProcessing(false) before it.
        state->setCheckoutSuccess();
        QVERIFY(visibleItem(screen, "successView"));
        QVERIFY(!visibleItem(screen, "processingView"));
        // The header offers no way back after success either, so the test leaves by the overview
        // button, which goes to the branch's map.
        QVERIFY(!visibleItem(screen, "backButton"));
        QVERIFY(!visibleItem(screen, "headerSubtitle"));
        clickVisible(screen, "backToOverviewButton");
        QCOMPARE(view->router().currentLocation(), QStringLiteral("/map/mitte"));
    }
};

} // namespace tst_checkout_screen_view

// Makes main() for this class. The class with its Q_OBJECT is declared in a .cpp, so the code moc
// makes for it has to be included below.
QTEST_MAIN(tst_checkout_screen_view::TestCheckoutScreenView)
#include "tst_checkout_screen_view.moc"
