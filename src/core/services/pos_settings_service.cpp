/*
 * Builds the settings query from the branch id, awaits a single GET and parses the reply. A status
 * other than 200 and a reply that cannot be parsed take the same road as a failed request: through
 * the catch block to the fallback settings.
 */
#include "core/services/pos_settings_service.h"

#include "core/network/api_client.h"
#include "core/network/app_error.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"

#include <QUrl>

namespace {
const QString posSettingsServiceComponent = QStringLiteral("POSSettingsService");
}

POSSettingsService::POSSettingsService(const ApiConfig &config, QObject *parent)
    : QObject(parent), _client(new ApiClient(config, this)) {}

QCoro::Task<POSSettings> POSSettingsService::loadSettings(QString branchId) {
    Log::line(posSettingsServiceComponent, QStringLiteral("Loading settings for branchId: ") + branchId);
    // Both forms of the id end up the same: "b7" and "/branch/b7" are each sent as "/branch/b7".
    const QString qualified = branchId.startsWith(Ids::branchPrefix)
                                  ? branchId
                                  : Ids::branchPrefix + branchId;
    // The backend expects the slashes of the id as they are; anything else that could end the
    // query value early ("&", "#", blanks) is encoded.
    const QString path = QStringLiteral("/api/pos/settings?branchId=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(qualified, "/"));
    try {
        const HttpReply reply = co_await _client->get(path);
        // Thrown inside the try, so a 404 is logged below and ends in the fallback instead of
        // reaching the caller.
        if (reply.statusCode != 200)
            throw ServiceError(QStringLiteral("Failed to load POS settings: %1").arg(reply.statusCode), reply.statusCode);
        POSSettings settings = POSSettings::fromJson(reply.data);
        Log::line(posSettingsServiceComponent, QStringLiteral("✅ Loaded settings: monitorEnabled=") +
                                 (settings.monitorEnabled ? QStringLiteral("true") : QStringLiteral("false")));
        // Success leaves here; the lines after the catch block run only when something was thrown.
        co_return settings;
    } catch (...) {
        Log::line(posSettingsServiceComponent, QStringLiteral("❌ Error loading settings: ") +
                                 exceptionText(std::current_exception()));
    }
    Log::line(posSettingsServiceComponent, QStringLiteral("Using fallback defaults (monitor enabled)"));
    // The fallback gets the id as the caller wrote it, not the prefixed form used in the query.
    co_return POSSettings::fallback(branchId);
}
