// The shift closure screen and its staff dialog as staff see them, on the demo business: built
// from the route's page with the app's services, without a single QML warning. With
// KPOS_SHOTS_DIR set (run under Xvfb with QT_QPA_PLATFORM=xcb) it saves screenshots, light and
// dark.
#include "core/app_services.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "core/network/api_client.h"
#include "core/providers/shift_closure_providers.h"
#include "features/shift_closure/create_shift_closure_dialog_state.h"
#include "features/shift_closure/shift_closure_screen_state.h"
#include "plain_text_check.h"
#include "material_theme.h"
#include "screen_view.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

namespace tst_shift_closure_view {

namespace {
// Bound by reference, so warnings.clear() in a test empties the shared list itself and not a copy
// of it.
QStringList &warnings = collectedQtWarnings();

// An empty string from useDarkMaterialTheme() means success. A failing QVERIFY2 marks the test as
// failed but returns only from this helper, so buildDialog() still runs on to its end.
void setDark(QQuickItem *item) {
    const QString themeError = useDarkMaterialTheme(item);
    QVERIFY2(themeError.isEmpty(), qPrintable(themeError));
}
} // namespace

class TestShiftClosureView : public QObject {
    Q_OBJECT

    // The screen on "/shift-closure/mitte", over the table map.
    static ScreenView::Setup screenSetup(bool dark) {
        // The location under the screen is what the back button returns to; screenAndDialog() ends
        // by checking for exactly this "/map/mitte".
        return {.view = "features/shift_closure/ShiftClosureScreen.qml",
                .location = "/shift-closure/mitte",
                .below = "/map/mitte",
                .dark = dark};
    }
    // The staff dialog's view as the dialog host builds it, over the screen.
    std::unique_ptr<QObject> buildDialog(QQmlEngine &engine, CreateShiftClosureDialogState &dialog, QQuickWindow &window,
                                         bool dark) {
        QQmlComponent component(&engine, dialog.view());
        // QVERIFY cannot be used here: it expands to a plain return, which does not compile in a
        // function that returns a value. A view that does not load therefore ends the whole run
        // with the QML error as its message.
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        // The dialog state goes in as an initial property, so it is set before the view's bindings
        // are first evaluated. Set after creation, they would first run without it and could raise
        // the very warnings the test forbids.
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"dialog", QVariant::fromValue(&dialog)}}));
        auto *view = qobject_cast<QQuickItem *>(object.get());
        if (dark)
            setDark(view);
        // This sets only the visual parent. The object still belongs to the returned unique_ptr,
        // so the caller must let it go before the dialog state, the engine and the window;
        // declaring it after them is enough.
        view->setParentItem(window.contentItem());
        view->setZ(10);
        // Centred across a width of 1280: a view with an implicit width of 480 gets x = (1280 -
        // 480) / 2 = 400.
        view->setPosition(QPointF((1280 - view->implicitWidth()) / 2, 140));
        view->setSize(QSizeF(view->implicitWidth(), view->implicitHeight()));
        return object;
    }

private slots:
    void initTestCase() {
        // Times such as "20:50" are compared as text, so the zone must not depend on the machine.
        // tzset() makes the C library read the changed variable.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // The style has to be chosen before the first QML that imports Qt Quick Controls is
        // loaded; a later call has no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }

    void screenAndDialog_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void screenAndDialog() {
        QFETCH(bool, dark);
        // Both rows check the same texts, so the dark one runs only when there is a directory to
        // save its pictures in.
        if (dark && ScreenView::shotsDir().isEmpty())
            QSKIP("the dark theme only changes the screenshots");
        // The list is shared by all rows and tests. Emptied here, it holds at the end only what
        // this row caused.
        warnings.clear();
        TestEnv env; // the demo business; the fake clock stands on the fixtures' day
        ScreenView view(env.services(), screenSetup(dark));
        QQuickItem *screen = view.root();
        auto *state = view.state<ShiftClosureScreenState>("shiftClosureState");
        QVERIFY(state);
        QCOMPARE(state->branchId(), QStringLiteral("mitte"));
        // The history arrives asynchronously, so the first check retries until the card is there.
        // The checks after it read the same card and can compare at once.
        QTRY_COMPARE(visibleTexts(screen, "cardTitle"), QStringList({"13.12.2026"}));
        QCOMPARE(visibleTexts(screen, "cardSubtitle"), QStringList({"1 Rechnungen • Anna Berger, Jonas Keller"}));
        QCOMPARE(visibleTexts(screen, "cardRevenue"), QStringList({"€36.50"}));
        QCOMPARE(visibleTexts(screen, "cardTime"), QStringList({"20:50"}));
        QCOMPARE(visibleTexts(screen, "screenTitle"), QStringList({"Zwischenabschluss"}));
        QVERIFY(screen->findChild<QQuickItem *>("createShiftClosure")->isEnabled());
        view.shot(QStringLiteral("shift-closure-history-") + (dark ? "dark" : "light"));

        // The staff dialog's view, as the dialog host builds it, Anna preselected.
        CreateShiftClosureDialogState dialog(env.services().shiftClosureProviders().staffList(), "mitte", {"s-anna"});
        std::unique_ptr<QObject> dialogObject = buildDialog(view.engine(), dialog, view.window(), dark);
        QTRY_COMPARE(dialog.listState(), QStringLiteral("list"));
        QCOMPARE(dialog.rows().size(), 4);
        auto *dialogView = qobject_cast<QQuickItem *>(dialogObject.get());
        // -1 stands for a list that is not visible yet, which keeps it apart from a visible list
        // with 0 rows. The lambda looks the list up again on each call, as the retry below needs.
        const auto rowsShown = [dialogView] { // the rows lay out
            const QList<QQuickItem *> lists = visibleItems(dialogView, "staffList");
            return lists.isEmpty() ? -1 : lists.first()->property("count").toInt();
        };
        QTRY_COMPARE(rowsShown(), 4);
        QVERIFY(waitForFrame(view.window()));
        // buildDialog() fixed the size from the implicit size of that moment, before the rows were
        // known to be laid out. An explicit size does not follow later changes, so it is set again
        // before the picture.
        dialogView->setSize(QSizeF(dialogView->implicitWidth(), dialogView->implicitHeight())); // as the host's popup follows it
        view.shot(QStringLiteral("shift-closure-dialog-") + (dark ? "dark" : "light"));
        // The view goes while the dialog state it is bound to still exists, and before the
        // warnings are checked, so a warning raised by its destruction counts too.
        dialogObject.reset();

        // Emits the button's signal directly, so the test needs no mouse position.
        QMetaObject::invokeMethod(screen->findChild<QObject *>("backButton"), "clicked");
        QCOMPARE(view.router().currentLocation(), QStringLiteral("/map/mitte"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // Names from the backend are shown as they are, never read as markup.
    void outsideTextStaysPlain() {
        TestEnv env;
        QJsonObject &state = env.backend().state();
        // Qt's JSON values are copied out, not referenced. Each changed object has to be put back
        // into its array and the array into the state, or the backend would go on answering with
        // the old names. This happens before the view is built, so its first load already brings
        // the new ones.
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
        ScreenView view(env.services(), screenSetup(false));
        QQuickItem *screen = view.root();
        QTRY_COMPARE(visibleTexts(screen, "cardSubtitle"), QStringList({"1 Rechnungen • <b>Anna</b>, <img src=x>"}));
        CreateShiftClosureDialogState dialog(env.services().shiftClosureProviders().staffList(), "mitte", {});
        const std::unique_ptr<QObject> dialogObject = buildDialog(view.engine(), dialog, view.window(), false);
        QTRY_COMPARE(dialog.listState(), QStringLiteral("list"));
        // Without this wait the markup check below could pass merely because the staff list was
        // not on screen yet.
        QTRY_VERIFY(!visibleItems(qobject_cast<QQuickItem *>(dialogObject.get()), "staffList").isEmpty());
        QVERIFY(waitForFrame(view.window()));
        // Starts at the window's content item, which holds the screen and also the dialog that
        // buildDialog() put there, so one search covers both.
        QCOMPARE(markupReadingTexts(view.window().contentItem()), QStringList());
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
        // The size is tested first because at(0) on an empty list would stop the program instead
        // of failing the test.
        QVERIFY(closure.staffSummary.size() == 1 && closure.staffSummary.at(0).staffName == "Anna Berger");
        // Entry 1 is the closure that was there before. Its 36.5 is the amount the card shows as
        // €36.50, so adding a closure has left the older one as it was.
        const ShiftClosureData earlier = await(providers.detail().read(history.at(1).id));
        QCOMPARE(earlier.summary.totalRevenue, 36.5);
    }
};

} // namespace tst_shift_closure_view

QTEST_MAIN(tst_shift_closure_view::TestShiftClosureView)
#include "tst_shift_closure_view.moc"
