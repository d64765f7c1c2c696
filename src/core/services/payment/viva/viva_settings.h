#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// The business's Viva.com settings as the backend describes them ("/api/viva/settings").
struct VivaSettings {
    bool isActive = false;
    std::optional<QString> merchantId;
    std::optional<QString> terminalId;
    std::optional<QString> sourceTerminalId;
    std::optional<QString> clientTransactionPrefix;
    QString currency = QStringLiteral("EUR");
    QString mode = QStringLiteral("production");
    bool tapToPayEnabled = false;

    // A terminal id or a source terminal id that is not empty.
    bool hasTerminal() const;

    // Strict: a present key of the wrong type fails the whole reply with JsonReadError.
    static VivaSettings fromJson(const Json &body);
};

// The state of the Viva.com settings as the device settings screen shows it, in this order.
enum class VivaSettingsStatus {
    unreachable,   // the request failed or its reply was unusable
    notConfigured, // neither a merchant id nor a terminal
    inactive,      // "isActive" false
    active,        // "isActive" true
};

VivaSettingsStatus vivaSettingsStatusOf(const VivaSettings &settings);

// The status, the settings (absent when unreachable) and the error text (only when unreachable).
struct VivaSettingsSnapshot {
    VivaSettingsStatus status = VivaSettingsStatus::unreachable;
    std::optional<VivaSettings> settings;
    QString error;

    static VivaSettingsSnapshot of(const VivaSettings &settings);
    static VivaSettingsSnapshot unreachable(QString error);
};
