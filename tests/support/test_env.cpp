#include "test_env.h"

#include "demo_routes.h"
#include "tracked_tasks.h"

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
    auto clock = std::make_unique<FakeClock>();
    _clock = clock.get();
    AppSettings settings = testSettings(_backend->token(), _backend->baseUrl());
    if (adjustSettings)
        adjustSettings(settings);
    _services = std::make_unique<AppServices>(std::move(settings), preferencesFile(), std::move(clock));
    // As at start-up: the desktop's share sheet, copying to whichever clipboard a test put in place.
    AppServices &services = *_services;
    services.useShareSheet(std::make_unique<DialogShareSheet>(
        services.dialogs(), [&services]() -> Clipboard & { return services.clipboard(); }));
    _services->preferences().load();
}

TestEnv::~TestEnv() { settleScreens(*_services); }
