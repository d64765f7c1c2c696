// A popup made when first needed: nothing is made before it is wanted or opened; `open()` makes
// it at once even while the frames' incubation is still making it, and opens it; it is kept
// afterwards, so a second opening shows the same popup.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace tst_lazy_popup {

class TestLazyPopup : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;

    // A LazyPopup holding a Drawer named "made", in the shown window, `wanted` as given.
    std::unique_ptr<QQuickItem> host(bool wanted) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Kelvarion.Pos\n"
                                     "Item { anchors.fill: parent\n"
                                     "  property alias lazy: lazy\n"
                                     "  LazyPopup { id: lazy; wanted: ") +
                              (wanted ? "true" : "false") +
                              " ; sourceComponent: Drawer { objectName: \"made\"; width: 200; height: 300 } } }",
                          QUrl(QStringLiteral("qrc:/test/LazyPopupHost.qml")));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(component.beginCreate(engine.rootContext()));
        item->setParentItem(window.contentItem());
        component.completeCreate();
        return std::unique_ptr<QQuickItem>(item);
    }
    static QObject *lazyOf(QQuickItem *host) { return host->property("lazy").value<QObject *>(); }
    static QObject *made(QQuickItem *host) { return host->findChild<QObject *>(QStringLiteral("made")); }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        engine.addImportPath(QStringLiteral("qrc:/"));
        // As the app's window does: asynchronous parts are made over the frames.
        engine.setIncubationController(window.incubationController());
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void madeOnlyWhenOpenedAndKept() {
        std::unique_ptr<QQuickItem> item = host(false);
        QTest::qWait(50);
        QVERIFY(!made(item.get()));
        QVERIFY(QMetaObject::invokeMethod(lazyOf(item.get()), "open"));
        QObject *popup = made(item.get());
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!popup->property("opened").toBool());
        QVERIFY(QMetaObject::invokeMethod(lazyOf(item.get()), "open"));
        QCOMPARE(made(item.get()), popup);
        QTRY_VERIFY(popup->property("opened").toBool());
    }

    // Wanted: made over the frames; opened before the frames got to it, it is made at once.
    void openedWhileInTheMaking() {
        std::unique_ptr<QQuickItem> item = host(true);
        QVERIFY(!made(item.get()));
        QVERIFY(window.incubationController()->incubatingObjectCount() > 0);
        QVERIFY(QMetaObject::invokeMethod(lazyOf(item.get()), "open"));
        QObject *popup = made(item.get());
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
    }

    void wantedIsMadeOverTheFrames() {
        std::unique_ptr<QQuickItem> item = host(true);
        QTRY_VERIFY(made(item.get()));
        QVERIFY(!made(item.get())->property("opened").toBool());
    }
};

} // namespace tst_lazy_popup

QTEST_MAIN(tst_lazy_popup::TestLazyPopup)
#include "tst_lazy_popup.moc"
