#pragma once

#include "core/models/map_data.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// Loads the map data of a branch through the shared client. The branch id travels as the caller
// has it (bare key or prefixed), percent-encoded as a query value.
class MapService {
public:
    explicit MapService(ApiClient &api) : _api(api) {}

    // Every failure (transport, status, a reply that does not read) is logged and rethrown as it is.
    QCoro::Task<MapData> getMapData(QString branchId);

private:
    ApiClient &_api;
};
