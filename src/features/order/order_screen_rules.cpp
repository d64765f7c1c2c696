/*
 * Answers questions about a seat id, the cart lines or a way back from the arguments alone,
 * keeping nothing between calls. The deposit and special tests exclude the modes tested before
 * them, so an id gets at most one of the three. OrderScreenState feeds the result of
 * hasCartChanged into decideBack and carries out the returned action itself.
 */
#include "features/order/order_screen_rules.h"

#include "core/models/map_data.h"
#include "core/utils/ids.h"

namespace OrderRules {

bool isWideLayout(double width) { return width >= wideLayoutMinWidth; }

bool isVoucherSale(const QString &seatId) { return seatId.contains(QStringLiteral("special-voucher")); }

bool isDepositReturn(const QString &seatId) {
    // "deposit-return" covers "special-deposit-return" as well.
    return !isVoucherSale(seatId) && seatId.contains(QStringLiteral("deposit-return"));
}

bool isSpecialBooking(const QString &seatId) {
    // "special-deposit-return" contains "special-" too, but counts as a deposit return, so it
    // gives false here.
    return seatId.contains(QStringLiteral("special-")) && !isVoucherSale(seatId) && !isDepositReturn(seatId);
}

// Whole-id comparison, unlike the substring tests above: "/seat/kiosk" does not match.
bool isKioskSeat(const QString &seatId) { return seatId == QStringLiteral("kiosk"); }

Seat seatFor(const MapData &data, const QString &seatId) {
    for (const Seat &seat : data.seats) {
        if (seat.id == seatId)
            return seat;
    }
    // A second pass, so an exact id wins even when a prefixed one stands earlier in the list.
    const QString prefixed = Ids::seatPrefix + seatId;
    for (const Seat &seat : data.seats) {
        if (seat.id == prefixed)
            return seat;
    }
    Seat fallback;
    fallback.id = seatId;
    fallback.name = fallbackSeatName;
    fallback.active = true;
    return fallback;
}

int cartItemCount(const QList<LocalCartItem> &lines) {
    int count = 0;
    for (const LocalCartItem &line : lines)
        count += line.quantity;
    return count;
}

double cartTotal(const QList<LocalCartItem> &lines) {
    double total = 0.0;
    for (const LocalCartItem &line : lines)
        total += line.totalPrice();
    return total;
}

bool hasUnprintedUnits(const QList<LocalCartItem> &lines) {
    for (const LocalCartItem &line : lines) {
        if (line.printedUnits() < line.quantity)
            return true;
    }
    return false;
}

bool hasCartChanged(const QList<LocalCartItem> &lines, const QList<LocalCartItem> &original) {
    // The loop below walks only the current lines; without this check a removed line would go
    // unnoticed.
    if (lines.size() != original.size())
        return true;
    for (const LocalCartItem &line : lines) {
        const LocalCartItem *match = nullptr;
        for (const LocalCartItem &candidate : original) {
            if (candidate.productId == line.productId && candidate.addedAt == line.addedAt) {
                match = &candidate;
                break;
            }
        }
        if (!match || match->quantity != line.quantity || match->notes != line.notes ||
            match->sides.size() != line.sides.size())
            return true;
    }
    return false;
}

BackAction decideBack(BackTrigger trigger, bool hasLines, bool isSending, bool cartChanged) {
    // An emptied cart is not sent, even if changed; it falls through to leave.
    if (hasLines && !isSending && cartChanged)
        return BackAction::send;
    // During a send a fling does nothing, while both back triggers still leave.
    if (trigger == BackTrigger::fling && isSending)
        return BackAction::nothing;
    return BackAction::leave;
}

// Leftward is negative: -301 counts, -300 and 450 do not.
bool isBackFling(double velocityX) { return velocityX < backFlingVelocity; }

QString cartGoneText(const QStringList &unsavedUnits) {
    QString text = QStringLiteral("Der Warenkorb dieses Tisches ist nicht mehr offen (bezahlt, geleert oder umgebucht). "
                                  "Er wurde neu geladen.");
    if (!unsavedUnits.isEmpty())
        text += QStringLiteral(" Nicht gespeichert und nicht gedruckt: ") + unsavedUnits.join(QStringLiteral(", ")) +
                QStringLiteral(" – bitte neu erfassen, falls noch gewünscht.");
    return text;
}

} // namespace OrderRules
