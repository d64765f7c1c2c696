// The header's order-entry log button: the seat's log as a full page over the order screen.
#include "core/app_services.h"
#include "core/utils/log.h"
#include "features/order/bonier_protokoll_screen.h"
#include "features/order/order_screen_state.h"

namespace {
const QString orderLogButtonComponent = QStringLiteral("BonierProtokoll");
void orderLogButtonLog(const QString &message) { Log::line(orderLogButtonComponent, message); }
} // namespace

// Opens the log only for a bound, shown screen with a loaded seat; otherwise nothing opens.
void OrderScreenState::openBonierProtokoll() {
    if (!isBound() || !isShown())
        return;
    orderLogButtonLog(QStringLiteral("Button clicked"));
    // Logged before the seat check, so a failed attempt still leaves the seat id the screen holds.
    // Both values go into one arg() call, so a % sign in the first is not taken for a placeholder.
    orderLogButtonLog(QStringLiteral("Opening protocol for seat: %1 / %2").arg(_seat ? _seat->id : _seatId, seatName()));
    if (!_seat) {
        orderLogButtonLog(QStringLiteral("ERROR: No seat available"));
        return;
    }
    orderLogButtonLog(QStringLiteral("Navigating to BonierProtokollScreen..."));
    runTask(BonierProtokollScreen::show(services(), _seat->id, _seat->name, _branchId), orderLogButtonComponent);
}
