// Demo backend: a new customer gets a seat in every customer section, named after the customer,
// so the map's customer list shows the customer after its next reload.
#include "demo_routes.h"

#include <QJsonArray>

void addCustomerSeat(QJsonObject &state, const QString &customerId, const QJsonObject &customer) {
    QString name;
    if (customer.value(QStringLiteral("type")).toString() == QLatin1String("business"))
        name = customer.value(QStringLiteral("companyName")).toString().trimmed();
    if (name.isEmpty())
        name = (customer.value(QStringLiteral("firstName")).toString() + QLatin1Char(' ') +
                customer.value(QStringLiteral("lastName")).toString())
                   .trimmed();
    if (name.isEmpty())
        name = customerId;
    const QString key = customerId.section(QLatin1Char('/'), -1);
    QJsonArray seats = state.value(QStringLiteral("seats")).toArray();
    for (const QJsonValue &value : state.value(QStringLiteral("sections")).toArray()) {
        const QString section = value.toObject().value(QStringLiteral("id")).toString();
        if (!section.contains(QLatin1String("customers-bookings")))
            continue;
        // "customer-<id>": checkout finds the customer of the seat's cart by it. Each branch
        // lists only its own sections' seats, so one id per customer is enough.
        seats.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("/seat/customer-") + key},
                                 {QStringLiteral("name"), name},
                                 {QStringLiteral("section"), section}});
    }
    state.insert(QStringLiteral("seats"), seats);
}
