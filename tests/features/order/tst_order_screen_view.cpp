// The order screen as staff see it: built from the route's page with the app's services, the
// demo's Tisch 2 shows its count, total and name in the header without a single QML warning; the
// body follows the width, the kiosk parts appear only in kiosk mode, and a voucher seat gets its
// own page. The catalogue fills its slot in both layouts, with the search field in the header
// from 800 pixels on and below it under 800. The cart panel (wide) and the action bar with its
// sheet (narrow) show the lines and enable their buttons by the cart and the seat's mode.
#include "qt_warnings.h"
#include "visible_items.h"
#include "core/routing/route_paths.h"
#include "features/order/order_screen_state.h"
#include "screen_view.h"
#include "test_env.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

namespace tst_order_screen_view {

namespace {
QStringList &warnings = collectedQtWarnings();

} // namespace

class TestOrderScreenView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScreenView> view;

    QQuickItem *openScreen(const QString &branchId, const QString &seatId, QSize size = {1280, 800},
                           bool partsOverFrames = false) {
        view.reset();
        view = std::make_unique<ScreenView>(
            env->services(),
            ScreenView::Setup{.view = "features/order/OrderScreen.qml",
                              .location = RoutePaths::order(branchId, seatId),
                              .size = size,
                              .partsOverFrames = partsOverFrames});
        QQuickItem *screen = view->root();
        return screen;
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }
    void init() {
        warnings.clear();
        env = std::make_unique<TestEnv>();
    }
    void cleanup() {
        view.reset();
        env.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void tableTwoWideAndNarrow() {
        QQuickItem *screen = openScreen("mitte", "t2");
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QVERIFY(state);
        QTRY_VERIFY(visibleItem(screen, "orderView"));
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_COMPARE(visibleValue(screen, "seatNameLabel"), QStringLiteral("Tisch 2"));
        QCOMPARE(visibleValue(screen, "cartCountLabel"), QStringLiteral("6"));
        QCOMPARE(visibleValue(screen, "cartTotalLabel"), QStringLiteral("€73,95"));
        QVERIFY(!visibleItem(screen, "cartLoadingLayer"));
        QVERIFY(!visibleItem(screen, "openDrawer"));
        QVERIFY(visibleItem(screen, "wideBody"));
        QCOMPARE(visibleItem(screen, "cartSlot")->width(), 350.0);
        QCOMPARE(visibleItem(screen, "catalogueSlot")->width(), 1280.0 - 16 - 16 - 16 - 350);

        screen->setWidth(800);
        QTRY_VERIFY(visibleItem(screen, "wideBody"));
        screen->setWidth(799);
        QTRY_VERIFY(visibleItem(screen, "narrowBody"));
        QVERIFY(!visibleItem(screen, "wideBody"));
        QVERIFY(visibleItem(screen, "narrowCatalogueSlot"));

        QMetaObject::invokeMethod(visibleItem(screen, "backButton"), "clicked");
        QTRY_COMPARE(view->router().currentLocation(), QStringLiteral("/map/mitte"));
    }

    void catalogueAndSearchInBothLayouts() {
        QQuickItem *screen = openScreen("mitte", "t2");
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QTRY_VERIFY(!state->isLoadingCart());
        // The first meta category ("Speisen") and its first category ("Vorspeisen").
        QTRY_VERIFY(visibleItem(screen, "productTile_p-flaedlesuppe"));
        QVERIFY(visibleItem(screen, "metaTab_meta-getraenke"));
        QVERIFY(!visibleItem(screen, "categoryTab_cat-bier"));
        QVERIFY(!visibleItem(screen, "productTile_p-schnitzel"));
        QMetaObject::invokeMethod(state->catalogue(), "selectCategory", Q_ARG(QString, "cat-hauptgerichte"));
        QTRY_VERIFY(visibleItem(screen, "productTile_p-schnitzel"));
        QCOMPARE(visibleValue(visibleItem(screen, "productTile_p-schnitzel"), "quantityLabel"), QStringLiteral("2"));
        QCOMPARE(visibleValue(visibleItem(screen, "productTile_p-tagesgericht"), "tilePrice"), QStringLiteral("Preis eingeben"));
        QCOMPARE(visibleValue(visibleItem(screen, "productTile_p-schnitzel"), "tilePrice"), QStringLiteral("€24,90"));
        QVERIFY(!visibleItem(visibleItem(screen, "productTile_p-maultaschen"), "quantityBadge"));

        QQuickItem *search = visibleItem(screen, "productSearch");
        QVERIFY(search);
        QCOMPARE(search->parentItem()->objectName(), QStringLiteral("searchSlot"));
        QCOMPARE(search->height(), 40.0);
        QVERIFY(search->width() <= 420);

        screen->setWidth(700);
        QTRY_COMPARE(search->parentItem()->objectName(), QStringLiteral("narrowSearchSlot"));
        QTRY_VERIFY(visibleItem(visibleItem(screen, "narrowCatalogueSlot"), "productTile_p-schnitzel"));

        // A search that finds nothing.
        state->catalogue()->editSearchText("Gibt es nicht");
        QTRY_VERIFY(visibleItem(screen, "noProducts"));
    }

    // The cart's load is answered after a while: the order view stays dimmed until then; a
    // failed load leaves the blocking layer with its two ways on.
    void dimmedWhileLoadingAndBlockedAfterAFailure() {
        env->backend().setFault("/api/pos/cart", {500, 2000, false, "{}"});
        QQuickItem *screen = openScreen("mitte", "t2");
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QTRY_VERIFY(visibleItem(screen, "orderView"));
        QVERIFY(visibleItem(screen, "cartLoadingLayer"));
        QTRY_VERIFY(visibleItem(screen, "cartLoadFailedLayer"));
        QVERIFY(!visibleItem(screen, "cartLoadingLayer"));
        QVERIFY(visibleItem(screen, "retryLoadButton"));
        env->backend().clearFault("/api/pos/cart");
        QMetaObject::invokeMethod(visibleItem(screen, "retryLoadButton"), "clicked");
        QTRY_VERIFY(!visibleItem(screen, "cartLoadFailedLayer"));
        QTRY_COMPARE(visibleValue(screen, "cartCountLabel"), QStringLiteral("6"));
        QVERIFY(!state->cartLoadFailed());
    }

    // Tisch 6: the panel's cards with the catalogue's short labels and the grouped sides; plus
    // shows at once; on narrow screens the bar opens the sheet, whose minus acts on its line.
    void cartPanelBarAndSheet() {
        QQuickItem *screen = openScreen("mitte", "t6");
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_VERIFY(visibleItem(screen, "cartLine_0"));
        QCOMPARE(visibleValue(visibleItem(screen, "cartLine_0"), "cartLineName"), QStringLiteral("Rostbraten"));
        QCOMPARE(visibleValue(screen, "cartPanelTotal"), state->cartTotalText());
        QVERIFY(!visibleItem(screen, "cartEmptyLabel"));
        QVERIFY(visibleItem(screen, "sendButton")->isEnabled());
        QVERIFY(visibleItem(screen, "payButton")->isEnabled());
        QMetaObject::invokeMethod(visibleItem(visibleItem(screen, "cartLine_1"), "cartLinePlus"), "clicked");
        QCOMPARE(visibleValue(visibleItem(screen, "cartLine_1"), "cartLineQuantity"), QStringLiteral("2"));
        QTRY_VERIFY(!state->isSaving());

        screen->setWidth(700);
        QTRY_VERIFY(visibleItem(screen, "cartActionBar"));
        QCOMPARE(visibleValue(screen, "cartBarTotal"), state->cartTotalText());
        QVERIFY(visibleItem(screen, "cartCountBadge"));
        state->catalogue()->setSearchFocused(true);
        QTRY_VERIFY(!visibleItem(screen, "cartActionBar"));
        state->catalogue()->setSearchFocused(false);
        QTRY_VERIFY(visibleItem(screen, "cartActionBar"));

        QMetaObject::invokeMethod(visibleItem(screen, "cartSummaryRow"), "clicked");
        QQuickItem *overlay = view->window().contentItem();
        QTRY_VERIFY(visibleItem(overlay, "sheetLineList"));
        QQuickItem *sheetLine = nullptr;
        QTRY_VERIFY((sheetLine = visibleItem(visibleItem(overlay, "sheetLineList"), "cartLine_1")) != nullptr);
        QCOMPARE(visibleValue(sheetLine, "cartLineName"), QStringLiteral("Maultaschen in der Brühe"));
        QMetaObject::invokeMethod(visibleItem(sheetLine, "cartLineMinus"), "clicked");
        QCOMPARE(visibleValue(sheetLine, "cartLineQuantity"), QStringLiteral("1"));
        QTRY_VERIFY(!state->isSaving());
    }

    // Buttons by cart and seat: an empty cart disables and greys everything; kiosk mode keeps the
    // panel's row of three and a disabled "Absenden" but gives the bar only the pay button; a
    // special booking is finished with "Abschließen".
    void cartButtonsByMode_data() {
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("visibleButtons");
        QTest::addColumn<QString>("payLabel");
        const QStringList all{"clearCartButton", "splitButton", "transferButton", "sendButton", "payButton"};
        QTest::newRow("empty, wide") << "t5" << 1280 << all << "Bezahlen";
        QTest::newRow("empty, narrow") << "t5" << 700 << all << "Bezahlen";
        QTest::newRow("kiosk, wide") << "kiosk" << 1280 << all << "Bezahlen";
        QTest::newRow("kiosk, narrow") << "kiosk" << 700 << QStringList{"payButton"} << "Bezahlen";
        QTest::newRow("special booking") << "special-personal-b1" << 1280 << all << "Abschließen";
    }
    void cartButtonsByMode() {
        QFETCH(QString, seatId);
        QFETCH(int, width);
        QFETCH(QStringList, visibleButtons);
        QFETCH(QString, payLabel);
        QQuickItem *screen = openScreen("mitte", seatId, {width, 800});
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_VERIFY(visibleItem(screen, "payButton"));
        for (const char *name : {"clearCartButton", "splitButton", "transferButton", "sendButton", "payButton"}) {
            QQuickItem *button = visibleItem(screen, name);
            QCOMPARE(button != nullptr, visibleButtons.contains(name));
            if (button)
                QVERIFY2(!button->isEnabled(), name);
        }
        QCOMPARE(visibleItem(screen, "payButton")->property("label").toString(), payLabel);
        if (width < 800) {
            QVERIFY(!visibleItem(screen, "cartCountBadge"));
            QVERIFY(!visibleItem(screen, "cartSummaryRow")->isEnabled());
        } else {
            QVERIFY(visibleItem(screen, "cartEmptyLabel"));
        }
        if (state->isKioskMode()) {
            // Even with lines, a kiosk never sends.
            state->catalogue()->tapProduct("p-espresso");
            QVERIFY(!state->canSend());
            QVERIFY(state->canPay());
            QTRY_VERIFY(!state->isSaving());
        }
    }

    // The longest amounts the till books (lines of 9,999 units at 99.999,99 €) beside a stored line
    // at 1e300, which is left out: the header, the panel, the bar and the line keep every button
    // inside the window, at each size staff use.
    void longAmountsKeepTheButtonsInside_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("narrow 700x800") << QSize(700, 800);
    }
    void longAmountsKeepTheButtonsInside() {
        QFETCH(QSize, size);
        const auto line = [](const QString &id, double price, int quantity) {
            return QJsonObject{{"productId", id}, {"productName", id}, {"quantity", quantity}, {"price", price},
                               {"tax", 20}, {"printedQuantity", 0}};
        };
        QJsonArray carts = env->backend().state().value("carts").toArray();
        for (qsizetype i = 0; i < carts.size(); ++i) {
            QJsonObject cart = carts[i].toObject();
            if (cart.value("seatId").toString() != "/seat/t2")
                continue;
            cart.insert("items", QJsonArray{line("p-pils", 99999.99, 9999), line("p-weizen", -99999.99, 9999),
                                            line("p-pils", 99999.99, 9999), line("p-helles", 99999.99, 9999),
                                            line("p-teuer", 1e300, 1)});
            carts[i] = cart;
        }
        env->backend().state().insert("carts", carts);

        QQuickItem *screen = openScreen("mitte", "t2", size);
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QTRY_VERIFY(!state->isLoadingCart());
        QCOMPARE(state->cartItems().size(), 4);
        QCOMPARE(state->cartTotalText(), QStringLiteral("€1999799800,02"));
        QTRY_VERIFY(visibleItem(screen, "payButton"));
        const auto inside = [](QQuickItem *item, const QRectF &bounds) {
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            return rect.left() >= bounds.left() - 0.5 && rect.right() <= bounds.right() + 0.5;
        };
        const QRectF windowBounds(0, 0, size.width(), size.height());
        for (const char *name : {"backButton", "bonierProtokollButton", "sendButton", "payButton", "splitButton",
                                 "transferButton", "clearCartButton"}) {
            QQuickItem *item = visibleItem(screen, name);
            QVERIFY2(item, name);
            QVERIFY2(inside(item, windowBounds), name);
        }
        QVERIFY(visibleItem(screen, "cartTotalBox")->width() <= 200);
        if (size.width() >= 800) {
            QTRY_VERIFY(visibleItem(screen, "cartLine_0"));
            QQuickItem *panel = visibleItem(screen, "cartPanel");
            const QRectF panelBounds = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            for (const char *name : {"cartLineMinus", "cartLinePlus"})
                QVERIFY2(inside(visibleItem(visibleItem(screen, "cartLine_0"), name), panelBounds), name);
            QVERIFY(inside(visibleItem(screen, "payButton"), panelBounds));
        }
    }

    // The failed catalogue shows in place of the order view. It shows before the seat's record
    // has come, which the test waits for: the teardown would cut that read off halfway.
    void catalogueErrorIsShown() {
        env->backend().setFault("/api/pos/catalog", {500, 0, false, "{}"});
        QQuickItem *screen = openScreen("mitte", "t2");
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QTRY_VERIFY(visibleItem(screen, "catalogueError"));
        QVERIFY(visibleValue(screen, "catalogueErrorLabel").startsWith("Fehler beim Laden: "));
        QVERIFY(!visibleItem(screen, "orderView"));
        QTRY_VERIFY(state->seat());
    }

    // The catalogue is made over the frames after the page's first one, as in the app: a tile
    // tapped as soon as it shows lands in the cart.
    void productTappedAsSoonAsShownLands() {
        QQuickItem *screen = openScreen("mitte", "t1", {1280, 800}, true);
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_VERIFY(visibleItem(screen, "productTile_p-flaedlesuppe"));
        tapVisible(screen, "productTile_p-flaedlesuppe");
        QTRY_COMPARE(visibleValue(screen, "cartCountLabel"), QStringLiteral("1"));
        QTRY_VERIFY(!state->isSaving());
    }

    // The drawer is made on its first opening (with the frames' incubation, while it may still be
    // in the making) and shows its entries.
    void kioskSeatHasTheDrawer_data() {
        QTest::addColumn<bool>("partsOverFrames");
        QTest::newRow("made at once") << false;
        QTest::newRow("made over frames") << true;
    }
    void kioskSeatHasTheDrawer() {
        QFETCH(bool, partsOverFrames);
        QQuickItem *screen = openScreen("mitte", "kiosk", {1280, 800}, partsOverFrames);
        QTRY_VERIFY(visibleItem(screen, "openDrawer"));
        QMetaObject::invokeMethod(visibleItem(screen, "openDrawer"), "clicked");
        QQuickItem *overlay = view->window().contentItem();
        QTRY_VERIFY(visibleItem(overlay, "drawerHeader"));
        QVERIFY(visibleButton(overlay, "Abmelden"));
        QVERIFY(visibleButton(overlay, "Sonderbuchungen"));
    }

    void voucherSeatHasItsOwnPage() {
        QQuickItem *screen = openScreen("mitte", "special-voucher-mitte");
        QTRY_VERIFY(visibleItem(screen, "voucherSaleView"));
        QVERIFY(!visibleItem(screen, "orderView"));
        QMetaObject::invokeMethod(visibleItem(screen, "voucherBackButton"), "clicked");
        QTRY_COMPARE(view->router().currentLocation(), QStringLiteral("/map/mitte"));
    }

    // A sale's code shows without scrolling, below the form on a 1280×800 screen.
    void voucherCodeScrollsIntoView() {
        QQuickItem *screen = openScreen("mitte", "special-voucher-mitte");
        QTRY_VERIFY(visibleItem(screen, "voucherSellButton"));
        QTRY_VERIFY(visibleItem(screen, "voucherSellButton")->isEnabled());
        // The form sells once its payment methods are in and one is chosen.
        const VoucherSaleState *sale = screen->findChild<OrderScreenState *>("orderState")->voucherSale();
        QTRY_VERIFY_WITH_TIMEOUT(!sale->isLoadingPaymentMethods() && !sale->selectedPaymentMethodId().isEmpty(), 20000);
        QMetaObject::invokeMethod(visibleItem(screen, "voucherSellButton"), "clicked");
        QTRY_VERIFY(visibleItem(screen, "voucherResult"));
        QQuickItem *card = visibleItem(screen, "voucherResult");
        const auto bottom = [&] { return card->mapToItem(screen, QPointF(0, card->height())).y(); };
        QTRY_VERIFY2(bottom() <= screen->height(), qPrintable(QString::number(bottom())));
    }
};

} // namespace tst_order_screen_view

QTEST_MAIN(tst_order_screen_view::TestOrderScreenView)
#include "tst_order_screen_view.moc"
