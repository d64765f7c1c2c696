#pragma once

#include "core/services/payment/sumup/sumup_settings.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class ApiClient;
class Clock;
class TimerSource;

struct SumUpServiceOptions {
    // Where the installation allows it ("sumUpSimulation"), a desktop without a card reader
    // approves every payment after `simulatedPaymentTime`; otherwise SumUp is unavailable here.
    bool simulation = false;
    std::chrono::milliseconds simulatedPaymentTime{2000};
};

// The SumUp card reader behind the payment methods whose terminal provider is "sumup". Whether
// SumUp may be used at all is the business's choice ("/api/sumup/settings"). The reader's SDK runs
// only on phones and tablets; this desktop build has none, so the merchant login never succeeds
// and payments run only in the simulation an installation can switch on. No operation throws.
class SumUpService : public QObject {
    Q_OBJECT
public:
    SumUpService(ApiClient &api, TimerSource &timers, Clock &clock, SumUpServiceOptions options = {},
                 QObject *parent = nullptr);

    // GET "/api/sumup/settings": a readable 200 reply is cached and returned; anything else gives
    // none and keeps the cache.
    QCoro::Task<std::optional<SumUpSettings>> loadSettings();
    // Active settings (cached, else loaded) and a reader (or the simulation) that is ready.
    QCoro::Task<bool> isAvailable();
    QCoro::Task<bool> initialize();
    QCoro::Task<SumUpPaymentResult> processPayment(QString orderId, QString title, double amount);
    QCoro::Task<bool> isLoggedIn();
    QCoro::Task<bool> login();
    QCoro::Task<> logout();

    // The server changed: the old business's settings and the initialised state go.
    void forgetServer();

    bool isInitialized() const { return _initialized; }

private:
    ApiClient &_api;
    TimerSource &_timers;
    Clock &_clock;
    SumUpServiceOptions _options;
    std::optional<SumUpSettings> _settings;
    bool _initialized = false;
    quint64 _serverGeneration = 0; // loads started before a forgetServer() are not kept
};
