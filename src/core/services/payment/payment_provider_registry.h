#pragma once

#include "core/services/payment/payment_terminal_provider.h"
#include "core/services/payment/viva/viva_terminal_service.h"
#include "core/services/payment/zvt/zvt_terminal_service.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class ApiClient;

// Every terminal provider of the run, one instance per id, made with the registry and kept
// until the end. The set never changes; the providers keep their own settings and connections.
class PaymentProviderRegistry {
public:
    // "viva", "viva-tap-to-pay", "zvt", "zvt-hobex", "zvt-global", in this order. The desktop has
    // no Viva.com bridge (`viva` left as it is): both Viva.com providers are unsupported there.
    PaymentProviderRegistry(ApiClient &api, ZvtTerminalOptions zvtOptions, VivaPlatform viva = {});
    // Tests: exactly these providers (a device where one kind is missing).
    explicit PaymentProviderRegistry(std::vector<std::unique_ptr<PaymentTerminalProvider>> providers);
    ~PaymentProviderRegistry();

    // The provider registered under exactly this id (case-sensitive), or nullptr ("sumup" has
    // its own service and is not here).
    PaymentTerminalProvider *get(const QString &id) const;
    QStringList ids() const; // in registration order

    // The server changed: every provider drops what it knew of the old business.
    void forgetServer();

private:
    void add(std::unique_ptr<PaymentTerminalProvider> provider);

    std::vector<std::unique_ptr<PaymentTerminalProvider>> _providers;
};
