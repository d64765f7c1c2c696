// The shift closure screen and its staff dialog as staff see them, on the demo business: built
// from the route's page with the app's services, without a single QML warning. With
// KPOS_SHOTS_DIR set (run under Xvfb with QT_QPA_PLATFORM=xcb) it saves screenshots, light and
// dark.
#include "core/app_services.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "core/network/api_client.h"
#include "core/providers/shift_closure_providers.h"
#include "core/routing/app_router.h"
#include "features/shift_closure/create_shift_closure_dialog_state.h"
#include "features/shift_closure/shift_closure_screen_state.h"
#include "shared/widgets/screen_state.h"
#include "plain_text_check.h"
#include "material_theme.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace tst_shift_closure_view {

namespace {
QStringList &warnings = collectedQtWarnings();

void setDark(QQuickItem *item) {
    const QString themeError = useDarkMaterialTheme(item);
    QVERIFY2(themeError.isEmpty(), qPrintable(themeError));
}
} // namespace

class TestShiftClosureView : public QObject {
    Q_OBJECT

    QString shots;

    void shot(QQuickWindow &window, const QString &name) {
        if (shots.isEmpty())
            return;
        QTest::qWait(400); // let the icon font and the layout settle
        QVERIFY(window.grabWindow().save(shots + "/" + name + ".png"));
    }

    // The screen on "/shift-closure/mitte" in `window`, its history shown.
    std::unique_ptr<QObject> buildScreen(QQmlEngine &engine, AppRouter &router, QQuickWindow &window, bool dark) {
        QQmlComponent component(&engine, QUrl("qrc:/Kelvarion/Pos/features/shift_closure/ShiftClosureScreen.qml"));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"page", QVariant::fromValue(router.currentPage())}}));
        auto *screen = qobject_cast<QQuickItem *>(object.get());
        if (dark)
            setDark(screen);
        screen->setParentItem(window.contentItem());
        screen->setSize(QSizeF(1280, 800));
        return object;
    }
    // The staff dialog's view as the dialog host builds it, over the screen.
    std::unique_ptr<QObject> buildDialog(QQmlEngine &engine, CreateShiftClosureDialogState &dialog, QQuickWindow &window,
                                         bool dark) {
        QQmlComponent component(&engine, dialog.view());
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"dialog", QVariant::fromValue(&dialog)}}));
        auto *view = qobject_cast<QQuickItem *>(object.get());
        if (dark)
            setDark(view);
        view->setParentItem(window.contentItem());
        view->setZ(10);
        view->setPosition(QPointF((1280 - view->implicitWidth()) / 2, 140));
        view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
        return object;
    }

private slots:
    void initTestCase() {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
        shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
    }
    void cleanupTestCase() { removeQtWarningCollector(); }

    void screenAndDialog_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void screenAndDialog() {
        QFETCH(bool, dark);
        if (dark && shots.isEmpty())
            QSKIP("the dark theme only changes the screenshots");
        warnings.clear();
        TestEnv env; // the demo business; the fake clock stands on the fixtures' day
        AppRouter router({true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router.go("/map/mitte");
        router.push("/shift-closure/mitte");

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ScreenState::attachServices(engine, env.services());
        QQuickWindow window;
        window.resize(1280, 800);
        const std::unique_ptr<QObject> object = buildScreen(engine, router, window, dark);
        auto *screen = qobject_cast<QQuickItem *>(object.get());
        window.show();

        auto *state = screen->findChild<ShiftClosureScreenState *>("shiftClosureState");
        QVERIFY(state);
        QCOMPARE(state->branchId(), QStringLiteral("mitte"));
        QTRY_COMPARE(visibleTexts(screen, "cardTitle"), QStringList({"13.12.2026"}));
        QCOMPARE(visibleTexts(screen, "cardSubtitle"), QStringList({"2 Rechnungen • Anna Berger, Jonas Keller"}));
        QCOMPARE(visibleTexts(screen, "cardRevenue"), QStringList({"€36.50"}));
        QCOMPARE(visibleTexts(screen, "cardTime"), QStringList({"20:50"}));
        QCOMPARE(visibleTexts(screen, "screenTitle"), QStringList({"Zwischenabschluss"}));
        QVERIFY(screen->findChild<QQuickItem *>("createShiftClosure")->isEnabled());
        shot(window, QStringLiteral("shift-closure-history-") + (dark ? "dark" : "light"));

        // The staff dialog's view, as the dialog host builds it, Anna preselected.
        CreateShiftClosureDialogState dialog(env.services().shiftClosureProviders().staffList(), "mitte", {"s-anna"});
        std::unique_ptr<QObject> dialogObject = buildDialog(engine, dialog, window, dark);
        QTRY_COMPARE(dialog.listState(), QStringLiteral("list"));
        QCOMPARE(dialog.rows().size(), 4);
        auto *dialogView = qobject_cast<QQuickItem *>(dialogObject.get());
        QTest::qWait(100); // the rows lay out
        dialogView->setSize(QSizeF(dialogView->implicitWidth(), dialogView->implicitHeight())); // as the host's popup follows it
        shot(window, QStringLiteral("shift-closure-dialog-") + (dark ? "dark" : "light"));
        dialogObject.reset();

        QMetaObject::invokeMethod(screen->findChild<QObject *>("backButton"), "clicked");
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/mitte"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // Names from the backend are shown as they are, never read as markup.
    void outsideTextStaysPlain() {
        TestEnv env;
        QJsonObject &state = env.backend().state();
        QJsonArray closures = state.value("shiftClosures").toArray();
        QJsonObject closure = closures.at(0).toObject();
        closure.insert("staffNames", QJsonArray{"<b>Anna</b>", "<img src=x>"});
        closures.replace(0, closure);
        state.insert("shiftClosures", closures);
        QJsonArray staff = state.value("staff").toArray();
        QJsonObject member = staff.at(0).toObject();
        member.insert("firstName", "<i>Anna</i>");
        staff.replace(0, member);
        state.insert("staff", staff);
        AppRouter router({true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router.go("/map/mitte");
        router.push("/shift-closure/mitte");
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ScreenState::attachServices(engine, env.services());
        QQuickWindow window;
        window.resize(1280, 800);
        const std::unique_ptr<QObject> object = buildScreen(engine, router, window, false);
        auto *screen = qobject_cast<QQuickItem *>(object.get());
        window.show();
        QTRY_COMPARE(visibleTexts(screen, "cardSubtitle"), QStringList({"2 Rechnungen • <b>Anna</b>, <img src=x>"}));
        CreateShiftClosureDialogState dialog(env.services().shiftClosureProviders().staffList(), "mitte", {});
        const std::unique_ptr<QObject> dialogObject = buildDialog(engine, dialog, window, false);
        QTRY_COMPARE(dialog.listState(), QStringLiteral("list"));
        QTest::qWait(50);
        QCOMPARE(markupReadingTexts(window.contentItem()), QStringList());
    }

    // The demo backend stores a new closure of the chosen staff's open invoices and lists it first.
    void demoBackendStoresAClosure() {
        TestEnv env;
        Json body = Json::parse("{\"date\":\"2026-12-14\",\"branchId\":\"mitte\",\"staffIds\":[\"s-anna\"],"
                                "\"staffNames\":[\"Anna Berger\"],\"createdByStaffId\":\"u1\","
                                "\"createdByStaffName\":\"Chef\"}");
        const HttpReply reply = await(env.services().apiClient().post("/api/pos/shift-closure/create", body));
        QCOMPARE(reply.statusCode, 200);
        const QString id = QString::fromStdString(reply.data["shiftClosureId"].get<std::string>());
        ShiftClosureProviders &providers = env.services().shiftClosureProviders();
        const ShiftClosureHistory history = await(providers.history().read("mitte"));
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.at(0).id, id);
        QCOMPARE(history.at(0).staffNames, QStringList({"Anna Berger"}));
        const ShiftClosureData closure = await(providers.detail().read(id));
        QVERIFY(closure.summary.totalOrders > 0);
        QVERIFY(closure.staffSummary.size() == 1 && closure.staffSummary.at(0).staffName == "Anna Berger");
        const ShiftClosureData earlier = await(providers.detail().read(history.at(1).id));
        QCOMPARE(earlier.summary.totalRevenue, 36.5);
    }
};

} // namespace tst_shift_closure_view

QTEST_MAIN(tst_shift_closure_view::TestShiftClosureView)
#include "tst_shift_closure_view.moc"
