#pragma once

#include "core/services/customer_service.h"
#include "core/dialogs/dialog_state.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class MessageCenter;

// The table map's "Neuer Kunde": a private person ("Privatperson") or a business
// ("Unternehmen") with names, e-mail and telephone. A business needs its company name, a person
// a first or a last name. Closes with true once the backend created the customer; a refusal or
// a failure stays on the form with its input and says why in a red snack bar. "Erstellen" is off
// while its request runs, so a second press creates no second customer.
class MapNewCustomerDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the table map")
    Q_PROPERTY(QString type MEMBER _type NOTIFY changed)
    Q_PROPERTY(QString companyName MEMBER _companyName NOTIFY changed)
    Q_PROPERTY(QString firstName MEMBER _firstName NOTIFY changed)
    Q_PROPERTY(QString lastName MEMBER _lastName NOTIFY changed)
    Q_PROPERTY(QString email MEMBER _email NOTIFY changed)
    Q_PROPERTY(QString phone MEMBER _phone NOTIFY changed)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY changed)

public:
    MapNewCustomerDialogState(CustomerService &service, MessageCenter &messages, QObject *parent = nullptr);

    bool isCreating() const { return _isCreating; }

    // Why the form cannot be sent, or none. Texts count as given once trimmed.
    static std::optional<QString> validationError(const QString &type, const QString &companyName,
                                                  const QString &firstName, const QString &lastName);
    // What "Erstellen" sends: the type and every field trimmed or left out. The company name goes
    // with a private person too when its (hidden) field still holds text, and names with a
    // business.
    NewCustomer draft() const;

    Q_INVOKABLE void create();
    QCoro::Task<> createCustomer();
    Q_INVOKABLE void cancel() { dismiss(); }

    // Tests: the form's fields.
    void setFields(const QString &type, const QString &companyName, const QString &firstName,
                   const QString &lastName, const QString &email = {}, const QString &phone = {});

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
    bool _isCreating = false;
};
