#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One cart line as it travels with a terminal sale. No terminal reads it yet.
struct PaymentLineItem {
    int quantity = 0;

    bool operator==(const PaymentLineItem &) const = default;
};

// What a terminal is asked to charge. Set once at construction, never changed.
class PaymentRequest {
public:
    PaymentRequest(double amount, QString currency, QString orderId, QString title,
                   QList<PaymentLineItem> lineItems = {}, bool preferTapToPay = false);

    double amount() const { return _amount; } // gross euros
    QString currency() const { return _currency; } // ISO 4217, "EUR"
    QString orderId() const { return _orderId; }
    QString title() const { return _title; }
    QList<PaymentLineItem> lineItems() const { return _lineItems; }
    bool preferTapToPay() const { return _preferTapToPay; }

    // The amount in cents as terminals receive it: amount x 100 rounded half away from zero on
    // the double itself, so 1.005 (stored as 1.00499...) gives 100 and 19.995 gives 2000. This
    // deliberately differs from Money::toCents, which rounds the decimal text (1.005 -> 101):
    // the terminal must charge exactly what this rule gives.
    qint64 amountCents() const;

private:
    double _amount;
    QString _currency;
    QString _orderId;
    QString _title;
    QList<PaymentLineItem> _lineItems;
    bool _preferTapToPay;
};
