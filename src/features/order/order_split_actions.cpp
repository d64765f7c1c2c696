// "Splitten": the split dialog over the seat's lines, then either the picked part paid through
// the checkout in split mode or moved onto another seat's cart through the seat picker.
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/build_error_presenter.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/snack_text.h"
#include "core/network/app_error.h"
#include "core/routing/route_paths.h"
#include "core/services/cart_operations_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/order/move_rules.h"
#include "features/order/order_screen_state.h"
#include "features/order/pay_road_rules.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/order/seat_picker_rules.h"
#include "features/order/split_bill_dialog_state.h"
#include "core/dialogs/dialog_service.h"

#include <QPointer>
#include <QVariantMap>

namespace {
const QString orderSplitActionsComponent = QStringLiteral("OrderScreen");

void orderSplitActionsLog(const QString &message) { Log::line(orderSplitActionsComponent, message); }
void splitLog(const QString &message) { Log::line(QStringLiteral("Split"), message); }

// Thrown when the preferences refuse the split record, so that a refused write takes the same
// catch path as any other error and no checkout opens.
class SplitRecordNotStored : public AppError {
public:
    using AppError::AppError;
};
} // namespace

// A task runs at once up to its first suspension, and _showSplitDialog sets _isSplitOpen before it
// first waits. A second tap while the dialog is open therefore finds the flag set and does
// nothing.
void OrderScreenState::openSplitDialog() {
    if (isBound() && isShown() && hasLines() && !_isSplitOpen)
        runTask(_showSplitDialog(), orderSplitActionsComponent);
}

QCoro::Task<> OrderScreenState::_showSplitDialog() {
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    // Held by shared pointer and handed on to the seat picker, so the seats and the map come from
    // the same reading even if the provider loads newer data while the dialog is open.
    std::shared_ptr<const MapData> mapData;
    QList<Seat> availableSeats;
    try {
        splitLog(QStringLiteral("Starting split dialog"));
        mapData = mapDataForMoves();
        splitLog(QStringLiteral("MapData state: ") + (mapData ? QStringLiteral("has value") : QStringLiteral("no value")));
        if (!mapData) {
            splitLog(QStringLiteral("MapData is null"));
            showSnackBarText(app.messages(),
                             QStringLiteral("Tischdaten konnten nicht geladen werden. Bitte warten Sie einen Moment "
                                            "und versuchen Sie es erneut."),
                             ErrorColors::orange);
            co_return;
        }
        splitLog(QStringLiteral("Got mapData with %1 seats").arg(mapData->seats.size()));
        availableSeats = SeatPickerRules::offeredSeats(mapData->seats, _seatId);
        splitLog(QStringLiteral("Available seats: %1").arg(availableSeats.size()));
    } catch (...) {
        // Nothing in the try block suspends, so the screen is still alive here and `self` needs no
        // check, unlike after the dialog below.
        const std::exception_ptr error = std::current_exception();
        splitLog(QStringLiteral("Error in split dialog: ") + exceptionText(error));
        splitLog(QStringLiteral("Stack trace: OrderScreenState::_showSplitDialog"));
        showSnackBarText(app.messages(), QStringLiteral("Fehler: ") + caughtErrorText(error), ErrorColors::red);
        co_return;
    }
    if (!isShown())
        co_return;

    // Until this road ends the cart sync leaves the lines alone: the picks name lines by position.
    _isSplitOpen = true;
    emit changed();
    const std::optional<QVariant> answer =
        co_await app.dialogs().open(std::make_unique<SplitBillDialogState>(_cartItems));
    // The screen may have been destroyed while the dialog was open. The QPointer is null then, and
    // touching a member, even to reset the flag, would reach into a deleted object.
    if (!self)
        co_return;
    // A dismissed dialog, or an answer of another type, skips both roads and goes straight to the
    // reset of _isSplitOpen.
    if (answer && answer->canConvert<SplitDialogResult>() && isShown()) {
        const SplitDialogResult result = answer->value<SplitDialogResult>();
        if (result.action == SplitDialogResult::pay) {
            _checkoutSplitAmount(result.selection);
        } else if (result.action == SplitDialogResult::move) {
            // Awaited so that _isSplitOpen stays set through the seat picker and the move itself,
            // which still find the picked lines by their position.
            co_await _selectTargetSeat(result.selection, availableSeats, mapData);
            if (!self)
                co_return;
        }
    }
    _isSplitOpen = false;
    emit changed();
}

// Stores the picked part as a record, then opens the checkout in split mode. The order matters: a
// record that could not be written throws before the push, so the checkout never opens from here
// without one. An auth error that signedInUserId rethrows ends in the same catch.
void OrderScreenState::_checkoutSplitAmount(const SplitSelection &selection) {
    AppServices &app = services();
    try {
        const PayRoadRules::CheckoutSegments segments = PayRoadRules::checkoutSegments(
            PayRoadRules::signedInUserId(app.authState().value()), isKioskMode(), _seat, _seatId);
        // The key uses the seat segment of the checkout route, not the raw _seatId, so it can be
        // built again from the branch and that route.
        const QString key = SplitBillRules::recordKey(_branchId, segments.seat);
        const QByteArray record = SplitBillRules::recordText(currentCartId(), _cartItems, selection);
        if (!app.preferences().setString(key, QString::fromUtf8(record)))
            throw SplitRecordNotStored(QStringLiteral("Could not store ") + key);
        if (isShown())
            push(RoutePaths::checkout(_branchId, segments.user, segments.section, segments.seat, true));
    } catch (...) {
        orderSplitActionsLog(QStringLiteral("Error preparing split checkout: ") + exceptionText(std::current_exception()));
        if (isShown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Vorbereiten der Zahlung"), ErrorColors::red);
    }
}

// The arguments come by value because the coroutine suspends at the picker and must own what it
// uses afterwards. `mapData` is dereferenced unchecked: the caller has already returned if it was
// null.
QCoro::Task<> OrderScreenState::_selectTargetSeat(SplitSelection selection, QList<Seat> availableSeats,
                                                  std::shared_ptr<const MapData> mapData) {
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    splitLog(QStringLiteral("Available seats: %1").arg(availableSeats.size()));
    SeatPickerRules::PickerInput input =
        SeatPickerRules::pickerInput(availableSeats, *mapData, QStringLiteral("Ziel-Tisch für Split wählen"));
    // The log has to read `input` here, before it is moved into the dialog. std::as_const keeps
    // the loop from detaching the shared Qt container.
    for (const QString &group : std::as_const(input.groupNames)) {
        for (const Seat &seat : input.seatsByGroup.value(group))
            splitLog(QStringLiteral("Seat %1, section %2, group %3").arg(seat.name, seat.section, group));
    }
    splitLog(QStringLiteral("Sections found: ") + input.groupNames.join(QStringLiteral(", ")));
    app.buildErrors().installPlainErrorView();
    const std::optional<QVariant> answer =
        co_await app.dialogs().open(std::make_unique<SeatPickerDialogState>(std::move(input)));
    // `self` is tested first: isShown() may only be called on a screen that still exists.
    if (!self || !answer || !isShown())
        co_return;
    const QVariantMap seat = answer->toMap();
    co_await _executeSplit(std::move(selection), seat.value(QStringLiteral("id")).toString(),
                           seat.value(QStringLiteral("name")).toString());
}

// Saves the cart, lets the backend move the picked units, then cuts them from the local lines and
// saves the rest. The transfer tests and sets the same _isTransferring, so a split and a transfer
// cannot run at once on this screen. The flag is set before the first wait, which leaves no gap
// for a second call.
QCoro::Task<> OrderScreenState::_executeSplit(SplitSelection selection, QString targetSeatId, QString targetSeatName) {
    if (_isTransferring)
        co_return;
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    _isTransferring = true;
    _runningMove = QStringLiteral("split");
    emit changed();
    splitLog(QStringLiteral("Starting split to %1 (%2) with quantities: %3")
                 .arg(targetSeatId, targetSeatName, selection.text()));

    // Tells the catch block where an error came from. It is true only between sending the split
    // and receiving its reply, the one span in which the backend may have moved units without the
    // screen knowing.
    bool moveSent = false;
    int unitsMoved = 0;
    try {
        if (!_cartItems.isEmpty()) {
            splitLog(QStringLiteral("Saving cart before split to ensure all items are persisted..."));
            // If this save fails, moveSent is still false, so the failure is told as a plain error
            // and the lines stay as they are.
            co_await saveCart();
            if (!self)
                co_return;
            splitLog(QStringLiteral("Cart saved, proceeding with split"));
        }
        // Must see the same _cartItems as linesAfterMove below: the selection refers to positions,
        // so reordering or replacing the list between the two would move one line and cut another.
        const QList<CartItem> moved = SplitBillRules::movedLines(_cartItems, selection);
        // Counted now because the success message needs the number after the moved units have left
        // _cartItems.
        unitsMoved = SplitBillRules::unitsOf(moved);
        splitLog(QStringLiteral("Prepared %1 items for backend, total quantity: %2").arg(moved.size()).arg(unitsMoved));

        moveSent = true;
        // The cart id and the last known update time are read here, after the save, so that the
        // request carries the state which that save left behind.
        co_await app.cartOperationsService().splitToSeat(
            Ids::withBranchPrefix(_branchId), currentCartId(), lastKnownUpdatedAt(), prefixedSeatId(), moved,
            MoveRules::staffId(app.authState().value()), targetSeatId);
        // The reply is in, so the outcome is known. An error from the save below is then told
        // plainly and does not trigger the reload.
        moveSent = false;
        if (!self)
            co_return;
        splitLog(QStringLiteral("Backend split successful"));

        // The local lines are cut only once the backend has accepted the split; a refused split
        // leaves them whole.
        const QList<LocalCartItem> kept = SplitBillRules::linesAfterMove(_cartItems, selection);
        splitLog(QStringLiteral("Updating current cart. Old size: %1, New size: %2").arg(_cartItems.size()).arg(kept.size()));
        _cartItems = kept;
        emit changed();
        splitLog(QStringLiteral("Saving current cart..."));
        co_await saveCart();
        if (!self)
            co_return;
        splitLog(QStringLiteral("Current cart saved"));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderSplitActionsLog(QStringLiteral("Error splitting bill: ") + exceptionText(error));
        orderSplitActionsLog(QStringLiteral("Stack trace: OrderScreenState::_executeSplit"));
        if (!self || !isShown())
            co_return;
        // Also resets _isTransferring, so the move can be tried again.
        showMoveFailure(MoveRules::Move::split, error, moveSent, targetSeatName);
        co_return;
    }
    if (!isShown())
        co_return;
    _isTransferring = false;
    emit changed();
    showSnackBarText(app.messages(), QStringLiteral("%1 Artikel zu %2 verschoben").arg(unitsMoved).arg(targetSeatName),
                     successGreen);
}
