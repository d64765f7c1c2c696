#pragma once

#include "core/dialogs/dialog_state.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class CustomerNotifier;
class CustomerService;
class DialogService;
class MessageCenter;

// "Kunde auswählen": the business's customers from the shared list, searched as typed, with
// "Neu" for the creation form. A row closes the dialog with {"customerId": id};
// "Keine Kundenzuordnung" with {"customerId": null}; the X without a result.
class CustomerSelectionDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the checkout screen")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // [{id, displayName, avatar, fullAddress, selected}] of the last search.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool offersNoCustomer READ offersNoCustomer CONSTANT)

public:
    CustomerSelectionDialogState(CustomerNotifier &customers, DialogService &dialogs, MessageCenter &messages,
                                 std::optional<QString> selectedCustomerId, QObject *parent = nullptr);

    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text);
    bool isLoading() const;
    QString errorText() const;
    QVariantList rows() const;
    bool offersNoCustomer() const { return _selectedCustomerId.has_value(); }

    // The avatar of a row: "F" for a business, else the name's first letter in capitals ("?"
    // for a person without any name).
    static QString avatarFor(const QString &type, const QString &displayName);

    Q_INVOKABLE void choose(const QString &customerId);
    Q_INVOKABLE void chooseNoCustomer();
    // "Neu": the creation form; after a customer was created the list loads again.
    Q_INVOKABLE void openNewCustomerForm();

signals:
    void changed();

private:
    CustomerNotifier &_customers;
    DialogService &_dialogs;
    MessageCenter &_messages;
    std::optional<QString> _selectedCustomerId;
    QString _searchText;
};
