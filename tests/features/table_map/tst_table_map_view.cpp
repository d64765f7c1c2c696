// The table map screen as staff see it, built from its route's page with the app's services
// against the demo backend: the tabs and the seat list of "mitte" without a single QML warning,
// a tab and a seat tapped, the error view with its retry, and the kiosk hand-over text. With
// KPOS_SHOTS_DIR set (under Xvfb, QT_QPA_PLATFORM=xcb) it saves each view in light and dark.
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "features/table_map/table_map_screen_state.h"
#include "shared/widgets/screen_state.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <functional>

Q_IMPORT_QML_PLUGIN(Kelvarion_PosPlugin)

namespace {
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}

void collect(QQuickItem *item, const std::function<bool(QQuickItem *)> &wanted, QList<QQuickItem *> &found) {
    if (!item->isVisible())
        return;
    if (wanted(item))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, wanted, found);
}

// The texts of the visible buttons under the named item, in item order.
QStringList buttonTexts(QQuickItem *root, const QString &container) {
    QList<QQuickItem *> boxes;
    collect(root, [&](QQuickItem *item) { return item->objectName() == container; }, boxes);
    QStringList texts;
    if (boxes.isEmpty())
        return texts;
    QList<QQuickItem *> buttons;
    collect(boxes.first(), [](QQuickItem *item) { return item->inherits("QQuickAbstractButton"); }, buttons);
    for (QQuickItem *button : buttons)
        texts.append(button->property("text").toString());
    return texts;
}

QQuickItem *button(QQuickItem *root, const QString &text) {
    QList<QQuickItem *> found;
    collect(root, [&](QQuickItem *item) {
        return item->inherits("QQuickAbstractButton") && item->property("text").toString() == text;
    }, found);
    return found.isEmpty() ? nullptr : found.first();
}

// Any visible text item showing exactly this text.
bool showsText(QQuickItem *root, const QString &text) {
    QList<QQuickItem *> found;
    collect(root, [&](QQuickItem *item) {
        return item->inherits("QQuickText") && item->property("text").toString() == text;
    }, found);
    return !found.isEmpty();
}
} // namespace

class TestTableMapView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> object;
    QString shots;

    QQuickItem *open(const QString &branch, bool dark) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-mehmet"}});
        router->start();
        router->go("/map/" + branch);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        ScreenState::attachServices(*engine, env->services());
        window = std::make_unique<QQuickWindow>();
        window->resize(1280, 800);
        QQmlComponent component(engine.get(), QUrl("qrc:/Kelvarion/Pos/features/table_map/TableMapScreen.qml"));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        object.reset(component.createWithInitialProperties({{"page", QVariant::fromValue(router->currentPage())}}));
        auto *screen = qobject_cast<QQuickItem *>(object.get());
        if (dark) {
            QQmlExpression expression(qmlContext(screen), screen, "Material.theme = Material.Dark");
            expression.evaluate();
        }
        screen->setParentItem(window->contentItem());
        screen->setSize(QSizeF(1280, 800));
        window->show();
        return screen;
    }

    void tap(QQuickItem *target) {
        QVERIFY(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre);
    }

    void shot(const QString &name, bool dark) {
        if (shots.isEmpty())
            return;
        QTest::qWait(600);
        QVERIFY(window->grabWindow().save(shots + "/table-map-" + name + (dark ? "-dark" : "-light") + ".png"));
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        previousHandler = qInstallMessageHandler(collectWarnings);
        shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init() {
        warnings.clear();
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
    }
    void cleanup() {
        object.reset();
        window.reset();
        engine.reset();
        router.reset();
        env.reset();
    }

    void listTabsSeatsAndError_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void listTabsSeatsAndError() {
        QFETCH(bool, dark);
        QQuickItem *screen = open("mitte", dark);
        auto *state = screen->findChild<TableMapScreenState *>();
        QVERIFY(state);
        QTRY_COMPARE(state->view(), QStringLiteral("map"));
        QTRY_COMPARE(buttonTexts(screen, "tabRow"),
                     QStringList({"Draußen", "Obergeschoss", "Vorbestellungen", "Kunden", "Sonderbuchungen"}));
        QCOMPARE(buttonTexts(screen, "sectionRow"), QStringList({"Gastraum", "Terrasse", "Biergarten"}));
        QCOMPARE(buttonTexts(screen, "seatList"),
                 QStringList({"Tisch 1", "Tisch 2", "Tisch 3", "Tisch 4", "Tisch 5", "Stammtisch", "Theke"}));
        QVERIFY(showsText(screen, "Besetzt: 3 von 7"));
        shot("list", dark);

        tap(button(screen, "Obergeschoss"));
        QTRY_COMPARE(buttonTexts(screen, "seatList"), QStringList({"Tisch 20", "Tisch 21", "Tisch 22"}));
        QCOMPARE(buttonTexts(screen, "sectionRow"), QStringList({"Gastraum", "Festsaal"}));

        env->backend().setFault("/api/pos/map-data", FakeFault{503, 0, false, {}});
        state->retry();
        QTRY_COMPARE(state->view(), QStringLiteral("error"));
        QTRY_VERIFY(showsText(screen, "Kontext: Tischplan laden"));
        QVERIFY(button(screen, "Erneut versuchen"));
        QVERIFY(button(screen, "Server wechseln"));
        QVERIFY(!button(screen, "Tisch 20")); // the map is replaced
        shot("error", dark);

        env->backend().clearFault("/api/pos/map-data");
        tap(button(screen, "Erneut versuchen"));
        QTRY_COMPARE(state->view(), QStringLiteral("map"));
        QTRY_VERIFY(button(screen, "Tisch 20"));

        tap(button(screen, "Tisch 21"));
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/mitte/t21"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void kioskHandOver_data() { listTabsSeatsAndError_data(); }
    void kioskHandOver() {
        QFETCH(bool, dark);
        QQuickItem *screen = open("kiosk-bahnhof", dark);
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/order/kiosk-bahnhof/kiosk"));
        QVERIFY(showsText(screen, "Kiosk-Modus wird geladen..."));
        shot("kiosk", dark);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

QTEST_MAIN(TestTableMapView)
#include "tst_table_map_view.moc"
