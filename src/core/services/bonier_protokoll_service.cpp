/*
 * Fetches a seat's log entries with a single GET and converts the reply into BonierEntry values.
 * Request, parsing and conversion share one try block, so a failure in any of them is logged once
 * and then reaches the caller.
 */
#include "core/services/bonier_protokoll_service.h"

#include "core/models/model_json.h"
#include "core/network/api_client.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

namespace {
const QString bonierProtokollServiceComponent = QStringLiteral("BonierProtokollService");

// These words go into the query as well as the log, so changing them changes the request.
QString bonierFlag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

// The strings are taken by value so that the coroutine owns them: seatId is read again after the
// request has suspended, when a caller's temporary could be gone.
QCoro::Task<QList<BonierEntry>> BonierProtokollService::getEntriesForSeat(QString seatId, bool activeOnly,
                                                                         QString branchId, bool sinceLastClosing) {
    Log::line(bonierProtokollServiceComponent, QStringLiteral("Fetching entries for seat: %1 (activeOnly: %2, sinceLastClosing: %3)")
                             .arg(seatId, bonierFlag(activeOnly), bonierFlag(sinceLastClosing)));
    try {
        QueryList query; // GCC 12 cannot take a braced list inside a coroutine's co_await expression
        query.append({QStringLiteral("seatId"), seatId});
        query.append({QStringLiteral("activeOnly"), bonierFlag(activeOnly)});
        query.append({QStringLiteral("sinceLastClosing"), bonierFlag(sinceLastClosing)});
        query.append({QStringLiteral("branchId"), branchId});
        const HttpReply reply = co_await _api.get(QStringLiteral("/api/pos/bonier-protokoll"), query);
        const JsonReader body(reply.data, QStringLiteral("BonierProtokoll"));
        const QList<BonierEntry> entries =
            ModelJson::readList<BonierEntry>(body.requireArray(QStringLiteral("entries")));
        Log::line(bonierProtokollServiceComponent, QStringLiteral("Loaded %1 entries for seat %2").arg(entries.size()).arg(seatId));
        co_return entries;
    } catch (...) {
        // Asking for the current exception also covers types not derived from std::exception, and
        // the bare throw passes on the same exception object.
        Log::line(bonierProtokollServiceComponent, QStringLiteral("Error loading entries: ") + exceptionText(std::current_exception()));
        throw;
    }
}
