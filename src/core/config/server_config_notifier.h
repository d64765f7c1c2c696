#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class ApiConfig;
class ServerConfigService;

struct ServerConfigState {
    bool isConfigured = false;
    std::optional<QString> serverUrl;
};

// Whether a server is configured and which one. Starts "not configured" and reads the store at
// once without making anybody wait; the router follows configuredChanged, which fires only when
// the flag flips (a new address alone does not restart navigation).
class ServerConfigNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppServices")
    Q_PROPERTY(bool isConfigured READ isConfigured NOTIFY configuredChanged)
    Q_PROPERTY(QString serverUrl READ serverUrlText NOTIFY serverUrlChanged)
public:
    struct Limits {
        std::chrono::milliseconds isConfigured{5000};
        std::chrono::milliseconds serverUrl{5000};
    };

    ServerConfigNotifier(ServerConfigService &service, ApiConfig &apiConfig, Limits limits,
                         QObject *parent = nullptr);
    ServerConfigNotifier(ServerConfigService &service, ApiConfig &apiConfig,
                         QObject *parent = nullptr)
        : ServerConfigNotifier(service, apiConfig, Limits{}, parent) {}

    ServerConfigState state() const { return _state; }
    bool isConfigured() const { return _state.isConfigured; }
    std::optional<QString> serverUrl() const { return _state.serverUrl; }
    QString serverUrlText() const { return _state.serverUrl.value_or(QString()); }
    bool initialLoadDone() const { return _initialLoadDone; }
    ServerConfigService &service() { return _service; }

    // Callers pass the normalised address of a successful validation. Storage errors propagate.
    QCoro::Task<> setServerUrl(QString address);
    QCoro::Task<> clearServerUrl();
    // A change of server from a running session: wipes the local data of the old server (keeping
    // the device's own settings), stores and uses the new address, and tells every holder of
    // server data to drop it. Returns the normalised address.
    QCoro::Task<QString> changeServer(QString validatedAddress);

signals:
    void stateChanged();
    void configuredChanged(bool configured);
    void serverUrlChanged();
    // The address in use now belongs to another (or no) server: data of the old one must go.
    void serverChanged();

private:
    QCoro::Task<> initialLoad();
    void setState(ServerConfigState state);

    ServerConfigService &_service;
    ApiConfig &_apiConfig;
    Limits _limits;
    ServerConfigState _state;
    bool _initialLoadDone = false;
};
