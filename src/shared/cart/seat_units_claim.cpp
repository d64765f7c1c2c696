/*
 * Counts a slip's units as printed on the seat's cart before printing and takes that back when the
 * slip fails. spread and takeBack only compute new line lists; claimUnits and release hand them to
 * raisePrinted, which applies them to the cart as freshly read. `_claimed` links the two halves: a
 * claim fills it with what was really counted, and release gives back just that.
 */
#include "shared/cart/seat_units_claim.h"

#include "core/app_services.h"
#include "core/network/app_error.h"
#include "core/services/cart_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "shared/cart/seat_cart_writes.h"

#include <algorithm>
#include <memory>

// Three units over a line with 1 of 2 printed and a line with 0 of 4: the first takes 1, the
// second 2, and `counted` is 3. Later kinds see the marks set by earlier ones, so two kinds that
// share a line never fill the same room twice.
SeatUnitsClaim::Spread SeatUnitsClaim::spread(QList<CartItem> lines, const QList<Units> &units) {
    Spread spread{std::move(lines), {}};
    for (const Units &kind : units) {
        int left = kind.count;
        for (CartItem &line : spread.lines) {
            if (left <= 0)
                break;
            if (!kind.carries(line))
                continue;
            const int printed = line.printedQuantity.value_or(0);
            const int room = line.quantity - printed;
            if (room <= 0)
                continue;
            const int taken = std::min(room, left);
            line.printedQuantity = printed + taken;
            left -= taken;
        }
        // One entry per kind, also when it is 0: claimUnits matches the counts to `_units` by
        // index.
        spread.counted.append(std::max(0, kind.count - left));
    }
    return spread;
}

// Undoing 3 units on lines with 2 and 2 printed takes 2 from the last and 1 from the first,
// leaving 1 and 0. Units that find no printed mark are dropped.
QList<CartItem> SeatUnitsClaim::takeBack(QList<CartItem> lines, const QList<Units> &units) {
    for (const Units &kind : units) {
        int left = kind.count;
        // From the end: the claim counted its units after those printed before it.
        for (auto line = lines.rbegin(); line != lines.rend() && left > 0; ++line) {
            if (!kind.carries(*line))
                continue;
            const int printed = line->printedQuantity.value_or(0);
            const int taken = std::min(printed, left);
            if (taken <= 0)
                continue;
            line->printedQuantity = printed - taken;
            left -= taken;
        }
    }
    return lines;
}

SeatUnitsClaim::SeatUnitsClaim(AppServices &app, QString seatId, std::optional<QString> cartId, QList<Units> units,
                               QString component)
    : _app(&app), _seatId(std::move(seatId)), _cartId(std::move(cartId)), _units(std::move(units)),
      _component(std::move(component)) {}

QCoro::Task<std::shared_ptr<void>> SeatUnitsClaim::enterTurn() {
    if (!_app)
        co_return std::shared_ptr<void>();
    QCoro::Task<std::shared_ptr<TurnGate::Pass>> entering = SeatCartWrites::of(*_app).enterPrintTurn(_seatId);
    std::shared_ptr<TurnGate::Pass> pass = co_await std::move(entering);
    // The shared_ptr<void> shares ownership of the pass, so the pass lives as long as the caller
    // keeps the pointer.
    co_return pass;
}

QCoro::Task<QList<int>> SeatUnitsClaim::claimUnits() {
    // Emptied first, so that a claim that throws or counts nothing leaves release with nothing to
    // give back.
    _claimed.clear();
    if (!_app)
        throw AppError(QStringLiteral("Die App wird beendet"));
    if (!_cartId) {
        // The way back's save failed before it made a cart: whichever cart the seat holds now.
        QCoro::Task<std::optional<Cart>> reading = _app->cartService().getCart(_seatId);
        const std::optional<Cart> seatCart = co_await std::move(reading);
        if (!_app)
            throw AppError(QStringLiteral("Die App wird beendet"));
        if (seatCart)
            _cartId = seatCart->id;
    }
    QList<int> counted(_units.size(), 0);
    if (!_cartId)
        co_return counted;
    // Shared, because `raise` is copied into the write's job and its counts must still reach this
    // coroutine.
    auto spreadCounts = std::make_shared<QList<int>>();
    const SeatCartWrites::Raise raise = [units = _units, spreadCounts](const QList<CartItem> &lines) {
        Spread taken = spread(lines, units);
        *spreadCounts = std::move(taken.counted);
        return std::move(taken.lines);
    };
    // Another cart at the seat (the guests paid, new ones sat down) holds none of these units.
    QCoro::Task<SeatCartWrites::Raised> writing = SeatCartWrites::of(*_app).raisePrinted(
        _seatId, *_cartId, raise, SeatCartWrites::MarkStatus::asStored, _component);
    const SeatCartWrites::Raised raised = co_await std::move(writing);
    if (raised != SeatCartWrites::Raised::written)
        co_return counted;
    counted = *spreadCounts;
    for (qsizetype kind = 0; kind < _units.size(); ++kind) {
        // Keeps the counted number, not the wanted one: of 3 wanted with room for 2, release gives
        // back 2.
        if (counted[kind] > 0)
            _claimed.append(_units[kind].withCount(counted[kind]));
    }
    co_return counted;
}

QCoro::Task<KitchenSlip> SeatUnitsClaim::claim(KitchenSlip slip) {
    QCoro::Task<QList<int>> claiming = claimUnits();
    co_await std::move(claiming);
    // The slip's old lines go: units already printed elsewhere drop out, and a claim that counted
    // nothing returns a slip without lines.
    slip.items.clear();
    for (const Units &kind : std::as_const(_claimed))
        slip.items.append(kind.slipLine(kind.count));
    co_return slip;
}

QCoro::Task<bool> SeatUnitsClaim::release() {
    if (_claimed.isEmpty())
        co_return true;
    if (!_app || !_cartId)
        co_return false;
    // Emptied before the wait, so a second release cannot give the same units back twice.
    const QList<Units> claimed = std::exchange(_claimed, {});
    const SeatCartWrites::Raise giveBack = [claimed](const QList<CartItem> &lines) { return takeBack(lines, claimed); };
    try {
        QCoro::Task<SeatCartWrites::Raised> writing = SeatCartWrites::of(*_app).raisePrinted(
            _seatId, *_cartId, giveBack, SeatCartWrites::MarkStatus::asStored, _component);
        // Another cart at the seat: the claimed units left with the old one, nothing to give back.
        co_await std::move(writing);
        co_return true;
    } catch (...) {
        Log::line(_component, QStringLiteral("❌ Could not give back the claimed units of a slip: ") +
                                  exceptionText(std::current_exception()));
        co_return false;
    }
}
