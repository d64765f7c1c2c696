/*
 * Keeps the full customer list and a filtered view of it, and emits a change signal after each
 * update so that watchers read the new state. A search always narrows the full list, so a second
 * query is not limited to the hits of the first.
 */
#include "core/services/customer_notifier.h"

#include "core/error/caught_error_text.h"
#include "core/services/customer_service.h"

#include <QPointer>

CustomerNotifier::CustomerNotifier(CustomerService &service, QObject *parent)
    : QObject(parent), _service(service) {}

QCoro::Task<> CustomerNotifier::loadCustomers() {
    _isLoading = true;
    _error.reset();
    emit changed();
    // The notifier may be destroyed while the request is pending. The pointer is then null, and
    // the coroutine ends before it touches a member.
    QPointer<CustomerNotifier> self(this);
    std::optional<QList<Customer>> loaded;
    QString failure;
    try {
        loaded = co_await _service.fetchCustomers();
    } catch (...) {
        failure = caughtErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (loaded) {
        _customers = *loaded;
        // A successful load also resets the view to the full list, dropping an earlier search.
        _filteredCustomers = *loaded;
    } else {
        _error = failure;
    }
    _isLoading = false;
    emit changed();
}

void CustomerNotifier::searchCustomers(const QString &query) {
    _filteredCustomers = query.isEmpty() ? _customers : CustomerService::searchCustomers(_customers, query);
    emit changed();
}

std::optional<Customer> CustomerNotifier::getCustomerById(const QString &id) const {
    for (const Customer &c : _customers) {
        if (c.id == id)
            return c;
    }
    return std::nullopt;
}

void CustomerNotifier::clear() {
    _customers.clear();
    _filteredCustomers.clear();
    _error.reset();
    emit changed();
}
