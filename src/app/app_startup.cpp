/*
 * Builds the till's shell and takes it down again. runApplication holds the application object and
 * the event loop; within it, run makes the QML engine, then the services, fills them from settings
 * and preferences, and hands both to the view loader. An exception from the settings or a later
 * step is caught in run and answered with a second engine that shows an error window, with the
 * services dropped. The root view gets plain pointers into the services, so wherever both go, the
 * engine goes first.
 */
#include "app/app_startup.h"

#include "app/frame_timing.h"
#include "app/kpos_application.h"
#include "app/window_manager_check.h"
#include "app/window_placement.h"
#include "core/app_services.h"
#include "core/config/api_config.h"
#include "core/error/build_error_presenter.h"
#include "core/error/message_center.h"
#include "core/platform/clipboard.h"
#include "core/providers/shared_preferences_provider.h"
#include "app/unsettled_roads.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/dialog_share_sheet.h"
#include "shared/widgets/screen_state.h"
#include "core/routing/app_router_provider.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "core/utils/queued_work.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QQuickStyle>
#include <QScreen>


namespace {
const QString appStartupComponent = QStringLiteral("Main");

class StartupError : public std::runtime_error {
public:
    explicit StartupError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The module's views live in the resources under qrc:/Kelvarion/Pos; Qt 6.4 does not look there
// by itself.
std::unique_ptr<QQmlApplicationEngine> makeEngine() {
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    return engine;
}

// The desktop's share sheet, a dialog; it copies to whichever clipboard is in place.
void useDesktopShareSheet(AppServices &services) {
    // The clipboard is looked up through the services each time it is asked for, not held from
    // here on, so one put in place later is used too.
    services.useShareSheet(std::make_unique<DialogShareSheet>(
        services.dialogs(), [&services]() -> Clipboard & { return services.clipboard(); }));
}

// Where the app's windows first show: never larger than the screen's available part, and the whole
// screen where no window manager runs (see window_placement.h).
QVariantMap startupWindowProperties() {
    // Null when no screen is connected; the placement is then worked out from empty rectangles.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const WindowPlacement placement =
        windowPlacement(preferredWindowSize, screen ? screen->geometry() : QRect(),
                        screen ? screen->availableGeometry() : QRect(), windowManagerRuns());
    // Stays Windowed for every mode but the two below.
    QWindow::Visibility visibility = QWindow::Windowed;
    if (placement.mode == WindowPlacement::Mode::maximized)
        visibility = QWindow::Maximized;
    else if (placement.mode == WindowPlacement::Mode::fullScreen)
        visibility = QWindow::FullScreen;
    // The keys must match property names of the root object, in Main.qml and in
    // StartupErrorWindow.qml alike, since both get this map.
    return {{QStringLiteral("x"), placement.geometry.x()},
            {QStringLiteral("y"), placement.geometry.y()},
            {QStringLiteral("width"), placement.geometry.width()},
            {QStringLiteral("height"), placement.geometry.height()},
            {QStringLiteral("visibility"), QVariant::fromValue(visibility)}};
}

// Errors the QML engine reports while building views: shown on the console, never fatal.
void logFrameworkErrors(QQmlApplicationEngine &engine) {
    // The engine is sender and context at once, so the connection ends with it and a new engine
    // starts without one.
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            Log::line(appStartupComponent, QStringLiteral("Framework error: ") + error.toString());
    });
}
} // namespace

AppStartup::AppStartup(Options options) : _options(std::move(options)) {
    // An empty std::function tests false: a caller that sets no loader gets loadRootView, any
    // other keeps its own.
    if (!_options.startViewTree)
        _options.startViewTree = &AppStartup::loadRootView;
}

AppStartup::~AppStartup() {
    // Running requests end first, while the views that wait on them still exist, and what that
    // queues runs before the views go.
    if (_services) {
        // Skipped after a failed start, when showStartupError has already dropped the services.
        _services->close();
        runQueuedWork();
    }
    _engine.reset(); // the views let go of the services first
    _services.reset();
}

// Null before run and whenever loading left no root object; after a failed start this is the error
// window.
QObject *AppStartup::window() const {
    if (!_engine || _engine->rootObjects().isEmpty())
        return nullptr;
    return _engine->rootObjects().constFirst();
}

bool AppStartup::run() {
    // Started before the engine is made, so the first-frame time includes building the engine and
    // the services.
    QElapsedTimer sinceStart;
    sinceStart.start();
    _engine = makeEngine();
    logFrameworkErrors(*_engine);
    try {
        Log::line(appStartupComponent, QStringLiteral("UI binding initialized"));
        // A try of its own keeps a failure here from reaching the outer handlers, which would give
        // up the app. An empty platformInit throws std::bad_function_call and is skipped the same
        // way.
        try {
            _options.platformInit();
            Log::line(appStartupComponent, QStringLiteral("Platform initialized"));
        } catch (...) {
            Log::line(appStartupComponent, QStringLiteral("Platform initialization skipped: ") +
                                     exceptionText(std::current_exception()));
        }

        AppSettings settings = _options.loadSettings();
        _services = std::make_unique<AppServices>(std::move(settings),
                                                  PreferencesStore::resolveFilePath(_options.arguments));
        useDesktopShareSheet(*_services);
        // The order matters: the stored server address must be in the API configuration before the
        // unsettled roads start, and those must be in place before a view can ask about them.
        loadPreferences();
        startUnsettledRoads(*_services);

        Log::line(appStartupComponent, QStringLiteral("Starting app..."));
        _options.startViewTree(*_engine, *_services);
        // The cast gives null for a missing root or one that is not a QQuickWindow; only the
        // timing is left out then, and the start still counts as good.
        if (auto *shown = qobject_cast<QQuickWindow *>(window()))
            FrameTiming::attachIfAsked(*shown, sinceStart, _services->routerProvider());
        Log::line(appStartupComponent, QStringLiteral("✅ Window shown"));
        return true;
    } catch (const AppSettingsError &error) {
        showStartupError(error.message());
    } catch (...) {
        showStartupError(exceptionText(std::current_exception()));
    }
    return false;
}

void AppStartup::loadPreferences() {
    ApiConfig &apiConfig = _services->apiConfig();
    Log::line(appStartupComponent, QStringLiteral("Loading preferences..."));
    PreferencesStore &store = _services->preferences();
    // Through the provider, so that the session is restored from the real store.
    if (!_services->sharedPreferences().load()) {
        Log::line(appStartupComponent, QStringLiteral("Server config error (using defaults): Einstellungsdatei nicht lesbar: ") +
                                 store.filePath());
        // Without an override the configuration falls back to its defaults; returning instead of
        // throwing lets start-up go on.
        apiConfig.customServerUrl.reset();
        return;
    }
    Log::line(appStartupComponent, QStringLiteral("Preferences loaded"));
    // Copied as stored: whether it counts as configured is the server configuration's decision.
    const std::optional<QString> url = store.getString(QStringLiteral("server_url"));
    // A missing key and a stored "" both clear the override, while " " is not empty and is copied
    // as it stands.
    if (url && !url->isEmpty()) {
        apiConfig.customServerUrl = *url;
        Log::line(appStartupComponent, QStringLiteral("Server URL loaded: ") + *url);
    } else {
        apiConfig.customServerUrl.reset();
        Log::line(appStartupComponent, QStringLiteral("No server URL configured"));
    }
}

void AppStartup::loadRootView(QQmlApplicationEngine &engine, AppServices &services) {
    QStringList problems;
    // QQmlApplicationEngine::load reports a broken view through warnings, not by throwing, so they
    // are gathered here for the exception text below.
    const auto collect = QObject::connect(&engine, &QQmlEngine::warnings, &engine,
                                          [&problems](const QList<QQmlError> &errors) {
                                              for (const QQmlError &error : errors)
                                                  problems.append(error.toString());
                                          });
    ScreenState::attachServices(engine, services);
    QVariantMap properties = startupWindowProperties();
    properties.insert(QVariantMap{{QStringLiteral("routerProvider"), QVariant::fromValue(&services.routerProvider())},
                                  {QStringLiteral("messageCenter"), QVariant::fromValue(&services.messages())},
                                  {QStringLiteral("dialogService"), QVariant::fromValue(&services.dialogs())},
                                  {QStringLiteral("buildErrors"), QVariant::fromValue(&services.buildErrors())}});
    // Has to come before load, which applies these values while it creates the root object.
    engine.setInitialProperties(properties);
    engine.load(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/Main.qml")));
    // The lambda refers to the local list, so it must not outlive this function.
    QObject::disconnect(collect);
    if (engine.rootObjects().isEmpty())
        throw StartupError(QStringLiteral("Hauptfenster konnte nicht geladen werden: ") + problems.join('\n'));
}

void AppStartup::showStartupError(const QString &message) {
    Log::line(appStartupComponent, QStringLiteral("CRITICAL STARTUP ERROR: ") + message);
    // A fresh engine: nothing of a half-built app may stay on screen.
    _engine = makeEngine();
    QVariantMap properties = startupWindowProperties();
    properties.insert(QStringLiteral("errorText"), message);
    _engine->setInitialProperties(properties);
    _engine->load(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/app/StartupErrorWindow.qml")));
    // Last, because replacing the engine above has already destroyed the views that pointed into
    // the services. The error window needs only its text and placement.
    _services.reset();
}

int runApplication(int argc, char *argv[]) {
    KposApplication app(argc, argv);
    // Qt derives per-application paths from the organization and application names, so they are
    // set before anything looks for files; changing either moves those paths.
    KposApplication::setOrganizationName(QStringLiteral("Kelvarion"));
    KposApplication::setApplicationName(QStringLiteral("kelvarion-pos"));
    KposApplication::setApplicationDisplayName(QStringLiteral("Kelvarion POS"));
    KposApplication::setApplicationVersion(QStringLiteral(KPOS_VERSION));
    // Takes effect only if set before the first Qt Quick Controls view is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // Declared outside the block so that it outlives startup, whose destructor must run while app
    // still exists.
    int status = 0;
    {
        AppStartup::Options options;
        options.arguments = KposApplication::arguments();
        AppStartup startup(std::move(options));
        // The result is not needed: the event loop also runs for the error window.
        startup.run();
        status = app.exec();
    }
    // What the views and the services queued as they went (deleteLater above all) runs before
    // the application object ends.
    runQueuedWork();
    return status;
}
