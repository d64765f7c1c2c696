/*
 * Requests the whole catalog, has the reply parsed away from the calling thread and returns the
 * finished data. An exception from the request or the parse passes straight to the awaiting
 * caller, so the closing log line stands for a complete load.
 */
#include "core/services/catalog_service.h"

#include "core/config/api_config.h"
#include "core/network/plain_http_client.h"
#include "core/utils/log.h"
#include "core/utils/off_ui_thread.h"

namespace {
const QString catalogServiceComponent = QStringLiteral("CatalogService");
const QString catalogPath = QStringLiteral("/api/pos/catalog");
} // namespace

QCoro::Task<CatalogData> CatalogService::getCatalog() {
    Log::line(catalogServiceComponent, QStringLiteral("Fetching catalog from: ") + _config.baseUrl() + catalogPath);
    QByteArray body = co_await _http.getBody(catalogPath, QStringLiteral("load catalog"));
    // The bytes move into the lambda, so the parse owns its input and needs nothing from this
    // coroutine's frame.
    auto read = [body = std::move(body)] { return CatalogData::fromJson(JsonDocument::parse(body).root()); };
    CatalogData data = co_await readOffUiThread(std::move(read));
    Log::line(catalogServiceComponent, QStringLiteral("Loaded %1 categories, %2 products, %3 meta-categories, %4 sides")
                             .arg(data.categories.size())
                             .arg(data.products.size())
                             .arg(data.metaCategories.size())
                             .arg(data.sides.size()));
    co_return data;
}
