// A kept view started over: every open popup in it is closed and every list and plan in it,
// however deep, is scrolled back to its start, also one inside a popup.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace tst_kept_view_parts {

// The view under test is built from inline QML and calls KeptViewParts on itself through its own
// startOver function. The test scrolls and opens its parts from C++, makes that one call and reads
// the positions back as properties.
class TestKeptViewParts : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;

private slots:
    void initTestCase() {
        // The style has to be chosen before the engine loads any QML that imports Qt Quick
        // Controls; later it has no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void popupsCloseAndListsScrollBack() {
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
import QtQuick.Controls
import Kelvarion.Pos
Item {
    id: view
    anchors.fill: parent
    function startOver() { KeptViewParts.startOver(view) }
    ListView {
        objectName: "list"; width: 200; height: 200
        model: 100; delegate: Rectangle { width: 200; height: 40 }
    }
    Column {
        Item {
            width: 300; height: 300
            Flickable {
                objectName: "plan"; anchors.fill: parent
                contentWidth: 2000; contentHeight: 2000
            }
        }
    }
    Popup {
        objectName: "popup"; width: 300; height: 300
        Flickable {
            objectName: "inPopup"; anchors.fill: parent
            contentWidth: 300; contentHeight: 3000
        }
    }
})", QUrl(QStringLiteral("qrc:/test/KeptView.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Creation is split in two so that the view already has its parent when its bindings are
        // first evaluated: "anchors.fill: parent" then takes the window's 800 x 600.
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.beginCreate(engine.rootContext())));
        view->setParentItem(window.contentItem());
        component.completeCreate();

        auto *list = view->findChild<QQuickItem *>(QStringLiteral("list"));
        auto *plan = view->findChild<QQuickItem *>(QStringLiteral("plan"));
        auto *popup = view->findChild<QObject *>(QStringLiteral("popup"));
        QVERIFY(list && plan && popup);
        QMetaObject::invokeMethod(popup, "open");
        // "opened" turns true only once the enter transition is over, so the start over meets a
        // fully open popup.
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *inPopup = popup->findChild<QQuickItem *>(QStringLiteral("inPopup"));
        QVERIFY(inPopup);
        // Each position lies inside its range: 100 rows of 40 make 4000, less the 200 in sight
        // leaves 3800, so 800 puts row 20 at the top.
        list->setProperty("contentY", 800);
        plan->setProperty("contentX", 500);
        plan->setProperty("contentY", 700);
        inPopup->setProperty("contentY", 900);

        QMetaObject::invokeMethod(view.get(), "startOver");

        // A popup stays visible while its exit transition runs, hence the wait.
        QTRY_VERIFY(!popup->property("visible").toBool());
        for (QQuickItem *flickable : {list, plan, inPopup}) {
            // The start is the origin, not a fixed 0, since a ListView may move its origin as it
            // lays out rows.
            QCOMPARE(flickable->property("contentX").toReal(), flickable->property("originX").toReal());
            QCOMPARE(flickable->property("contentY").toReal(), flickable->property("originY").toReal());
        }
    }
};

} // namespace tst_kept_view_parts

QTEST_MAIN(tst_kept_view_parts::TestKeptViewParts)
#include "tst_kept_view_parts.moc"
