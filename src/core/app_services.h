#pragma once

#include "core/config/api_config.h"
#include "core/config/app_settings.h"
#include "core/utils/clock.h"

#include <QObject>
#include <memory>

class ApiClient;
class AuthStateProvider;
class DialogService;
class Haptics;
class JobRunner;
class MessageCenter;
class NetworkPrinting;
class PlainHttpClient;
class PreferencesStore;
class SharedPreferencesProvider;

// The one owner of every shared instance of the run: configuration, clients, services,
// notifiers and caches. Screens get references and never delete them. Destroyed last.
class AppServices : public QObject {
    Q_OBJECT
public:
    AppServices(AppSettings settings, const QString &preferencesFile,
                std::unique_ptr<Clock> clock = nullptr, QObject *parent = nullptr);
    ~AppServices() override;

    const AppSettings &settings() const { return _settings; }
    ApiConfig &apiConfig() { return _apiConfig; }
    PreferencesStore &preferences() { return *_preferences; }
    Clock &clock() { return *_clock; }
    ApiClient &apiClient() { return *_apiClient; }
    PlainHttpClient &plainHttp() { return *_plainHttp; }
    JobRunner &jobs() { return *_jobs; }
    NetworkPrinting &networkPrinting() { return *_networkPrinting; }
    // The preferences store as a loading/loaded value; start-up loads it through this.
    SharedPreferencesProvider &sharedPreferences() { return *_sharedPreferences; }
    // The session; made on first use, on the placeholder store until the preferences have loaded.
    AuthStateProvider &authState();
    MessageCenter &messages() { return *_messages; }
    DialogService &dialogs() { return *_dialogs; }
    Haptics &haptics() { return *_haptics; }

private:
    AppSettings _settings;
    ApiConfig _apiConfig;
    std::unique_ptr<Clock> _clock;
    PreferencesStore *_preferences;
    ApiClient *_apiClient;
    PlainHttpClient *_plainHttp;
    JobRunner *_jobs;
    NetworkPrinting *_networkPrinting;
    SharedPreferencesProvider *_sharedPreferences;
    MessageCenter *_messages;
    DialogService *_dialogs;
    std::unique_ptr<Haptics> _haptics;
    AuthStateProvider *_authState = nullptr;
};
