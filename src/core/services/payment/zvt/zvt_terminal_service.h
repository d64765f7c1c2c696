#pragma once

#include "core/network/api_client.h"
#include "core/services/payment/payment_terminal_provider.h"
#include "core/services/payment/zvt/zvt_settings.h"
#include "core/services/payment/zvt/zvt_socket.h"
#include "core/utils/signal_wait.h"

#include <QCoroTask>
#include <chrono>
#include <memory>
#include <optional>

// What a ZVT provider needs besides its client: the installation's default terminal password
// and the limits of the dialogue (tests shorten them).
struct ZvtTerminalOptions {
    std::optional<QString> defaultPassword; // used when the backend's settings carry none
    std::chrono::milliseconds connectTimeout = ZvtSocket::defaultConnectTimeout;
    std::chrono::milliseconds registrationTimeout = ZvtSocket::defaultExchangeTimeout;
    // How long the registration's own end (06 0F) is awaited after its acknowledgement.
    std::chrono::milliseconds registrationEndTimeout{4000};
    std::chrono::milliseconds saleTimeout = ZvtSocket::defaultTransactionTimeout;
};

// A card terminal that speaks ZVT over TCP. Its settings come from the backend and stay cached
// until a forced load succeeds; the first sale connects and registers the till, later sales reuse
// that connection. A connection that broke, timed out or was closed is dropped, and the next sale
// connects and registers again. One sale at a time per provider.
class ZvtTerminalService : public PaymentTerminalProvider {
    Q_OBJECT
public:
    // The plain provider, "zvt" / "ZVT Terminal" on "/api/zvt/settings".
    explicit ZvtTerminalService(ApiClient &api, ZvtTerminalOptions options = {}, QObject *parent = nullptr);
    // "zvt-hobex" / "hobex (ZVT)" on "/api/zvt/settings?vendor=hobex".
    static std::unique_ptr<ZvtTerminalService> hobex(ApiClient &api, ZvtTerminalOptions options = {});
    // "zvt-global" / "Global Payments (ZVT)" on "/api/zvt/settings?vendor=global-payments".
    static std::unique_ptr<ZvtTerminalService> globalPayments(ApiClient &api, ZvtTerminalOptions options = {});
    ~ZvtTerminalService() override;

    QString id() const override { return _id; }
    QString displayName() const override { return _displayName; }

    // The cached settings unless `force` or none are cached; a failed load keeps the cache.
    QCoro::Task<ZvtSettingsSnapshot> loadSettingsSnapshot(bool force = false);
    QCoro::Task<std::optional<ZvtSettings>> loadSettings();

    QCoro::Task<bool> isSupported() override;
    QCoro::Task<bool> isConfigured() override;
    QCoro::Task<bool> initialize() override;
    QCoro::Task<PaymentTerminalResult> startSale(PaymentRequest request) override;
    void forgetServer() override;

    // Registered on a connection that is still open.
    bool isInitialized() const { return _initialized && _socket && _socket->isConnected(); }

    // The staff texts.
    QString notConfiguredText() const;
    QString bridgeFailedText() const;
    QString noAnswerText() const;

private:
    ZvtTerminalService(ApiClient &api, QString id, QString displayName, QueryList settingsQuery,
                       ZvtTerminalOptions options);
    void dropConnection();
    static PaymentTerminalResult parseCompletion(const std::optional<ZvtFrame> &end, const QString &noAnswer);

    ApiClient &_api;
    QString _id;
    QString _displayName;
    QueryList _settingsQuery;
    ZvtTerminalOptions _options;
    std::optional<ZvtSettings> _settings;
    LaterDeleted<ZvtSocket> _socket;
    bool _initialized = false;
    quint64 _serverGeneration = 0; // counts forgetServer(): loads started before it are not kept
};
