#pragma once

#include "core/models/cart_item.h"
#include "core/services/printing/receipt_item.h"
#include "features/order/local_cart_item.h"
#include "shared/cart/seat_units_claim.h"

#include <QList>
#include <QString>

// What sending to kitchen and bar decides, as pure functions: what a slip line shows and which
// lines count as printed afterwards.
namespace KitchenSendRules {

// A send whose "checkout" save got no answer that proves its outcome (time-out, lost connection,
// gateway error): no slip has printed, and the lines stay for the next try.
inline const QString unknownOutcomeHint =
    QStringLiteral("Keine eindeutige Antwort vom Server. Es wurde kein Bon gedruckt, der Warenkorb bleibt, wie er "
                   "ist – bitte erneut senden.");
// What a send that failed before its slips certainly did not do, for the reasons that prove the
// save was refused (a redirect).
inline const QString nothingPrinted = QStringLiteral("es wurde kein Bon gedruckt");


int unprintedUnits(const LocalCartItem &line);
// Copies of the lines with unprinted units, each carrying just those units, nothing printed.
QList<LocalCartItem> sendList(const QList<LocalCartItem> &lines);

// `units` of the line as a slip shows them: the product's price alone, no sides in the total.
ReceiptItem slipItem(const LocalCartItem &line, int units);

// Whether two lines carry the same sides (their ids, in any order): with the same product they
// are one line for the printed marks.
bool sameSides(const LocalCartItem &a, const LocalCartItem &b);

// After a send: each line that matches a sent line (same product, same side ids) counts as
// printed up to the units the send carried for it, never more than it holds now. Units added
// while the slip printed stay unprinted.
QList<LocalCartItem> markPrinted(const QList<LocalCartItem> &lines, const QList<LocalCartItem> &sent);
// Of `held` (lines that carry the units a slip did not print), the units `cart` (the seat's cart
// as read now) still holds unprinted: a held line keeps at most the unprinted units of the cart's
// lines with its product and sides, each cart unit counted once, in order. Lines left with none
// are dropped: a send or the checkout printed them meanwhile, or they were removed.
QList<LocalCartItem> stillUnprinted(const QList<LocalCartItem> &held, QList<CartItem> cart);
// `cart` with the units of `printed` counted as printed on its lines of the same product and
// sides, in order, never above a line's quantity. Everything else of the lines stays as read.
QList<CartItem> withPrintedUnits(QList<CartItem> cart, const QList<LocalCartItem> &printed);
// The units of `lines` as a claim of the seat's cart counts them: on the cart's lines of the same
// product and sides, shown on a slip as a send shows them.
QList<SeatUnitsClaim::Units> claimedUnits(const QList<LocalCartItem> &lines);
// The lines as the marking write sends them: as a save converts them, with the accepted units.
QList<CartItem> markingItems(const QList<LocalCartItem> &lines);

} // namespace KitchenSendRules
