/*
 * Shows the shared customer list as rows for a dialog and closes with the customer that was
 * picked. The list, its search and its loading state belong to CustomerNotifier; the dialog keeps
 * just the search text and the id selected at opening. Typing passes the text to the notifier, and
 * the notifier's change signal makes QML read the rows again. The creation form opens as a second
 * dialog from here and reloads the shared list after success.
 */
#include "features/checkout/customer_selection_dialog_state.h"

#include "core/services/customer_notifier.h"
#include "core/utils/detached.h"
#include "shared/widgets/new_customer_dialog_state.h"
#include "core/dialogs/dialog_service.h"

#include <QPointer>
#include <QVariantMap>

CustomerSelectionDialogState::CustomerSelectionDialogState(CustomerNotifier &customers, DialogService &dialogs,
                                                           MessageCenter &messages,
                                                           std::optional<QString> selectedCustomerId, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/checkout/CustomerSelectionDialog.qml")), false,
                  parent),
      _customers(customers), _dialogs(dialogs), _messages(messages), _selectedCustomerId(std::move(selectedCustomerId)) {
    // Passes the notifier's changes on as the dialog's own, as isLoading, errorText and rows are
    // read from the notifier but announced by this signal.
    connect(&_customers, &CustomerNotifier::changed, this, &CustomerSelectionDialogState::changed);
}

void CustomerSelectionDialogState::setSearchText(const QString &text) {
    if (text == _searchText)
        return;
    _searchText = text;
    // The search runs in the shared notifier, so the rows follow its filter and not a copy held
    // here.
    _customers.searchCustomers(text);
    emit changed();
}

bool CustomerSelectionDialogState::isLoading() const { return _customers.isLoading(); }

QString CustomerSelectionDialogState::errorText() const { return _customers.error().value_or(QString()); }

QString CustomerSelectionDialogState::avatarFor(const QString &type, const QString &displayName) {
    // The type is tested before the name, so a business without a name still gets "F" and not "?".
    if (type == QLatin1String("business"))
        return QStringLiteral("F");
    return displayName.isEmpty() ? QStringLiteral("?") : displayName.left(1).toUpper();
}

// Built anew at each read, so a row cannot outlive a change of the list. With no customer selected
// at opening, no row is marked as selected.
QVariantList CustomerSelectionDialogState::rows() const {
    QVariantList rows;
    for (const Customer &customer : _customers.filteredCustomers()) {
        const QString name = customer.displayName();
        rows.append(QVariantMap{{QStringLiteral("id"), customer.id},
                                {QStringLiteral("displayName"), name},
                                {QStringLiteral("avatar"), avatarFor(customer.type, name)},
                                {QStringLiteral("fullAddress"), customer.fullAddress()},
                                {QStringLiteral("selected"), _selectedCustomerId && customer.id == *_selectedCustomerId}});
    }
    return rows;
}

void CustomerSelectionDialogState::choose(const QString &customerId) {
    close(QVariantMap{{QStringLiteral("customerId"), customerId}});
}

void CustomerSelectionDialogState::chooseNoCustomer() {
    // The key is there with an invalid value, so the caller can tell a deliberate "no customer"
    // from the X, which gives no result at all.
    close(QVariantMap{{QStringLiteral("customerId"), QVariant()}});
}

void CustomerSelectionDialogState::openNewCustomerForm() {
    QPointer<CustomerSelectionDialogState> self(this);
    // The lambda captures nothing and takes everything as parameters: those are kept by the
    // coroutine across its waits, whereas captures would vanish with the lambda object. The
    // services are references and must outlive the form.
    runDetached(
        [](QPointer<CustomerSelectionDialogState> self, DialogService &dialogs, CustomerNotifier &customers,
           MessageCenter &messages) -> QCoro::Task<> {
            // The invoice's customer: the address too, first and last name sent as typed, and
            // "Kunde anlegen" off until some name is given.
            const NewCustomerForm form{
                .view = QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/checkout/NewCustomerDialog.qml")),
                .logComponent = QStringLiteral("NewCustomer"),
                .sendsEmptyNames = true,
            };
            std::unique_ptr<DialogState> dialog =
                std::make_unique<NewCustomerDialogState>(form, customers.service(), messages);
            const std::optional<QVariant> created = co_await dialogs.open(std::move(dialog));
            // Closing the form without a result gives an empty optional, and the list is then not
            // loaded again.
            if (created && created->toBool())
                co_await customers.loadCustomers();
            // The selection dialog may be gone by now. The reload above does not need it, but the
            // signal does.
            if (self)
                emit self->changed();
        }(self, _dialogs, _customers, _messages),
        QStringLiteral("CustomerSelection"));
}
