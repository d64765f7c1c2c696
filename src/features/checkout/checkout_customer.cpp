// The customer a checkout is booked for: the button, its clear button and the selection dialog.
#include "features/checkout/checkout_screen_state.h"

#include "core/app_services.h"
#include "core/services/customer_notifier.h"
#include "features/checkout/customer_selection_dialog_state.h"
#include "core/dialogs/dialog_service.h"

#include <QPointer>
#include <QVariantMap>

QString CheckoutScreenState::customerButtonText() const {
    // The bound check comes first, so services() is not reached on an unbound state, and the id is
    // dereferenced only when set.
    if (!isBound() || !_selectedCustomerId)
        return QStringLiteral("Kunde auswählen");
    // Looked up by id on each call: an id the notifier does not know shows the prompt, though the
    // selection itself stays set.
    const std::optional<Customer> customer = services().customerNotifier().getCustomerById(*_selectedCustomerId);
    return customer ? customer->displayName() : QStringLiteral("Kunde auswählen");
}

// An id alone is not enough: it must resolve to a customer, which keeps this in step with the name
// shown by customerButtonText.
bool CheckoutScreenState::hasCustomer() const {
    return isBound() && _selectedCustomerId &&
           services().customerNotifier().getCustomerById(*_selectedCustomerId).has_value();
}

void CheckoutScreenState::clearCustomer() {
    _selectedCustomerId.reset();
    emit changed();
}

void CheckoutScreenState::showCustomerSelection() {
    if (isBound() && isShown())
        runTask(_showCustomerSelectionDialog(), QStringLiteral("CheckoutScreen"));
}

QCoro::Task<> CheckoutScreenState::_showCustomerSelectionDialog() {
    // The state may be destroyed while the coroutine is suspended; the guarded pointer turns null
    // then and is tested after each wait, before any member is touched.
    QPointer<CheckoutScreenState> self(this);
    AppServices &app = services();
    CustomerNotifier &customers = app.customerNotifier();
    // A load already running is not awaited; the dialog then opens with what the notifier holds so
    // far.
    if (customers.filteredCustomers().isEmpty() && !customers.isLoading())
        co_await customers.loadCustomers();
    if (!self || !isShown())
        co_return;
    std::unique_ptr<DialogState> dialog = std::make_unique<CustomerSelectionDialogState>(
        customers, app.dialogs(), app.messages(), _selectedCustomerId);
    const std::optional<QVariant> chosen = co_await app.dialogs().open(std::move(dialog));
    // No value means nothing was chosen, and the selection stays as it was. This differs from a
    // result whose customerId is missing or null, which clears it.
    if (!self || !chosen)
        co_return;
    const QVariant id = chosen->toMap().value(QStringLiteral("customerId"));
    if (id.isNull())
        _selectedCustomerId.reset();
    else
        _selectedCustomerId = id.toString();
    emit changed();
}
