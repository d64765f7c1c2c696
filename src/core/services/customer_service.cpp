/*
 * Fetches and creates customers as JSON through the HTTP client, and searches a loaded list
 * without any request. Replies are checked before use: a list needs its success flag and its
 * customers, a creation needs the new id, and a reply without them ends in an exception.
 */
#include "core/services/customer_service.h"

#include "core/network/app_error.h"
#include "core/network/plain_http_client.h"
#include "core/utils/json_reader.h"

namespace {
const QString customersPath = QStringLiteral("/api/pos/customers");

// A missing value leaves its key out instead of sending null. An empty string that is present
// would still be sent, which is why form input goes through given first.
void putIfGiven(Json &j, const char *key, const std::optional<QString> &value) {
    if (value)
        j[key] = value->toStdString();
}
} // namespace

std::optional<QString> NewCustomer::given(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

Json NewCustomer::toJson() const {
    Json j = Json::object();
    j["type"] = type.toStdString();
    putIfGiven(j, "companyName", companyName);
    putIfGiven(j, "firstName", firstName);
    putIfGiven(j, "lastName", lastName);
    putIfGiven(j, "street", street);
    putIfGiven(j, "zip", zip);
    putIfGiven(j, "city", city);
    putIfGiven(j, "email", email);
    putIfGiven(j, "phone", phone);
    j["isActive"] = true;
    return j;
}

QList<Customer> CustomerService::parseCustomers(const Json &body) {
    const auto success = body.is_object() ? body.find("success") : body.end();
    // The order of these checks matters: the iterator is read only once the key was found, and the
    // const lookup of "customers" happens only after contains confirmed it. A "success" holding
    // the text "true" is refused, because it is not a boolean.
    const bool ok = body.is_object() && success != body.end() && success->is_boolean() &&
                    success->get<bool>() && body.contains("customers") && !body["customers"].is_null();
    if (!ok)
        throw ServiceError(QStringLiteral("Invalid response format"));
    const JsonReader reader(body, QStringLiteral("customers reply"));
    QList<Customer> customers;
    // An exception from a single record abandons the whole list, so callers never get part of it.
    for (const Json &element : reader.requireArray(QStringLiteral("customers")))
        customers.append(Customer::fromJson(element));
    return customers;
}

QCoro::Task<QList<Customer>> CustomerService::fetchCustomers() {
    const Json body = co_await _http.getJson(customersPath, QStringLiteral("load customers"));
    co_return parseCustomers(body);
}

QCoro::Task<QString> CustomerService::createCustomer(NewCustomer customer) {
    const Json reply = co_await _http.postJson(customersPath, customer.toJson(),
                                               QStringLiteral("create customer"));
    co_return JsonReader(reply, QStringLiteral("create customer reply"))
        .requireString(QStringLiteral("customerId"));
}

QList<Customer> CustomerService::searchCustomers(const QList<Customer> &customers,
                                                 const QString &query) {
    if (query.isEmpty())
        return customers;
    const QString needle = query.toLower();
    QList<Customer> found;
    for (const Customer &c : customers) {
        // One matching field is enough. A missing company name or e-mail counts as empty text,
        // which cannot contain the needle, since an empty query has already returned above.
        if (c.displayName().toLower().contains(needle) ||
            c.companyName.value_or(QString()).toLower().contains(needle) ||
            c.email.value_or(QString()).toLower().contains(needle))
            found.append(c);
    }
    return found;
}
