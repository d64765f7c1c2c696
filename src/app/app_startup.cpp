#include "app/app_startup.h"

#include "core/app_services.h"
#include "core/config/app_settings.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Kelvarion_PosPlugin)

namespace {
const QString component = QStringLiteral("Main");

int showStartupError(QApplication &app, QQmlApplicationEngine &engine, const QString &message) {
    Log::line(component, QStringLiteral("❌ App-Startfehler: ") + message);
    engine.setInitialProperties({{QStringLiteral("errorText"), message}});
    engine.load(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/app/StartupErrorWindow.qml")));
    return app.exec();
}
} // namespace

int runApplication(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelvarion"));
    QApplication::setApplicationName(QStringLiteral("kelvarion-pos"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvarion POS"));
    QApplication::setApplicationVersion(QStringLiteral(KPOS_VERSION));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QQmlApplicationEngine engine;
    // The module's own QML files import Kelvarion.Pos; its qmldir lives in the resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::unique_ptr<AppServices> services;
    try {
        AppSettings settings = AppSettings::load();
        services = std::make_unique<AppServices>(
            std::move(settings), PreferencesStore::resolveFilePath(QApplication::arguments()));
    } catch (const AppSettingsError &error) {
        return showStartupError(app, engine, error.message());
    }

    if (!services->sharedPreferences().load())
        Log::line(component, QStringLiteral("⚠️ Preferences could not be loaded, starting without"));

    engine.load(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        Log::line(component, QStringLiteral("❌ Main window failed to load"));
        return 1;
    }
    Log::line(component, QStringLiteral("✅ Window shown"));
    const int code = app.exec();
    engine.clearComponentCache();
    return code;
}
