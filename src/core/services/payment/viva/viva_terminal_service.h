#pragma once

#include "core/services/payment/payment_terminal_provider.h"
#include "core/services/payment/viva/viva_bridge.h"
#include "core/services/payment/viva/viva_settings.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class ApiClient;

// Where the Viva.com providers run: whether this device can run the terminal application at all,
// the bridge to it (none on the desktop) and the operating system's name for the staff text.
struct VivaPlatform {
    bool supported = false;
    std::shared_ptr<VivaBridge> bridge;
    QString os; // empty: this system's family ("linux", "windows", ...)
};

// The Viva.com terminal application on the same device, reached through the VivaBridge. Settings
// come from the backend and stay cached until a forced load succeeds. On the desktop the provider
// is unsupported: every sale ends at once and the checkout books the payment by hand.
class VivaTerminalService : public PaymentTerminalProvider {
    Q_OBJECT
public:
    explicit VivaTerminalService(ApiClient &api, VivaPlatform platform = {}, QObject *parent = nullptr);

    QString id() const override { return QStringLiteral("viva"); }
    QString displayName() const override { return QStringLiteral("Viva.com"); }

    // The cached settings unless `force` or none are cached; a failed load keeps the cache.
    QCoro::Task<VivaSettingsSnapshot> loadSettingsSnapshot(bool force = false);
    QCoro::Task<std::optional<VivaSettings>> loadSettings();

    QCoro::Task<bool> isSupported() override;
    QCoro::Task<bool> isConfigured() override;
    QCoro::Task<bool> initialize() override;
    QCoro::Task<PaymentTerminalResult> startSale(PaymentRequest request) override;
    void forgetServer() override;

    bool isInitialized() const { return _initialized; }
    // Device builds and tests: the platform this provider runs on (the desktop has no bridge).
    void usePlatform(VivaPlatform platform) { _platform = std::move(platform); }
    // What a further provider for the same device is made on (the settings' Tap to Pay test).
    ApiClient &apiClient() const { return _api; }
    const VivaPlatform &platform() const { return _platform; }

    // prefix ("kelvarion" when the settings carry none), "-", the order id without anything but
    // A-Z, a-z, 0-9, "_" and "-", "-", the time in milliseconds.
    static QString _buildClientTransactionId(const QString &orderId, const std::optional<QString> &prefix,
                                             qint64 nowMs);
    // The terminal application's answer to a sale. Throws JsonReadError for a status that is not text.
    static PaymentTerminalResult _parseResult(const Json &reply);

protected:
    QString osName() const;

private:
    ApiClient &_api;
    VivaPlatform _platform;
    std::optional<VivaSettings> _settings;
    bool _initialized = false;
    quint64 _serverGeneration = 0; // counts forgetServer(): loads started before it are not kept
};

// Viva.com Tap to Pay: the device itself takes the card. Needs "tapToPayEnabled" in the settings;
// every sale asks for euros on the device's reader.
class VivaTapToPayService : public VivaTerminalService {
    Q_OBJECT
public:
    using VivaTerminalService::VivaTerminalService;

    QString id() const override { return QStringLiteral("viva-tap-to-pay"); }
    QString displayName() const override { return QStringLiteral("Viva.com Tap to Pay"); }
    QCoro::Task<bool> isConfigured() override;
    QCoro::Task<PaymentTerminalResult> startSale(PaymentRequest request) override;
};
