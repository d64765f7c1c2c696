#include "core/config/server_config_service.h"

#include "core/network/network_transfer.h"
#include "core/utils/preferences_store.h"
#include "core/utils/signal_wait.h"

#include <QNetworkAccessManager>

const QStringList ServerConfigService::keptOnServerChange = {
    QStringLiteral("server_url"), QStringLiteral("printer_ip"), QStringLiteral("printer_port"),
    QStringLiteral("printer_model"), QStringLiteral("device_lock_after_checkout")};

namespace {
const QString reachedMessage = QStringLiteral("Server erfolgreich verbunden");
const QString unreachableMessage = QStringLiteral("Server nicht erreichbar");

bool isSuccessStatus(int status) { return status >= 200 && status < 300; }

// The failure text of a probe that got no usable answer.
QString failureText(const TransferResult &result, std::chrono::milliseconds limit) {
    if (result.reply)
        return QStringLiteral("HTTP-Status %1").arg(result.reply->statusCode);
    if (result.timeout != TransferTimeout::None)
        return QStringLiteral("Zeitüberschreitung nach %1 s").arg(limit.count() / 1000.0);
    return result.errorText.isEmpty() ? QStringLiteral("Unbekannter Netzwerkfehler") : result.errorText;
}
} // namespace

ServerConfigService::ServerConfigService(PreferencesStore &store, std::chrono::milliseconds probeLimit)
    : _store(store), _probeLimit(probeLimit) {}

QString ServerConfigService::normalizeUrl(const QString &text) {
    QString url = text.trimmed();
    // One trailing slash goes before the scheme is added, so that an empty input stays the bare
    // scheme "https://" (which then fails the probe) instead of "https:/".
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    // Case-sensitive on purpose: "HTTPS://x" is not taken for a scheme.
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        url.prepend(QStringLiteral("https://"));
    return url;
}

QCoro::Task<std::optional<QString>> ServerConfigService::getServerUrl() {
    co_return _store.getString(serverUrlKey);
}

QCoro::Task<bool> ServerConfigService::isConfigured() {
    const std::optional<QString> url = _store.getString(serverUrlKey);
    co_return url && !url->isEmpty();
}

QCoro::Task<> ServerConfigService::setServerUrl(QString address) {
    if (!_store.setString(serverUrlKey, normalizeUrl(address)))
        throw StorageError(QStringLiteral("Server-Adresse konnte nicht gespeichert werden"));
    co_return;
}

QCoro::Task<> ServerConfigService::clearServerUrl() {
    if (!_store.remove(serverUrlKey))
        throw StorageError(QStringLiteral("Server-Adresse konnte nicht entfernt werden"));
    co_return;
}

QCoro::Task<QString> ServerConfigService::resetForServerChange(QString address) {
    const QString normalized = normalizeUrl(address);
    for (const QString &key : _store.keys()) {
        if (keptOnServerChange.contains(key))
            continue;
        if (!_store.remove(key))
            throw StorageError(QStringLiteral("Lokale Daten konnten nicht entfernt werden"));
    }
    if (!_store.setString(serverUrlKey, normalized))
        throw StorageError(QStringLiteral("Server-Adresse konnte nicht gespeichert werden"));
    co_return normalized;
}

QCoro::Task<ServerValidationResult> ServerConfigService::validateServerUrl(QString typed) {
    const QString normalized = normalizeUrl(typed);
    // No base address, no default headers. Released later, not with this frame: a probe that
    // times out is aborted, and the abort resumes this coroutine from inside the reply, which
    // the manager would otherwise delete under the running abort.
    const LaterDeleted<QNetworkAccessManager> network(new QNetworkAccessManager);
    const TransferLimits limits{_probeLimit, _probeLimit, std::nullopt};
    const auto probe = [&](const QString &path) {
        return transfer(*network, QNetworkRequest(joinUrl(normalized, path)), "GET", {}, limits);
    };

    const TransferResult health = co_await probe(QStringLiteral("/api/health"));
    if (health.reply && isSuccessStatus(health.reply->statusCode)) {
        if (health.reply->statusCode == 200)
            co_return ServerValidationResult{true, normalized, reachedMessage};
        co_return ServerValidationResult{false, normalized, unreachableMessage};
    }

    const TransferResult api = co_await probe(QStringLiteral("/api"));
    if (api.reply && (api.reply->statusCode == 200 || api.reply->statusCode == 404))
        co_return ServerValidationResult{true, normalized, reachedMessage};
    if (api.reply && isSuccessStatus(api.reply->statusCode))
        co_return ServerValidationResult{false, normalized, unreachableMessage};
    co_return ServerValidationResult{false, typed,
                                     QStringLiteral("Verbindungsfehler: ") + failureText(api, _probeLimit)};
}
