// The monitor screen as staff see it: built from the route's page with the app's services, it
// lists the demo backend's sent carts as cards without a single QML warning, and its buttons
// reach the state.
#include "shared/widgets/screen_state.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "core/routing/app_router.h"
#include "features/kitchen_monitor/kitchen_monitor_screen_state.h"
#include "recording_sound_player.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace tst_kitchen_monitor_view {

namespace {
QStringList &warnings = collectedQtWarnings();

} // namespace

class TestKitchenMonitorView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }

    void showsTheDemoCardsAndLeadsBackToTheMap() {
        warnings.clear();
        TestEnv env;
        auto sounds = std::make_shared<RecordingSoundPlayer::Log>();
        env.services().setSoundPlayerFactory([sounds] { return std::make_unique<RecordingSoundPlayer>(sounds); });
        AppRouter router({true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router.go("/monitor/mitte");

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/")); // as the app does: Qt 6.4 does not look there itself
        ScreenState::attachServices(engine, env.services());
        QQuickWindow window;
        window.resize(1280, 800);
        QQmlComponent component(&engine, QUrl("qrc:/Kelvarion/Pos/features/kitchen_monitor/KitchenMonitorScreen.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"page", QVariant::fromValue(router.currentPage())}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *screen = qobject_cast<QQuickItem *>(object.get());
        screen->setParentItem(window.contentItem());
        screen->setSize(QSizeF(1280, 800));
        window.show();

        auto *state = screen->findChild<KitchenMonitorScreenState *>("monitorState");
        QVERIFY(state);
        QTRY_COMPARE(state->cards().size(), 5);
        // Oldest first: Tisch 2, Tisch 14, Tisch 10, Stammtisch, Tisch 11 (Theke is not sent yet).
        QTRY_COMPARE(visibleTexts(screen, "cardHeadline"),
                     QStringList({"Tisch 2 • Gastraum", "Tisch 14 • Terrasse", "Tisch 10 • Terrasse",
                                  "Stammtisch • Gastraum", "Tisch 11 • Terrasse"}));
        QCOMPARE(visibleTexts(screen, "queueLabel"), QStringList({"Warteschlange: 5"}));
        QCOMPARE(state->barCount(), 5);
        QCOMPARE(state->kitchenCount(), 5);

        QMetaObject::invokeMethod(screen->findChild<QObject *>("filterBar"), "clicked");
        QTRY_COMPARE(state->filterName(), QStringLiteral("bar"));

        QMetaObject::invokeMethod(screen->findChild<QObject *>("backButton"), "clicked");
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/mitte"));
        QVERIFY(!state->refreshTimerActive());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

} // namespace tst_kitchen_monitor_view

QTEST_MAIN(tst_kitchen_monitor_view::TestKitchenMonitorView)
#include "tst_kitchen_monitor_view.moc"
