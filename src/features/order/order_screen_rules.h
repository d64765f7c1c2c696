#pragma once

#include "core/models/seat.h"
#include "features/order/local_cart_item.h"

#include <QList>
#include <QString>
#include <QStringList>

struct MapData;

// The order screen's decisions as pure functions of its data, so each can be tested as a table.
namespace OrderRules {

// Layout: wide from this many logical pixels on, narrow below.
inline constexpr double wideLayoutMinWidth = 800;
bool isWideLayout(double width);

// Seat modes, read from the route's seat id each time they are asked (plain substring tests, so
// "/seat/"-prefixed ids match too). Checked in this order: voucher sale, deposit return, special
// booking; any other id is a table.
bool isVoucherSale(const QString &seatId);
bool isDepositReturn(const QString &seatId);
bool isSpecialBooking(const QString &seatId);
bool isKioskSeat(const QString &seatId);

// The seat of the route in the map data: by id, else by "/seat/" + id, else a stand-in "Tisch".
Seat seatFor(const MapData &data, const QString &seatId);
inline const QString fallbackSeatName = QStringLiteral("Tisch");

int cartItemCount(const QList<LocalCartItem> &lines);
double cartTotal(const QList<LocalCartItem> &lines);
// Some line has units no slip has shown yet.
bool hasUnprintedUnits(const QList<LocalCartItem> &lines);

// Whether the lines differ from those last loaded: matched by product and addedAt; a difference
// in quantity, note (an empty note is not a missing one) or number of sides counts, prices and
// the sides' identity do not.
bool hasCartChanged(const QList<LocalCartItem> &lines, const QList<LocalCartItem> &original);

// Leaving the screen: a changed cart with lines is sent to kitchen and bar unless a send runs.
enum class BackTrigger { backButton, systemBack, fling };
enum class BackAction { send, leave, nothing };
BackAction decideBack(BackTrigger trigger, bool hasLines, bool isSending, bool cartChanged);

// A horizontal fling counts as "back" only when faster than this from right to left.
inline constexpr double backFlingVelocity = -300;
bool isBackFling(double velocityX);

// What staff read when the seat's cart was found gone (paid, emptied or moved meanwhile) and the
// seat was read again: with the units this screen had not saved, which no slip printed.
QString cartGoneText(const QStringList &unsavedUnits);

} // namespace OrderRules
