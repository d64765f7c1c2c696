/*
 * Sends each clock-in or clock-out as one JSON POST and turns the reply into a result or an
 * exception. Both methods build a body and pass it to post(), which logs status and raw body but
 * judges neither. The status check follows in the method itself, and anything but 200 ends in
 * failWith(), which always throws. Only clock-in reads a successful reply, for the id that the
 * later clock-out has to send back.
 */
#include "core/services/time_tracking_service.h"

#include "core/network/app_error.h"
#include "core/network/plain_http_client.h"
#include "core/utils/json.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"

namespace {
const QString timeTrackingServiceComponent = QStringLiteral("TimeTrackingService");

// Path and body come by value, so the coroutine frame owns them while the request is awaited.
QCoro::Task<HttpReply> post(PlainHttpClient &http, QString path, Json body) {
    const HttpReply reply = co_await http.request("POST", path, JsonText::dump(body));
    Log::line(timeTrackingServiceComponent, QStringLiteral("Response status: %1").arg(reply.statusCode));
    Log::line(timeTrackingServiceComponent, QStringLiteral("Response body: ") + QString::fromUtf8(reply.body));
    co_return reply;
}

// The failure of a reply other than 200. The body must be JSON (a body that is not fails with the
// decoder's error); its "error" text, when it is one, is the message.
[[noreturn]] void failWith(const HttpReply &reply, const QString &fallback) {
    const Json body = JsonText::parse(reply.body);
    if (body.is_object()) {
        // {"error":"X"} fails with "X"; an object without the field, {"error":5} or a JSON array
        // falls through to the fallback.
        const auto error = body.find("error");
        if (error != body.end() && error->is_string())
            throw ServiceError(QString::fromStdString(error->get<std::string>()));
    }
    throw ServiceError(fallback);
}
} // namespace

QCoro::Task<QString> TimeTrackingService::clockIn(QString branchId, QString staffId) {
    Log::line(timeTrackingServiceComponent, QStringLiteral("🕐 Clocking in: staffId=") + staffId + QStringLiteral(", branchId=") + branchId);
    Json body = Json::object();
    body["staffId"] = staffId.toStdString();
    body["branchId"] = branchId.toStdString();
    const HttpReply reply = co_await post(_http, clockInPath, std::move(body));
    // Checked before the id is read, so a refusal is reported with its own text and not as a reply
    // lacking an id.
    if (reply.statusCode != 200)
        failWith(reply, QStringLiteral("Failed to clock in"));
    const Json data = JsonText::parse(reply.body);
    const QString id = JsonReader(data, QStringLiteral("clock-in reply")).requireString(QStringLiteral("timeEntryId"));
    Log::line(timeTrackingServiceComponent, QStringLiteral("✅ Clocked in successfully: ") + id);
    co_return id;
}

QCoro::Task<> TimeTrackingService::clockOut(QString timeEntryId, int breakMinutes) {
    Log::line(timeTrackingServiceComponent, QStringLiteral("🕐 Clocking out: timeEntryId=") + timeEntryId +
                             QStringLiteral(", breakMinutes=%1").arg(breakMinutes));
    Json body = Json::object();
    body["timeEntryId"] = timeEntryId.toStdString();
    body["breakMinutes"] = breakMinutes;
    const HttpReply reply = co_await post(_http, clockOutPath, std::move(body));
    // The body of a 200 is not parsed here, so an empty one counts as clocked out too.
    if (reply.statusCode != 200)
        failWith(reply, QStringLiteral("Failed to clock out"));
    Log::line(timeTrackingServiceComponent, QStringLiteral("✅ Clocked out successfully"));
}
