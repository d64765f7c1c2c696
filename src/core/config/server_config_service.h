#pragma once

#include "core/network/app_error.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class PreferencesStore;

// The outcome of a reachability check of a server address.
struct ServerValidationResult {
    bool success = false;
    QString url;     // the normalised address probed (the input unchanged on a transport failure)
    QString message; // German text for the user
};

// A write to the preferences store did not reach the disk.
class StorageError : public AppError {
public:
    using AppError::AppError;
};

// Keeps the address of the business's backend in the preferences store ("server_url"), checks
// that a server answers there and wipes the device's other local data on a change of server.
// The reads are virtual so tests can stand in a slow or failing store.
class ServerConfigService {
public:
    static inline const QString serverUrlKey = QStringLiteral("server_url");
    // What a change of server keeps: the address itself, the network printer and the device lock.
    static const QStringList keptOnServerChange;
    static constexpr std::chrono::milliseconds defaultProbeLimit{10000};

    explicit ServerConfigService(PreferencesStore &store,
                                 std::chrono::milliseconds probeLimit = defaultProbeLimit);
    virtual ~ServerConfigService() = default;

    virtual QCoro::Task<std::optional<QString>> getServerUrl();
    virtual QCoro::Task<bool> isConfigured();
    // Store writes that fail throw StorageError.
    QCoro::Task<> setServerUrl(QString address);
    QCoro::Task<> clearServerUrl();
    // Removes every key but the kept ones, then stores the normalised address; returns it.
    QCoro::Task<QString> resetForServerChange(QString address);

    // Never throws. Probes "/api/health", then "/api", with a client of its own that sends no
    // authorisation: the address may belong to anybody until it has answered.
    QCoro::Task<ServerValidationResult> validateServerUrl(QString typed);

    static QString normalizeUrl(const QString &text);

private:
    PreferencesStore &_store;
    std::chrono::milliseconds _probeLimit;
};
