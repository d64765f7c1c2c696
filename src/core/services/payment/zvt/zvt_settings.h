#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// A business's ZVT terminal as the backend describes it ("/api/zvt/settings").
struct ZvtSettings {
    static constexpr int defaultPort = 22000;

    bool isActive = false;
    QString host;
    qint64 port = defaultPort;
    // The reply's password, else the installation's default; absent when neither has one.
    // Kept out of every log line and never handed to a screen.
    std::optional<QString> password;

    // A host, and a port a TCP connection can use (1..65535).
    bool hasEndpoint() const;

    // Strict: a present key of the wrong type ("vendor", "currency", "mode" included) fails the
    // whole reply with JsonReadError. "port" is any number, its fraction cut off.
    static ZvtSettings fromJson(const Json &body, const std::optional<QString> &defaultPassword);
};

// The state of one provider's settings as the device settings screen shows it, in this order.
enum class ZvtSettingsStatus {
    unreachable,   // the request failed or its reply was unusable
    notConfigured, // no host, or no usable port
    inactive,      // an endpoint, "isActive" false
    active,        // an endpoint, "isActive" true
};

ZvtSettingsStatus zvtSettingsStatusOf(const ZvtSettings &settings);

// What the settings screen gets: the status, the settings without their password (absent when
// unreachable) and the error text (only when unreachable).
struct ZvtSettingsSnapshot {
    ZvtSettingsStatus status = ZvtSettingsStatus::unreachable;
    std::optional<ZvtSettings> settings;
    QString error;

    static ZvtSettingsSnapshot of(const ZvtSettings &settings);
    static ZvtSettingsSnapshot unreachable(QString error);
};
