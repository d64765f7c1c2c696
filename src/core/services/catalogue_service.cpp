/*
 * Loads the catalogue in two awaited steps, first the request and then the parse on another
 * thread, and logs before and after. Nothing is cached here, so each call sends a new request.
 */
#include "core/services/catalogue_service.h"

#include "core/config/api_config.h"
#include "core/network/plain_http_client.h"
#include "core/utils/log.h"
#include "core/utils/off_ui_thread.h"

namespace {
const QString catalogueServiceComponent = QStringLiteral("CatalogService");
const QString cataloguePath = QStringLiteral("/api/pos/catalog");
} // namespace

QCoro::Task<CatalogueData> CatalogueService::getCatalogue() {
    Log::line(catalogueServiceComponent, QStringLiteral("Fetching catalog from: ") + _config.baseUrl() + cataloguePath);
    QByteArray body = co_await _http.getBody(cataloguePath, QStringLiteral("load catalog"));
    auto read = [body = std::move(body)] { return CatalogueData::fromJson(JsonDocument::parse(body).root()); };
    CatalogueData data = co_await readOffUiThread(std::move(read));
    // Each arg call fills the lowest marker left, so the calls must follow the order of the text:
    // 3 categories and 40 products begin "Loaded 3 categories, 40 products".
    Log::line(catalogueServiceComponent, QStringLiteral("Loaded %1 categories, %2 products, %3 meta-categories, %4 sides")
                             .arg(data.categories.size())
                             .arg(data.products.size())
                             .arg(data.metaCategories.size())
                             .arg(data.sides.size()));
    co_return data;
}
