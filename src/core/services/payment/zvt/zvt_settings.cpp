/*
 * Reads a ZVT terminal's settings from the backend's JSON, grades them for display and prepares
 * the password-free copy for the screen.
 */
#include "core/services/payment/zvt/zvt_settings.h"

#include "core/utils/json_reader.h"

// The port is held in 64 bits so that a value such as 70000 can be rejected here; cut to 16 bits
// it would pass as 4464.
bool ZvtSettings::hasEndpoint() const { return !host.isEmpty() && port > 0 && port <= 65535; }

ZvtSettings ZvtSettings::fromJson(const Json &body, const std::optional<QString> &defaultPassword) {
    const JsonReader reader(body, QStringLiteral("ZVT settings"));
    ZvtSettings settings;
    settings.isActive = reader.optionalBool(QStringLiteral("isActive"), false);
    // The result is dropped on purpose: the read is there for its type check, as with "currency"
    // and "mode" below.
    reader.nullableString(QStringLiteral("vendor"));
    settings.host = reader.optionalString(QStringLiteral("host"));
    settings.port = reader.optionalTruncatedInt(QStringLiteral("port"), defaultPort);
    settings.password = reader.nullableString(QStringLiteral("password"));
    if (!settings.password)
        settings.password = defaultPassword;
    reader.nullableString(QStringLiteral("currency"));
    reader.nullableString(QStringLiteral("mode"));
    return settings;
}

ZvtSettingsStatus zvtSettingsStatusOf(const ZvtSettings &settings) {
    // The endpoint is tested first, so active settings without a host still count as
    // notConfigured.
    if (!settings.hasEndpoint())
        return ZvtSettingsStatus::notConfigured;
    return settings.isActive ? ZvtSettingsStatus::active : ZvtSettingsStatus::inactive;
}

ZvtSettingsSnapshot ZvtSettingsSnapshot::of(const ZvtSettings &settings) {
    ZvtSettingsSnapshot snapshot;
    snapshot.status = zvtSettingsStatusOf(settings);
    snapshot.settings = settings;
    // Clears only the snapshot's copy; the caller's settings keep their password.
    snapshot.settings->password.reset();
    return snapshot;
}

ZvtSettingsSnapshot ZvtSettingsSnapshot::unreachable(QString error) {
    ZvtSettingsSnapshot snapshot;
    snapshot.error = std::move(error);
    return snapshot;
}
