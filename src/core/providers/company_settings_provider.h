#pragma once

#include "core/models/company_settings.h"
#include "core/utils/keyed_cache.h"

#include <QCoroTask>
#include <optional>

class ApiClient;
class ApiConfig;

// The company settings, loaded once through the shared client and kept for the run. Never fails:
// without company settings the value is none, and without a header image the address is none.
class CompanySettingsProvider {
public:
    CompanySettingsProvider(ApiClient &client, const ApiConfig &config);

    QCoro::Task<std::optional<CompanySettings>> read();
    AsyncValue<std::optional<CompanySettings>> peek() const;
    KeyedCacheSignals *notifier() const { return _cache.notifier(); }
    void invalidate();
    // Forgets the value (a change of server).
    void clear() { _cache.clear(); }

    static QCoro::Task<std::optional<CompanySettings>> load(ApiClient &client, const ApiConfig &config);

    // The header image's address from a hero-image reply: the fixed image endpoint when the reply
    // names an image (either key non-empty), otherwise none. The reply's own address is never
    // used: the image is always fetched from our backend with our headers. Throws when a key
    // holds something other than text.
    static std::optional<QString> heroImageAddress(const QString &baseUrl, const Json &heroReply);

private:
    KeyedCache<std::optional<CompanySettings>> _cache;
};
