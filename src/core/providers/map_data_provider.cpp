#include "core/providers/map_data_provider.h"

#include "core/services/map_service.h"
#include "core/utils/off_ui_thread.h"

namespace {
QCoro::Task<MapDataProvider::Value> load(MapService &service, QString branchId) {
    MapData data = co_await service.getMapData(branchId);
    // The old map data goes when a poll replaces it: its thousands of seats and lines are freed
    // beside the UI thread.
    co_return sharedFreedBeside(std::move(data));
}
} // namespace

MapDataProvider::MapDataProvider(MapService &service)
    : _cache([&service](const QString &branchId) { return load(service, branchId); }) {}

QCoro::Task<MapDataProvider::Value> MapDataProvider::read(QString branchId) {
    co_return co_await _cache.read(branchId);
}
