/*
 * Collects the fields of a new customer and sends them to the customer service once. create()
 * starts createCustomer() when a name is given and no creation is running; the coroutine builds
 * the draft before it waits. Success closes the dialog with true, while a failure shows a message
 * and leaves the dialog open with its entries for another try.
 */
#include "features/checkout/new_customer_dialog_state.h"

#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/snack_text.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QPointer>

namespace {
std::optional<QString> given(const QString &text) { return NewCustomer::given(text); }
} // namespace

NewCustomerDialogState::NewCustomerDialogState(CustomerService &service, MessageCenter &messages, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/checkout/NewCustomerDialog.qml")), false, parent),
      _service(service), _messages(messages) {}

// One name of the three is enough, and blanks do not count: "  " in each field keeps creation off.
bool NewCustomerDialogState::canCreate() const {
    return !_firstName.trimmed().isEmpty() || !_lastName.trimmed().isEmpty() || !_companyName.trimmed().isEmpty();
}

// First and last name are sent trimmed even when empty, unlike the fields that go through given().
// Any type other than "business" becomes "private".
NewCustomer NewCustomerDialogState::draft() const {
    NewCustomer customer;
    customer.type = _type == QLatin1String("business") ? QStringLiteral("business") : QStringLiteral("private");
    customer.companyName = given(_companyName);
    customer.firstName = _firstName.trimmed();
    customer.lastName = _lastName.trimmed();
    customer.email = given(_email);
    customer.phone = given(_phone);
    customer.street = given(_street);
    customer.zip = given(_zip);
    customer.city = given(_city);
    return customer;
}

void NewCustomerDialogState::create() {
    if (canCreate() && !_isCreating)
        runDetached(createCustomer(), QStringLiteral("NewCustomer"));
}

QCoro::Task<> NewCustomerDialogState::createCustomer() {
    // Tested again here, because the coroutine sets `_isCreating` itself and must not rely on its
    // caller for sending one request at a time.
    if (!canCreate() || _isCreating)
        co_return;
    // The dialog may be closed and destroyed during the request; the customer is then still
    // created and logged, but no member is touched.
    QPointer<NewCustomerDialogState> self(this);
    _isCreating = true;
    emit changed();
    try {
        const QString id = co_await _service.createCustomer(draft());
        Log::line(QStringLiteral("NewCustomer"), QStringLiteral("Customer created: ") + id);
        if (self)
            close(true);
        // `_isCreating` stays true after success, so a further press while the dialog closes
        // cannot create the customer twice.
        co_return;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::line(QStringLiteral("NewCustomer"), QStringLiteral("❌ Could not create the customer: ") + exceptionText(error));
        if (self)
            showSnackBarText(_messages, QStringLiteral("Fehler: ") + caughtErrorText(error), ErrorColors::red);
    }
    if (!self)
        co_return;
    // Reached after a failure alone; it makes creation possible again.
    _isCreating = false;
    emit changed();
}
