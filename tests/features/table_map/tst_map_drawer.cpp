// The table map's own drawer (the side drawer in its map variant): where its entries lead, no
// entry marked, and "Administration", which waits for the company settings, asks for the admin
// PIN they carry and says so when there are none.
#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/providers/company_settings_provider.h"
#include "core/routing/app_router.h"
#include "core/utils/log.h"
#include "shared/pin/pin_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/pos_sidebar_drawer_screen_state.h"
#include "test_env.h"

#include <QTest>

namespace tst_map_drawer {

namespace {
// The fake backend's faults and request counts are keyed by this path, so it has to match the one
// the provider asks for.
const QString companyPath = QStringLiteral("/api/pos/company-settings");
const QString noSettings = QStringLiteral("Administration nicht verfügbar: Firmeneinstellungen fehlen");

// Enters the digits one at a time and presses nothing afterwards: the PIN test awaits the tap
// right after this call, so the last digit has to settle the dialog by itself.
void typePin(PinDialogState &dialog, const QString &digits) {
    for (const QChar digit : digits)
        dialog.enterDigit(QString(digit));
}
} // namespace

// Every test starts with a new TestEnv, while the router comes into being in openDrawer(). Backend
// state and faults are set before the drawer is tapped, because the tap is what asks for the
// settings.
class TestMapDrawer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Declared after env, so plain member destruction takes the router first too, the order
    // cleanup() uses.
    std::unique_ptr<AppRouter> router;

    // Navigates to the map before the drawer is made, so setPage() gets the map's page and not the
    // start page. The drawer holds a plain pointer to the router and is usable until cleanup() or
    // the next openDrawer() replaces it.
    PosSidebarDrawerScreenState *openDrawer(const QString &branchId = "b1") {
        router = std::make_unique<AppRouter>(
            RedirectInputs{true, RouteSession{true, false, QString("/branch/" + branchId), QString("s-anna")}});
        router->start();
        router->go("/map/" + branchId);
        auto *state = new PosSidebarDrawerScreenState(router.get());
        state->setBranchId(branchId);
        state->setMapVariant(true);
        state->setPage(router->currentPage());
        state->bind(env->services());
        return state;
    }
    // toObject() hands out a copy, so the changed object is put back into the state; the other
    // company fields stay as they were.
    void setAdminPin(const QJsonValue &pin) {
        QJsonObject company = env->backend().state().value("companySettings").toObject();
        company.insert("posAdminPin", pin);
        env->backend().state().insert("companySettings", company);
    }
    DialogService &dialogs() { return env->services().dialogs(); }
    MessageCenter &messages() { return env->services().messages(); }

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() {
        router.reset();
        env.reset();
    }

    // The entry column holds method names, which the test calls through the meta-object.
    void entries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("depth"); // 1: the map was replaced; 2: opened on top of it
        QTest::newRow("Rechnungen") << "openOrders" << "/orders/b1" << 1;
        QTest::newRow("Küchen-Monitor") << "openKitchenMonitor" << "/monitor/b1" << 1;
        QTest::newRow("Ausgaben erfassen") << "openExpenses" << "/expenses/b1" << 2;
        QTest::newRow("Zwischenabschluss") << "openShiftClosure" << "/shift-closure/b1" << 2;
        QTest::newRow("Tagesabschluss") << "openClosing" << "/closing/b1" << 2;
        QTest::newRow("Einstellungen") << "openSettings" << "/settings" << 2;
    }
    void entries() {
        QFETCH(QString, entry);
        PosSidebarDrawerScreenState *drawer = openDrawer();
        QVERIFY(!drawer->isMarked("/map"));
        // invokeMethod() returns false for a name that is not invokable, so a renamed slot fails
        // here. Drawer and test share a thread, so the call is direct and the location can be
        // compared at once.
        QVERIFY(QMetaObject::invokeMethod(drawer, entry.toLatin1().constData()));
        QTEST(router->currentLocation(), "location");
        QTEST(int(router->pages().size()), "depth");
    }

    // Nobody asked for the company settings yet: one tap loads them, waits, and asks for the
    // stored PIN without its blanks; the right PIN opens the admin panel.
    void oneTapWaitsForTheSettings() {
        setAdminPin(" 1234 ");
        env->backend().setFault(companyPath, FakeFault::delayed(150));
        PosSidebarDrawerScreenState *drawer = openDrawer();
        // Checks the premise that nothing is loaded yet; together with the single request counted
        // below it shows that looking and tapping cost one load.
        QVERIFY(!env->services().companySettingsProvider().peek().hasData());
        // The task is kept and not awaited here: it cannot finish before the PIN is typed, which
        // happens further down.
        QCoro::Task<> tap = drawer->administration();
        QTRY_VERIFY(dialogs().top<PinDialogState>());
        QCOMPARE(env->backend().requestsTo(companyPath).size(), 1);
        typePin(*dialogs().top<PinDialogState>(), "1234");
        await(std::move(tap));
        QCOMPARE(router->currentLocation(), QStringLiteral("/admin-webview"));
        // Two pages: the admin panel lies on top of the map, which stays open beneath it.
        QCOMPARE(router->pages().size(), 2);
    }

    void pinAnswers_data() {
        QTest::addColumn<QJsonValue>("storedPin");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("location");
        // Two blanks trim to an empty PIN, which counts as no PIN, like the null in the next row.
        QTest::newRow("blank: at once") << QJsonValue("  ") << false << "/admin-webview";
        QTest::newRow("none: at once") << QJsonValue(QJsonValue::Null) << false << "/admin-webview";
        QTest::newRow("cancelled") << QJsonValue("8642") << true << "/map/b1";
    }
    void pinAnswers() {
        QFETCH(QJsonValue, storedPin);
        QFETCH(bool, cancel);
        setAdminPin(storedPin);
        PosSidebarDrawerScreenState *drawer = openDrawer();
        QCoro::Task<> tap = drawer->administration();
        // The other rows expect no dialog. If one opened there, nobody would answer it and the tap
        // would not come to its end.
        if (cancel) {
            QTRY_VERIFY(dialogs().top<PinDialogState>());
            dialogs().top<PinDialogState>()->cancel();
        }
        await(std::move(tap));
        QVERIFY(dialogs().openDialogs().isEmpty());
        QTEST(router->currentLocation(), "location");
    }

    // Settings that cannot be loaded: nothing opens, and the new toast says why.
    void noSettingsNothingOpens() {
        env->backend().setFault(companyPath, FakeFault::answering(500));
        // Made before the tap, so the provider's log line falls within the capture.
        LogCapture console;
        PosSidebarDrawerScreenState *drawer = openDrawer();
        await(drawer->administration());
        QVERIFY(dialogs().openDialogs().isEmpty());
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/b1"));
        QCOMPARE(messages().message(), noSettings);
        QCOMPARE(messages().icon(), toastStyle(ToastType::Error).icon);
        QVERIFY(console.contains("[CompanySettingsProvider] Error loading company settings: "));
    }

    // The map left while the settings load: no dialog, no toast, nothing opened.
    void mapClosedMeanwhile() {
        // With a PIN stored, a tap that carried on after the map was left would show itself by a
        // dialog.
        setAdminPin("8642");
        env->backend().setFault(companyPath, FakeFault::delayed(150));
        PosSidebarDrawerScreenState *drawer = openDrawer();
        QCoro::Task<> tap = drawer->administration();
        // The settings are still on their way here, and going to the orders replaces the map's
        // page, as the depth of 1 in entries_data() shows.
        router->go("/orders/b1");
        await(std::move(tap));
        QVERIFY(dialogs().openDialogs().isEmpty());
        QVERIFY(!messages().showing());
        QCOMPARE(router->currentLocation(), QStringLiteral("/orders/b1"));
    }
};

} // namespace tst_map_drawer

QTEST_GUILESS_MAIN(tst_map_drawer::TestMapDrawer)
#include "tst_map_drawer.moc"
