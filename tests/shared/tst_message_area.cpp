// The message area's swipe: a snack bar swiped a third of its width aside is closed and the next
// one waiting follows; a shorter swipe keeps it; a toast does not move.
#include "core/error/message_center.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace tst_message_area {

namespace {
SnackBar withAction(const QString &text) {
    SnackBar snack;
    snack.text = text;
    snack.title = QStringLiteral("Neue QR-Bestellung - Tisch 4");
    snack.icon = QStringLiteral("qr_code");
    snack.action = SnackBarAction{QStringLiteral("Anzeigen"), {}};
    return snack;
}
} // namespace

class TestMessageArea : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;
    MessageCenter center;
    std::unique_ptr<QObject> area; // goes before the center it shows
    QQuickItem *card = nullptr;

    // Drags across the middle of the message's text by `dx`, in small steps, and lets go.
    void swipe(qreal dx) {
        const QPoint from = card->mapToScene(QPointF(card->width() * 0.3, card->height() / 2)).toPoint();
        QTest::mousePress(&window, Qt::LeftButton, {}, from);
        const int steps = 12;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(&window, from + QPoint(int(dx * i / steps), 0), 10);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, from + QPoint(int(dx), 0), 10);
    }

    // The message shown, once its card is there and laid out.
    bool cardShows() {
        card = area->findChild<QQuickItem *>(QStringLiteral("messageCard"));
        return card && card->isVisible() && card->width() > 0;
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(800, 600);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/MessageArea.qml")));
        area.reset(component.createWithInitialProperties({{"center", QVariant::fromValue(&center)}}));
        QVERIFY2(area, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(area.get());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(800, 600));
        // The card is made with the first message.
        QVERIFY(!item->findChild<QQuickItem *>(QStringLiteral("messageCard")));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void init() { center.clear(); }

    void snackBarsAreSwipedAside() {
        center.showSnackBar(withAction(QStringLiteral("1 Artikel")));
        center.showSnackBar(withAction(QStringLiteral("3 Artikel")));
        QTRY_VERIFY(cardShows());
        swipe(card->width() / 6); // not far enough
        QTest::qWait(50);
        QCOMPARE(center.message(), QStringLiteral("1 Artikel"));
        QCOMPARE(card->opacity(), 1.0);

        swipe(card->width() / 2);
        QTRY_COMPARE(center.message(), QStringLiteral("3 Artikel"));
        swipe(-card->width() / 2); // either side
        QTRY_VERIFY(!center.showing());
    }

    void toastsStay() {
        center.showToast(QStringLiteral("Gespeichert"), ToastType::Success);
        QTRY_VERIFY(cardShows());
        swipe(card->width() / 2);
        QTest::qWait(50);
        QVERIFY(center.showing());
    }

    // A message already shown when an area is made gets its card.
    void messageShownBeforeTheAreaIsMade() {
        center.showToast(QStringLiteral("Gespeichert"), ToastType::Success);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/MessageArea.qml")));
        std::unique_ptr<QObject> late(component.createWithInitialProperties({{"center", QVariant::fromValue(&center)}}));
        QVERIFY2(late, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(late.get());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(800, 600));
        QQuickItem *lateCard = nullptr;
        QTRY_VERIFY((lateCard = item->findChild<QQuickItem *>(QStringLiteral("messageCard"))) != nullptr &&
                    lateCard->isVisible());
    }
};

} // namespace tst_message_area

QTEST_MAIN(tst_message_area::TestMessageArea)
#include "tst_message_area.moc"
