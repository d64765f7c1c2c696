/*
 * Holds the terminal providers in a list filled at construction and finds them by the id each one
 * reports. The registry keeps ownership: a lookup hands out a plain pointer that must not outlive
 * it.
 */
#include "core/services/payment/payment_provider_registry.h"

PaymentProviderRegistry::PaymentProviderRegistry(ApiClient &api, ZvtTerminalOptions zvtOptions, VivaPlatform viva) {
    add(std::make_unique<VivaTerminalService>(api, viva));
    add(std::make_unique<VivaTapToPayService>(api, viva));
    add(std::make_unique<ZvtTerminalService>(api, zvtOptions));
    add(ZvtTerminalService::hobex(api, zvtOptions));
    add(ZvtTerminalService::globalPayments(api, zvtOptions));
}

// No entry may be null, since the lookups and forgetServer() dereference each one unchecked.
PaymentProviderRegistry::PaymentProviderRegistry(std::vector<std::unique_ptr<PaymentTerminalProvider>> providers)
    : _providers(std::move(providers)) {}

PaymentProviderRegistry::~PaymentProviderRegistry() = default;

void PaymentProviderRegistry::add(std::unique_ptr<PaymentTerminalProvider> provider) {
    _providers.push_back(std::move(provider));
}

PaymentTerminalProvider *PaymentProviderRegistry::get(const QString &id) const {
    // Searched in registration order, so of two providers with the same id only the first is ever
    // found.
    for (const auto &provider : _providers) {
        if (provider->id() == id)
            return provider.get();
    }
    return nullptr;
}

QStringList PaymentProviderRegistry::ids() const {
    QStringList ids;
    for (const auto &provider : _providers)
        ids.append(provider->id());
    return ids;
}

void PaymentProviderRegistry::forgetServer() {
    for (const auto &provider : _providers)
        provider->forgetServer();
}
