#pragma once

#include "core/network/app_error.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A line of a closed order (invoice).
struct OrderItem {
    QString productName;
    qint64 quantity = 0;
    double unitPrice = 0.0;
    double total = 0.0;   // line total
    double tax = 0.0;     // the line's VAT amount
    double taxRate = 0.0; // the line's VAT rate
    std::optional<QString> notes;

    static OrderItem fromJson(JsonValue json);
    Json toJson() const;
};

// One part of an invoice paid in parts (a voucher and the rest by card, or a split payment): the
// method's name as the invoice reads it and what it took. No voucher code, no card transaction.
struct OrderPaymentSplit {
    QString paymentMethod;
    double amount = 0.0;

    static OrderPaymentSplit fromJson(JsonValue json);
    bool operator==(const OrderPaymentSplit &) const = default;
};

struct OrderListRead;

// A closed order (one invoice) as the order history lists it.
struct Order {
    QString id;
    QString seatId;
    QString seatName;
    QString sectionName;
    QString invoiceNumber;
    QString invoicePrefix;
    double subtotal = 0.0;
    double tax = 0.0;
    double total = 0.0;
    double tip = 0.0;
    bool isPaid = false;
    bool isCanceled = false;
    QString paymentMethod;
    QString staffName;
    QString createdAt; // ISO 8601, as the backend sent it
    QList<OrderItem> items;
    // Empty when one method took the whole total (`paymentMethod`).
    QList<OrderPaymentSplit> paymentSplits;

    static Order fromJson(JsonValue json);
    // The order list of a branch's reply ({"orders": [...]}), in the reply's order. An order that
    // cannot be read is left out and named, so one odd record never hides the others (nor stops
    // their reprints and corrections); a reply without its list fails.
    static OrderListRead listFromReply(JsonValue reply);

    // Prefix and number with nothing between them ("R-" + "1042" = "R-1042").
    QString fullInvoiceNumber() const { return invoicePrefix + invoiceNumber; }
    // `createdAt` in local time; throws DateFormatError when it is no ISO 8601 date-time.
    QDateTime createdAtDate() const;
};

// An order of the list that could not be read: how staff find it ("RE-1050", its id, or its
// place in the list, "Eintrag 7") and why.
struct UnreadableOrder {
    QString name;
    QString reason;
    bool operator==(const UnreadableOrder &) const = default;
};

struct OrderListRead {
    QList<Order> orders;
    QList<UnreadableOrder> unreadable;
};

class DateFormatError : public AppError {
public:
    using AppError::AppError;
};
