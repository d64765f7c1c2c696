/*
 * Sets up what a service test runs against and takes it down again. The constructor starts the
 * printers and the backend first, then writes the backend's token and address into the settings,
 * from which startServices builds AppServices. A restart goes through startServices again with the
 * same settings and directory, so only the services and their clock are new. Services pass through
 * settleScreens before they are destroyed.
 */
#include "test_env.h"

#include "demo_routes.h"
#include "tracked_tasks.h"

#include "app/unsettled_roads.h"
#include "core/dialogs/dialog_service.h"
#include "core/platform/clipboard.h"
#include "core/utils/preferences_store.h"
#include "shared/widgets/dialog_share_sheet.h"

AppSettings testSettings(const QString &token, const QString &developmentServerUrl) {
    AppSettings settings;
    settings.apiToken = token;
    settings.developmentServerUrl = developmentServerUrl;
    settings.hostingDomain = QStringLiteral("kasse.test");
    settings.receiptPortalUrl = QStringLiteral("https://belege.kasse.test");
    settings.sumUpSimulation = true;
    settings.receiptSigningKey = testReceiptSigningKey;
    return settings;
}

TestEnv::TestEnv() : TestEnv(std::function<void(AppSettings &)>()) {}

TestEnv::TestEnv(const std::function<void(AppSettings &)> &adjustSettings) : _backend(std::make_unique<FakeBackend>()) {
    _backend->loadFixtures();
    if (!_printers.start(*_backend))
        qFatal("fixture printers could not listen");
    installDemoRoutes(*_backend);
    if (_backend->start() == 0)
        qFatal("fake backend could not listen");
    _settings = testSettings(_backend->token(), _backend->baseUrl());
    // Runs on the filled-in settings, so the test's values win, and they stay in _settings for
    // later restarts.
    if (adjustSettings)
        adjustSettings(_settings);
    startServices(std::make_unique<FakeClock>(), {});
}

void TestEnv::startServices(std::unique_ptr<FakeClock> clock, const std::function<void(AppServices &)> &beforeStart) {
    // Taken before the move below empties `clock`; the pointer is good only as long as these
    // services live.
    _clock = clock.get();
    _services = std::make_unique<AppServices>(_settings, preferencesFile(), std::move(clock));
    // As at start-up: the desktop's share sheet, copying to whichever clipboard a test put in place.
    AppServices &services = *_services;
    services.useShareSheet(std::make_unique<DialogShareSheet>(
        services.dialogs(), [&services]() -> Clipboard & { return services.clipboard(); }));
    _services->preferences().load();
    // A saved address has to be in place before the unsettled roads start.
    if (const std::optional<QString> url = _services->preferences().getString(QStringLiteral("server_url")))
        _services->apiConfig().customServerUrl = *url;
    if (beforeStart)
        beforeStart(services);
    startUnsettledRoads(services);
}

void TestEnv::restartServices(const std::function<void(AppServices &)> &beforeStart) {
    // Copied out first, because the clock goes with the services.
    const QDateTime now = _clock->now();
    settleScreens(*_services);
    // Assigning in startServices alone would build the new services while the old ones still
    // existed.
    _services.reset();
    startServices(std::make_unique<FakeClock>(now), beforeStart);
}

TestEnv::~TestEnv() { settleScreens(*_services); }
