#include "core/services/map_service.h"

#include "core/network/api_client.h"
#include "core/utils/exception_text.h"
#include "core/utils/off_ui_thread.h"
#include "core/utils/log.h"

namespace {
const QString mapServiceComponent = QStringLiteral("MapService");
const QString mapDataPath = QStringLiteral("/api/pos/map-data");
} // namespace

QCoro::Task<MapData> MapService::getMapData(QString branchId) {
    try {
        QueryList query; // GCC 12 cannot take a braced list inside a coroutine's co_await expression
        query.append({QStringLiteral("branchId"), branchId});
        ApiClient::Options options;
        options.readBodyItself = true; // read beside the UI thread at every poll: no tree of it
        HttpReply reply = co_await _api.get(mapDataPath, query, options);
        // The read is made outside the await: GCC 12 mishandles temporaries inside one.
        auto read = [body = std::move(reply.body)] { return MapData::fromBody(body); };
        co_return co_await readOffUiThread(std::move(read));
    } catch (...) {
        Log::line(mapServiceComponent, QStringLiteral("❌ Error fetching map data: ") + exceptionText(std::current_exception()));
        // C++ exceptions carry no stack; the line names where the failure surfaced instead.
        Log::line(mapServiceComponent, QStringLiteral("Stack trace: MapService::getMapData"));
        throw;
    }
}
