#pragma once

#include "core/dialogs/dialog_state.h"
#include "core/services/customer_service.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class MessageCenter;

// Where the two "Neuer Kunde" forms part: the checkout's, which names the invoice's customer,
// and the table map's, which opens a customer's seat.
struct NewCustomerForm {
    QUrl view;
    QString logComponent;
    // First and last name are sent also when empty (the checkout's); else only when given.
    bool sendsEmptyNames = false;
    // A business needs its company name, a person a first or a last name, and a press without
    // them says which is missing (the map's); else any name will do and the press does nothing
    // until one is given.
    bool namesByType = false;
};

// "Neuer Kunde": a private person or a business with names, e-mail, telephone and, where the
// view asks for it, the address, created on the backend. Closes with true once created; a
// refusal or a failure stays on the form with its input and says why in a red snack bar. A
// press while the request runs creates no second customer.
class NewCustomerDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the customer selection and the table map")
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
    NewCustomerDialogState(NewCustomerForm form, CustomerService &service, MessageCenter &messages,
                           QObject *parent = nullptr);

    // The name the form needs is given.
    bool canCreate() const { return !missingName(); }
    bool isCreating() const { return _isCreating; }

    // Why a business or a person cannot be sent, or none. Texts count as given once trimmed.
    static std::optional<QString> validationError(const QString &type, const QString &companyName,
                                                  const QString &firstName, const QString &lastName);
    // What the form sends: the type, every field trimmed or left out (first and last name sent
    // empty where the form says so). The company name goes with a private person too when its
    // (hidden) field still holds text, and names with a business.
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
    // What to say about the missing name: none when it is given, an empty text when the form
    // says nothing (its button stays off).
    std::optional<QString> missingName() const;

    NewCustomerForm _form;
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
