// The message area's swipe: a snack bar swiped a third of its width aside is closed and the next
// one waiting follows; a shorter swipe keeps it; a toast does not move. Errors lie over an open
// dialog and take taps there; a notice lies under it. A card over an open dialog or drawer lies
// beside that popup's actions; a notice under a dialog beside the page's.
#include "core/error/error_info.h"
#include "visible_items.h"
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
// A page with a marked action in the lower right corner, which alone would move the card up over
// the popups: a modal dialog with its "Abbrechen" there and, over the corner, a row that takes taps
// through a MouseArea (marked); and a drawer from the right edge full of entries.
const char *pageWithPopups =
    "import QtQuick\n"
    "import QtQuick.Controls\n"
    "import Kelvarion.Pos\n"
    "Item {\n"
    "    property QtObject dialog: dialog\n"
    "    property QtObject drawer: drawer\n"
    "    Rectangle {\n"
    "        objectName: \"pageAction\"\n"
    "        x: 600; y: 450; width: 200; height: 150\n"
    "        PageActions.marked: true\n"
    "    }\n"
    "    Popup {\n"
    "        id: dialog\n"
    "        parent: Overlay.overlay\n"
    "        modal: true\n"
    "        closePolicy: Popup.NoAutoClose\n"
    "        x: 100; y: 60; width: 600; height: 520\n"
    "        padding: 0\n"
    "        contentItem: Item {\n"
    "            Item {\n"
    "                objectName: \"popupAction\"\n"
    "                x: 20; y: 440; width: 560; height: 60\n"
    "                PageActions.marked: true\n"
    "                MouseArea { anchors.fill: parent }\n"
    "            }\n"
    "            Button { objectName: \"popupAction\"; x: 460; y: 320; width: 120; height: 40; text: \"Abbrechen\" }\n"
    "        }\n"
    "    }\n"
    "    Drawer {\n"
    "        id: drawer\n"
    "        edge: Qt.RightEdge\n"
    "        width: 300\n"
    "        height: 600\n"
    "        Column {\n"
    "            Repeater {\n"
    "                model: 12\n"
    "                ItemDelegate { objectName: \"popupAction\"; width: 300; height: 48; text: \"Eintrag \" + index }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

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

    // The centre of the message's action button, in the window.
    QPoint actionButtonCentre() {
        const auto buttons = card->findChildren<QQuickItem *>();
        for (QQuickItem *item : buttons) {
            if (item->inherits("QQuickAbstractButton") && item->isVisible())
                return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        }
        return {};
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

    // A modal dialog is open: an error with "OK" lies over it and its button takes the tap; a
    // notice lies under the dialog, whose veil keeps the tap from it.
    void errorsLieOverDialogsNoticesUnder() {
        QQmlComponent dialogComponent(&engine);
        dialogComponent.setData("import QtQuick\nimport QtQuick.Controls\n"
                                "Popup { modal: true; closePolicy: Popup.NoAutoClose; x: 0; y: 0; width: 800; height: 600 }",
                                QUrl());
        std::unique_ptr<QObject> dialog(dialogComponent.createWithInitialProperties(
            {{"parent", QVariant::fromValue(window.contentItem())}}));
        QVERIFY2(dialog, qPrintable(dialogComponent.errorString()));
        QMetaObject::invokeMethod(dialog.get(), "open");
        QTRY_VERIFY(dialog->property("opened").toBool());

        int pressed = 0;
        SnackBar notice = withAction(QStringLiteral("1 Artikel"));
        notice.backgroundColor = QColor(0x388E3C);
        notice.action->onPressed = [&pressed] { ++pressed; };
        center.showSnackBar(notice);
        QTRY_VERIFY(cardShows());
        stillCentre(card); // its entrance has ended
        QTest::mouseClick(&window, Qt::LeftButton, {}, actionButtonCentre());
        QTest::qWait(50);
        QCOMPARE(pressed, 0);
        QVERIFY(center.isNotice());

        center.showErrorSnackBar(ErrorInfo{"Ungültige Anfrage", "Die gesendeten Daten sind ungültig.", "warning_amber",
                                           QColor(0xFF9800), false});
        QTRY_COMPARE(center.actionLabel(), QStringLiteral("OK"));
        QTRY_VERIFY(cardShows());
        stillCentre(card);
        QTest::mouseClick(&window, Qt::LeftButton, {}, actionButtonCentre());
        QTRY_VERIFY(center.isNotice()); // the error is closed, the notice back
        QCOMPARE(pressed, 0);
    }

    void cardLiesBesideTheActionsInReach_data() {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<QString>("uncovered"); // what the card lies over none of
        QTest::newRow("error over a dialog") << "dialog" << false << "popupAction";
        QTest::newRow("error over a drawer") << "drawer" << false << "popupAction";
        QTest::newRow("notice under a dialog") << "dialog" << true << "pageAction";
    }
    void cardLiesBesideTheActionsInReach() {
        QFETCH(QString, popup);
        QFETCH(bool, notice);
        QFETCH(QString, uncovered);
        QQmlComponent component(&engine);
        component.setData(pageWithPopups, QUrl());
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        auto *pageItem = qobject_cast<QQuickItem *>(page.get());
        pageItem->setParentItem(window.contentItem());
        pageItem->setSize(QSizeF(800, 600));
        QObject *opened = page->property(qPrintable(popup)).value<QObject *>();
        QVERIFY(opened);
        QMetaObject::invokeMethod(opened, "open");
        QTRY_VERIFY(opened->property("opened").toBool());

        if (notice) {
            SnackBar qrOrder = withAction(QStringLiteral("1 Artikel"));
            qrOrder.backgroundColor = QColor(0x388E3C);
            center.showSnackBar(qrOrder);
        } else {
            center.showErrorSnackBar(ErrorInfo{"Ungültige Anfrage", "Die gesendeten Daten sind ungültig.",
                                               "warning_amber", QColor(0xFF9800), false});
        }
        QTRY_VERIFY(cardShows());
        stillCentre(card); // where it comes to rest
        const QRectF cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        const QList<QQuickItem *> actions = visibleItems(window.contentItem(), uncovered);
        QVERIFY(!actions.isEmpty());
        for (const QQuickItem *action : actions) {
            const QRectF actionRect = action->mapRectToScene(QRectF(0, 0, action->width(), action->height()));
            QVERIFY2(!actionRect.intersects(cardRect),
                     qPrintable(QStringLiteral("%1 at %2,%3 under the card at %4,%5")
                                    .arg(action->objectName())
                                    .arg(actionRect.x())
                                    .arg(actionRect.y())
                                    .arg(cardRect.x())
                                    .arg(cardRect.y())));
        }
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
