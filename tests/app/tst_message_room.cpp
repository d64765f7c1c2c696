// Messages on the real window at the tills' sizes, with the demo's Tisch 2 open. A notice that
// stays until it is used (the QR order's) never lies over the cart's buttons: the page's content
// ends above it while the page's own background fills the room. A toast or an error never lies
// over the buttons either, and does not move the page: with no notice it lies above the buttons,
// with one in the notice's room; the notice comes back after it. A send's failure shows at once
// over the open order-entry log. With KPOS_SHOTS_DIR set (under Xvfb, QT_QPA_PLATFORM=xcb) it
// saves the screens.
#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "features/order/order_screen_state.h"
#include "screenshot_app.h"
#include "visible_items.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_message_room {

namespace {
QRectF sceneRect(QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

QString rectText(const QRectF &rect) {
    return QStringLiteral("%1,%2 %3×%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

SnackBar qrNotice(std::function<void()> show = {}) {
    SnackBar notice;
    notice.text = QStringLiteral("2 Artikel");
    notice.title = QStringLiteral("Neue QR-Bestellung - Tisch 11");
    notice.icon = QStringLiteral("qr_code");
    notice.backgroundColor = QColor("#388E3C");
    notice.action = SnackBarAction{QStringLiteral("Anzeigen"), std::move(show)};
    return notice;
}

const QStringList cartButtons{"clearCartButton", "splitButton", "transferButton", "sendButton", "payButton"};
} // namespace

class TestMessageRoom : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenshotApp> app;
    OrderScreenState *state = nullptr;

    QQuickItem *root() { return app->window()->contentItem(); }
    MessageCenter &messages() { return app->services().messages(); }

    // The message card once it shows a text that starts with `text`, laid out inside the window.
    QQuickItem *cardShowing(const QString &text) {
        QQuickItem *card = nullptr;
        const QRectF window(QPointF(0, 0), QSizeF(app->window()->size()));
        const auto showsIt = [&](QQuickItem *item) {
            return item->inherits("QQuickText") && item->property("text").toString().startsWith(text);
        };
        const bool shown = QTest::qWaitFor([&] {
            card = visibleItem(root(), "messageCard");
            return card && card->height() > 2 * 14 && window.contains(sceneRect(card)) &&
                   !visibleItemsWhere(card, showsIt).isEmpty();
        }, 15000);
        return shown ? card : nullptr;
    }

    static QQuickItem *pageOf(QQuickItem *item) {
        while (item && !item->inherits("QQuickPage"))
            item = item->parentItem();
        return item;
    }

    QList<QRectF> buttonRects() {
        QList<QRectF> rects;
        for (const QString &name : cartButtons) {
            QQuickItem *button = visibleItem(root(), name);
            rects << (button ? sceneRect(button) : QRectF());
        }
        return rects;
    }

    // Empty when no cart button lies under the card.
    QString buttonUnder(QQuickItem *card) {
        const QRectF cardRect = sceneRect(card);
        for (const QString &name : cartButtons) {
            QQuickItem *button = visibleItem(root(), name);
            if (!button)
                return name + QStringLiteral(" is not shown");
            if (sceneRect(button).intersects(cardRect))
                return name + " " + rectText(sceneRect(button)) + " under " + rectText(cardRect);
        }
        return {};
    }

    void shot(const QString &name) {
        if (ScreenshotApp::shotsFolder().isEmpty())
            return;
        const QSize size = app->window()->size();
        QVERIFY(app->save(ScreenshotApp::shotsFolder(), QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height())).isEmpty());
    }

    void openTisch2(QSize size) {
        app = std::make_unique<ScreenshotApp>();
        KPOS_VERIFY_DONE(app->start(size, false));
        KPOS_VERIFY_DONE(app->signInAsAnna());
        app->router()->go("/order/mitte/t2");
        state = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((state = app->window()->findChild<OrderScreenState *>("orderState")) != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoadingCart() && state->seatName() == "Tisch 2", 15000);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(root(), "payButton") != nullptr, 15000);
    }

private slots:
    void sizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void cleanup() {
        state = nullptr;
        app.reset();
    }

    void noticeLeavesTheCartButtonsFree_data() { sizes_data(); }
    void noticeLeavesTheCartButtonsFree() {
        QFETCH(QSize, size);
        openTisch2(size);
        messages().showSnackBar(qrNotice());
        QQuickItem *card = cardShowing("2 Artikel");
        QVERIFY(card);
        // Laid out: its title and its count, two lines, inside its padding of 14.
        QVERIFY(card->height() >= 2 * 14 + 2 * 16);
        QTRY_VERIFY2(buttonUnder(card).isEmpty(), qPrintable(buttonUnder(card)));
        // The page's own background fills the window, the room below its content included.
        QQuickItem *page = pageOf(visibleItem(root(), "payButton"));
        QVERIFY(page);
        auto *background = page->property("background").value<QQuickItem *>();
        QVERIFY(background);
        QCOMPARE(sceneRect(background), QRectF(QPointF(0, 0), QSizeF(size)));
        shot("order-notice");

        // A new unit goes to the kitchen.
        const int before = state->cartItems().first().quantity;
        state->increaseLine(0);
        QTRY_COMPARE_WITH_TIMEOUT(state->cartItems().first().quantity, before + 1, 15000);
        QVERIFY(messages().isNotice());
        // With the notice beside it, "Absenden" sends and the map follows. (The button lies apart
        // from the card, checked above; the real window is tapped through X in the outside walks.)
        clickVisible(root(), "sendButton");
        QTRY_VERIFY_WITH_TIMEOUT(app->location() == QStringLiteral("/map/mitte"), 15000);
    }

    // Short messages lie beside the page, never over the cart's buttons, and the buttons stay
    // where they are: with no notice above the buttons, with one in its room. The notice comes
    // back after them.
    void shortMessagesLeaveThePageInPlace_data() { sizes_data(); }
    void shortMessagesLeaveThePageInPlace() {
        QFETCH(QSize, size);
        openTisch2(size);
        const QList<QRectF> free = buttonRects();

        showAppToast(messages(), QStringLiteral("Tisch gespeichert"), ToastType::Success);
        QQuickItem *card = cardShowing("Tisch gespeichert");
        QVERIFY(card);
        QVERIFY2(buttonUnder(card).isEmpty(), qPrintable(buttonUnder(card)));
        QCOMPARE(buttonRects(), free);
        shot("order-toast");

        messages().showSnackBar(qrNotice());
        QVERIFY(messages().isToast()); // the notice waits for the toast
        card = cardShowing("2 Artikel");
        QVERIFY(card);
        // The page's content ends above the notice's room.
        QTRY_VERIFY2(buttonUnder(card).isEmpty(), qPrintable(buttonUnder(card)));
        QTest::qWait(100);
        const QList<QRectF> withNotice = buttonRects();
        showAppToast(messages(), QStringLiteral("Bestellung an Küche gesendet"), ToastType::Success);
        card = cardShowing("Bestellung an Küche gesendet");
        QVERIFY(card);
        QVERIFY2(buttonUnder(card).isEmpty(), qPrintable(buttonUnder(card)));
        QCOMPARE(buttonRects(), withNotice);
        shot("order-toast-over-notice");

        // Taller than the notice: above the buttons instead.
        showSnackBarText(messages(),
                         QStringLiteral("Fehler beim Senden: Die Verbindung zum Server wurde unterbrochen. Bitte prüfen, "
                                        "ob die Bestellung angekommen ist, bevor erneut gesendet wird."),
                         ErrorColors::red);
        card = cardShowing("Fehler beim Senden: Die Verbindung zum Server wurde unterbrochen. Bitte prüfen, "
                           "ob die Bestellung angekommen ist, bevor erneut gesendet wird.");
        QVERIFY(card);
        QVERIFY2(buttonUnder(card).isEmpty(), qPrintable(buttonUnder(card)));
        QCOMPARE(buttonRects(), withNotice);
        shot("order-error-over-notice");

        messages().dismiss();
        QVERIFY(cardShowing("2 Artikel"));
        QVERIFY(messages().isNotice());
        QCOMPARE(messages().actionLabel(), QStringLiteral("Anzeigen"));
        QCOMPARE(buttonRects(), withNotice);
    }

    // The send fails while the order-entry log is open over the order screen: its message shows
    // at once, over the log and not behind the QR notice.
    void aSendFailureShowsOverTheOrderLog() {
        openTisch2(QSize(1280, 800));
        messages().showSnackBar(qrNotice());
        QVERIFY(cardShowing("2 Artikel"));
        state->increaseLine(0);
        QTRY_VERIFY_WITH_TIMEOUT(state->canSend(), 15000);
        state->openBonierProtokoll();
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(root(), "bonierProtokollView") != nullptr, 15000);

        app->backend().setFault("/api/pos/cart", FakeFault::answering(400, R"({"error":"Ungültiger Warenkorb"})"), "PUT");
        state->sendOrder();
        QQuickItem *card = cardShowing("Fehler beim Senden: ");
        QVERIFY(card);
        QVERIFY(!messages().isNotice());
        // Nothing lies over the message: of the window's top layer (popups and their veils), the
        // item drawn last at its centre holds it.
        QQuickItem *overlay = card;
        while (overlay->parentItem() && overlay->parentItem() != root())
            overlay = overlay->parentItem();
        const QPointF centre = sceneRect(card).center();
        QQuickItem *top = nullptr;
        for (QQuickItem *child : overlay->childItems()) { // in creation order; drawn by z, then that order
            if (child->isVisible() && sceneRect(child).contains(centre) && (!top || child->z() >= top->z()))
                top = child;
        }
        QVERIFY(top);
        QVERIFY2(top->isAncestorOf(card), qPrintable(QString::fromUtf8(top->metaObject()->className())));
        shot("order-log-send-failed");

        messages().dismiss();
        QVERIFY(cardShowing("2 Artikel"));
    }

    // The narrow checkout ends in its payment buttons: a toast lies above them.
    void narrowCheckoutKeepsItsButtonsFree() {
        app = std::make_unique<ScreenshotApp>();
        KPOS_VERIFY_DONE(app->start(QSize(700, 1000), false));
        KPOS_VERIFY_DONE(app->signInAsAnna());
        app->router()->go("/checkout/mitte/u/s/t2");
        QQuickItem *actions = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((actions = visibleItem(root(), "actionButtons")) != nullptr &&
                                     visibleItem(root(), "printReceiptButton") != nullptr, 15000);
        QTest::qWait(400); // the page's entrance
        const QRectF before = sceneRect(actions);
        showAppToast(messages(), QStringLiteral("Bitte Zahlungsmethode auswählen"), ToastType::Warning);
        QQuickItem *card = cardShowing("Bitte Zahlungsmethode auswählen");
        QVERIFY(card);
        QVERIFY2(!sceneRect(card).intersects(sceneRect(actions)),
                 qPrintable(rectText(sceneRect(card)) + " over " + rectText(sceneRect(actions))));
        QCOMPARE(sceneRect(actions), before);
        shot("checkout-toast");
    }

    // On the login page, too, the page's background reaches the window's lower edge under a notice.
    void entryBackgroundFillsTheRoom() {
        app = std::make_unique<ScreenshotApp>();
        KPOS_VERIFY_DONE(app->start(QSize(1024, 768), false));
        QTRY_COMPARE_WITH_TIMEOUT(app->location(), QStringLiteral("/login"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(root(), "loginCard") != nullptr, 15000);
        messages().showSnackBar(qrNotice());
        QVERIFY(cardShowing("2 Artikel"));
        QQuickItem *page = pageOf(visibleItem(root(), "loginCard"));
        QVERIFY(page);
        auto *background = page->property("background").value<QQuickItem *>();
        QVERIFY(background);
        QCOMPARE(sceneRect(background), QRectF(0, 0, 1024, 768));
        shot("login-notice");
    }
};

} // namespace tst_message_room

QTEST_MAIN(tst_message_room::TestMessageRoom)
#include "tst_message_room.moc"
