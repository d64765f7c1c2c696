// Demo backend: the business's customers (list and create).
#include "demo_routes.h"
#include "fake_backend.h"

#include <QJsonArray>

void installCustomerRoutes(FakeBackend &backend) {
    backend.route("GET", QStringLiteral("/api/pos/customers"), [&backend](const FakeRequest &) {
        return FakeResponse::json(QJsonObject{
            {QStringLiteral("success"), true},
            {QStringLiteral("customers"), backend.state().value(QStringLiteral("customers")).toArray()}});
    });

    // Input is checked before the state is touched, so a rejected request uses up no customer
    // number.
    backend.route("POST", QStringLiteral("/api/pos/customers"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString type = body.value(QStringLiteral("type")).toString();
        if (type != QLatin1String("private") && type != QLatin1String("business"))
            return FakeResponse::error(400, QStringLiteral("Ungültiger Kundentyp"));
        if (type == QLatin1String("business") && body.value(QStringLiteral("companyName")).toString().isEmpty())
            return FakeResponse::error(400, QStringLiteral("Firmenname fehlt"));

        QJsonArray customers = backend.state().value(QStringLiteral("customers")).toArray();
        // Without a stored counter the count starts from 1100, so the first customer becomes
        // cust-1101 and the next cust-1102. The counter is written back on its own and does not
        // depend on the length of the list.
        const int next = backend.state().value(QStringLiteral("customerCounter")).toInt(1100) + 1;
        backend.state().insert(QStringLiteral("customerCounter"), next);
        const QString id = QStringLiteral("cust-%1").arg(next);

        QJsonObject customer{{QStringLiteral("id"), id}};
        // Only these keys are taken over from the body. A key the body lacks stays absent in the
        // record instead of becoming null.
        for (const char *key : {"type", "companyName", "firstName", "lastName", "street", "zip", "city",
                                "email", "phone", "isActive"}) {
            const QString k = QString::fromLatin1(key);
            if (body.contains(k))
                customer.insert(k, body.value(k));
        }
        customers.append(customer);
        // toArray() returned a copy, so without this insert the list route would not show the new
        // customer.
        backend.state().insert(QStringLiteral("customers"), customers);
        // The seat's name is chosen from the filtered record, so the name fields and "type" must
        // be copied before this call.
        addCustomerSeat(backend.state(), id, customer);
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("customerId"), id}});
    });
}
