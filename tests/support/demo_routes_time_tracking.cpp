// Demo backend: the staff's working time, one open time entry per staff member at most.
#include "demo_ids.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

const QString entriesKey = QStringLiteral("timeEntries");

// Staff entries name their branch by key while the request carries an id, so branchId goes through
// demoIdKey() before the comparison. The first entry with this staff id decides; a staff id that
// is not listed gives false.
bool staffWorksAt(FakeBackend &backend, const QString &staffId, const QString &branchId) {
    for (const QJsonValue &member : backend.state().value(QStringLiteral("staff")).toArray()) {
        const QJsonObject m = member.toObject();
        if (m.value(QStringLiteral("id")).toString() == staffId)
            return m.value(QStringLiteral("branch")).toString() == demoIdKey(branchId);
    }
    return false;
}

// UTC, so the text ends in "Z" and does not depend on the time zone of the machine.
QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

} // namespace

void installTimeTrackingRoutes(FakeBackend &backend) {
    backend.route("POST", QStringLiteral("/api/pos/time-tracking/clock-in"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString staffId = body.value(QStringLiteral("staffId")).toString();
        const QString branchId = body.value(QStringLiteral("branchId")).toString();
        // toString() yields an empty string for a missing field or one of another type, so this
        // check covers those cases as well as "".
        if (staffId.isEmpty() || branchId.isEmpty())
            return FakeResponse::error(400, QStringLiteral("staffId und branchId sind nötig"));
        if (!staffWorksAt(backend, staffId, branchId))
            return FakeResponse::error(404, QStringLiteral("Mitarbeiter an diesem Standort nicht gefunden"));

        // This array is a copy of the one in the state; the new entry counts only once the array
        // is inserted again below.
        QJsonArray entries = backend.state().value(entriesKey).toArray();
        // A device that restarted has forgotten its open entry: clocking in again resumes it.
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            // isNull() is true for an explicit JSON null but not for a missing key, so an entry
            // without "clockOut" is not seen as open.
            if (entry.value(QStringLiteral("staffId")).toString() == staffId &&
                entry.value(QStringLiteral("clockOut")).isNull())
                return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true},
                                                      {QStringLiteral("timeEntryId"), entry.value(QStringLiteral("id"))}});
        }
        // Without a counter in the state the first entry becomes te-5001; a stored 5010 leads to
        // te-5011. The new value is saved at once, so the next clock-in gets another id.
        const int next = backend.state().value(QStringLiteral("timeEntryCounter")).toInt(5000) + 1;
        backend.state().insert(QStringLiteral("timeEntryCounter"), next);
        const QString id = QStringLiteral("te-%1").arg(next);
        entries.append(QJsonObject{{QStringLiteral("id"), id},
                                   {QStringLiteral("staffId"), staffId},
                                   {QStringLiteral("branchId"), branchId},
                                   {QStringLiteral("clockIn"), now()},
                                   {QStringLiteral("clockOut"), QJsonValue::Null},
                                   {QStringLiteral("breakMinutes"), 0}});
        backend.state().insert(entriesKey, entries);
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("timeEntryId"), id}});
    });

    backend.route("POST", QStringLiteral("/api/pos/time-tracking/clock-out"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString id = body.value(QStringLiteral("timeEntryId")).toString();
        const QJsonValue breakMinutes = body.value(QStringLiteral("breakMinutes"));
        // A missing or non-numeric value fails isDouble(). toInteger() gives 0 for a fraction, so
        // 7.5 is compared with 0 and refused, while 30 equals 30 and 0 equals 0.
        if (!breakMinutes.isDouble() || breakMinutes.toDouble() < 0 ||
            breakMinutes.toDouble() != double(breakMinutes.toInteger()))
            return FakeResponse::error(400, QStringLiteral("Pausenzeit ungültig"));

        QJsonArray entries = backend.state().value(entriesKey).toArray();
        for (int i = 0; i < entries.size(); ++i) {
            QJsonObject entry = entries.at(i).toObject();
            if (entry.value(QStringLiteral("id")).toString() != id)
                continue;
            // A second clock-out is refused before anything is written, so the first end time and
            // break stay as they were.
            if (!entry.value(QStringLiteral("clockOut")).isNull())
                return FakeResponse::error(409, QStringLiteral("Zeiteintrag ist bereits abgeschlossen"));
            entry.insert(QStringLiteral("clockOut"), now());
            entry.insert(QStringLiteral("breakMinutes"), breakMinutes.toInteger());
            // entry and entries are both copies: the entry has to go back into the array and the
            // array back into the state, or the clock-out is lost.
            entries.replace(i, entry);
            backend.state().insert(entriesKey, entries);
            return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("timeEntry"), entry}});
        }
        return FakeResponse::error(404, QStringLiteral("Zeiteintrag nicht gefunden"));
    });
}
