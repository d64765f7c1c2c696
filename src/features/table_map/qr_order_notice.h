#pragma once

#include "core/error/snack_bar.h"
#include "core/models/cart_item.h"
#include "core/services/new_qr_order_info.h"
#include "shared/cart/seat_units_claim.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>

// What the table map does with one table's new QR units, as pure functions: the notice it shows,
// where "Anzeigen" leads, and which cart lines count the printed units.
namespace QrOrderNotice {

// Material green 700.
inline const QColor background(0x38, 0x8E, 0x3C);

// The units of all new lines.
int unitCount(const NewQrOrderInfo &order);

// Green, white QR icon, "Neue QR-Bestellung - <table>" over "<n> Artikel", and "Anzeigen",
// which runs `show`. With an action it stays until it is used or closed.
SnackBar snackBar(const NewQrOrderInfo &order, std::function<void()> show);

// Order entry of the order's table: "/order/<branchId>/<id>", the id being the seat id without
// its first "/seat/" and then without its first "seat/", as one path segment.
QString orderLocation(const QString &branchId, const QString &seatId);

// The ids of the line's sides in their stored order, joined with ","; empty without sides.
QString sideKey(const CartItem &item);

// The cart's lines with the printed units of a QR slip counted: each new item's units are
// spread once over the lines ordered through QR with its product and side key, in line order,
// none above its line's quantity. Lines ordered by staff are never raised (their units still
// have to reach the kitchen), and units without room are dropped.
QList<CartItem> withPrintedUnits(QList<CartItem> lines, const QList<CartItem> &newItems);

// The units of `items` as a claim of the seat's cart counts them: on the lines ordered through QR
// with the same product and side key (a line ordered by staff is never raised: its units still
// have to reach the kitchen), shown on a slip by their product alone.
QList<SeatUnitsClaim::Units> claimedUnits(const QList<CartItem> &items);

} // namespace QrOrderNotice
