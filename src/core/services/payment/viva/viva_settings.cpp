/*
 * Turns the backend's JSON into a VivaSettings value, with defaults for missing keys, and grades
 * it for display. The snapshot pairs that grade with the settings, or carries an error text when
 * no settings could be loaded.
 */
#include "core/services/payment/viva/viva_settings.h"

#include "core/utils/json_reader.h"
#include "core/utils/optional_text.h"

namespace {
} // namespace

bool VivaSettings::hasTerminal() const { return hasText(terminalId) || hasText(sourceTerminalId); }

VivaSettings VivaSettings::fromJson(const Json &body) {
    const JsonReader reader(body, QStringLiteral("Viva.com settings"));
    VivaSettings settings;
    settings.isActive = reader.optionalBool(QStringLiteral("isActive"), false);
    settings.merchantId = reader.nullableString(QStringLiteral("merchantId"));
    settings.terminalId = reader.nullableString(QStringLiteral("terminalId"));
    settings.sourceTerminalId = reader.nullableString(QStringLiteral("sourceTerminalId"));
    settings.clientTransactionPrefix = reader.nullableString(QStringLiteral("clientTransactionPrefix"));
    settings.currency = reader.optionalString(QStringLiteral("currency"), QStringLiteral("EUR"));
    settings.mode = reader.optionalString(QStringLiteral("mode"), QStringLiteral("production"));
    settings.tapToPayEnabled = reader.optionalBool(QStringLiteral("tapToPayEnabled"), false);
    return settings;
}

VivaSettingsStatus vivaSettingsStatusOf(const VivaSettings &settings) {
    // Active does not mean ready for a sale: a merchant id alone with isActive true is graded
    // active, while VivaTerminalService::isConfigured also demands a terminal.
    if (!hasText(settings.merchantId) && !settings.hasTerminal())
        return VivaSettingsStatus::notConfigured;
    return settings.isActive ? VivaSettingsStatus::active : VivaSettingsStatus::inactive;
}

VivaSettingsSnapshot VivaSettingsSnapshot::of(const VivaSettings &settings) {
    VivaSettingsSnapshot snapshot;
    snapshot.status = vivaSettingsStatusOf(settings);
    snapshot.settings = settings;
    return snapshot;
}

VivaSettingsSnapshot VivaSettingsSnapshot::unreachable(QString error) {
    // Status keeps its default of unreachable and settings stays empty, so only the error has to
    // be filled in.
    VivaSettingsSnapshot snapshot;
    snapshot.error = std::move(error);
    return snapshot;
}
