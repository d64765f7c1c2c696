#pragma once

#include "core/models/payment_method.h"
#include "core/utils/task_tracker.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppServices;

// The voucher sale that a voucher seat's order screen shows instead of catalogue and cart: the
// form (value or percentage, amount, recipient), the business's payment methods, the sale and
// the voucher receipt. Owned by the order screen, which binds it to its services and route.
class VoucherSaleState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Component of the order screen")
    Q_PROPERTY(QString voucherType READ voucherType WRITE setVoucherType NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(QString customerName READ customerName WRITE setCustomerName NOTIFY changed)
    Q_PROPERTY(QString customerEmail READ customerEmail WRITE setCustomerEmail NOTIFY changed)
    Q_PROPERTY(QString amountLabel READ amountLabel NOTIFY changed)
    Q_PROPERTY(QString amountHint READ amountHint NOTIFY changed)
    // [{id, name}] of the enabled methods, in the backend's order.
    Q_PROPERTY(QVariantList paymentMethods READ paymentMethodsForView NOTIFY changed)
    Q_PROPERTY(QString selectedPaymentMethodId READ selectedPaymentMethodId NOTIFY changed)
    Q_PROPERTY(bool isLoadingPaymentMethods READ isLoadingPaymentMethods NOTIFY changed)
    Q_PROPERTY(bool isSellingVoucher READ isSellingVoucher NOTIFY changed)
    Q_PROPERTY(QString lastVoucherCode READ lastVoucherCodeText NOTIFY changed)

public:
    struct Context {
        QString branchId;
        std::function<bool()> isShown;
        std::function<bool()> isKioskMode;
        QString seatId; // the voucher-sale seat, whose invoices the order history lists
    };

    explicit VoucherSaleState(QObject *parent = nullptr);
    void bind(AppServices &services, Context context);

    QString voucherType() const { return _voucherType; }
    void setVoucherType(const QString &type);
    QString amountText() const { return _amountText; }
    void setAmountText(const QString &text);
    double voucherAmount() const { return _voucherAmount; }
    QString customerName() const { return _customerName; }
    void setCustomerName(const QString &name);
    QString customerEmail() const { return _customerEmail; }
    void setCustomerEmail(const QString &email);
    QString amountLabel() const;
    QString amountHint() const;

    const QList<PaymentMethod> &paymentMethods() const { return _paymentMethods; }
    QVariantList paymentMethodsForView() const;
    const std::optional<PaymentMethod> &selectedPaymentMethod() const { return _selectedPaymentMethod; }
    QString selectedPaymentMethodId() const;
    bool isLoadingPaymentMethods() const { return _isLoadingPaymentMethods; }
    bool isSellingVoucher() const { return _isSellingVoucher; }
    const std::optional<QString> &lastVoucherCode() const { return _lastVoucherCode; }
    QString lastVoucherCodeText() const { return _lastVoucherCode.value_or(QString()); }

    Q_INVOKABLE void selectPaymentMethod(const QString &id);
    // The sell button; nothing while a sale runs.
    Q_INVOKABLE void sell();
    // "Kopieren": the code on the clipboard.
    Q_INVOKABLE void copyCode();

    QCoro::Task<> loadPaymentMethods();
    QCoro::Task<> sellVoucher();
    // Built-in, Windows and Bluetooth printers as selected, each handing on to the next when it
    // fails; then the branch record's network printer.
    QCoro::Task<> printVoucherReceiptFromSaleResponse(Json reply);

signals:
    void changed();

private:
    bool isShown() const { return _services && _context.isShown && _context.isShown(); }

    AppServices *_services = nullptr;
    Context _context;
    // The sales started here, counted until they end (they may outlive the screen).
    TaskTracker _tasks;
    QString _voucherType = QStringLiteral("value");
    double _voucherAmount = 50.0;
    QString _amountText = QStringLiteral("50.00");
    QString _customerName;
    QString _customerEmail;
    QList<PaymentMethod> _paymentMethods;
    std::optional<PaymentMethod> _selectedPaymentMethod;
    bool _isLoadingPaymentMethods = false;
    bool _isSellingVoucher = false;
    std::optional<QString> _lastVoucherCode;
};
