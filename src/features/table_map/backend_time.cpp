/*
 * Reads a time stamp by fixed character positions and computes the milliseconds with plain integer
 * arithmetic. Any deviation from the expected form ends in "none", never in a partly read value.
 */
#include "features/table_map/backend_time.h"

#include <QDate>

namespace {
// Gives -1 for any non-digit, which no valid field can be. The caller makes sure the range lies
// within the text.
int backendTimeDigits(QStringView text, qsizetype at, qsizetype count) {
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < u'0' || unit > u'9')
            return -1;
        value = value * 10 + (unit - u'0');
    }
    return value;
}
} // namespace

std::optional<BackendTime> readBackendTime(QStringView text) {
    // The length is tested first because the index checks after it rely on it.
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':')
        return std::nullopt;
    const int year = backendTimeDigits(text, 0, 4);
    const int month = backendTimeDigits(text, 5, 2);
    const int day = backendTimeDigits(text, 8, 2);
    const int hour = backendTimeDigits(text, 11, 2);
    const int minute = backendTimeDigits(text, 14, 2);
    const int second = backendTimeDigits(text, 17, 2);
    if (year < 0 || month < 1 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return std::nullopt;
    // Catches days the month does not have, such as 30 February.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    qsizetype at = 19;
    int millis = 0;
    if (at < text.size() && text[at] == u'.') {
        // A point needs exactly three digits; a fourth would land in the zone and be refused
        // there.
        if (text.size() < at + 4 || (millis = backendTimeDigits(text, at + 1, 3)) < 0)
            return std::nullopt;
        at += 4;
    }
    int offsetMinutes = 0;
    const QStringView zone = text.mid(at);
    const bool local = zone.isEmpty();
    if (zone.size() == 6 && (zone[0] == u'+' || zone[0] == u'-') && zone[3] == u':') {
        const int hours = backendTimeDigits(zone, 1, 2);
        const int minutes = backendTimeDigits(zone, 4, 2);
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
            return std::nullopt;
        offsetMinutes = (zone[0] == u'-' ? -1 : 1) * (hours * 60 + minutes);
    } else if (!local && zone != QStringView(u"Z")) {
        return std::nullopt;
    }
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    // The offset is subtracted to reach UTC: "1970-01-02T01:00:00+01:00" is 1 day and 1 hour, 1500
    // minutes, less 60, so 86400000 ms.
    return BackendTime{((days * 24 + hour) * 60 + minute - offsetMinutes) * 60000 + qint64(second) * 1000 + millis,
                       local};
}
