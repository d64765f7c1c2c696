#include "core/providers/catalogue_data_provider.h"

#include "core/services/catalogue_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

namespace {
// The catalogue has no key of its own; the cache holds it under this one.
const QString catalogueKey = QStringLiteral("catalog");

QCoro::Task<CatalogueDataProvider::Value> load(CatalogueService &service) {
    CatalogueData data;
    try {
        data = co_await service.getCatalogue();
    } catch (...) {
        // Screens tell the failure in German; its technical text is kept here.
        Log::line(QStringLiteral("CatalogueDataProvider"),
                  QStringLiteral("❌ Error loading catalog: ") + exceptionText(std::current_exception()));
        throw;
    }
    co_return std::make_shared<const CatalogueData>(std::move(data));
}
} // namespace

CatalogueDataProvider::CatalogueDataProvider(CatalogueService &service)
    : _cache([&service](const QString &) { return load(service); }) {}

QCoro::Task<CatalogueDataProvider::Value> CatalogueDataProvider::read() {
    co_return co_await _cache.read(catalogueKey);
}

AsyncValue<CatalogueDataProvider::Value> CatalogueDataProvider::peek() const { return _cache.peek(catalogueKey); }
