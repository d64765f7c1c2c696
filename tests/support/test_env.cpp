#include "test_env.h"

#include "demo_routes.h"

#include "core/utils/preferences_store.h"

AppSettings testSettings(const QString &token, const QString &developmentServerUrl) {
    AppSettings settings;
    settings.apiToken = token;
    settings.developmentServerUrl = developmentServerUrl;
    settings.hostingDomain = QStringLiteral("kasse.test");
    settings.receiptPortalUrl = QStringLiteral("https://belege.kasse.test");
    settings.sumUpSimulation = true;
    return settings;
}

TestEnv::TestEnv() : _backend(std::make_unique<FakeBackend>()) {
    _backend->loadFixtures();
    installDemoRoutes(*_backend);
    if (_backend->start() == 0)
        qFatal("fake backend could not listen");
    auto clock = std::make_unique<FakeClock>();
    _clock = clock.get();
    _services = std::make_unique<AppServices>(testSettings(_backend->token(), _backend->baseUrl()),
                                              preferencesFile(), std::move(clock));
    _services->preferences().load();
}
