// "Umbuchen": the whole cart of the seat moved to another seat of the branch through the seat
// picker, and what the split move shares with it (the map data of both dialogs, the reload after
// a move whose reply does not prove what happened).
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/outcome_unknown_message.h"
#include "core/error/build_error_presenter.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/snack_text.h"
#include "core/network/request_outcome.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/route_paths.h"
#include "core/services/cart_operations_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/order/cart_save_queue.h"
#include "features/order/move_rules.h"
#include "features/order/order_screen_state.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/order/seat_picker_rules.h"
#include "core/dialogs/dialog_service.h"

#include <QPointer>
#include <QVariantMap>

namespace {
const QString orderTransferActionsComponent = QStringLiteral("OrderScreen");

void orderTransferActionsLog(const QString &message) { Log::line(QStringLiteral("Transfer"), message); }
} // namespace

// Answers at once from what the provider holds and never waits; null means there is no map data
// yet. Data at hand is returned even while the provider is loading, because it is tested before
// isLoading. Callers tell the user to try again when they get null.
std::shared_ptr<const MapData> OrderScreenState::mapDataForMoves() {
    MapDataProvider &provider = services().mapDataProvider();
    const AsyncValue<MapDataProvider::Value> value = provider.peek(_branchId);
    if (value.hasData() && *value.data)
        return *value.data;
    // A load that is already running is left alone. Otherwise a failed one is invalidated and a
    // missing one is requested, so that a later tap has a chance to succeed.
    if (!value.isLoading) {
        // Nobody waits: the next tap finds the data once it has come.
        if (value.hasError())
            provider.invalidate(_branchId);
        else
            provider.ensureLoaded(_branchId);
    }
    return nullptr;
}

// Ends a failed split or transfer; callers check first that the screen is alive and shown. For
// example, a failed save before the move arrives with moveSent false and gives a red message with
// the lines kept. With moveSent true and an error that outcomeUnknown accepts, the lines are
// dropped and loaded again, since they may already be at the other seat.
void OrderScreenState::showMoveFailure(MoveRules::Move move, const std::exception_ptr &error, bool moveSent,
                                       const QString &targetSeatName) {
    _isTransferring = false;
    // Both conditions are needed: a save can also fail with an unknown outcome, but no move was
    // under way then, and a clear refusal of the move leaves the lines where they were.
    if (!moveSent || !outcomeUnknown(error)) {
        emit changed();
        showSnackBarText(services().messages(), MoveRules::failurePrefix(move) + caughtErrorText(error),
                         ErrorColors::red);
        return;
    }
    // Emits changed() itself, which is why only the branch above does so directly.
    reloadCartAfterLostReply();
    // Stays until read: staff look at both seats before they move anything again.
    showOutcomeUnknown(services().messages(),
                       outcomeUnknownText(MoveRules::failurePrefix(move),
                                          MoveRules::unknownOutcomeHint(move, targetSeatName), error));
}

// Empties both line lists and makes the save queue forget the cart before loading, so that lines
// which may have moved are not kept or saved from here. The load is started, not awaited: the
// caller goes on while it may still be running.
void OrderScreenState::reloadCartAfterLostReply() {
    _cartItems.clear();
    _originalCartItems.clear();
    _saves->forgetCart();
    emit changed();
    runTask(loadExistingCart(), orderTransferActionsComponent);
}

void OrderScreenState::openTransferDialog() {
    if (isBound() && isShown() && hasLines())
        runTask(_showTransferDialog(), orderTransferActionsComponent);
}

QCoro::Task<> OrderScreenState::_showTransferDialog() {
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    // Declared outside the try block so that the transfer can start after it. Errors of the move
    // are handled in _executeTransfer and do not pass through the catch here.
    std::optional<QVariant> answer;
    try {
        const std::shared_ptr<const MapData> mapData = mapDataForMoves();
        if (!mapData) {
            showSnackBarText(app.messages(), QStringLiteral("Tischdaten konnten nicht geladen werden."),
                             ErrorColors::orange);
            co_return;
        }
        const QList<Seat> offered = SeatPickerRules::offeredSeats(mapData->seats, _seatId);
        SeatPickerRules::PickerInput input =
            SeatPickerRules::pickerInput(offered, *mapData, QStringLiteral("Tisch umbuchen"));
        // No self check is needed yet, as nothing has suspended so far; after the dialog it is.
        if (!isShown())
            co_return;
        app.buildErrors().installPlainErrorView();
        answer = co_await app.dialogs().open(std::make_unique<SeatPickerDialogState>(std::move(input)));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderTransferActionsLog(QStringLiteral("Error: ") + exceptionText(error));
        // The error may come out of the awaited dialog, by which time the screen may be gone, so
        // `self` is checked before isShown().
        if (self && self->isShown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler: ") + caughtErrorText(error), ErrorColors::red);
        co_return;
    }
    if (!self || !answer || !isShown())
        co_return;
    const QVariantMap seat = answer->toMap();
    co_await _executeTransfer(seat.value(QStringLiteral("id")).toString(), seat.value(QStringLiteral("name")).toString());
}

// Saves the cart, has the backend move it whole, then clears the local traces of it and returns to
// the map. The ids come by value because they are used after suspensions. The shared
// _isTransferring turns away a second transfer as well as a split that is still running.
QCoro::Task<> OrderScreenState::_executeTransfer(QString targetSeatId, QString targetSeatName) {
    if (_isTransferring)
        co_return;
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    _isTransferring = true;
    _runningMove = QStringLiteral("transfer");
    emit changed();

    orderTransferActionsLog(QStringLiteral("Transferring entire cart to %1 (%2)").arg(targetSeatId, targetSeatName));
    // Taken before the move because the success message needs it after _cartItems has been
    // cleared.
    const int count = cartItemCount();
    orderTransferActionsLog(QStringLiteral("Total items to move: %1").arg(count));
    const QString staffId = MoveRules::staffId(app.authState().value());
    const QString branchId = Ids::withBranchPrefix(_branchId);
    const QString sourceSeatId = prefixedSeatId();
    orderTransferActionsLog(QStringLiteral("Calling API with:"));
    orderTransferActionsLog(QStringLiteral("  branchId: ") + branchId);
    orderTransferActionsLog(QStringLiteral("  sourceSeatId: ") + sourceSeatId);
    orderTransferActionsLog(QStringLiteral("  targetSeatId: ") + targetSeatId);
    orderTransferActionsLog(QStringLiteral("  staffId: ") + staffId);
    // The key the checkout also removes after a payment, both parts as the route gives them.
    const QString localCartKey = QStringLiteral("cart_") + _branchId + QLatin1Char('_') + _seatId;
    const QString mapLocation = RoutePaths::map(_branchId);
    // A copy of the shared pointer keeps the queue alive if the screen is destroyed during the
    // move, so forgetCart() can still be called on it afterwards.
    std::shared_ptr<CartSaveQueue> saves = _saves;

    // As in the split, true only while the request is under way. An error from the save before it
    // is thus told as a plain failure, without a reload.
    bool moveSent = false;
    try {
        if (!_cartItems.isEmpty()) {
            orderTransferActionsLog(QStringLiteral("Saving cart before transfer to ensure all items are persisted..."));
            co_await saveCart();
            if (!self)
                co_return;
            orderTransferActionsLog(QStringLiteral("Cart saved, proceeding with transfer"));
        }
        moveSent = true;
        // The cart id and update time are read after the save, unlike the branch, seat and staff
        // ids above, which were fixed before it.
        co_await app.cartOperationsService().transferTable(branchId, currentCartId(), lastKnownUpdatedAt(),
                                                           sourceSeatId, staffId, targetSeatId);
        moveSent = false;
        orderTransferActionsLog(QStringLiteral("Backend transfer successful"));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderTransferActionsLog(QStringLiteral("Error executing transfer: ") + exceptionText(error));
        orderTransferActionsLog(QStringLiteral("Stack trace: OrderScreenState::_executeTransfer"));
        if (!self || !isShown())
            co_return;
        showMoveFailure(MoveRules::Move::transfer, error, moveSent, targetSeatName);
        co_return;
    }

    // The cart belongs to the target seat now: no later save may write to it from here.
    saves->forgetCart();
    // The backend has moved the cart; a key left behind is only a stale local copy, so its
    // removal failing must not bring the moved lines back to this seat.
    if (!app.preferences().remove(localCartKey))
        orderTransferActionsLog(QStringLiteral("Could not remove ") + localCartKey);
    orderTransferActionsLog(QStringLiteral("Local cart cleared"));
    // Checked only now: forgetting the cart and removing its local key must happen even when the
    // screen has gone, as the backend has moved the cart either way. Both steps use locals and
    // `app`, not members of the screen.
    if (!self)
        co_return;
    _cartItems.clear();
    _originalCartItems.clear();
    emit changed();
    orderTransferActionsLog(QStringLiteral("Transfer complete! Navigating back to map..."));
    // If the user has already left this screen, neither the message nor the jump to the map
    // follows.
    if (isShown()) {
        showSnackBarText(app.messages(), QStringLiteral("%1 Artikel zu %2 umgebucht").arg(count).arg(targetSeatName),
                         successGreen);
        go(mapLocation);
    }
}
