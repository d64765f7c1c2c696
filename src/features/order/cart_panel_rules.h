#pragma once

#include "core/models/pos_settings.h"
#include "core/models/side.h"
#include "features/order/local_cart_item.h"

#include <QList>
#include <QString>

// What the cart panel shows of a line and of the branch's output mode, as pure functions.
namespace CartPanelRules {

// Whether sent orders reach a kitchen monitor (`OrderOutputMode::showsMonitor`). Without a branch
// or while the settings load (`settings` null), false.
bool isMonitorEnabled(bool hasBranch, const POSSettings *settings);

// Units of a line that kitchen and bar have not seen yet: against the accepted units on a monitor
// (none once the kitchen accepted the cart), else against the printed ones; 0 to the quantity.
int newItemsCount(const LocalCartItem &line, bool monitorEnabled, bool acceptedByKitchen);
// "neu" for one unit, "3 neu" for three; empty for none.
QString newItemsLabel(int count);
// Printed units of the product waiting for their cancellation slip, over every line of it.
int pendingCancellationCount(const QList<PendingCancellation> &pending, const QString &productId);

// The sides of a line under their group's heading: groups in the order of their first side, a
// missing group name counting as the empty one (shown without a heading).
struct SideGroupRows {
    QString heading;
    QList<Side> sides;
};
QList<SideGroupRows> groupSides(const QList<Side> &sides);
// A side row's sign ("+" from 0 up, "-" below) and its amount ("€0,50" without a sign; empty at 0).
QString sideSign(double price);
QString sideAmountText(double price);

} // namespace CartPanelRules
