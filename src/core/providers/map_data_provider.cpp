#include "core/providers/map_data_provider.h"

#include "core/services/map_service.h"

namespace {
QCoro::Task<MapDataProvider::Value> load(MapService &service, QString branchId) {
    MapData data = co_await service.getMapData(branchId);
    co_return std::make_shared<const MapData>(std::move(data));
}
} // namespace

MapDataProvider::MapDataProvider(MapService &service)
    : _cache([&service](const QString &branchId) { return load(service, branchId); }) {}

QCoro::Task<MapDataProvider::Value> MapDataProvider::read(QString branchId) {
    co_return co_await _cache.read(branchId);
}
