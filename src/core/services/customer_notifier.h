#pragma once

#include "core/models/customer.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class CustomerService;

// The shared customer list that the customer selection watches. Loads only when asked.
class CustomerNotifier : public QObject {
    Q_OBJECT
public:
    explicit CustomerNotifier(CustomerService &service, QObject *parent = nullptr);

    const QList<Customer> &customers() const { return _customers; }
    const QList<Customer> &filteredCustomers() const { return _filteredCustomers; }
    bool isLoading() const { return _isLoading; }
    std::optional<QString> error() const { return _error; }
    CustomerService &service() { return _service; }

    // Never fails: a failure becomes error() and the lists keep what they had.
    QCoro::Task<> loadCustomers();
    void searchCustomers(const QString &query);
    // Looks in all customers, not just the filtered ones.
    std::optional<Customer> getCustomerById(const QString &id) const;
    // Forgets the lists (a change of server: one tenant's customers never show on another).
    void clear();

signals:
    void changed();

private:
    CustomerService &_service;
    QList<Customer> _customers;
    QList<Customer> _filteredCustomers;
    bool _isLoading = false;
    std::optional<QString> _error;
};
