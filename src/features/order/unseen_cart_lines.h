#pragma once

#include "core/models/cart_item.h"
#include "features/order/local_cart_item.h"

#include <QList>
#include <QStringList>
#include <optional>

struct CatalogueData;

// A screen does not see at once what a guest orders through the QR page (or another device
// writes) while it is open: one that is not told to poll never, one that polls not for seconds
// after its own save. Its next whole-cart save would write those lines away. Before each save it
// reads the seat's cart and keeps what it has never seen: what the backend holds beyond the cart
// as this screen last loaded, adopted or saved it (`known`). Lines are told apart by product, the
// time they were added and their side ids; a line the screen removed or changed since stays as
// the screen has it.
namespace UnseenCartLines {

struct Merge {
    QList<LocalCartItem> lines;  // the screen's lines with what was kept
    int keptUnits = 0;           // units taken over from the seat's cart
    QStringList refusedNames;    // unseen lines the screen cannot book: left out, as on a load
};

// `own`: the screen's lines now; `known`: the cart as the screen last knew it; `remote`: the
// seat's cart as just read. For each remote line:
// - never known and not the screen's own (same product, time and sides): appended as stored,
//   with its QR mark and printed units;
// - known, with more units than known (a guest's second order raising the same line): the new
//   units raise the screen's line, or, when the screen removed or changed that line, come back
//   as a line of their own; of these only the units printed elsewhere since count as printed;
// - known, no more units: the screen's version stands (a line it removed is not brought back).
// Wherever the screen still has the line, its printed units are printedToSave's. `catalogue`
// gives kept lines their tax as a load would.
Merge keepUnseen(const QList<LocalCartItem> &own, const QList<CartItem> &known, const QList<CartItem> &remote,
                 const CatalogueData *catalogue);

// The printed units a save writes for a line the screen has: the larger of the screen's (`own`)
// and the backend's (`remote`, a QR slip from the table map, a slip printed again from its
// message), never above the line's `quantity`. Units the screen took off printed since it last
// knew the backend's count (`known`: removed or moved) stay off: then only what others counted
// printed since is added.
int printedToSave(int quantity, int own, int remote, std::optional<int> known);

// The seat's cart as read (`remote`) with each line counted printed at least as far as the
// screen's line of the same product, time and sides counts it (`own`), never above the cart
// line's quantity: the printed marks a save that landed late may have written away.
QList<CartItem> withOwnPrintedUnits(QList<CartItem> remote, const QList<LocalCartItem> &own);

// The units the screen holds beyond what the backend held as it last knew it (`known`), by product
// and sides, as staff read them ("1x Kleiner Brauner"), in the screen's order: what a save that
// could not be written would lose.
QStringList unsavedUnits(const QList<LocalCartItem> &own, const QList<CartItem> &known);

} // namespace UnseenCartLines
