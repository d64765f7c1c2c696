// Demo backend: the fixtures' orders, stored closings and shift closures are written for the day
// named by "demoDatesDay"; the demo moves them by whole days so that this day is the day it starts
// on.
#include "demo_routes.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

// Only these fields are moved, and only at the top level of a record: a date nested deeper, such
// as in an invoice's items, keeps its written value.
const QStringList dateKeys{QStringLiteral("createdAt"), QStringLiteral("completedAt"), QStringLiteral("date"),
                           QStringLiteral("fromDate"), QStringLiteral("toDate")};

// A date ("yyyy-MM-dd") or an ISO date-time in its own zone, moved by `days`; other texts stay.
QString shifted(const QString &text, qint64 days) {
    // The length check keeps a date-time from being read as just its leading date and losing its
    // time. A plain date such as "2024-03-30" moved by 3 becomes "2024-04-02".
    if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid() && text.size() == 10)
        return date.addDays(days).toString(Qt::ISODate);
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    // The text keeps its form: milliseconds are written only where it had a fraction, so
    // "2024-01-31T23:30:00.000Z" moved by 1 becomes "2024-02-01T23:30:00.000Z".
    return time.addDays(days).toString(text.contains(QLatin1Char('.')) ? Qt::ISODateWithMs : Qt::ISODate);
}

QJsonArray shiftedRecords(const QJsonArray &records, qint64 days) {
    QJsonArray out;
    for (const QJsonValue &value : records) {
        QJsonObject record = value.toObject();
        for (const QString &key : dateKeys) {
            // Absent or non-text fields are skipped, so a record gains no date it did not have.
            if (record.value(key).isString())
                record.insert(key, shifted(record.value(key).toString(), days));
        }
        out.append(record);
    }
    return out;
}

} // namespace

void anchorDemoDates(FakeBackend &backend, const QDate &today) {
    QJsonObject &state = backend.state();
    const QDate day = QDate::fromString(state.value(QStringLiteral("demoDatesDay")).toString(), Qt::ISODate);
    if (!day.isValid() || day == today)
        return;
    // Negative when `today` lies before the fixtures' day; the records then move back.
    const qint64 days = day.daysTo(today);
    for (const QString &key : {QStringLiteral("orders"), QStringLiteral("turnovers"), QStringLiteral("shiftClosures")})
        state.insert(key, shiftedRecords(state.value(key).toArray(), days));
    // The new day replaces the old one, so a second call on the same day returns early instead of
    // moving the records twice.
    state.insert(QStringLiteral("demoDatesDay"), today.toString(Qt::ISODate));
}

void anchorDemoCarts(FakeBackend &backend, const QDateTime &now) {
    QJsonObject &state = backend.state();
    const QDateTime then = QDateTime::fromString(state.value(QStringLiteral("demoCartsNow")).toString(), Qt::ISODateWithMs);
    if (!then.isValid())
        return;
    const qint64 seconds = then.secsTo(now);
    // Gives back the moved time in UTC, whatever zone it was written in; a value that is no text
    // or no date-time comes back as it is.
    const auto moved = [seconds](const QJsonValue &value) -> QJsonValue {
        const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!value.isString() || !time.isValid())
            return value;
        return time.addSecs(seconds).toUTC().toString(Qt::ISODateWithMs);
    };
    QJsonArray carts;
    for (const QJsonValue &value : state.value(QStringLiteral("carts")).toArray()) {
        QJsonObject cart = value.toObject();
        // A cart without one of these keys stays without it: `moved` returns the undefined value,
        // and inserting undefined into a QJsonObject leaves no key behind.
        for (const QString &key : {QStringLiteral("createdAt"), QStringLiteral("updatedAt")})
            cart.insert(key, moved(cart.value(key)));
        QJsonArray items;
        for (const QJsonValue &item : cart.value(QStringLiteral("items")).toArray()) {
            QJsonObject line = item.toObject();
            if (line.contains(QStringLiteral("addedAt")))
                line.insert(QStringLiteral("addedAt"), moved(line.value(QStringLiteral("addedAt"))));
            items.append(line);
        }
        cart.insert(QStringLiteral("items"), items);
        carts.append(cart);
    }
    state.insert(QStringLiteral("carts"), carts);
    // From here on the carts count as written for `now`. anchorDemoPreOrders measures from the
    // same key, so after this line it would find a distance of about zero and leave its times
    // where they were.
    state.insert(QStringLiteral("demoCartsNow"), now.toUTC().toString(Qt::ISODateWithMs));
}

void anchorDemoPreOrders(FakeBackend &backend, const QDateTime &now) {
    QJsonObject &state = backend.state();
    const QDateTime then = QDateTime::fromString(state.value(QStringLiteral("demoCartsNow")).toString(), Qt::ISODateWithMs);
    if (!then.isValid())
        return;
    // With "demoCartsNow" at 12:00 and `now` at 18:30 on the same day this is 23400, and a
    // pre-order scheduled for 12:45 moves to 19:15. "demoCartsNow" itself is left alone here, as
    // anchorDemoCarts still needs it.
    const qint64 seconds = then.secsTo(now);
    QJsonArray preOrders = state.value(QStringLiteral("preOrders")).toArray();
    for (qsizetype i = 0; i < preOrders.size(); ++i) {
        QJsonObject preOrder = preOrders.at(i).toObject();
        const QDateTime scheduled =
            QDateTime::fromString(preOrder.value(QStringLiteral("scheduledFor")).toString(), Qt::ISODateWithMs);
        if (scheduled.isValid())
            preOrder.insert(QStringLiteral("scheduledFor"), scheduled.addSecs(seconds).toUTC().toString(Qt::ISODateWithMs));
        preOrders.replace(i, preOrder);
    }
    state.insert(QStringLiteral("preOrders"), preOrders);
}
