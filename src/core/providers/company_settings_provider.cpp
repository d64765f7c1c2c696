/*
 * Builds the company settings from two requests made one after the other: the settings object
 * first, then the hero-image reply, whose outcome is written into that object before it is parsed.
 * A failure of the settings request or of the parsing is logged and becomes none; a failure of the
 * image request is logged and costs only the image. Since none is a value like any other, the
 * cache keeps it too.
 */
#include "core/providers/company_settings_provider.h"

#include "core/config/api_config.h"
#include "core/network/api_client.h"
#include "core/utils/exception_text.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"

namespace {
const QString companySettingsProviderComponent = QStringLiteral("CompanySettingsProvider");
const QString onlyKey = QStringLiteral("company");
} // namespace

// The loader holds both references, so client and config must outlive this provider.
CompanySettingsProvider::CompanySettingsProvider(ApiClient &client, const ApiConfig &config)
    : _cache([&client, &config](const QString &) { return load(client, config); }) {}

QCoro::Task<std::optional<CompanySettings>> CompanySettingsProvider::read() {
    return _cache.read(onlyKey);
}

AsyncValue<std::optional<CompanySettings>> CompanySettingsProvider::peek() const {
    return _cache.peek(onlyKey);
}

void CompanySettingsProvider::invalidate() { _cache.invalidate(onlyKey); }

std::optional<QString> CompanySettingsProvider::heroImageAddress(const QString &baseUrl,
                                                                 const Json &heroReply) {
    if (!heroReply.is_object())
        return std::nullopt;
    // Both keys are read before either is tested, so a wrong type in one throws even if the other
    // names an image. With only headerResourceId "r1" the result is baseUrl +
    // "/api/pos/hero-image/image".
    const JsonReader r(heroReply, QStringLiteral("hero image"));
    const QString url = r.nullableString(QStringLiteral("heroImageUrl")).value_or(QString());
    const QString resource = r.nullableString(QStringLiteral("headerResourceId")).value_or(QString());
    if (url.isEmpty() && resource.isEmpty())
        return std::nullopt;
    return baseUrl + QStringLiteral("/api/pos/hero-image/image");
}

QCoro::Task<std::optional<CompanySettings>> CompanySettingsProvider::load(ApiClient &client,
                                                                          const ApiConfig &config) {
    // Lives outside the try blocks because all three steps work on it.
    Json settings;
    try {
        const HttpReply reply = co_await client.get(QStringLiteral("/api/pos/company-settings"));
        // A null reply means there are no settings; unlike a reply of another wrong shape, it is
        // not logged.
        if (reply.data.is_null())
            co_return std::nullopt;
        if (!reply.data.is_object())
            throw JsonReadError(QStringLiteral("company settings: expected an object"));
        settings = reply.data;
        settings["heroImageUrl"] = nullptr; // only the hero-image endpoint decides
    } catch (...) {
        Log::line(companySettingsProviderComponent, QStringLiteral("Error loading company settings: ") +
                                 exceptionText(std::current_exception()));
        co_return std::nullopt;
    }

    // Caught on its own: heroImageUrl is already null here, so the settings go on without an
    // image.
    try {
        const HttpReply hero = co_await client.get(QStringLiteral("/api/pos/hero-image"));
        if (const auto address = heroImageAddress(config.baseUrl(), hero.data))
            settings["heroImageUrl"] = address->toStdString();
    } catch (...) {
        Log::line(companySettingsProviderComponent, QStringLiteral("Error loading hero image: ") +
                                 exceptionText(std::current_exception()));
    }

    // Parsed last, so that the image address is already in place.
    try {
        co_return CompanySettings::fromJson(settings);
    } catch (...) {
        Log::line(companySettingsProviderComponent, QStringLiteral("Error loading company settings: ") +
                                 exceptionText(std::current_exception()));
        co_return std::nullopt;
    }
}
