#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// Installation settings that must never be literals in the source: the API bearer token, the
// development server address (used while no server is configured), the vendor hosting domain,
// the default ZVT terminal password (six digits, used when the backend's terminal settings carry
// none) and the receipt signing key (shared with the backend, which checks the digital receipt
// links signed with it). They come from a JSON config file and environment variables (the
// environment wins):
//   $KELVARION_CONFIG_FILE, else <app config dir>/config.json:
//     { "apiToken": "...", "developmentServerUrl": "...", "hostingDomain": "...",
//       "zvtDefaultPassword": "...", "sumUpSimulation": false, "receiptSigningKey": "..." }
//   $KELVARION_API_TOKEN, $KELVARION_DEV_SERVER_URL, $KELVARION_HOSTING_DOMAIN,
//   $KELVARION_ZVT_PASSWORD, $KELVARION_SUMUP_SIMULATION ("1" or "true" turns it on),
//   $KELVARION_RECEIPT_SIGNING_KEY
// None of them is ever logged.
struct AppSettings {
    QString apiToken;
    QString developmentServerUrl;
    QString hostingDomain;
    QString receiptPortalUrl;   // the companion app's receipt portal, without a trailing "/"
    QString zvtDefaultPassword; // empty: none configured (ZVT terminals then need one from the backend)
    // The desktop has no SumUp card reader: only a development or demo installation may let SumUp
    // payments be approved by a simulation. Off everywhere else, so a real till never books a
    // SumUp payment that no reader took.
    bool sumUpSimulation = false;
    QString receiptSigningKey;  // empty: none configured (digital receipt links cannot be shared)
    QString configFile; // where the file values came from (for error texts)

    static QString defaultConfigFile();
    // Reads file and environment. Throws AppSettingsError with a German text naming what is
    // wrong when the token is missing or malformed.
    static AppSettings load();

    static bool isValidToken(const QString &token); // exactly 128 lowercase hex characters
};

class AppSettingsError : public std::runtime_error {
public:
    explicit AppSettingsError(const QString &message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    QString message() const { return _message; }

private:
    QString _message;
};
