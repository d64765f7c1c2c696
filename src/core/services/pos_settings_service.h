#pragma once

#include "core/models/pos_settings.h"

#include <QCoroTask>
#include <QObject>

class ApiClient;
class ApiConfig;

// Loads a branch's POS settings on an ApiClient of its own. Never fails: whatever goes wrong
// gives the fallback settings (kitchen monitor on), so an unreachable backend still leaves sent
// orders somewhere staff can see them.
class POSSettingsService : public QObject {
    Q_OBJECT
public:
    explicit POSSettingsService(const ApiConfig &config, QObject *parent = nullptr);

    // `branchId` bare or with "/branch/".
    QCoro::Task<POSSettings> loadSettings(QString branchId);

    ApiClient &client() { return *_client; }

private:
    ApiClient *_client;
};
