// Demo backend: pre-orders that fall due for the kitchen and the bar, and their mark-printed
// reports. State "preOrders" holds each pre-order with its slots and the slots already printed
// ("printedSlots"); state "preOrderAutoPrint" the lead time in minutes and the branches whose
// auto print is switched off.
#include "demo_ids.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

const QString preOrdersKey = QStringLiteral("preOrders");

// Read anew on each request, so a test can change the lead time or switch a branch off while the
// backend runs.
QJsonObject autoPrintSettings(FakeBackend &backend) {
    return backend.state().value(QStringLiteral("preOrderAutoPrint")).toObject();
}

// Due: not printed yet, and its time is at most the lead time away (or past, or none).
bool isDue(const QJsonObject &preOrder, const QJsonObject &slot, int leadMinutes, const QDateTime &now) {
    // The printed list belongs to the pre-order but is checked per slot: once the kitchen slip is
    // reported, the bar slot can still be due.
    if (preOrder.value(QStringLiteral("printedSlots")).toArray().contains(slot.value(QStringLiteral("slot"))))
        return false;
    const QString scheduledFor = preOrder.value(QStringLiteral("scheduledFor")).toString();
    if (scheduledFor.isEmpty())
        return true; // booked without a time: the kitchen gets it straight away
    const QDateTime scheduled = QDateTime::fromString(scheduledFor, Qt::ISODateWithMs);
    // With a lead of 30 minutes, 1800 seconds are taken off: a pre-order for 18:30 is due from
    // 18:00 on, that minute included. There is no lower limit, so an overdue slot stays due until
    // it is reported as printed. A time that is present but unreadable is never due, unlike an
    // empty one.
    return scheduled.isValid() && scheduled.addSecs(-60 * leadMinutes) <= now;
}

} // namespace

void installPreOrderRoutes(FakeBackend &backend) {
    // Asking for due slots changes nothing in the state. The same slot is returned on each call
    // until mark-printed has been posted for it.
    backend.route("GET", QStringLiteral("/api/pos/pre-orders/due"), [&backend](const FakeRequest &request) {
        const QString branchId = request.query.queryItemValue(QStringLiteral("branchId"), QUrl::FullyDecoded);
        if (branchId.isEmpty())
            return FakeResponse::error(400, QStringLiteral("branchId fehlt"));
        const QJsonObject settings = autoPrintSettings(backend);
        // 30 minutes apply when the setting is missing or is not a whole number. The value used
        // goes into the reply as well.
        const int leadMinutes = settings.value(QStringLiteral("leadMinutes")).toInt(30);
        QJsonObject reply{{"branchId", branchId}, {"leadMinutes", leadMinutes}};
        // A switched-off branch is no error: it gets a normal reply with "disabled" set and an
        // empty item list, before any pre-order is looked at.
        for (const QJsonValue &disabled : settings.value(QStringLiteral("disabledBranches")).toArray()) {
            if (demoIdKey(disabled.toString()) == demoIdKey(branchId)) {
                reply.insert(QStringLiteral("disabled"), true);
                reply.insert(QStringLiteral("items"), QJsonArray());
                return FakeResponse::json(reply);
            }
        }
        // Taken once, so all slots of a reply are measured against the same moment.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QJsonArray items;
        for (const QJsonValue &value : backend.state().value(preOrdersKey).toArray()) {
            const QJsonObject preOrder = value.toObject();
            if (demoIdKey(preOrder.value(QStringLiteral("branchId")).toString()) != demoIdKey(branchId))
                continue;
            QJsonArray dueSlots;
            // Only the due slots are passed on, each as it is stored. If the kitchen slot is
            // printed and the bar slot is not, the pre-order appears with the bar slot alone.
            for (const QJsonValue &slot : preOrder.value(QStringLiteral("slots")).toArray()) {
                if (isDue(preOrder, slot.toObject(), leadMinutes, now))
                    dueSlots.append(slot);
            }
            // A pre-order with nothing due is left out entirely instead of being sent with an
            // empty slot list.
            if (dueSlots.isEmpty())
                continue;
            QJsonObject details;
            // A field the pre-order lacks is missing from the reply too, since inserting an
            // undefined value into a QJsonObject adds no key. The slots and the printed list are
            // deliberately not part of these details.
            for (const char *key : {"id", "scheduledFor", "seatId", "customerId", "externalId", "notes"})
                details.insert(QLatin1String(key), preOrder.value(QLatin1String(key)));
            items.append(QJsonObject{{"preOrder", details}, {"slots", dueSlots}});
        }
        reply.insert(QStringLiteral("disabled"), false);
        reply.insert(QStringLiteral("items"), items);
        return FakeResponse::json(reply);
    });

    backend.route("POST", QStringLiteral("/api/pos/pre-orders/:id/mark-printed"), [&backend](const FakeRequest &request) {
        const QString id = request.params.value(QStringLiteral("id"));
        const QString slot = request.jsonObject().value(QStringLiteral("slot")).toString();
        // Checked before the pre-order is looked up, so a wrong slot gives 400 even for an unknown
        // id.
        if (slot != QLatin1String("kitchen") && slot != QLatin1String("bar"))
            return FakeResponse::error(400, QStringLiteral("Ungültiger Slot"));
        QJsonArray preOrders = backend.state().value(preOrdersKey).toArray();
        for (qsizetype i = 0; i < preOrders.size(); ++i) {
            QJsonObject preOrder = preOrders.at(i).toObject();
            // Only the stored id goes through demoIdKey; the id in the path is expected to be in
            // that form already.
            if (demoIdKey(preOrder.value(QStringLiteral("id")).toString()) != id)
                continue;
            QJsonArray printed = preOrder.value(QStringLiteral("printedSlots")).toArray();
            // Reporting the same slot twice leaves a single entry and succeeds both times, so the
            // till can repeat a report whose reply got lost.
            if (!printed.contains(slot))
                printed.append(slot);
            preOrder.insert(QStringLiteral("printedSlots"), printed);
            // Array and object are copies of the state, so the change is carried back step by
            // step: list into pre-order, pre-order into array, array into state.
            preOrders.replace(i, preOrder);
            backend.state().insert(preOrdersKey, preOrders);
            return FakeResponse::json(QJsonObject{{"success", true}});
        }
        return FakeResponse::error(404, QStringLiteral("Vorbestellung nicht gefunden"));
    });
}
