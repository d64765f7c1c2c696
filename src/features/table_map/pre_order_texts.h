#pragma once

#include "core/models/seat.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// How a pre-order reads on its card and in its details: status, due time, relative time and
// amounts. Pure functions of the seat's pre-order fields and the clock's "now".
namespace PreOrderTexts {

// The due instant of an ISO 8601 timestamp; none for no text or one that does not parse.
std::optional<QDateTime> dueTime(const std::optional<QString> &scheduledFor);
// Due and already past (whatever the status); a pre-order without a readable time never is.
bool isOverdue(const std::optional<QString> &scheduledFor, const QDateTime &now);

// "Ausstehend", "Bestatigt", ... ; a missing or unknown status reads "Ausstehend".
QString statusLabel(const std::optional<QString> &status);
// The status colour as "#RRGGBB": orange, blue, purple, green, grey, red.
QString statusColor(const std::optional<QString> &status);

// "Heute, 18:30", "Morgen, 09:05", "Gestern, 21:00", "14.03.2025, 12:00" in local time;
// "Keine Zeitangabe" for no time or one that does not parse.
QString formatScheduledTime(const std::optional<QString> &scheduledFor, const QDateTime &now);
// "in 5 Min.", "vor 2 Std.", "in 3 Tag(en)" (whole units, cut towards zero); empty for no time.
QString timeUntil(const std::optional<QString> &scheduledFor, const QDateTime &now);

// An item map's quantity (1 when missing) and product name ("?" when missing or not a text).
// A quantity or price that is there but not a number throws JsonReadError.
double itemQuantity(const Json &item);
QString itemName(const Json &item);
// (price + the number prices of the map sides) × quantity; price 0 and quantity 1 when missing.
double itemLineTotal(const Json &item);
// The line totals of the entries that are maps; 0 for none.
double itemsTotal(const std::optional<QList<Json>> &items);
// A side entry's amount on the details: its price (0 when missing) × quantity; a price that is
// not a number throws JsonReadError.
double sideLineTotal(const Json &side, double quantity);

// "23.00 EUR": two decimals after a point, never "-0.00".
QString formatAmount(double amount);
// The whole-number form of a quantity ("2" for 2 and 2.0).
QString quantityText(double quantity);

} // namespace PreOrderTexts
