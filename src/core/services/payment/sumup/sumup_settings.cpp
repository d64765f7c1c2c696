/*
 * Reads the backend's SumUp settings, keeps the id and the active flag, and checks the types of
 * the other keys.
 */
#include "core/services/payment/sumup/sumup_settings.h"

#include "core/utils/json_reader.h"
#include "core/utils/log.h"

SumUpSettings SumUpSettings::fromJson(const Json &body) {
    const JsonReader reader(body, QStringLiteral("SumUp settings"));
    SumUpSettings settings;
    settings.id = reader.optionalString(QStringLiteral("id"));
    // Secrets: masked in every console line from here on, never kept.
    Log::registerSecret(reader.optionalString(QStringLiteral("affiliateKey")));
    // The value is dropped; the call remains because a wrong type throws and so fails the whole
    // reply.
    reader.optionalString(QStringLiteral("merchantCode"));
    // A missing flag counts as inactive, which makes SumUpService::isAvailable() answer false.
    settings.isActive = reader.optionalBool(QStringLiteral("isActive"), false);
    if (const std::optional<QString> token = reader.nullableString(QStringLiteral("accessToken")))
        Log::registerSecret(*token);
    reader.nullableString(QStringLiteral("accessTokenExpiresAt"));
    reader.optionalBool(QStringLiteral("isOAuthConnected"), false);
    reader.optionalString(QStringLiteral("createdAt"));
    reader.optionalString(QStringLiteral("updatedAt"));
    return settings;
}
