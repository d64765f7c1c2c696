#pragma once

#include "core/auth/models/staff_member.h"
#include "core/models/expense_payment_method.h"
#include "core/platform/image_picker.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The expenses screen ("/expenses/:branchId"): one expense of the branch at a time, behind the
// POS PIN of the staff member signed in at the device. The gate opens after the right PIN (or at
// once for a member without one) and closes again after every saved expense. The PIN stays here:
// QML sees the member's name only.
class ExpensesScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branchId READ branchId WRITE setBranchId NOTIFY branchIdChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isPinVerified READ isPinVerified NOTIFY changed)
    Q_PROPERTY(QString verifiedStaffName READ verifiedStaffName NOTIFY changed)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE selectCategory NOTIFY changed)
    Q_PROPERTY(QStringList taxRateLabels READ taxRateLabels CONSTANT)
    Q_PROPERTY(int taxRateIndex READ taxRateIndex WRITE setTaxRateIndex NOTIFY changed)
    Q_PROPERTY(QVariantList paymentMethods READ paymentMethodItems NOTIFY changed)
    Q_PROPERTY(QString selectedPaymentMethodId READ selectedPaymentMethodIdText NOTIFY changed)
    Q_PROPERTY(bool hasReceiptImage READ hasReceiptImage NOTIFY changed)
    Q_PROPERTY(QString receiptImageUrl READ receiptImageUrlText NOTIFY changed)
    // The five text fields; the view writes what is typed, a reset clears them.
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY fieldsChanged)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY fieldsChanged)
    Q_PROPERTY(QString supplier READ supplier WRITE setSupplier NOTIFY fieldsChanged)
    Q_PROPERTY(QString invoiceNumber READ invoiceNumber WRITE setInvoiceNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    // The messages of the last validation, empty when the field passed.
    Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY fieldsChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY fieldsChanged)

public:
    explicit ExpensesScreenState(QObject *parent = nullptr);

    // The route's branch id; taken from the page when nobody set it before the start.
    QString branchId() const { return _branchId; }
    void setBranchId(const QString &branchId);

    bool isLoading() const { return _isLoading; }
    bool isPinVerified() const { return _isPinVerified; }
    const std::optional<StaffMember> &verifiedStaff() const { return _verifiedStaff; }
    // The verified member's full name, or "Benutzer".
    QString verifiedStaffName() const;

    QStringList categories() const;
    QString selectedCategory() const { return _selectedCategory; }
    void selectCategory(const QString &category);
    QStringList taxRateLabels() const;
    double taxRate() const { return _taxRate; }
    int taxRateIndex() const;
    void setTaxRateIndex(int index);

    const QList<ExpensePaymentMethod> &paymentMethods() const { return _paymentMethods; }
    // {"id", "name", "icon"} per method, in the reply's order.
    QVariantList paymentMethodItems() const;
    const std::optional<QString> &selectedPaymentMethodId() const { return _selectedPaymentMethodId; }
    QString selectedPaymentMethodIdText() const { return _selectedPaymentMethodId.value_or(QString()); }
    Q_INVOKABLE void selectPaymentMethod(const QString &id);

    const std::optional<QString> &receiptImageUrl() const { return _receiptImageUrl; }
    bool hasReceiptImage() const { return _receiptImageUrl.has_value(); }
    QString receiptImageUrlText() const { return _receiptImageUrl.value_or(QString()); }

    QString description() const { return _description; }
    void setDescription(const QString &text) { setField(_description, text); }
    QString amount() const { return _amount; }
    void setAmount(const QString &text) { setField(_amount, text); }
    QString supplier() const { return _supplier; }
    void setSupplier(const QString &text) { setField(_supplier, text); }
    QString invoiceNumber() const { return _invoiceNumber; }
    void setInvoiceNumber(const QString &text) { setField(_invoiceNumber, text); }
    QString notes() const { return _notes; }
    void setNotes(const QString &text) { setField(_notes, text); }
    QString descriptionError() const { return _descriptionError; }
    QString amountError() const { return _amountError; }

    // The buttons of the view; each runs on by itself.
    Q_INVOKABLE void showPinDialog();
    Q_INVOKABLE void submitExpense();
    Q_INVOKABLE void takePicture();
    Q_INVOKABLE void pickImage();
    Q_INVOKABLE void removeImage();
    // The back arrow: the screen below, or the branch's table map when there is none.
    Q_INVOKABLE void goBack();

signals:
    void branchIdChanged();
    void changed();
    void fieldsChanged();

protected:
    void start() override;

private:
    QCoro::Task<> _loadPaymentMethods();
    QCoro::Task<> _showPinDialog();
    QCoro::Task<> _submitExpense();
    QCoro::Task<> _pickImage() { return _pick(ImagePicker::Source::gallery); }
    QCoro::Task<> _takePicture() { return _pick(ImagePicker::Source::camera); }
    void setField(QString &field, const QString &text);
    void setLoading(bool loading);
    bool validate();
    void resetForm();
    QCoro::Task<> _pick(ImagePicker::Source source);

    QString _branchId;
    QString _description;
    QString _amount;
    QString _supplier;
    QString _invoiceNumber;
    QString _notes;
    QString _descriptionError;
    QString _amountError;
    QString _selectedCategory;
    std::optional<QString> _selectedPaymentMethodId;
    double _taxRate;
    bool _isLoading = false;
    bool _isPinVerified = false;
    std::optional<StaffMember> _verifiedStaff;
    std::optional<QString> _receiptImageUrl;
    QList<ExpensePaymentMethod> _paymentMethods;
};
