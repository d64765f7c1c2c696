#include "core/providers/catalog_data_provider.h"

#include "core/services/catalog_service.h"

namespace {
// The catalogue has no key of its own; the cache holds it under this one.
const QString catalogKey = QStringLiteral("catalog");

QCoro::Task<CatalogDataProvider::Value> load(CatalogService &service) {
    CatalogData data = co_await service.getCatalog();
    co_return std::make_shared<const CatalogData>(std::move(data));
}
} // namespace

CatalogDataProvider::CatalogDataProvider(CatalogService &service)
    : _cache([&service](const QString &) { return load(service); }) {}

QCoro::Task<CatalogDataProvider::Value> CatalogDataProvider::read() {
    co_return co_await _cache.read(catalogKey);
}

AsyncValue<CatalogDataProvider::Value> CatalogDataProvider::peek() const { return _cache.peek(catalogKey); }
