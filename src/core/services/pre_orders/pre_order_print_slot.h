#pragma once

#include <QString>

// Which slip of a pre-order falls due: the kitchen's or the bar's.
enum class PreOrderPrintSlot { kitchen, bar };

// "kitchen" or "bar": the text in the reply, the mark-printed body, the in-flight keys and the log.
QString preOrderPrintSlotText(PreOrderPrintSlot slot);
// Exactly "bar" is the bar; any other text (capitals too) or none is the kitchen.
PreOrderPrintSlot preOrderPrintSlotFromText(const QString &text);
