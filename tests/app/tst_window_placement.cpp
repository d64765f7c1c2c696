// Where the app's window first shows: the rule as a table of screens, the look for a window manager
// asked of a real X server (a private Xvfb of the test's own, skipped without one) with no window
// manager, with one, and with what a window manager that has gone leaves behind, and the real app
// on a 1024×768 till screen without a window manager, where it takes the whole screen.
#include "app/window_manager_check.h"
#include "app/window_placement.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <xcb/xcb.h>

// Lets Mode travel in a QVariant, which addColumn<Mode> and QTEST need. The macro specialises a Qt
// template, so it has to stand at global scope, outside the test's namespace and ahead of the
// first use.
Q_DECLARE_METATYPE(WindowPlacement::Mode)

namespace tst_window_placement {

namespace {
using Mode = WindowPlacement::Mode;

// Asks the server for the number of an atom and waits for the answer. The 0 means "create it if it
// is unknown", which matters on a fresh server where no window manager has used the name yet.
// Without a reply the result is XCB_ATOM_NONE. The reply belongs to the caller, hence the free.
xcb_atom_t atomNamed(xcb_connection_t *connection, const QByteArray &name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(name.size()), name.constData());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Writes one 32-bit window id as the check property of `on`. By the window manager convention the
// root names a check window and that window names itself, so a complete set-up takes two calls:
// (root, check) and (check, check).
void nameCheckWindow(xcb_connection_t *connection, xcb_window_t on, xcb_window_t named) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, on, atomNamed(connection, "_NET_SUPPORTING_WM_CHECK"),
                        XCB_ATOM_WINDOW, 32, 1, &named);
}

// Starts a private X server with one screen of `size` ("1024x768"); its display (":N"), or empty.
QByteArray startXServer(QProcess &server, const QString &size) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return {};
    // A display of its own, on a number the server picks and writes out. Without "-noreset" the
    // server resets whenever its last client leaves, and a client connecting meanwhile (the app,
    // while the test looked for its window) is turned away.
    server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", size + "x24"});
    // The wait also ends when the server dies, so a failed start does not use up the ten seconds.
    // In that case readLine finds nothing and the result is empty; otherwise a line "5\n" becomes
    // ":5".
    if (!server.waitForStarted(5000) ||
        !QTest::qWaitFor([&] { return server.canReadLine() || server.state() != QProcess::Running; }, 10000))
        return {};
    const QByteArray number = server.readLine().trimmed();
    return number.isEmpty() ? QByteArray() : ":" + number;
}

// Asks the server to end first, which gives it the chance to remove its lock file and socket, and
// kills it only after five seconds without an exit.
void stopXServer(QProcess &server) {
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
}

// The largest window shown on the root of the display's first screen: the app's window.
QRect largestShownWindow(const QByteArray &display) {
    // Opens a connection of its own on each call, so it can be polled while the app is still
    // starting. An unreachable display gives an empty rectangle, and even a failed connection has
    // to be released with xcb_disconnect.
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    QRect largest;
    if (!xcb_connection_has_error(connection)) {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // The query lists only direct children of the root. With no window manager to put a frame
        // around it, the app's top-level window is one of them.
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
        const int count = tree ? xcb_query_tree_children_length(tree) : 0;
        const xcb_window_t *children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; i < count; ++i) {
            xcb_get_window_attributes_reply_t *attributes =
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            xcb_get_geometry_reply_t *geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
            // A window can vanish between the tree query and these two questions; its replies are
            // then null and it is passed over. Windows that exist but are not mapped do not count
            // as shown.
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                const QRect rect(geometry->x, geometry->y, geometry->width, geometry->height);
                // `largest` starts as a null rectangle with area 0, so the first visible window
                // wins. After that only a strictly larger one replaces it: 1024×768 beats a small
                // helper window, whatever the order.
                if (rect.width() * rect.height() > largest.width() * largest.height())
                    largest = rect;
            }
            std::free(attributes);
            std::free(geometry);
        }
        // `children` points into this reply, so it may be freed only after the loop.
        std::free(tree);
    }
    xcb_disconnect(connection);
    return largest;
}

// A 1×1 input-only window that is never mapped: it exists just to carry the check property.
// Input-only windows must have depth 0 and no border, which the two zero values
// (XCB_COPY_FROM_PARENT is 0) provide.
xcb_window_t makeWindow(xcb_connection_t *connection, xcb_screen_t *screen) {
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}
} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a whole screen, the part left free by panels, and the expected mode and
    // rectangle. Rows without a window manager expect the full screen at the screen's own origin,
    // so a second screen keeps its x of 1920.
    void placement_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("windowManager");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QRect>("geometry");
        const QRect fullHd(0, 0, 1920, 1080);
        const QRect till(0, 0, 1024, 768);
        QTest::newRow("till, no window manager") << till << till << false << Mode::fullScreen << till;
        QTest::newRow("large screen, no window manager") << fullHd << fullHd << false << Mode::fullScreen << fullHd;
        QTest::newRow("second screen, no window manager")
            << QRect(1920, 0, 1280, 800) << QRect(1920, 0, 1280, 800) << false << Mode::fullScreen
            << QRect(1920, 0, 1280, 800);
        // Centring is done in the available area, not the screen: (1920 - 1280) / 2 = 320 and
        // (1040 - 800) / 2 = 120. With the panel of the next row the area's own offset is added:
        // 100 + (1820 - 1280) / 2 = 370.
        QTest::newRow("large screen: the usual size, centred")
            << fullHd << QRect(0, 0, 1920, 1040) << true << Mode::normal << QRect(320, 120, 1280, 800);
        QTest::newRow("panel on the left: centred in what is left")
            << fullHd << QRect(100, 0, 1820, 1080) << true << Mode::normal << QRect(370, 140, 1280, 800);
        // A maximised window still gets a smaller rectangle, 8 in from the left, right and bottom
        // and 48 from the top: 1024 - 16 = 1008 and 740 - 56 = 684.
        QTest::newRow("till with a window manager: maximised")
            << till << QRect(0, 0, 1024, 740) << true << Mode::maximized << QRect(8, 48, 1008, 684);
        QTest::newRow("screen of the usual size: no room for a frame")
            << QRect(0, 0, 1280, 800) << QRect(0, 0, 1280, 800) << true << Mode::maximized
            << QRect(8, 48, 1264, 744);
        // The boundary case: 1280 + 16 = 1296 and 800 + 56 = 856 are just enough for the usual
        // size. The window is centred without regard to the frame, so y is (856 - 800) / 2 = 28.
        QTest::newRow("just room for the frame")
            << QRect(0, 0, 1296, 856) << QRect(0, 0, 1296, 856) << true << Mode::normal << QRect(8, 28, 1280, 800);
        QTest::newRow("wide but too low") << QRect(0, 0, 2560, 720) << QRect(0, 0, 2560, 720) << true
                                          << Mode::maximized << QRect(8, 48, 2544, 664);
        QTest::newRow("no screen reported") << QRect() << QRect() << false << Mode::normal << QRect(0, 0, 1280, 800);
    }
    void placement() {
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(bool, windowManager);
        const WindowPlacement placement = windowPlacement(preferredWindowSize, screen, available, windowManager);
        QTEST(placement.mode, "mode");
        QTEST(placement.geometry, "geometry");
        // The row without a screen has an invalid rectangle that can contain nothing, yet it still
        // expects a window of 1280×800.
        if (screen.isValid())
            QVERIFY(screen.contains(placement.geometry));
    }

    void windowManagerOnX_data() {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("runs");
        QTest::newRow("none") << "none" << false;
        QTest::newRow("a window manager's check window") << "check window" << true;
        QTest::newRow("a check window that does not name itself") << "not itself" << false;
        QTest::newRow("a check window that has gone") << "gone" << false;
    }
    void windowManagerOnX() {
        QFETCH(QString, setUp);
        QFETCH(bool, runs);
        // Checked here because startXServer answers a missing Xvfb with an empty display too,
        // which would count as a failure below instead of a skip.
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed");
        QProcess server;
        const QByteArray display = startXServer(server, QStringLiteral("1024x768"));
        QVERIFY2(!display.isEmpty(), "Xvfb named no display");

        xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(connection));
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (setUp != "none") {
            const xcb_window_t check = makeWindow(connection, screen);
            nameCheckWindow(connection, screen->root, check);
            // The order matters for "gone": both properties are written first, then the window is
            // destroyed. The root's property outlives it and keeps naming an id that no longer
            // exists.
            if (setUp != "not itself")
                nameCheckWindow(connection, check, check);
            if (setUp == "gone")
                xcb_destroy_window(connection, check);
            // xcb only queues requests, so they are sent here. The server handles one connection's
            // requests in order, so the check that follows finds the set-up complete.
            xcb_flush(connection);
        }
        QCOMPARE(x11WindowManagerRuns(connection, screen->root), runs);
        xcb_disconnect(connection);
        stopXServer(server);
    }

    // The app started on a till's screen of 1024×768 with no window manager: its window covers
    // the screen exactly, "Zurück" and the cart included (it used to open at 1280×800 from the
    // corner).
    void theAppTakesATillScreenWithoutAWindowManager() {
        // An unset variable gives an empty path, which does not exist, so the test is skipped.
        const QString app = qEnvironmentVariable("KPOS_APP_BINARY");
        if (!QFileInfo::exists(app))
            QSKIP("the app is not built");
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed");
        QTemporaryDir work;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Overrides a platform inherited from the test run, since the window has to appear on the
        // private X server. Config, preferences and runtime folder point into the temporary
        // folder, so the app works apart from the user's own files.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("KELVARION_API_TOKEN", QString(128, QLatin1Char('a')));
        env.insert("KELVARION_CONFIG_FILE", work.filePath("none.json"));
        env.insert("KELVARION_PREFS_FILE", work.filePath("prefs.json"));
        env.insert("XDG_RUNTIME_DIR", work.path());
        QProcess server;
        const QByteArray display = startXServer(server, QStringLiteral("1024x768"));
        QVERIFY2(!display.isEmpty(), "Xvfb named no display");
        env.insert("DISPLAY", QString::fromLatin1(display));
        QProcess till;
        till.setProcessEnvironment(env);
        till.setProcessChannelMode(QProcess::MergedChannels);
        till.start(app, {});
        QVERIFY(till.waitForStarted());
        QRect shown;
        // Polls until the window covers the screen exactly or the app has ended. `shown` keeps the
        // last measurement, which the failure message reports along with the console text.
        const bool settled = QTest::qWaitFor([&] {
            shown = largestShownWindow(display);
            return shown == QRect(0, 0, 1024, 768) || till.state() != QProcess::Running;
        }, 30000);
        Q_UNUSED(settled); // the window's place below says what came of it
        // The app is stopped before its server, so its output holds no complaint about a lost
        // display. The final check comes after both are stopped, because a failing QVERIFY2
        // returns at once.
        till.kill();
        till.waitForFinished();
        const QString console = QString::fromUtf8(till.readAll());
        stopXServer(server);
        QVERIFY2(shown == QRect(0, 0, 1024, 768),
                 qPrintable(QStringLiteral("the window is %1,%2 %3×%4; the app wrote:\n%5")
                                .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height()).arg(console)));
    }
};

} // namespace tst_window_placement

// Runs without a GUI application, so the test itself needs no display; the app under test gets its
// own.
QTEST_GUILESS_MAIN(tst_window_placement::TestWindowPlacement)
#include "tst_window_placement.moc"
