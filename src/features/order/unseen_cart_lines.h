#pragma once

#include "core/models/cart_item.h"
#include "features/order/local_cart_item.h"

#include <QList>
#include <QStringList>

struct CatalogueData;

// A screen that is not told to poll its seat's cart does not see what a guest orders through the
// QR page (or another device writes) while it is open, and its next whole-cart save would write
// those lines away. Before such a save it reads the seat's cart and keeps what it has never seen:
// what the backend holds beyond the cart as this screen last loaded, adopted or saved it (`known`).
// Lines are told apart by product, the time they were added and their side ids; a line the
// screen removed or changed since stays as the screen has it.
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
// Wherever the screen still has the line, units the backend counts as printed (a QR slip from
// the table map) count as printed here too, never above the line's quantity and never fewer
// than before. `catalogue` gives kept lines their tax as a load would.
Merge keepUnseen(const QList<LocalCartItem> &own, const QList<CartItem> &known, const QList<CartItem> &remote,
                 const CatalogueData *catalogue);

} // namespace UnseenCartLines
