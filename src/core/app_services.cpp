#include "core/app_services.h"

#include "core/network/api_client.h"
#include "core/network/plain_http_client.h"
#include "core/services/network_printing.h"
#include "core/utils/clock.h"
#include "core/utils/job_runner.h"
#include "core/utils/preferences_store.h"

AppServices::AppServices(AppSettings settings, const QString &preferencesFile,
                         std::unique_ptr<Clock> clock, QObject *parent)
    : QObject(parent), _settings(std::move(settings)),
      _apiConfig(_settings.developmentServerUrl, _settings.apiToken),
      _clock(clock ? std::move(clock) : std::make_unique<SystemClock>()),
      _preferences(new PreferencesStore(preferencesFile, this)),
      _apiClient(new ApiClient(_apiConfig, this)), _plainHttp(new PlainHttpClient(_apiConfig, this)),
      _jobs(new JobRunner(this)), _networkPrinting(new NetworkPrinting(*_clock, this)) {}

AppServices::~AppServices() = default;
