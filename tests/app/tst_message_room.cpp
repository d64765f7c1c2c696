// A notice that stays until it is used (the QR order's) never lies over the order screen's cart
// buttons: at the window sizes of the tills, with the demo's Tisch 2 open, the message card and
// every button of the cart panel are apart, and "Absenden" still takes a tap. With
// KPOS_SHOTS_DIR set (under Xvfb, QT_QPA_PLATFORM=xcb) it saves the screen with the notice.
#include "core/app_services.h"
#include "core/error/message_center.h"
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
} // namespace

class TestMessageRoom : public QObject {
    Q_OBJECT

private slots:
    void noticeLeavesTheCartButtonsFree_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void noticeLeavesTheCartButtonsFree() {
        QFETCH(QSize, size);
        ScreenshotApp app;
        KPOS_VERIFY_DONE(app.start(size, false));
        KPOS_VERIFY_DONE(app.signInAsAnna());
        QQuickWindow *window = app.window();
        app.router()->go("/order/mitte/t2");
        OrderScreenState *state = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((state = window->findChild<OrderScreenState *>("orderState")) != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoadingCart() && state->seatName() == "Tisch 2", 15000);

        SnackBar notice;
        notice.text = QStringLiteral("2 Artikel");
        notice.title = QStringLiteral("Neue QR-Bestellung - Tisch 11");
        notice.icon = QStringLiteral("qr_code");
        notice.backgroundColor = QColor("#388E3C");
        notice.action = SnackBarAction{QStringLiteral("Anzeigen"), {}};
        app.services().messages().showSnackBar(notice);

        QQuickItem *root = window->contentItem();
        QQuickItem *card = nullptr;
        // Laid out: its title and its count, two lines, inside its padding of 14.
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleItem(root, "messageCard")) != nullptr && card->height() >= 2 * 14 + 2 * 16, 15000);
        const QRectF cardRect = sceneRect(card);
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(cardRect));
        const QStringList buttons{"clearCartButton", "splitButton", "transferButton", "sendButton", "payButton"};
        for (const QString &name : buttons) {
            QQuickItem *button = nullptr;
            QTRY_VERIFY2((button = visibleItem(root, name)) != nullptr, qPrintable(name));
            QTRY_VERIFY2(!sceneRect(button).intersects(cardRect),
                         qPrintable(name + " " + rectText(sceneRect(button)) + " under " + rectText(cardRect)));
        }

        if (!ScreenshotApp::shotsFolder().isEmpty())
            KPOS_VERIFY_DONE(app.save(ScreenshotApp::shotsFolder(),
                                      QStringLiteral("order-notice-%1x%2").arg(size.width()).arg(size.height())));

        // The tap reaches the button, not the notice: a new unit goes to the kitchen.
        const int before = state->cartItems().first().quantity;
        state->increaseLine(0);
        QTRY_COMPARE_WITH_TIMEOUT(state->cartItems().first().quantity, before + 1, 15000);
        QVERIFY(app.services().messages().showing());
        tapVisible(root, "sendButton");
        QTRY_VERIFY_WITH_TIMEOUT(app.location() == QStringLiteral("/map/mitte"), 15000);
    }
};

} // namespace tst_message_room

QTEST_MAIN(tst_message_room::TestMessageRoom)
#include "tst_message_room.moc"
