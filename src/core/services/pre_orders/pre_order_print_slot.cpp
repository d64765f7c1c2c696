/*
 * Converts a slot to its text and back; both directions test for the bar and otherwise give the
 * kitchen.
 */
#include "core/services/pre_orders/pre_order_print_slot.h"

QString preOrderPrintSlotText(PreOrderPrintSlot slot) {
    return slot == PreOrderPrintSlot::bar ? QStringLiteral("bar") : QStringLiteral("kitchen");
}

PreOrderPrintSlot preOrderPrintSlotFromText(const QString &text) {
    return text == QLatin1String("bar") ? PreOrderPrintSlot::bar : PreOrderPrintSlot::kitchen;
}
