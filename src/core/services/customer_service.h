#pragma once

#include "core/models/customer.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class PlainHttpClient;

// What a new customer is created with. Callers pass trimmed input and leave out empty fields.
struct NewCustomer {
    QString type = QStringLiteral("private"); // "private" or "business"
    std::optional<QString> companyName;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> street;
    std::optional<QString> zip;
    std::optional<QString> city;

    // Keys in the backend's order, the given ones only, "isActive": true last.
    Json toJson() const;

    // A form field as sent: trimmed, and absent when nothing is left.
    static std::optional<QString> given(const QString &text);
};

// The business's customers on the backend, and the local search over a loaded list.
class CustomerService {
public:
    explicit CustomerService(PlainHttpClient &http) : _http(http) {}

    QCoro::Task<QList<Customer>> fetchCustomers();
    // The new customer's id.
    QCoro::Task<QString> createCustomer(NewCustomer customer);

    // Case-insensitive match of the query (not trimmed) in name, company name or e-mail; an empty
    // query gives the list unchanged.
    static QList<Customer> searchCustomers(const QList<Customer> &customers, const QString &query);
    static QList<Customer> parseCustomers(const Json &body);

private:
    PlainHttpClient &_http;
};
