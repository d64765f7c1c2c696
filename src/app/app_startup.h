#pragma once

#include "core/config/app_settings.h"

#include <QStringList>
#include <functional>
#include <memory>

class AppServices;
class QObject;
class QQmlApplicationEngine;

// Start-up of the shell, in this order: error handlers, UI binding, platform step, preferences
// (copying "server_url" into the API configuration), then the view tree with the root view.
// A failing platform step or preferences store is logged and start-up goes on; any other
// failure replaces the app by the one-screen "App-Startfehler" window.
class AppStartup {
public:
    struct Options {
        QStringList arguments;
        std::function<AppSettings()> loadSettings = &AppSettings::load;
        // What the platform needs before the first view; nothing on a Linux till.
        std::function<void()> platformInit = [] {};
        // Loads the root view into the engine; throws when it cannot be built.
        std::function<void(QQmlApplicationEngine &, AppServices &)> startViewTree;
    };

    explicit AppStartup(Options options);
    ~AppStartup();

    // False when the fallback window is shown instead of the app.
    bool run();

    AppServices *services() const { return _services.get(); }
    QQmlApplicationEngine *engine() const { return _engine.get(); }
    QObject *window() const;

    static void loadRootView(QQmlApplicationEngine &engine, AppServices &services);

private:
    void loadPreferences();
    void showStartupError(const QString &message);

    Options _options;
    std::unique_ptr<AppServices> _services;
    std::unique_ptr<QQmlApplicationEngine> _engine;
};

// The program: the application object, start-up and the event loop.
int runApplication(int argc, char *argv[]);
