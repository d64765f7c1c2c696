// Demo backend: shift closures. A stored shift closure (state "shiftClosures") names the staff it
// was made for and the invoices it includes; its figures are those of a closing of these invoices
// plus the tips of the paid ones. A new closure takes the branch's paid invoices up to its date
// that the chosen staff took and no earlier shift closure includes.
#include "demo_ids.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>
#include <cmath>

namespace {

// Returns a copy of the stored list. A change to it reaches the state only when the caller inserts
// the array again, as the create route does.
QJsonArray closures(FakeBackend &backend) {
    return backend.state().value(QStringLiteral("shiftClosures")).toArray();
}

// Collects the ids in a set first, so the orders are walked once and an id listed twice counts
// once. Tips of cancelled invoices are left out.
double tipsOf(const QJsonObject &state, const QJsonArray &orderIds) {
    QSet<QString> wanted;
    for (const QJsonValue &id : orderIds)
        wanted.insert(id.toString());
    double tips = 0;
    for (const QJsonValue &value : state.value(QStringLiteral("orders")).toArray()) {
        const QJsonObject order = value.toObject();
        if (wanted.contains(demoText(order, "id")) &&
            !order.value(QStringLiteral("isCanceled")).toBool())
            tips += order.value(QStringLiteral("tip")).toDouble();
    }
    // Sums of decimal amounts pick up binary residue: 0.1 + 0.2 is slightly more than 0.3.
    // Rounding to whole cents removes it.
    return std::round(tips * 100.0) / 100.0;
}

// The stored closure's figures: the closing figures of its invoices, with its tips.
QJsonObject detailOf(const QJsonObject &state, const QJsonObject &closure) {
    QJsonObject detail = demoStoredClosing(state, closure);
    // The summary is taken out as a copy, so it must be inserted again after the tips are added;
    // otherwise the detail would keep the summary without them.
    QJsonObject summary = detail.value(QStringLiteral("summary")).toObject();
    summary.insert(QStringLiteral("totalTips"),
                   tipsOf(state, closure.value(QStringLiteral("includedOrderIds")).toArray()));
    detail.insert(QStringLiteral("summary"), summary);
    return detail;
}

// One row of the history list. The figures are worked out from the closure's invoices through
// detailOf, just as in the detail view, so both show the same numbers. Some get other names here,
// such as canceledOrders, which becomes totalCanceledOrders.
QJsonObject historyEntryOf(const QJsonObject &state, const QJsonObject &closure) {
    const QJsonObject summary =
        detailOf(state, closure).value(QStringLiteral("summary")).toObject();
    QJsonObject entry{{"id", demoText(closure, "id")},
                      {"date", demoText(closure, "date")},
                      {"createdAt", demoText(closure, "createdAt")},
                      {"totalRevenue", summary.value(QStringLiteral("totalRevenue"))},
                      {"totalOrders", summary.value(QStringLiteral("totalOrders"))},
                      {"totalCanceledOrders", summary.value(QStringLiteral("canceledOrders"))},
                      {"totalCanceledAmount", summary.value(QStringLiteral("canceledValue"))},
                      {"staffNames", closure.value(QStringLiteral("staffNames"))}};
    // A closure that includes no invoice is stored without these two dates, so they are passed on
    // only when present and never as empty values.
    for (const char *key : {"fromDate", "toDate"}) {
        if (closure.value(QLatin1String(key)).isString())
            entry.insert(QLatin1String(key), closure.value(QLatin1String(key)));
    }
    return entry;
}

// The branch's paid invoices up to `date` (local calendar day) that the named staff took and no
// shift closure includes yet, oldest first.
QJsonArray openOrdersOf(const QJsonObject &state, const QJsonArray &existing,
                        const QString &branchKey, const QSet<QString> &staffNames,
                        const QDate &date) {
    // The ids from all earlier closures, whatever their branch or staff, so that no invoice enters
    // a second closure.
    QSet<QString> closed;
    for (const QJsonValue &closure : existing) {
        for (const QJsonValue &id : closure[QStringLiteral("includedOrderIds")].toArray())
            closed.insert(id.toString());
    }
    QList<QJsonObject> found;
    for (const QJsonValue &value : state.value(QStringLiteral("orders")).toArray()) {
        const QJsonObject order = value.toObject();
        const QDateTime created =
            QDateTime::fromString(demoText(order, "createdAt"), Qt::ISODateWithMs);
        // An order without an isPaid field counts as paid. Cancelled invoices are not filtered
        // out, and tipsOf skips them later. The day is the local one and the given date itself is
        // included: in Central European winter time, an invoice created at 23:30 UTC belongs to
        // the next day. One without a readable time has no day and is passed over.
        if (demoIdKey(demoText(order, "branchId")) != branchKey || closed.contains(demoText(order, "id")) ||
            !order.value(QStringLiteral("isPaid")).toBool(true) ||
            !staffNames.contains(demoText(order, "staffName")) || !created.isValid() ||
            created.toLocalTime().date() > date)
            continue;
        found.append(order);
    }
    // Compares the ISO times as text, which gives time order as long as they are written in the
    // same form and zone. The create route relies on this order for its first and last invoice.
    std::sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return demoText(a, "createdAt") < demoText(b, "createdAt");
    });
    QJsonArray out;
    for (const QJsonObject &order : found)
        out.append(order);
    return out;
}

} // namespace

void installShiftClosureRoutes(FakeBackend &backend) {
    // Newest first, at most "limit" entries.
    backend.route(
        "GET", QStringLiteral("/api/pos/shift-closure/history/*"),
        [&backend](const FakeRequest &request) {
            const QString branchKey = demoIdKey(request.params.value(QStringLiteral("*")));
            // A missing or unreadable limit becomes 0, and 0 or less means no limit.
            const int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt();
            QList<QJsonObject> found;
            for (const QJsonValue &closure : closures(backend)) {
                if (demoIdKey(closure[QStringLiteral("branchId")].toString()) == branchKey)
                    found.append(closure.toObject());
            }
            // Sorting comes before the cut below, so the limit keeps the newest closures and not
            // simply the first ones stored.
            std::sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return demoText(a, "createdAt") > demoText(b, "createdAt");
            });
            QJsonArray entries;
            for (const QJsonObject &closure : found) {
                // Stops before the next entry is built, because each entry works out the figures
                // of a whole closure.
                if (limit > 0 && entries.size() >= limit)
                    break;
                entries.append(historyEntryOf(backend.state(), closure));
            }
            return FakeResponse::json(QJsonObject{{"closures", entries}});
        });
    backend.route("GET", QStringLiteral("/api/pos/shift-closure/:id"),
                  [&backend](const FakeRequest &request) {
                      const QString id = request.params.value(QStringLiteral("id"));
                      for (const QJsonValue &closure : closures(backend)) {
                          // Only the stored id is reduced by demoIdKey; the id in the path is
                          // expected to be that key already.
                          if (demoIdKey(closure[QStringLiteral("id")].toString()) == id)
                              return FakeResponse::json(
                                  detailOf(backend.state(), closure.toObject()));
                      }
                      return FakeResponse::error(404, QStringLiteral("Shift closure not found"));
                  });
    backend.route(
        "POST", QStringLiteral("/api/pos/shift-closure/create"),
        [&backend](const FakeRequest &request) {
            const QJsonObject body = request.jsonObject();
            const QString branchKey = demoIdKey(demoText(body, "branchId"));
            const QDate date = QDate::fromString(demoText(body, "date"), Qt::ISODate);
            const QJsonArray staffIds = body.value(QStringLiteral("staffIds")).toArray();
            // The date must be a valid ISO day such as 2026-03-01. The staffIds are required and
            // stored, but the invoices are chosen by staffNames, because that is what openOrdersOf
            // compares with an order's staffName. With no names the closure is made without
            // invoices.
            if (branchKey.isEmpty() || !date.isValid() || staffIds.isEmpty())
                return FakeResponse::error(400, QStringLiteral("Invalid request"));
            QSet<QString> names;
            for (const QJsonValue &name : body.value(QStringLiteral("staffNames")).toArray())
                names.insert(name.toString());
            // This copy serves three steps: it tells which invoices are already closed, gives the
            // next number and takes the new closure. It must still be without the new entry when
            // the first two use it.
            QJsonArray existing = closures(backend);
            const QJsonArray orders =
                openOrdersOf(backend.state(), existing, branchKey, names, date);
            // Only the ids are stored, not the invoices or their sums; detailOf finds the invoices
            // again by these ids when the closure is shown.
            QJsonArray included;
            for (const QJsonValue &order : orders)
                included.append(order[QStringLiteral("id")]);
            // Numbered by the count of stored closures plus one: with two in the list the new one
            // ends in 3. The ids stay distinct as long as closures are only added.
            const QString id =
                QStringLiteral("/shift-closure/sc-created-") + QString::number(existing.size() + 1);
            QJsonObject closure{
                {"id", id},
                {"branchId", QStringLiteral("/branch/") + branchKey},
                {"date", date.toString(Qt::ISODate)},
                {"createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                {"staffIds", staffIds},
                {"staffNames", body.value(QStringLiteral("staffNames"))},
                {"createdByStaffId", body.value(QStringLiteral("createdByStaffId"))},
                {"createdByStaffName", body.value(QStringLiteral("createdByStaffName"))},
                {"includedOrderIds", included}};
            // The invoices come oldest first, so the first and last give the span the closure
            // covers. With none there is no span, and both fields stay away.
            if (!orders.isEmpty()) {
                closure.insert(QStringLiteral("fromDate"),
                               demoText(orders.first().toObject(), "createdAt"));
                closure.insert(QStringLiteral("toDate"),
                               demoText(orders.last().toObject(), "createdAt"));
            }
            existing.append(closure);
            // Puts the extended copy back into the state; from here on the next closure skips
            // these invoices.
            backend.state().insert(QStringLiteral("shiftClosures"), existing);
            return FakeResponse::json(QJsonObject{{"shiftClosureId", id}});
        });
}
