// The order-entry log page in the running app against the demo backend, as a waiter reaches it:
// one of Tisch 2's two Pils taken off, the order screen left and opened again, the log icon
// tapped.
// The page shows what was done as cards, not an empty page. With KPOS_SHOTS_DIR set (under
// Xvfb, QT_QPA_PLATFORM=xcb) it saves the page.
#include "core/app_services.h"
#include "features/order/bonier_protokoll_screen.h"
#include "features/order/order_screen_state.h"
#include "screenshot_app.h"
#include "core/dialogs/dialog_service.h"
#include "visible_items.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_bonier_protokoll_view {

namespace {
// Tisch 2's open order screen, once its cart has loaded.
OrderScreenState *openTisch2(ScreenshotApp &app) {
    app.router()->go("/order/mitte/t2");
    OrderScreenState *state = nullptr;
    const auto loaded = [&] {
        state = app.window()->findChild<OrderScreenState *>("orderState");
        return state && state->isShown() && !state->isLoadingCart() && state->seat().has_value();
    };
    if (!QTest::qWaitFor(loaded, 15000))
        return nullptr;
    return state;
}

int quantityOf(const QList<LocalCartItem> &lines, const QString &productId) {
    for (const LocalCartItem &line : lines) {
        if (line.productId == productId)
            return line.quantity;
    }
    return -1;
}
} // namespace

class TestBonierProtokollView : public QObject {
    Q_OBJECT

private slots:
    void changedQuantityShowsAsCard() {
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.start(QSize(1280, 800), false));
        KPOS_VERIFY_DONE(app.signInAsAnna());
        QQuickItem *root = app.window()->contentItem();

        OrderScreenState *state = openTisch2(app);
        QVERIFY(state);
        const QList<LocalCartItem> lines = state->cartItems();
        qsizetype pils = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).productId == "p-pils")
                pils = i;
        }
        QVERIFY(pils >= 0);
        const int before = lines.at(pils).quantity;
        QCOMPARE(before, 2);
        state->removeLine(int(pils));
        QTRY_COMPARE_WITH_TIMEOUT(quantityOf(state->cartItems(), "p-pils"), before - 1, 15000);
        state->backButton();
        QTRY_VERIFY_WITH_TIMEOUT(app.location() == QStringLiteral("/map/mitte"), 15000);

        state = openTisch2(app);
        QVERIFY(state);
        QCOMPARE(quantityOf(state->cartItems(), "p-pils"), before - 1);
        tapVisible(root, "bonierProtokollButton");
        BonierProtokollScreen *log = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((log = app.services().dialogs().top<BonierProtokollScreen>()) != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!log->isLoading(), 15000);
        QVERIFY(log->hasEntries());

        QTRY_VERIFY_WITH_TIMEOUT(!visibleTexts(root, "protokollCardTitle").isEmpty(), 15000);
        const QStringList titles = visibleTexts(root, "protokollCardTitle");
        QVERIFY2(titles.contains("Menge geändert"), qPrintable(titles.join(", ")));
        QVERIFY(visibleTexts(root, "protokollItemName").contains("Pils vom Fass 0,5 l"));
        if (!ScreenshotApp::shotsFolder().isEmpty())
            KPOS_VERIFY_DONE(app.save(ScreenshotApp::shotsFolder(), QStringLiteral("order-log-quantity-changed")));

        log->closePage();
        QTRY_VERIFY_WITH_TIMEOUT(!app.services().dialogs().top(), 15000);
    }
};

} // namespace tst_bonier_protokoll_view

QTEST_MAIN(tst_bonier_protokoll_view::TestBonierProtokollView)
#include "tst_bonier_protokoll_view.moc"
