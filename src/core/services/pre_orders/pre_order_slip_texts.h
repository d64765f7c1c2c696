#pragma once

#include "core/services/pre_orders/due_response.h"
#include "core/services/pre_orders/pre_order_print_slot.h"
#include "core/services/printing/receipt_item.h"

#include <QList>
#include <QString>
#include <optional>

// What a pre-order slip says where a table slip names table and waiter.
namespace PreOrderSlipTexts {

// The slip's table line: the outside booking, else the customer (first 8 characters of the key),
// else the table, else "Vorbestellung".
QString headerLineFor(const DuePreOrder &preOrder);
// "Für 09:05" in local time; none when the time is missing or unreadable.
std::optional<QString> scheduledLabelFor(const std::optional<QString> &scheduledFor);
// Where a slip that did not print comes from, in staff's message: "Vorbestellung für 09:05", or
// "Vorbestellung" without a readable time.
QString messageOriginFor(const DuePreOrder &preOrder);
// "KÜCHE — VORBESTELLUNG" or "THEKE — VORBESTELLUNG".
QString titleFor(PreOrderPrintSlot slot);
QList<ReceiptItem> receiptItemsFor(const DueSlot &slot);

} // namespace PreOrderSlipTexts
