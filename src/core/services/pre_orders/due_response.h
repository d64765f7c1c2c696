#pragma once

#include "core/services/pre_orders/pre_order_print_slot.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

// The reply of the due request: which pre-orders have slips to print now. Read-only records;
// a key of the wrong JSON type makes the whole reply unreadable (JsonReadError), entries of a list
// that are not objects are skipped.

struct DueItemSide {
    QString id;
    QString name;
    double price = 0.0;
};

struct DueItem {
    QString productId;
    QString productName;
    qint64 quantity = 1;
    double price = 0.0; // gross unit price
    std::optional<QString> notes;
    QList<DueItemSide> sides;
};

struct DueSlot {
    PreOrderPrintSlot slot = PreOrderPrintSlot::kitchen;
    QString printerId;
    QList<DueItem> items;
};

struct DuePreOrder {
    QString id;
    std::optional<QString> scheduledFor;
    std::optional<QString> seatId;
    std::optional<QString> customerId;
    std::optional<QString> externalId; // the booking's id in an outside reservation system
    QList<DueSlot> printSlots; // "slots" (a reserved word of Qt)
};

struct DueResponse {
    QList<DuePreOrder> items;
    bool disabled = false;

    static DueResponse fromJson(const Json &json);
};
