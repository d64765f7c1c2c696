/*
 * Holds the new customer form and sends it to the customer service. create() starts
 * createCustomer() detached; that validates the fields, marks the dialog as busy, awaits the
 * service and then either closes the dialog or reports the failure and frees the form again. The
 * dialog can be destroyed during the wait, so nothing after it may touch a member unchecked.
 */
#include "features/table_map/map_new_customer_dialog_state.h"

#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/snack_text.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QPointer>

namespace {
const QString mapNewCustomerDialogStateComponent = QStringLiteral("MapNewCustomer");
const QString business = QStringLiteral("business");
} // namespace

MapNewCustomerDialogState::MapNewCustomerDialogState(CustomerService &service, MessageCenter &messages,
                                                     QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/table_map/MapNewCustomerDialog.qml")), false,
                  parent),
      _service(service), _messages(messages) {}

std::optional<QString> MapNewCustomerDialogState::validationError(const QString &type, const QString &companyName,
                                                                  const QString &firstName,
                                                                  const QString &lastName) {
    // Only the business type asks for the company name; every other type is judged by the person's
    // names.
    if (type == business) {
        if (!NewCustomer::given(companyName))
            return QStringLiteral("Firmenname ist erforderlich");
        return std::nullopt;
    }
    if (!NewCustomer::given(firstName) && !NewCustomer::given(lastName))
        return QStringLiteral("Vorname oder Nachname ist erforderlich");
    return std::nullopt;
}

NewCustomer MapNewCustomerDialogState::draft() const {
    NewCustomer customer;
    // Any type other than business is sent as private.
    customer.type = _type == business ? business : QStringLiteral("private");
    customer.companyName = NewCustomer::given(_companyName);
    customer.firstName = NewCustomer::given(_firstName);
    customer.lastName = NewCustomer::given(_lastName);
    customer.email = NewCustomer::given(_email);
    customer.phone = NewCustomer::given(_phone);
    return customer;
}

void MapNewCustomerDialogState::setFields(const QString &type, const QString &companyName, const QString &firstName,
                                          const QString &lastName, const QString &email, const QString &phone) {
    _type = type;
    _companyName = companyName;
    _firstName = firstName;
    _lastName = lastName;
    _email = email;
    _phone = phone;
    emit changed();
}

void MapNewCustomerDialogState::create() {
    if (!_isCreating)
        runDetached(createCustomer(), mapNewCustomerDialogStateComponent);
}

QCoro::Task<> MapNewCustomerDialogState::createCustomer() {
    // Repeated here because this task can also be called without create(), and a closed dialog
    // must send nothing.
    if (_isCreating || isClosed())
        co_return;
    // Runs before the busy flag is set, so a rejected form stays usable without any reset.
    if (const std::optional<QString> error = validationError(_type, _companyName, _firstName, _lastName)) {
        showSnackBarText(_messages, *error, ErrorColors::red);
        co_return;
    }
    // The guarded pointer turns null when the dialog is destroyed. The message center is taken as
    // a local reference because reading the member later would go through the dialog.
    QPointer<MapNewCustomerDialogState> self(this);
    MessageCenter &messages = _messages;
    _isCreating = true;
    emit changed();
    try {
        // The draft is built before the wait, so later edits do not alter the running request.
        const QString id = co_await _service.createCustomer(draft());
        Log::line(mapNewCustomerDialogStateComponent, QStringLiteral("Customer created: ") + id);
        // The busy flag stays set after success, so the closing dialog cannot send a second time.
        if (self)
            close(true);
        co_return;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Logged even if the dialog is gone, while the snack bar needs it to be there.
        Log::line(mapNewCustomerDialogStateComponent, QStringLiteral("❌ Could not create the customer: ") + exceptionText(error));
        if (self)
            showSnackBarText(messages, QStringLiteral("Fehler: ") + caughtErrorText(error), ErrorColors::red);
    }
    // Only the failure path gets here; the flag is a member and must not be written once the
    // dialog is destroyed.
    if (!self)
        co_return;
    _isCreating = false;
    emit changed();
}
