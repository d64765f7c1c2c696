#pragma once

#include "core/services/customer_service.h"
#include "core/dialogs/dialog_state.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MessageCenter;

// "Neuer Kunde": a private person or a business, created on the backend. Closes with true once
// created; a failure stays on the form with its input and says why.
class NewCustomerDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the customer selection")
    Q_PROPERTY(QString type MEMBER _type NOTIFY changed)
    Q_PROPERTY(QString companyName MEMBER _companyName NOTIFY changed)
    Q_PROPERTY(QString firstName MEMBER _firstName NOTIFY changed)
    Q_PROPERTY(QString lastName MEMBER _lastName NOTIFY changed)
    Q_PROPERTY(QString email MEMBER _email NOTIFY changed)
    Q_PROPERTY(QString phone MEMBER _phone NOTIFY changed)
    Q_PROPERTY(QString street MEMBER _street NOTIFY changed)
    Q_PROPERTY(QString zip MEMBER _zip NOTIFY changed)
    Q_PROPERTY(QString city MEMBER _city NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY changed)

public:
    NewCustomerDialogState(CustomerService &service, MessageCenter &messages, QObject *parent = nullptr);

    // Some name of any kind is given.
    bool canCreate() const;
    bool isCreating() const { return _isCreating; }
    // What the form sends: first and last name always (trimmed, maybe empty), the company name
    // whenever its field holds text (also after switching back to "Privat"), the rest when given.
    NewCustomer draft() const;

    // "Kunde anlegen"; nothing while no name is given or a creation runs.
    Q_INVOKABLE void create();
    QCoro::Task<> createCustomer();

signals:
    void changed();

private:
    CustomerService &_service;
    MessageCenter &_messages;
    QString _type = QStringLiteral("private");
    QString _companyName;
    QString _firstName;
    QString _lastName;
    QString _email;
    QString _phone;
    QString _street;
    QString _zip;
    QString _city;
    bool _isCreating = false;
};
