#pragma once

#include "core/models/cart.h"
#include "core/models/seat.h"
#include "features/kitchen_monitor/monitor_filter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// What one order card of the kitchen monitor shows: where the order goes, how long it has been
// waiting, and the units still to make, split into the kitchen's and the bar's part.
namespace MonitorCardContent {

struct Line {
    int units = 0; // pending units, not the line's quantity
    QString productName;
    bool orderedViaQR = false;
    QString sides;     // names joined by ", "; empty when none
    QString modifiers; // "+name" for additions, "-name" otherwise, joined by ", "
    QString notes;
};

struct Parts {
    QList<Line> kitchen;
    QList<Line> bar;
};

enum class TimeColor { grey, green, orange, red };

// The pending lines in the cart's order, a line at exactly 20 % VAT to the bar, any other to the kitchen.
Parts categorizeItems(const Cart &cart);

// Whole minutes from createdAt (ISO 8601; without an offset it is local time) to now, cut
// towards zero; none when createdAt does not read.
std::optional<qint64> waitingMinutes(const QString &createdAt, const QDateTime &now);
QString elapsedTimeText(std::optional<qint64> minutes);
TimeColor timeColor(std::optional<qint64> minutes);
QString timeColorName(TimeColor color); // "grey", "green", "orange", "red"

// The seat's name or "Unbekannt", with " • " and the section name when there is one.
QString headline(const std::optional<Seat> &seat, const std::optional<QString> &sectionName);

// The card as the view binds it.
QVariantMap toVariant(const Cart &cart, const std::optional<Seat> &seat, const std::optional<QString> &sectionName,
                      MonitorFilter filter, const QDateTime &now);

} // namespace MonitorCardContent
