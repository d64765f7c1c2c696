// The real QML entry screens, driven offscreen by taps and typing against the fake backend:
// server setup, login, the automatic branch choice, a staff member with PIN, the table map.
#include "app/app_startup.h"
#include <QImage>
#include "core/app_services.h"
#include "core/services/device_switch_notifier.h"
#include "core/utils/preferences_store.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "core/utils/log.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "test_env.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace tst_entry_flow {

namespace {
QStringList &qtWarnings = collectedQtWarnings();
} // namespace

class TestEntryFlow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<AppStartup> startup;

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(startup->window()); }
    QQuickItem *currentScreen() {
        QObject *stack = startup->window()->findChild<QObject *>("pageStack");
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QObject *currentPage() {
        QQuickItem *screen = currentScreen();
        return screen ? screen->property("page").value<QObject *>() : nullptr;
    }
    // On the screen in use, or else in a dialog over it.
    QQuickItem *item(const QString &name) {
        if (QQuickItem *found = visibleItem(currentScreen(), name))
            return found;
        return visibleItem(window()->contentItem(), name);
    }
    QString location() {
        QObject *page = currentPage();
        return page ? page->property("location").toString() : QString();
    }
    // The stack has stopped moving and its top page belongs to the router in use (a session
    // change replaces the screen on the next turn of the event loop).
    bool settled() {
        QObject *stack = startup->window()->findChild<QObject *>("pageStack");
        QObject *page = currentPage();
        return stack && !stack->property("busy").toBool() && page && page->property("isActive").toBool();
    }
    // A tap in the middle of the named item, once it is shown, the page has settled and the item
    // has stopped moving: on a slow machine a grid may still be laid out again (a resize, a list
    // that fills), and a tap aimed a moment earlier lands on a neighbour.
    bool tap(const QString &name) { return tapFound([&] { return item(name); }); }
    // A tap on the visible button that reads `text` (in a drawer or dialog too).
    bool tapText(const QString &text) { return tapFound([&] { return visibleButton(window()->contentItem(), text); }); }
    bool tapFound(const std::function<QQuickItem *()> &find) {
        QQuickItem *target = nullptr;
        QPointF lastCentre(-1, -1);
        const auto stillAndReady = [&] {
            if (!settled() || !(target = find()) || !target->isEnabled())
                return false;
            const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            const bool still = centre == lastCentre;
            lastCentre = centre;
            if (!still)
                QTest::qWait(50);
            return still;
        };
        if (!QTest::qWaitFor(stillAndReady, 15000))
            return false;
        QTest::mouseClick(window(), Qt::LeftButton, {}, lastCentre.toPoint());
        return true;
    }
    // The branch choice rebuilds the router once more, a turn after the staff page first shows;
    // on a busy machine a tap can land on the page being replaced, whose navigation is dropped.
    // Tap again, as a person would, until the page changes.
    template <typename Done> bool tapUntil(const QString &name, Done done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!tap(name))
                return false;
            if (QTest::qWaitFor(done, 4000))
                return true;
        }
        return false;
    }
    // Types into the text field inside the named field.
    bool type(const QString &fieldName, const QString &text) {
        QQuickItem *field = nullptr;
        if (!QTest::qWaitFor([&] { return settled() && (field = item(fieldName)); }, 15000))
            return false;
        QQuickItem *input = nullptr;
        for (QQuickItem *candidate : field->findChildren<QQuickItem *>()) {
            if (candidate->inherits("QQuickTextInput")) {
                input = candidate;
                break;
            }
        }
        if (!input)
            return false;
        input->setProperty("text", QString());
        input->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
        return true;
    }
    QString textOf(const QString &name) {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle("Material");
        installQtWarningCollector();
    }

    void init() {
        qtWarnings.clear();
        backend = std::make_unique<FakeBackend>();
        backend->loadFixtures();
        installDemoRoutes(*backend);
        QVERIFY(backend->start() != 0);
        AppStartup::Options options;
        options.arguments = {"kelvarion-pos", "--prefs", dir.filePath(QString::number(++runs) + ".json")};
        options.loadSettings = [token = backend->token()] { return testSettings(token, "http://127.0.0.1:9"); };
        startup = std::make_unique<AppStartup>(std::move(options));
        QVERIFY(startup->run());
        window()->resize(1280, 800);
    }
    void cleanup() {
        startup.reset();
        backend.reset();
    }

    void fromServerSetupToTheTableMap() {
        QTRY_COMPARE(location(), QStringLiteral("/server-setup"));

        // Capitals become small letters as they are typed; the preview follows.
        QVERIFY(type("tenantField", "MeinBetrieb"));
        QTRY_COMPARE(textOf("previewAddress"), QStringLiteral("https://meinbetrieb.kasse.test"));

        // Blanks only pass the form rule and fail the probe.
        QVERIFY(type("tenantField", "   "));
        QVERIFY(tap("connectButton"));
        QTRY_VERIFY(textOf("serverSetupError").startsWith("Verbindungsfehler: "));

        QVERIFY(type("tenantField", backend->baseUrl()));
        QVERIFY(tap("connectButton"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 15000);
        QTRY_COMPARE(textOf("serverHost"), QStringLiteral("127.0.0.1"));
        QTRY_COMPARE(textOf("displayName"), QStringLiteral("Gasthaus Kelvarion"));

        // A wrong password shows the error; the right one leads on.
        QVERIFY(type("usernameField", " chef "));
        QVERIFY(type("passwordField", "falsch"));
        QVERIFY(tap("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("loginErrorText"), QStringLiteral("Ungültige Anmeldedaten"), 15000);
        // The failed login's session value rebuilds the router on the next turn of the event
        // loop; the fields to type into are those of the screen built after it.
        QTest::qWait(200);
        QTRY_VERIFY(settled());
        QVERIFY(type("usernameField", " chef "));
        QVERIFY(type("passwordField", "demo1234"));
        QVERIFY(tap("loginButton"));

        // One branch: chosen by itself, on to the staff.
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/select-staff"), 15000);
        QTRY_VERIFY(settled());
        QTRY_COMPARE(textOf("staffCount"), QStringLiteral("4"));
        QVERIFY(tapUntil("staff-s-anna", [&] { return item("pinKey_1") != nullptr; }));
        for (const char *digit : {"pinKey_1", "pinKey_2", "pinKey_3", "pinKey_4"})
            QVERIFY2(tap(digit), digit);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/map/mitte"), 15000);
        // The map has its data before the test ends, so no request is cut off half-way.
        QTRY_VERIFY_WITH_TIMEOUT(item("mapContent") != nullptr, 15000);
        QCOMPARE(backend->requestsTo("/api/pos/staff/mitte").size(), 1);
        QVERIFY2(qtWarnings.isEmpty(), qPrintable(qtWarnings.join('\n')));
    }

    // A member without a PIN is chosen at once; the portrait till shows the same flow.
    void portraitTillAndNoPin() {
        window()->resize(800, 1280);
        QTRY_COMPARE(location(), QStringLiteral("/server-setup"));
        QVERIFY(type("tenantField", backend->baseUrl()));
        QVERIFY(tap("connectButton"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 15000);
        QVERIFY(type("usernameField", "chef"));
        QVERIFY(type("passwordField", "demo1234"));
        QVERIFY(tap("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/select-staff"), 15000);
        QTRY_VERIFY(settled());
        QTRY_COMPARE(textOf("staffCount"), QStringLiteral("4"));
        QVERIFY(tapUntil("staff-s-mehmet", [&] { return location() == QStringLiteral("/map/mitte"); }));
        QTRY_VERIFY_WITH_TIMEOUT(item("mapContent") != nullptr, 15000);
        QVERIFY2(qtWarnings.isEmpty(), qPrintable(qtWarnings.join('\n')));
    }

    // The first run after server setup: the device tab shows the switches as stored and the
    // server in use, and a switch can be set at once, without a restart.
    void deviceTabInTheFirstRun() {
        QTRY_COMPARE(location(), QStringLiteral("/server-setup"));
        QVERIFY(type("tenantField", backend->baseUrl()));
        QVERIFY(tap("connectButton"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), 15000);
        QVERIFY(type("usernameField", "chef"));
        QVERIFY(type("passwordField", "demo1234"));
        QVERIFY(tap("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/select-staff"), 15000);
        QTRY_VERIFY(settled());
        QTRY_COMPARE(textOf("staffCount"), QStringLiteral("4"));
        QVERIFY(tapUntil("staff-s-mehmet", [&] { return location() == QStringLiteral("/map/mitte"); }));
        QTRY_VERIFY_WITH_TIMEOUT(item("mapContent") != nullptr, 15000);

        // The device switches have been read before the settings open, as they are once an order
        // has been sent or the order screen has shown its products.
        QTRY_VERIFY(!startup->services()->deviceLockAfterCheckout().value().isLoading);
        QTRY_VERIFY(!startup->services()->deviceShowAllCategories().value().isLoading);
        QVERIFY(tap("mapAvatar"));
        QVERIFY(tapText("Einstellungen"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/settings"), 15000);
        QVERIFY(tap("deviceTab"));
        QTRY_VERIFY(item("lockAfterCheckoutRow") && item("showAllCategoriesRow"));
        QVERIFY(!item("lockAfterCheckoutLoading") && !item("showAllCategoriesLoading"));
        QCOMPARE(textOf("serverText"), backend->baseUrl());
        QVERIFY(!item("lockAfterCheckoutRowSwitch")->property("checked").toBool());

        QVERIFY(tap("lockAfterCheckoutRowSwitch"));
        QTRY_VERIFY(item("lockAfterCheckoutRowSwitch")->property("checked").toBool());
        QCOMPARE(startup->services()->preferences().getBool("device_lock_after_checkout"), std::optional<bool>(true));
        if (const QString folder = qEnvironmentVariable("KPOS_SHOTS_DIR"); !folder.isEmpty()) {
            QVERIFY(stillFrame(*window()).save(folder + "/settings_device_first_run.png"));
        }
        // The settings screen asks the real Bluetooth stack, which says so where there is none.
        const QStringList warnings = qtWarnings.filter(QRegularExpression("^(?!Cannot find a compatible running Bluez)"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

private:
    int runs = 0;
};

} // namespace tst_entry_flow

QTEST_MAIN(tst_entry_flow::TestEntryFlow)
#include "tst_entry_flow.moc"
