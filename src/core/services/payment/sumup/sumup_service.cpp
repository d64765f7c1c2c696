#include "core/services/payment/sumup/sumup_service.h"

#include "core/error/caught_error_text.h"
#include "core/network/api_client.h"
#include "core/platform/os_family.h"
#include "core/utils/async_event.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/timer_source.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

namespace {
const QString sumupServiceComponent = QStringLiteral("SumUpService");
void sumupServiceLog(const QString &message) { Log::line(sumupServiceComponent, message); }
} // namespace

SumUpService::SumUpService(ApiClient &api, TimerSource &timers, Clock &clock, SumUpServiceOptions options,
                           QObject *parent)
    : QObject(parent), _api(api), _timers(timers), _clock(clock), _options(options) {}

QCoro::Task<std::optional<SumUpSettings>> SumUpService::loadSettings() {
    QPointer<SumUpService> self(this);
    const quint64 generation = _serverGeneration;
    try {
        const HttpReply reply = co_await _api.get(QStringLiteral("/api/sumup/settings"));
        if (reply.statusCode != 200 || reply.body.isEmpty())
            co_return std::nullopt;
        const SumUpSettings settings = SumUpSettings::fromJson(reply.data);
        // Settings of a business the till has left since the request went out are not kept.
        if (self && self->_serverGeneration == generation)
            self->_settings = settings;
        co_return settings;
    } catch (...) {
        sumupServiceLog(QStringLiteral("Error loading SumUp settings: ") + caughtErrorText(std::current_exception()));
        co_return std::nullopt;
    }
}

QCoro::Task<bool> SumUpService::isAvailable() {
    QPointer<SumUpService> self(this);
    std::optional<SumUpSettings> settings = _settings;
    if (!settings)
        settings = co_await loadSettings();
    if (!self || !settings || !settings->isActive)
        co_return false;
    if (!_initialized)
        co_await initialize();
    co_return self && self->_initialized;
}

QCoro::Task<bool> SumUpService::initialize() {
    if (_initialized)
        co_return true;
    sumupServiceLog(QStringLiteral("Attempting to initialize SumUp SDK..."));
    sumupServiceLog(QStringLiteral("⚠️ SumUp is only supported on iOS and Android"));
    if (!_options.simulation) {
        sumupServiceLog(QStringLiteral("No card reader on ") + osFamilyName() +
            QStringLiteral(" and the simulation is off (\"sumUpSimulation\"): SumUp is unavailable"));
        co_return false;
    }
    sumupServiceLog(QStringLiteral("Running in mock mode for development on ") + osFamilyName());
    _initialized = true;
    co_return true;
}

QCoro::Task<SumUpPaymentResult> SumUpService::processPayment(QString orderId, QString title, double amount) {
    Q_UNUSED(title) // the simulation shows nothing
    QPointer<SumUpService> self(this);
    // A statement of its own: GCC 12 loses frames awaited inside && or ||.
    if (!_initialized) {
        const bool initialized = co_await initialize();
        if (!initialized)
            co_return SumUpPaymentResult{false, std::nullopt, QStringLiteral("SumUp ist nicht initialisiert")};
    }
    if (!self)
        co_return SumUpPaymentResult{false, std::nullopt, QStringLiteral("SumUp ist nicht initialisiert")};
    sumupServiceLog(QStringLiteral("🧪 Mock payment processing on ") + osFamilyName());
    sumupServiceLog(QStringLiteral("Amount: €%1, Order: %2").arg(QString::number(amount, 'f', 2), orderId));
    const auto done = std::make_shared<AsyncEvent>();
    // Resumed from the event loop, not from inside the timer's own callback: the timer goes with
    // this frame.
    const std::unique_ptr<TimerHandle> wait = _timers.singleShot(_options.simulatedPaymentTime, [done] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [done] { done->set(); }, Qt::QueuedConnection);
    });
    co_await done->wait();
    if (!self)
        co_return SumUpPaymentResult{false, std::nullopt, QStringLiteral("SumUp ist nicht initialisiert")};
    co_return SumUpPaymentResult{true, QStringLiteral("MOCK-") + QString::number(_clock.now().toMSecsSinceEpoch()),
                                 QStringLiteral("Mock payment successful (Desktop Development Mode)")};
}

QCoro::Task<bool> SumUpService::isLoggedIn() {
    // No reader SDK on this platform, so no merchant can be logged in.
    co_return false;
}

QCoro::Task<bool> SumUpService::login() {
    // A statement of its own: GCC 12 loses frames awaited inside && or ||.
    if (!_initialized) {
        const bool initialized = co_await initialize();
        if (!initialized)
            co_return false;
    }
    sumupServiceLog(QStringLiteral("OAuth login disabled. Using SumUp login dialog only."));
    sumupServiceLog(QStringLiteral("🔐 Opening SumUp login dialog..."));
    // The login dialog belongs to the reader SDK, which this platform does not have.
    sumupServiceLog(QStringLiteral("❌ SumUp login error: no SumUp card reader SDK on ") + osFamilyName());
    sumupServiceLog(QStringLiteral("Error type: UnsupportedPlatform"));
    co_return false;
}

QCoro::Task<> SumUpService::logout() {
    // Without the reader SDK no merchant session exists that could be ended.
    co_return;
}

void SumUpService::forgetServer() {
    ++_serverGeneration;
    _settings.reset();
    _initialized = false;
}
