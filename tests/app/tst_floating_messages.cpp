// Messages on the real window at the tills' sizes float over the page: a toast, a notice that
// stays until it is used (the QR order's) and a long error change no page's height, move none of
// its buttons and lie over none of "Absenden" and "Bezahlen" (the cart of the demo's Tisch 2) or
// "Bon drucken" (the checkout's left panel, a voucher checked), which stays whole in sight. A
// send's failure shows at once over the open order-entry log. With KPOS_SHOTS_DIR set (under Xvfb,
// QT_QPA_PLATFORM=xcb) it saves the screens.
#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "features/checkout/checkout_screen_state.h"
#include "features/order/order_screen_state.h"
#include "screenshot_app.h"
#include "visible_items.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_floating_messages {

namespace {
QRectF sceneRect(QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// The part of the item that can be seen: its rectangle cut by every clipping item above it.
QRectF shownRect(QQuickItem *item) {
    QRectF shown = sceneRect(item);
    for (QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
        if (above->clip())
            shown = shown.intersected(sceneRect(above));
    }
    return shown;
}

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

const QString longError = QStringLiteral(
    "Fehler beim Senden: Die Verbindung zum Server wurde unterbrochen. Bitte prüfen, ob die Bestellung "
    "angekommen ist, bevor erneut gesendet wird.");

// The buttons along the page's lower edge that no message may cover, by screen.
const QStringList cartButtons{"clearCartButton", "splitButton", "transferButton", "sendButton", "payButton"};
const QStringList checkoutButtons{"printReceiptButton", "qrButton", "a4Button", "sendButton"};
// Of those, "Absenden", "Bezahlen" and "Bon drucken" lie whole in sight. (The checkout's panel
// scrolls; at 1024×768 with a voucher its row of "QR Code", "A4" and "Senden" lies partly below.)
const QStringList wholeCartButtons{"sendButton", "payButton"};
const QStringList wholeCheckoutButtons{"printReceiptButton"};
} // namespace

class TestFloatingMessages : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenshotApp> app;
    QStringList watched;
    QStringList mustBeWhole;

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

    // Where the page and its watched buttons lie: what a message must leave as it is.
    QList<QRectF> pageAndButtons() {
        QList<QRectF> rects;
        QQuickItem *first = visibleItem(root(), watched.first());
        QQuickItem *page = pageOf(first);
        rects << (page ? sceneRect(page) : QRectF());
        for (const QString &name : watched) {
            QQuickItem *button = visibleItem(root(), name);
            rects << (button ? sceneRect(button) : QRectF());
        }
        return rects;
    }

    // Empty when the buttons that must be are whole in sight and none lies under the card.
    QString wrongWith(QQuickItem *card) {
        const QRectF cardRect = sceneRect(card);
        const QRectF window(QPointF(0, 0), QSizeF(app->window()->size()));
        for (const QString &name : watched) {
            QQuickItem *button = visibleItem(root(), name);
            if (!button)
                return name + QStringLiteral(" is not shown");
            const QRectF rect = sceneRect(button);
            const QRectF shown = shownRect(button);
            const bool whole = shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect) &&
                               window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect);
            if (mustBeWhole.contains(name) && !whole)
                return name + " " + rectText(rect) + " is cut to " + rectText(shown);
            if (shown.intersects(cardRect))
                return name + " " + rectText(rect) + " under " + rectText(cardRect);
        }
        return {};
    }

    void shot(const QString &name) {
        if (ScreenshotApp::shotsFolder().isEmpty())
            return;
        const QSize size = app->window()->size();
        QVERIFY(app->save(ScreenshotApp::shotsFolder(), QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height())).isEmpty());
    }

    void startSignedIn(QSize size) {
        app = std::make_unique<ScreenshotApp>();
        KPOS_VERIFY_DONE(app->start(size, false));
        KPOS_VERIFY_DONE(app->signInAsAnna());
    }

    void openTisch2(QSize size) {
        startSignedIn(size);
        app->router()->go("/order/mitte/t2");
        OrderScreenState *state = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((state = app->window()->findChild<OrderScreenState *>("orderState")) != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoadingCart() && state->seatName() == "Tisch 2", 15000);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(root(), "payButton") != nullptr, 15000);
        watched = cartButtons;
        mustBeWhole = wholeCartButtons;
    }

    // The checkout of Tisch 2 with the demo's voucher of 50 € checked: its left panel at its tallest.
    void openCheckoutWithVoucher(QSize size) {
        startSignedIn(size);
        app->router()->go("/checkout/mitte/u/s/t2");
        CheckoutScreenState *state = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((state = app->window()->findChild<CheckoutScreenState *>("checkoutState")) != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(state->contentView() == "content" && state->seatRecord().has_value(), 15000);
        state->voucherChipTapped();
        state->setVoucherCodeText("GUT-2025-0001");
        state->validateVoucher();
        QTRY_VERIFY_WITH_TIMEOUT(state->voucherApplied(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(root(), "printReceiptButton") != nullptr, 15000);
        watched = checkoutButtons;
        mustBeWhole = wholeCheckoutButtons;
    }

private slots:
    void cleanup() {
        watched.clear();
        app.reset();
    }

    // A toast, the notice, a toast in the notice's place and a long error, one after the other:
    // none moves the page or its buttons, none lies over them, and the notice comes back last.
    void messagesFloatOverThePage_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        for (const char *screen : {"order", "checkout"}) {
            QTest::addRow("%s 1280x800", screen) << QString::fromLatin1(screen) << QSize(1280, 800);
            QTest::addRow("%s 1024x768", screen) << QString::fromLatin1(screen) << QSize(1024, 768);
        }
    }
    void messagesFloatOverThePage() {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        if (screen == "order")
            openTisch2(size);
        else
            openCheckoutWithVoucher(size);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(!pageTransitionRunning(root())); // the page's entrance
        // The checkout makes its parts (the voucher's rows) over several frames: where they lie
        // once they have held still for half a second.
        const QList<QRectF> still = atRest([this] { return pageAndButtons(); }, 500);
        QVERIFY(!still.isEmpty());
        // The page fills the window.
        QCOMPARE(still.first(), QRectF(QPointF(0, 0), QSizeF(size)));
        QQuickItem *card = nullptr;

        showAppToast(messages(), QStringLiteral("Tisch gespeichert"), ToastType::Success);
        QVERIFY(card = cardShowing("Tisch gespeichert"));
        shot(screen + "-toast");
        QVERIFY2(wrongWith(card).isEmpty(), qPrintable(wrongWith(card)));
        QCOMPARE(pageAndButtons(), still);

        messages().showSnackBar(qrNotice());
        QVERIFY(messages().isToast()); // the notice waits for the toast
        QVERIFY(card = cardShowing("2 Artikel"));
        QVERIFY(messages().isNotice());
        shot(screen + "-notice");
        QVERIFY2(wrongWith(card).isEmpty(), qPrintable(wrongWith(card)));
        QCOMPARE(pageAndButtons(), still);

        showAppToast(messages(), QStringLiteral("Bestellung an Küche gesendet"), ToastType::Success);
        QVERIFY(card = cardShowing("Bestellung an Küche gesendet"));
        QVERIFY2(wrongWith(card).isEmpty(), qPrintable(wrongWith(card)));
        QCOMPARE(pageAndButtons(), still);

        showSnackBarText(messages(), longError, ErrorColors::red);
        QVERIFY(card = cardShowing(longError));
        shot(screen + "-error");
        QVERIFY2(wrongWith(card).isEmpty(), qPrintable(wrongWith(card)));
        QCOMPARE(pageAndButtons(), still);

        messages().dismiss();
        QVERIFY(card = cardShowing("2 Artikel"));
        QCOMPARE(messages().actionLabel(), QStringLiteral("Anzeigen"));
        QCOMPARE(pageAndButtons(), still);
    }

    // With the notice beside the cart, "Absenden" sends and the map follows. (The button lies
    // apart from the card, checked above; the real window is tapped through X in the outside walks.)
    void aNoticeLeavesSendingToStaff() {
        openTisch2(QSize(1024, 768));
        auto *state = app->window()->findChild<OrderScreenState *>("orderState");
        messages().showSnackBar(qrNotice());
        QVERIFY(cardShowing("2 Artikel"));
        const int before = state->cartItems().first().quantity;
        state->increaseLine(0);
        QTRY_COMPARE_WITH_TIMEOUT(state->cartItems().first().quantity, before + 1, 15000);
        QVERIFY(messages().isNotice());
        clickVisible(root(), "sendButton");
        QTRY_VERIFY_WITH_TIMEOUT(app->location() == QStringLiteral("/map/mitte"), 15000);
    }

    // The send fails while the order-entry log is open over the order screen: its message shows
    // at once, over the log and not behind the QR notice.
    void aSendFailureShowsOverTheOrderLog() {
        openTisch2(QSize(1280, 800));
        auto *state = app->window()->findChild<OrderScreenState *>("orderState");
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
        QTRY_VERIFY(!pageTransitionRunning(root())); // the page's entrance
        const QRectF before = sceneRect(actions);
        showAppToast(messages(), QStringLiteral("Bitte Zahlungsmethode auswählen"), ToastType::Warning);
        QQuickItem *card = cardShowing("Bitte Zahlungsmethode auswählen");
        QVERIFY(card);
        QVERIFY2(!sceneRect(card).intersects(sceneRect(actions)),
                 qPrintable(rectText(sceneRect(card)) + " over " + rectText(sceneRect(actions))));
        QCOMPARE(sceneRect(actions), before);
        shot("checkout-toast");
    }
};

} // namespace tst_floating_messages

QTEST_MAIN(tst_floating_messages::TestFloatingMessages)
#include "tst_floating_messages.moc"
