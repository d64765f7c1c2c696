// Names and notes from the backend are shown as they are written, never read as markup: an
// "<img src=...>" in a name must not make the app fetch that address (or open a local file),
// and "<b>fett</b>" in a note shows its tags. Screenshots go to KPOS_SHOTS_DIR when it is set.
#include "core/auth/auth_state_provider.h"
#include "core/config/server_config_notifier.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "plain_text_check.h"
#include "shared/widgets/screen_state.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

namespace tst_outside_text_is_plain {

namespace {
void collectTexts(QQuickItem *item, QStringList &texts) {
    // isVisible() is the effective visibility: an item under a hidden parent reports false too.
    // Leaving here skips the whole subtree without losing a text that is on screen.
    if (!item->isVisible())
        return;
    // Matching by class name also catches types derived from QQuickText, such as Label. The "text"
    // property holds the source string whatever the text format is, so finding "<b>fett</b>" here
    // does not prove that the tags are shown; the tests therefore also ask markupReadingTexts.
    if (item->inherits("QQuickText"))
        texts.append(item->property("text").toString());
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}
QStringList visibleTexts(QQuickItem *root) {
    QStringList texts;
    collectTexts(root, texts);
    return texts;
}

// Replaces `from` by `to` in every text of a JSON tree.
QJsonValue replaced(const QJsonValue &value, const QString &from, const QString &to) {
    // The whole string must equal `from`: replacing "Tisch 2" leaves "Tisch 20" or "an Tisch 2" as
    // they are.
    if (value.isString())
        return value.toString() == from ? QJsonValue(to) : value;
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(replaced(v, from, to));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject o = value.toObject();
        // Keys are carried over unchanged, so a text that is also a key still finds its value.
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), replaced(it.value(), from, to));
        return out;
    }
    // Numbers, booleans and null pass through.
    return value;
}
} // namespace

class TestOutsideTextIsPlain : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    QTcpServer imageHost; // where an <img> would point; it must never be contacted
    int imageRequests = 0;
    // The markup put in as a name and also the exact text expected on screen. It holds the port of
    // imageHost, so it exists only once that server listens.
    QString image;

    // Rewrites the fake backend's data in place. The tests call it before they build the screen,
    // so what the screen loads already holds the markup.
    void replaceEverywhere(const QString &from, const QString &to) {
        QJsonObject &state = env->backend().state();
        for (auto it = state.begin(); it != state.end(); ++it)
            it.value() = replaced(it.value(), from, to);
    }

    // Builds the screen at `file` for `location` in a window of its own and returns it shown.
    std::unique_ptr<QQuickWindow> show(QQmlEngine &engine, AppRouter &router, const QString &file,
                                       std::unique_ptr<QObject> &object) {
        auto window = std::make_unique<QQuickWindow>();
        window->resize(1280, 800);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/") + file));
        // A component that is not ready yields no object, so `object` stays empty and the caller's
        // QVERIFY(screen) ends the test; this warning tells the reason.
        if (!component.isReady())
            qWarning("%s", qPrintable(component.errorString()));
        // As an initial property, "page" is set before the screen's creation completes, so the
        // screen never starts without its route.
        object.reset(component.createWithInitialProperties({{"page", QVariant::fromValue(router.currentPage())}}));
        if (auto *screen = qobject_cast<QQuickItem *>(object.get())) {
            // This sets the visual parent only. The screen still belongs to `object`, and the
            // window does not delete it.
            screen->setParentItem(window->contentItem());
            screen->setSize(QSizeF(1280, 800));
        }
        window->show();
        return window;
    }

    void shot(QQuickWindow &window, const QString &name) {
        const QString folder = qEnvironmentVariable("KPOS_SHOTS_DIR");
        // The folder must exist, as save() does not create it. A failed QVERIFY leaves only this
        // helper but still marks the test as failed.
        if (!folder.isEmpty())
            QVERIFY(window.grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // Port 0 lets the system pick a free port, which serverPort() reports below.
        QVERIFY(imageHost.listen(QHostAddress::LocalHost, 0));
        // Every connection counts, whatever it asks for, and is closed unanswered. The loop
        // empties the queue, since several connections may be waiting.
        connect(&imageHost, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = imageHost.nextPendingConnection()) {
                ++imageRequests;
                socket->close();
            }
        });
        image = QStringLiteral("<img src=\"http://127.0.0.1:%1/x\">").arg(imageHost.serverPort());
    }
    void init() {
        // A fresh environment for each test, so replaced names do not carry over into the next
        // one.
        env = std::make_unique<TestEnv>();
        imageRequests = 0;
    }
    void cleanup() { env.reset(); }

    void staffNamesOnTheStaffSelection() {
        const QJsonObject member{{"id", "s-img"}, {"firstName", image}, {"lastName", "<b>fett</b>"},
                                 {"emailAddress", ""}, {"posPin", QJsonValue::Null}};
        env->backend().route("GET", "/api/pos/staff/mitte", [member](const FakeRequest &) {
            return FakeResponse::json(QJsonObject{{"staff", QJsonArray{member}}});
        });
        // The order matters: the address leads the services to the fake backend, the auth state
        // must have finished loading, and only then come the login and the branch.
        await(env->services().serverConfig().setServerUrl(env->backend().baseUrl()));
        QTRY_VERIFY(!env->services().authState().loading());
        await(env->services().authState().notifier().login(QStringLiteral("chef"), QStringLiteral("demo1234")));
        await(env->services().authState().notifier().selectBranch(QStringLiteral("/branch/mitte")));
        // The session has a branch but no staff member yet, unlike the "s-anna" of the other
        // tests.
        AppRouter router({true, RouteSession{true, false, "/branch/mitte", std::nullopt}});
        router.go(QStringLiteral("/select-staff"));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ScreenState::attachServices(engine, env->services());
        // Declared between engine and window, so the window goes first, then the screen, and the
        // engine last.
        std::unique_ptr<QObject> screen;
        const auto window = show(engine, router, QStringLiteral("staff_selection/StaffSelectionScreen.qml"), screen);
        QVERIFY(screen);

        QTRY_VERIFY(visibleTexts(window->contentItem()).contains(image));
        QVERIFY(visibleTexts(window->contentItem()).contains(QStringLiteral("<b>fett</b>")));
        const QStringList markup = markupReadingTexts(window->contentItem());
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join('\n')));
        QTest::qWait(200); // time enough for an image load to reach the host
        QCOMPARE(imageRequests, 0);
        shot(*window, QStringLiteral("plain-text-staff"));
    }

    void seatProductAndNoteOnTheKitchenMonitor() {
        replaceEverywhere(QStringLiteral("Tisch 2"), image);
        // Reading a local file would not reach imageHost, so for this name the text and markup
        // checks below must do the work.
        replaceEverywhere(QStringLiteral("Wiener Schnitzel vom Kalb"), QStringLiteral("<img src=\"file:///etc/hostname\">"));
        replaceEverywhere(QStringLiteral("ohne Eis"), QStringLiteral("<b>fett</b>"));
        AppRouter router({true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router.go(QStringLiteral("/monitor/mitte"));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ScreenState::attachServices(engine, env->services());
        std::unique_ptr<QObject> screen;
        const auto window = show(engine, router, QStringLiteral("kitchen_monitor/KitchenMonitorScreen.qml"), screen);
        QVERIFY(screen);

        QTRY_VERIFY(visibleTexts(window->contentItem()).contains(QStringLiteral("<b>fett</b>")));
        const QStringList texts = visibleTexts(window->contentItem());
        // Prefix and substring checks, because the screen may put more words into the same text as
        // the seat or product name.
        QVERIFY2(std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(image); }),
                 qPrintable(texts.join(" | ")));
        QVERIFY2(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.contains("file:///etc/hostname"); }),
                 qPrintable(texts.join(" | ")));
        const QStringList markup = markupReadingTexts(window->contentItem());
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join('\n')));
        QTest::qWait(200);
        QCOMPARE(imageRequests, 0);
        shot(*window, QStringLiteral("plain-text-monitor"));
    }

    void staffAndNoteInTheOrderHistory() {
        replaceEverywhere(QStringLiteral("Mehmet Yilmaz"), image);
        replaceEverywhere(QStringLiteral("Preiselbeeren extra"), QStringLiteral("<b>fett</b>"));
        AppRouter router({true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router.go(QStringLiteral("/orders/mitte"));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ScreenState::attachServices(engine, env->services());
        std::unique_ptr<QObject> screen;
        const auto window = show(engine, router, QStringLiteral("orders/OrdersScreen.qml"), screen);
        QVERIFY(screen);

        QTRY_VERIFY(visibleTexts(window->contentItem()).contains(image));
        QObject *state = screen->findChild<QObject *>(QStringLiteral("ordersState"));
        QVERIFY(state);
        // Called by name, so a call that fails shows only in the wait below, when the note does
        // not appear.
        QMetaObject::invokeMethod(state, "selectOrder", Q_ARG(int, 0)); // RE-1050, with the note
        QTRY_VERIFY(visibleTexts(window->contentItem()).contains(QStringLiteral("📝 <b>fett</b>")));
        QVERIFY(visibleTexts(window->contentItem()).contains(image));
        // Checked after the selection, so the texts of the opened order are covered as well as the
        // list.
        const QStringList markup = markupReadingTexts(window->contentItem());
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join('\n')));
        QTest::qWait(200);
        QCOMPARE(imageRequests, 0);
        shot(*window, QStringLiteral("plain-text-orders"));
    }
};

} // namespace tst_outside_text_is_plain

// The windows need a GUI application, which QTEST_MAIN sets up.
QTEST_MAIN(tst_outside_text_is_plain::TestOutsideTextIsPlain)
#include "tst_outside_text_is_plain.moc"
