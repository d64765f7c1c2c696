// The pre-order list in the running app against the demo backend (its pre-orders around now):
// the cards of "mitte" without a QML warning, the two filter menus opened from their buttons and
// chosen, the details dialog of a completed pre-order and the date picker. With KPOS_SHOTS_DIR
// set (under Xvfb, QT_QPA_PLATFORM=xcb) it saves the list, a menu, the dialog and the picker in
// light and dark.
#include "app/app_startup.h"
#include "core/app_services.h"
#include "core/routing/app_router_provider.h"
#include "core/routing/route_session.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/table_map/preorder_date_picker_state.h"
#include "features/table_map/preorder_details_dialog_state.h"
#include "features/table_map/table_map_screen_state.h"
#include "material_theme.h"
#include "shared/widgets/dialog_service.h"
#include "test_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {
// Filled by collectWarnings for the whole process; each data row empties it at its start and
// demands that it is still empty at its end.
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

// Warnings, critical and fatal messages count; debug and info do not. previousHandler is called
// without a null test, so this function may only be installed through initTestCase, which stores
// it.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}

// Walks depth first, parent before child. An item that is not visible ends its whole branch, so a
// hidden page contributes nothing, and waiting for a name means waiting until it shows.
void collect(QQuickItem *item, const std::function<bool(QQuickItem *)> &wanted, QList<QQuickItem *> &found) {
    if (!item->isVisible())
        return;
    if (wanted(item))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, wanted, found);
}

QList<QQuickItem *> allNamed(QQuickItem *root, const QString &name) {
    QList<QQuickItem *> found;
    collect(root, [&](QQuickItem *item) { return item->objectName() == name; }, found);
    return found;
}

QQuickItem *named(QQuickItem *root, const QString &name) {
    const QList<QQuickItem *> found = allNamed(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

// The texts come in tree order, which the comparisons of card names depend on. An item without a
// text property adds an empty string.
QStringList textsOf(QQuickItem *root, const QString &name) {
    QStringList out;
    for (QQuickItem *item : allNamed(root, name))
        out.append(item->property("text").toString());
    return out;
}
} // namespace

class TestPreOrderListView : public QObject {
    Q_OBJECT

    QString shots;
    QTemporaryDir dir;
    QQuickWindow *window = nullptr;

    // A tap once the target has held still (page and popup transitions move it).
    void tap(QQuickItem *target) {
        QVERIFY(target);
        // A start value off the window, so the first look normally differs: a still target at
        // (640, 400) is stored, waited on for 60 ms, then found equal and clicked. One that keeps
        // moving is clicked at its last stored place after 40 looks, about 2.4 seconds.
        QPointF last(-1, -1);
        for (int i = 0; i < 40; ++i) {
            const QPointF now = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            if (now == last)
                break;
            last = now;
            QTest::qWait(60);
        }
        QTest::mouseClick(window, Qt::LeftButton, {}, last.toPoint());
    }

    void shot(const QString &name, bool dark) {
        if (shots.isEmpty())
            return;
        // Gives transitions time to end before the window is grabbed; without a folder the return
        // above also saves this wait. For "list" in the dark row the file is
        // pre-orders-list-dark.png.
        QTest::qWait(700);
        QVERIFY(window->grabWindow().save(shots + "/pre-orders-" + name + (dark ? "-dark" : "-light") + ".png"));
    }

private slots:
    void initTestCase() {
        shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
        // The style has to be chosen before the first Quick Controls QML is loaded, so it is set
        // once here, ahead of every row's startup.
        QQuickStyle::setStyle("Material");
        previousHandler = qInstallMessageHandler(collectWarnings);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void listMenusAndDialogs_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void listMenusAndDialogs() {
        QFETCH(bool, dark);
        warnings.clear();
        FakeBackend backend;
        backend.loadFixtures();
        anchorDemoCarts(backend, QDateTime::currentDateTimeUtc());
        installDemoRoutes(backend);
        QVERIFY(backend.start() != 0);

        // The pre-order tab chosen on an earlier visit.
        const QString prefs = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".json");
        // Each row has its own file, light.json or dark.json, so the second does not start from
        // what the first one stored.
        QFile out(prefs);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(QJsonObject{{"server_url", backend.baseUrl()},
                                            {"pos-selected-roomgroup", "__pre-orders__"},
                                            {"pos-selected-section", "sec-mitte-pre-orders-bookings"}})
                      .toJson());
        // Closing writes the buffered JSON to disk before the app is started with this path.
        out.close();
        AppStartup::Options options;
        options.arguments = {"kelvarion-pos", "--prefs", prefs};
        // The address here is not the fake backend's; the app reaches the backend through the
        // server_url in the prefs file. The token is copied into the function.
        options.loadSettings = [token = backend.token()] { return testSettings(token, "http://127.0.0.1:9"); };
        // Declared after backend, so it is destroyed first and the backend still exists while the
        // app shuts down.
        AppStartup startup(std::move(options));
        QVERIFY(startup.run());
        window = qobject_cast<QQuickWindow *>(startup.window());
        window->resize(1280, 800);
        if (dark) {
            const QString themeError = useDarkMaterialTheme(window);
            QVERIFY2(themeError.isEmpty(), qPrintable(themeError));
        }
        startup.services()->setRouteSession(
            new FixedRouteSessionSource(RouteSession{true, false, QString("/branch/mitte"), QString("s-anna")}));
        QTRY_COMPARE(startup.services()->routerProvider().router()->currentLocation(), QStringLiteral("/map/mitte"));
        TableMapScreenState *map = nullptr;
        // The screen may appear some time after the route changes, so the search is repeated with
        // each poll and map is set by the poll that succeeds.
        QTRY_VERIFY((map = window->findChild<TableMapScreenState *>()) != nullptr);
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        QTRY_VERIFY(backend.requestsTo("/api/pos/map-data").size() >= 2);
        QQuickItem *root = window->contentItem();

        // Due within the hour and the untimed one, sorted; the overdue one first.
        QTRY_COMPARE(textsOf(root, "preOrderName"), QStringList({"Vorbestellung Tisch 12", "Abholung Hoffmann",
                                                                 "Familie Berger, Tisch 5", "Telefonbestellung Tisch 3"}));
        QCOMPARE(textsOf(root, "preOrderSummary"),
                 QStringList({"Bald fallig (1 Std.) · Offen — 4 Vorbestellungen"}));
        QVERIFY(textsOf(root, "preOrderTime").contains("Keine Zeitangabe"));
        shot("list", dark);

        // The time menu from its button: "Alle anzeigen" lists the closed ones too (status "all").
        tap(named(root, "preOrderTimeFilter"));
        QTRY_VERIFY(!textsOf(window->contentItem(), "menuEntry-all").isEmpty());
        shot("time-menu", dark);
        tap(named(window->contentItem(), "menuEntry-all"));
        QTRY_COMPARE(map->preOrderFilter(), QStringLiteral("all"));
        tap(named(root, "preOrderStatusFilter"));
        QTRY_VERIFY(named(window->contentItem(), "menuEntry-ready"));
        tap(named(window->contentItem(), "menuEntry-ready"));
        QTRY_COMPARE(map->preOrderStatusFilter(), QStringLiteral("ready"));
        QTRY_COMPARE(textsOf(root, "preOrderName"), QStringList({"Vorbestellung Tisch 12"}));

        // A completed pre-order opens its details.
        map->choosePreOrderStatusFilter("completed");
        // The time filter is still "all" here, so a closed pre-order can be listed. Waiting for
        // the single card matters: named() takes the first one, and an earlier tap could hit
        // another pre-order.
        QTRY_COMPARE(textsOf(root, "preOrderName"), QStringList({"Stammtisch Schach"}));
        tap(named(root, "preOrderCard"));
        DialogService &dialogs = startup.services()->dialogs();
        QTRY_VERIFY(dialogs.top<PreOrderDetailsDialogState>() != nullptr);
        QQuickItem *overlay = window->contentItem();
        QTRY_COMPARE(textsOf(overlay, "preOrderDetailsTotal"), QStringList({"19.20 EUR"}));
        QCOMPARE(textsOf(overlay, "preOrderDetailsQuantity"), QStringList({"4x"}));
        shot("details", dark);
        tap(named(overlay, "preOrderDetailsClose"));
        // The dialog must be gone before the next one opens, or the later checks could meet the
        // old one.
        QTRY_VERIFY(dialogs.openDialogs().isEmpty());

        // The date picker.
        map->choosePreOrderFilter("__pick_date__");
        QTRY_VERIFY(dialogs.top<PreOrderDatePickerState>() != nullptr);
        QTRY_VERIFY(named(overlay, "dayGrid"));
        shot("date-picker", dark);
        tap(named(overlay, "cancelDate"));
        QTRY_VERIFY(dialogs.openDialogs().isEmpty());

        // A search that finds nothing: the time filter's text.
        map->preOrders()->setSearch("gibt es nicht");
        QTRY_COMPARE(textsOf(root, "preOrderEmpty"), QStringList({"Keine Vorbestellungen vorhanden"}));
        // Leaves late bindings a moment to complain. Warnings from the app's shutdown come after
        // this check and are cleared when the next row starts.
        QTest::qWait(100);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

QTEST_MAIN(TestPreOrderListView)
#include "tst_preorder_list_view.moc"
