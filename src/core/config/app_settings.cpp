/*
 * Builds the settings in layers: the JSON file first, then environment variables over it, then
 * clean-up and the token check. The order matters, because the checks must see the values that
 * finally apply. Only a complete result is returned; an unreadable or malformed file, or a bad
 * token, ends the load with an exception.
 */
#include "core/config/app_settings.h"

#include "core/utils/log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

QString AppSettings::defaultConfigFile() {
    const QString fromEnv = qEnvironmentVariable("KELVARION_CONFIG_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/config.json");
}

bool AppSettings::isValidToken(const QString &token) {
    static const QRegularExpression hex128(QStringLiteral("^[0-9a-f]{128}$"));
    return hex128.match(token).hasMatch();
}

AppSettings AppSettings::load() {
    AppSettings settings;
    settings.configFile = defaultConfigFile();

    QFile file(settings.configFile);
    // A missing file is no error, since the environment alone can supply the values; a file that
    // exists but can't be opened or parsed is one.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw AppSettingsError(QStringLiteral("Konfigurationsdatei %1 kann nicht gelesen werden.")
                                       .arg(settings.configFile));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw AppSettingsError(QStringLiteral("Konfigurationsdatei %1 ist kein gültiges JSON-Objekt.")
                                       .arg(settings.configFile));
        const QJsonObject o = doc.object();
        // A key that is absent or not a string gives an empty string, so a wrong type looks the
        // same as "not configured".
        settings.apiToken = o.value(QStringLiteral("apiToken")).toString();
        settings.developmentServerUrl = o.value(QStringLiteral("developmentServerUrl")).toString();
        settings.hostingDomain = o.value(QStringLiteral("hostingDomain")).toString();
        settings.zvtDefaultPassword = o.value(QStringLiteral("zvtDefaultPassword")).toString();
        settings.receiptPortalUrl = o.value(QStringLiteral("receiptPortalUrl")).toString();
        settings.sumUpSimulation = o.value(QStringLiteral("sumUpSimulation")).toBool(false);
        settings.receiptSigningKey = o.value(QStringLiteral("receiptSigningKey")).toString();
    }

    // An empty variable counts as unset: it can't blank out a value from the file.
    auto overrideFromEnv = [](const char *name, QString &target) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            target = value;
    };
    overrideFromEnv("KELVARION_API_TOKEN", settings.apiToken);
    overrideFromEnv("KELVARION_DEV_SERVER_URL", settings.developmentServerUrl);
    overrideFromEnv("KELVARION_HOSTING_DOMAIN", settings.hostingDomain);
    overrideFromEnv("KELVARION_ZVT_PASSWORD", settings.zvtDefaultPassword);
    overrideFromEnv("KELVARION_RECEIPT_PORTAL_URL", settings.receiptPortalUrl);
    // Any other non-empty text switches the simulation off, even when the file says true: " TRUE "
    // turns it on, "yes" turns it off, and blanks alone leave the file's value.
    const QString simulation = qEnvironmentVariable("KELVARION_SUMUP_SIMULATION").trimmed().toLower();
    if (!simulation.isEmpty())
        settings.sumUpSimulation = simulation == QLatin1String("1") || simulation == QLatin1String("true");
    overrideFromEnv("KELVARION_RECEIPT_SIGNING_KEY", settings.receiptSigningKey);
    // Runs after the overrides so that it covers both sources; "portal//" becomes "portal".
    while (settings.receiptPortalUrl.endsWith(QLatin1Char('/')))
        settings.receiptPortalUrl.chop(1);

    // Tested apart from the format, so that a missing token gets a text naming the file and the
    // variable to set.
    if (settings.apiToken.isEmpty())
        throw AppSettingsError(
            QStringLiteral("Kein API-Token konfiguriert. Bitte \"apiToken\" in %1 oder "
                           "KELVARION_API_TOKEN setzen.")
                .arg(settings.configFile));
    if (!isValidToken(settings.apiToken))
        throw AppSettingsError(QStringLiteral(
            "Das API-Token ist ungültig: erwartet werden genau 128 Zeichen 0-9 und a-f."));

    // Registered before the settings are handed out, so no caller can log these values ahead of
    // it.
    Log::registerSecret(settings.apiToken);
    Log::registerSecret(settings.receiptSigningKey);
    return settings;
}
