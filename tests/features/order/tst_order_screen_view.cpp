// The order screen as staff see it: built from the route's page with the app's services, the
// demo's Tisch 2 shows its count, total and name in the header without a single QML warning; the
// body follows the width, the kiosk parts appear only in kiosk mode, and a voucher seat gets its
// own page. The catalogue fills its slot in both layouts, with the search field in the header
// from 800 pixels on and below it under 800. The cart panel (wide) and the action bar with its
// sheet (narrow) show the lines and enable their buttons by the cart and the seat's mode.
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "features/order/order_screen_state.h"
#include "shared/widgets/screen_state.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>


namespace {
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}

// A visible item by object name (its parents visible too).
QQuickItem *shown(QQuickItem *item, const QString &name) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = shown(child, name))
            return found;
    }
    return nullptr;
}
QString textOf(QQuickItem *root, const QString &name) {
    QQuickItem *item = shown(root, name);
    return item ? item->property("text").toString() : QStringLiteral("<hidden>");
}
} // namespace

class TestOrderScreenView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> screenObject;

    QQuickItem *openScreen(const QString &branchId, const QString &seatId, QSize size = {1280, 800}) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::order(branchId, seatId));
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        ScreenState::attachServices(*engine, env->services());
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        QQmlComponent component(engine.get(), QUrl("qrc:/Kelvarion/Pos/features/order/OrderScreen.qml"));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        screenObject.reset(component.createWithInitialProperties({{"page", QVariant::fromValue(router->currentPage())}}));
        auto *screen = qobject_cast<QQuickItem *>(screenObject.get());
        screen->setParentItem(window->contentItem());
        screen->setSize(size);
        window->show();
        return screen;
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        previousHandler = qInstallMessageHandler(collectWarnings);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init() {
        warnings.clear();
        env = std::make_unique<TestEnv>();
    }
    void cleanup() {
        screenObject.reset();
        window.reset();
        engine.reset();
        router.reset();
        env.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void tableTwoWideAndNarrow() {
        QQuickItem *screen = openScreen("mitte", "t2");
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QVERIFY(state);
        QTRY_VERIFY(shown(screen, "orderView"));
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_COMPARE(textOf(screen, "seatNameLabel"), QStringLiteral("Tisch 2"));
        QCOMPARE(textOf(screen, "cartCountLabel"), QStringLiteral("6"));
        QCOMPARE(textOf(screen, "cartTotalLabel"), QStringLiteral("€73,95"));
        QVERIFY(!shown(screen, "cartLoadingLayer"));
        QVERIFY(!shown(screen, "openDrawer"));
        QVERIFY(shown(screen, "wideBody"));
        QCOMPARE(shown(screen, "cartSlot")->width(), 350.0);
        QCOMPARE(shown(screen, "catalogueSlot")->width(), 1280.0 - 16 - 16 - 16 - 350);

        screen->setWidth(800);
        QTRY_VERIFY(shown(screen, "wideBody"));
        screen->setWidth(799);
        QTRY_VERIFY(shown(screen, "narrowBody"));
        QVERIFY(!shown(screen, "wideBody"));
        QVERIFY(shown(screen, "narrowCatalogueSlot"));

        QMetaObject::invokeMethod(shown(screen, "backButton"), "clicked");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }

    void catalogueAndSearchInBothLayouts() {
        QQuickItem *screen = openScreen("mitte", "t2");
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QTRY_VERIFY(!state->isLoadingCart());
        // The first meta category ("Speisen") and its first category ("Vorspeisen").
        QTRY_VERIFY(shown(screen, "productTile_p-flaedlesuppe"));
        QVERIFY(shown(screen, "metaTab_meta-getraenke"));
        QVERIFY(!shown(screen, "categoryTab_cat-bier"));
        QVERIFY(!shown(screen, "productTile_p-schnitzel"));
        QMetaObject::invokeMethod(state->catalogue(), "selectCategory", Q_ARG(QString, "cat-hauptgerichte"));
        QTRY_VERIFY(shown(screen, "productTile_p-schnitzel"));
        QCOMPARE(textOf(shown(screen, "productTile_p-schnitzel"), "quantityLabel"), QStringLiteral("2"));
        QCOMPARE(textOf(shown(screen, "productTile_p-tagesgericht"), "tilePrice"), QStringLiteral("Preis eingeben"));
        QCOMPARE(textOf(shown(screen, "productTile_p-schnitzel"), "tilePrice"), QStringLiteral("€24,90"));
        QVERIFY(!shown(shown(screen, "productTile_p-maultaschen"), "quantityBadge"));

        QQuickItem *search = shown(screen, "productSearch");
        QVERIFY(search);
        QCOMPARE(search->parentItem()->objectName(), QStringLiteral("searchSlot"));
        QCOMPARE(search->height(), 40.0);
        QVERIFY(search->width() <= 420);

        screen->setWidth(700);
        QTRY_COMPARE(search->parentItem()->objectName(), QStringLiteral("narrowSearchSlot"));
        QTRY_VERIFY(shown(shown(screen, "narrowCatalogueSlot"), "productTile_p-schnitzel"));

        // A search that finds nothing.
        state->catalogue()->editSearchText("Gibt es nicht");
        QTRY_VERIFY(shown(screen, "noProducts"));
    }

    // The cart's load is answered after a while: the order view stays dimmed until then; a
    // failed load leaves the blocking layer with its two ways on.
    void dimmedWhileLoadingAndBlockedAfterAFailure() {
        env->backend().setFault("/api/pos/cart", {500, 2000, false, "{}"});
        QQuickItem *screen = openScreen("mitte", "t2");
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QTRY_VERIFY(shown(screen, "orderView"));
        QVERIFY(shown(screen, "cartLoadingLayer"));
        QTRY_VERIFY(shown(screen, "cartLoadFailedLayer"));
        QVERIFY(!shown(screen, "cartLoadingLayer"));
        QVERIFY(shown(screen, "retryLoadButton"));
        env->backend().clearFault("/api/pos/cart");
        QMetaObject::invokeMethod(shown(screen, "retryLoadButton"), "clicked");
        QTRY_VERIFY(!shown(screen, "cartLoadFailedLayer"));
        QTRY_COMPARE(textOf(screen, "cartCountLabel"), QStringLiteral("6"));
        QVERIFY(!state->cartLoadFailed());
    }

    // Tisch 6: the panel's cards with the catalogue's short labels and the grouped sides; plus
    // shows at once; on narrow screens the bar opens the sheet, whose minus acts on its line.
    void cartPanelBarAndSheet() {
        QQuickItem *screen = openScreen("mitte", "t6");
        auto *state = screen->findChild<OrderScreenState *>("orderState");
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_VERIFY(shown(screen, "cartLine_0"));
        QCOMPARE(textOf(shown(screen, "cartLine_0"), "cartLineName"), QStringLiteral("Rostbraten"));
        QCOMPARE(textOf(screen, "cartPanelTotal"), state->cartTotalText());
        QVERIFY(!shown(screen, "cartEmptyLabel"));
        QVERIFY(shown(screen, "sendButton")->isEnabled());
        QVERIFY(shown(screen, "payButton")->isEnabled());
        QMetaObject::invokeMethod(shown(shown(screen, "cartLine_1"), "cartLinePlus"), "clicked");
        QCOMPARE(textOf(shown(screen, "cartLine_1"), "cartLineQuantity"), QStringLiteral("2"));
        QTRY_VERIFY(!state->isSaving());

        screen->setWidth(700);
        QTRY_VERIFY(shown(screen, "cartActionBar"));
        QCOMPARE(textOf(screen, "cartBarTotal"), state->cartTotalText());
        QVERIFY(shown(screen, "cartCountBadge"));
        state->catalogue()->setSearchFocused(true);
        QTRY_VERIFY(!shown(screen, "cartActionBar"));
        state->catalogue()->setSearchFocused(false);
        QTRY_VERIFY(shown(screen, "cartActionBar"));

        QMetaObject::invokeMethod(shown(screen, "cartSummaryRow"), "clicked");
        QQuickItem *overlay = window->contentItem();
        QTRY_VERIFY(shown(overlay, "sheetLineList"));
        QQuickItem *sheetLine = nullptr;
        QTRY_VERIFY((sheetLine = shown(shown(overlay, "sheetLineList"), "cartLine_1")) != nullptr);
        QCOMPARE(textOf(sheetLine, "cartLineName"), QStringLiteral("Maultaschen in der Brühe"));
        QMetaObject::invokeMethod(shown(sheetLine, "cartLineMinus"), "clicked");
        QCOMPARE(textOf(sheetLine, "cartLineQuantity"), QStringLiteral("1"));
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
        QTRY_VERIFY(shown(screen, "payButton"));
        for (const char *name : {"clearCartButton", "splitButton", "transferButton", "sendButton", "payButton"}) {
            QQuickItem *button = shown(screen, name);
            QCOMPARE(button != nullptr, visibleButtons.contains(name));
            if (button)
                QVERIFY2(!button->isEnabled(), name);
        }
        QCOMPARE(shown(screen, "payButton")->property("label").toString(), payLabel);
        if (width < 800) {
            QVERIFY(!shown(screen, "cartCountBadge"));
            QVERIFY(!shown(screen, "cartSummaryRow")->isEnabled());
        } else {
            QVERIFY(shown(screen, "cartEmptyLabel"));
        }
        if (state->isKioskMode()) {
            // Even with lines, a kiosk never sends.
            state->catalogue()->tapProduct("p-espresso");
            QVERIFY(!state->canSend());
            QVERIFY(state->canPay());
            QTRY_VERIFY(!state->isSaving());
        }
    }

    void catalogueErrorIsShown() {
        env->backend().setFault("/api/pos/catalog", {500, 0, false, "{}"});
        QQuickItem *screen = openScreen("mitte", "t2");
        QTRY_VERIFY(shown(screen, "catalogueError"));
        QVERIFY(textOf(screen, "catalogueErrorLabel").startsWith("Fehler beim Laden: "));
        QVERIFY(!shown(screen, "orderView"));
    }

    void kioskSeatHasTheDrawer() {
        QQuickItem *screen = openScreen("mitte", "kiosk");
        QTRY_VERIFY(shown(screen, "openDrawer"));
        QMetaObject::invokeMethod(shown(screen, "openDrawer"), "clicked");
        QTRY_VERIFY(shown(window->contentItem(), "drawerHeader"));
    }

    void voucherSeatHasItsOwnPage() {
        QQuickItem *screen = openScreen("mitte", "special-voucher-mitte");
        QTRY_VERIFY(shown(screen, "voucherSaleView"));
        QVERIFY(!shown(screen, "orderView"));
        QMetaObject::invokeMethod(shown(screen, "voucherBackButton"), "clicked");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }
};

QTEST_MAIN(TestOrderScreenView)
#include "tst_order_screen_view.moc"
