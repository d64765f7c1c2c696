#include "core/app_services.h"

#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/network/api_client.h"
#include "core/network/plain_http_client.h"
#include "core/services/network_printing.h"
#include "core/utils/clock.h"
#include "core/utils/job_runner.h"
#include "core/platform/haptics.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/utils/preferences_store.h"
#include "shared/widgets/dialog_service.h"

AppServices::AppServices(AppSettings settings, const QString &preferencesFile,
                         std::unique_ptr<Clock> clock, QObject *parent)
    : QObject(parent), _settings(std::move(settings)),
      _apiConfig(_settings.developmentServerUrl, _settings.apiToken),
      _clock(clock ? std::move(clock) : std::make_unique<SystemClock>()),
      _preferences(new PreferencesStore(preferencesFile, this)),
      _apiClient(new ApiClient(_apiConfig, this)), _plainHttp(new PlainHttpClient(_apiConfig, this)),
      _jobs(new JobRunner(this)), _networkPrinting(new NetworkPrinting(*_clock, this)),
      _sharedPreferences(new SharedPreferencesProvider(*_preferences, this)),
      _messages(new MessageCenter(this)), _dialogs(new DialogService(this)),
      _haptics(std::make_unique<Haptics>()) {}

AuthStateProvider &AppServices::authState() {
    if (!_authState)
        _authState = new AuthStateProvider(*_apiClient, *_sharedPreferences, {}, this);
    return *_authState;
}

AppServices::~AppServices() = default;
