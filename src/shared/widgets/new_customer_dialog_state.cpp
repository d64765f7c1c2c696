/*
 * Holds the typed fields of a new customer, checks that a name was given, sends the customer to
 * the service and closes the dialog with true on success. `setFields` stores the input, and
 * `create` starts a detached coroutine that validates, builds the draft and awaits the service.
 * The form's settings decide which name rule applies and how empty names are sent. A failure is
 * shown as a message and leaves the dialog open for another attempt.
 */
#include "shared/widgets/new_customer_dialog_state.h"

#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/snack_text.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QPointer>

namespace {
const QString newCustomerBusiness = QStringLiteral("business");
} // namespace

// `form.view` is read for the base before `form` is moved into `_form`, since bases are
// initialised first. The `false` keeps a tap beside the dialog from closing it.
NewCustomerDialogState::NewCustomerDialogState(NewCustomerForm form, CustomerService &service,
                                               MessageCenter &messages, QObject *parent)
    : DialogState(form.view, false, parent), _form(std::move(form)), _service(service), _messages(messages) {}

std::optional<QString> NewCustomerDialogState::validationError(const QString &type, const QString &companyName,
                                                               const QString &firstName, const QString &lastName) {
    if (type == newCustomerBusiness) {
        if (!NewCustomer::given(companyName))
            return QStringLiteral("Firmenname ist erforderlich");
        return std::nullopt;
    }
    if (!NewCustomer::given(firstName) && !NewCustomer::given(lastName))
        return QStringLiteral("Vorname oder Nachname ist erforderlich");
    return std::nullopt;
}

// Nothing returned means the names suffice. With `namesByType` the type decides: a business with
// only a last name is refused, while without it any one of the three names is enough.
std::optional<QString> NewCustomerDialogState::missingName() const {
    if (_form.namesByType)
        return validationError(_type, _companyName, _firstName, _lastName);
    if (NewCustomer::given(_firstName) || NewCustomer::given(_lastName) || NewCustomer::given(_companyName))
        return std::nullopt;
    // A name is missing, but there is no text for it: `createCustomer` then stops without a
    // message.
    return QString();
}

NewCustomer NewCustomerDialogState::draft() const {
    // With `sendsEmptyNames`, a first name of only spaces is sent as a present but empty value
    // instead of going through `given`.
    const auto name = [this](const QString &text) {
        return _form.sendsEmptyNames ? std::optional<QString>(text.trimmed()) : NewCustomer::given(text);
    };
    NewCustomer customer;
    // Any type other than business is sent as private.
    customer.type = _type == newCustomerBusiness ? newCustomerBusiness : QStringLiteral("private");
    customer.companyName = NewCustomer::given(_companyName);
    customer.firstName = name(_firstName);
    customer.lastName = name(_lastName);
    customer.email = NewCustomer::given(_email);
    customer.phone = NewCustomer::given(_phone);
    customer.street = NewCustomer::given(_street);
    customer.zip = NewCustomer::given(_zip);
    customer.city = NewCustomer::given(_city);
    return customer;
}

void NewCustomerDialogState::setFields(const QString &type, const QString &companyName, const QString &firstName,
                                       const QString &lastName, const QString &email, const QString &phone) {
    _type = type;
    _companyName = companyName;
    _firstName = firstName;
    _lastName = lastName;
    _email = email;
    _phone = phone;
    emit changed();
}

void NewCustomerDialogState::create() {
    if (!_isCreating)
        runDetached(createCustomer(), _form.logComponent);
}

QCoro::Task<> NewCustomerDialogState::createCustomer() {
    // `create` checks the flag too, but a closed dialog is turned away only here.
    if (_isCreating || isClosed())
        co_return;
    if (const std::optional<QString> missing = missingName()) {
        if (!missing->isEmpty())
            showSnackBarText(_messages, *missing, ErrorColors::red);
        co_return;
    }
    // The dialog may be destroyed while the service call is awaited, so members are touched
    // afterwards only if `self` still stands. The log component is copied because the outcome is
    // logged even then.
    QPointer<NewCustomerDialogState> self(this);
    MessageCenter &messages = _messages;
    const QString component = _form.logComponent;
    // Set before the first wait, so a second tap meanwhile starts no second customer.
    _isCreating = true;
    emit changed();
    try {
        const QString id = co_await _service.createCustomer(draft());
        Log::line(component, QStringLiteral("Customer created: ") + id);
        // On success `_isCreating` stays true, so nothing more can be sent from the closing
        // dialog.
        if (self)
            close(true);
        co_return;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::line(component, QStringLiteral("❌ Could not create the customer: ") + exceptionText(error));
        if (self)
            showSnackBarText(messages, QStringLiteral("Fehler: ") + caughtErrorText(error), ErrorColors::red);
    }
    if (!self)
        co_return;
    // Reached only after a failure: the fields are kept and `create` works again.
    _isCreating = false;
    emit changed();
}
