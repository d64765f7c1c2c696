// "Umbuchen": the whole cart of the seat moved to another seat of the branch through the seat
// picker, and what the split move shares with it (the map data of both dialogs, the failure of a
// move and the reload after one whose reply does not prove what happened).
#include "features/order/cart_moves.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/dialogs/dialog_service.h"
#include "core/dialogs/dialog_with_page.h"
#include "core/error/build_error_presenter.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/outcome_unknown_message.h"
#include "core/error/snack_text.h"
#include "core/network/request_outcome.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/route_paths.h"
#include "core/services/cart_operations_service.h"
#include "core/services/cart_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/order/cart_save_queue.h"
#include "features/order/order_screen_rules.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/order/seat_picker_rules.h"
#include "shared/cart/table_move_check.h"
#include "shared/cart/seat_cart_writes.h"

#include <QPointer>
#include <QVariantMap>

namespace {
void transferLog(const QString &message) { Log::line(QStringLiteral("Transfer"), message); }
} // namespace

CartMoves::CartMoves(ScreenState &screen, OrderScreenView &view) : QObject(&screen), _screen(screen, view) {}

void CartMoves::setRunning(const QString &move) {
    _isTransferring = true;
    _runningMove = move;
    emit changed();
}

std::shared_ptr<const MapData> CartMoves::mapDataForMoves(AppServices &app, const QString &branchId) {
    MapDataProvider &provider = app.mapDataProvider();
    const AsyncValue<MapDataProvider::Value> value = provider.peek(branchId);
    if (value.hasData() && *value.data)
        return *value.data;
    if (!value.isLoading) {
        // Nobody waits: the next tap finds the data once it has come.
        if (value.hasError())
            provider.invalidate(branchId);
        else
            provider.ensureLoaded(branchId);
    }
    return nullptr;
}

QString CartMoves::sourceSeatName(AppServices &app, const OrderScreenView &screen) {
    if (screen.seat())
        return screen.seat()->name;
    // The screen's own read of the seat has not come yet: the picker's map data names it.
    if (const std::shared_ptr<const MapData> data = mapDataForMoves(app, screen.branchId())) {
        for (const Seat &seat : data->seats) {
            if (seat.id == screen.prefixedSeatId())
                return seat.name;
        }
    }
    return screen.seatId();
}

bool CartMoves::sayWhenMoving(AppServices &app) {
    if (!_isTransferring)
        return false;
    if (_screen.shown())
        app.messages().showToast(MoveRules::moveRunningText(), ToastType::Info, std::chrono::seconds(2));
    return true;
}

QCoro::Task<SeatPickerAnswer> CartMoves::pickSeat(AppServices &app, SeatPickerRules::PickerInput input) {
    app.buildErrors().installPlainErrorView();
    std::unique_ptr<DialogState> picker = std::make_unique<SeatPickerDialogState>(std::move(input));
    // The picker goes with the order screen: a table chosen for a screen that has left would move
    // nothing and say nothing.
    dismissWithPage(*picker, _screen.page());
    const std::optional<QVariant> answer = co_await app.dialogs().open(std::move(picker));
    if (!answer)
        co_return std::nullopt;
    const QVariantMap seat = answer->toMap();
    co_return SeatPickerChoice{seat.value(QStringLiteral("id")).toString(), seat.value(QStringLiteral("name")).toString()};
}

void CartMoves::showMoveFailure(AppServices &app, MoveRules::Move move, const std::exception_ptr &error,
                                bool moveSent, const QString &targetSeatName) {
    OrderScreenView *screen = _screen.ifShown();
    if (!screen)
        return;
    _isTransferring = false;
    if (!moveSent && isCartGone(error)) {
        // The save before the move found the cart gone from the seat: nothing to move from here.
        emit changed();
        screen->cartGone();
        return;
    }
    if (!moveSent || !outcomeUnknown(error)) {
        emit changed();
        const QString reason = moveSent ? TableMoveCheck::refusalText(error) : caughtErrorText(error);
        showSnackBarText(app.messages(), MoveRules::failurePrefix(move) + reason, ErrorColors::red);
        // The table changed since this screen read it: the backend's cart takes the place of the
        // lines shown, so that the next move names what is there.
        if (moveSent && TableMoveCheck::tableChangedMeanwhile(error))
            screen->reloadCartAfterLostReply();
        return;
    }
    screen->reloadCartAfterLostReply();
    // Stays until read: staff look at both seats before they move anything again.
    showOutcomeUnknown(app.messages(), outcomeUnknownText(MoveRules::failurePrefix(move),
                                                          MoveRules::unknownOutcomeHint(move, targetSeatName), error));
}

QCoro::Task<> CartMoves::transfer(AppServices &app) {
    QPointer<CartMoves> self(this);
    SeatPickerAnswer answer;
    try {
        const OrderScreenView *screen = _screen.ifExists();
        if (!screen || sayWhenMoving(app))
            co_return;
        QCoro::Task<bool> asking =
            TableMoveCheck::askFirstIfUnchecked(app, screen->branchId(), screen->prefixedSeatId());
        const bool mayMove = co_await std::move(asking);
        if (!self || !mayMove || !_screen.shown() || !(screen = _screen.ifExists()))
            co_return;
        const std::shared_ptr<const MapData> mapData = mapDataForMoves(app, screen->branchId());
        if (!mapData) {
            showSnackBarText(app.messages(), QStringLiteral("Tischdaten konnten nicht geladen werden."),
                             ErrorColors::orange);
            co_return;
        }
        const QList<Seat> offered = SeatPickerRules::offeredSeats(mapData->seats, screen->seatId());
        SeatPickerRules::PickerInput input =
            SeatPickerRules::pickerInput(offered, *mapData, QStringLiteral("Tisch umbuchen"));
        if (!_screen.shown())
            co_return;
        QCoro::Task<SeatPickerAnswer> picking = pickSeat(app, std::move(input));
        answer = co_await std::move(picking);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        transferLog(QStringLiteral("Error: ") + exceptionText(error));
        if (self && _screen.shown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler: ") + caughtErrorText(error), ErrorColors::red);
        co_return;
    }
    if (!self || !answer || !_screen.shown())
        co_return;
    co_await executeTransfer(app, answer->id, answer->name);
}

QCoro::Task<> CartMoves::executeTransfer(AppServices &app, QString targetSeatId, QString targetSeatName) {
    OrderScreenView *screen = _screen.ifExists();
    if (!screen || sayWhenMoving(app))
        co_return;
    QPointer<CartMoves> self(this);
    // The request can outlive the screen, and in the end the services (a send of its own).
    const QPointer<AppServices> services(&app);
    setRunning(QStringLiteral("transfer"));

    transferLog(QStringLiteral("Transferring entire cart to %1 (%2)").arg(targetSeatId, targetSeatName));
    const int count = OrderRules::cartItemCount(screen->cartItems());
    transferLog(QStringLiteral("Total items to move: %1").arg(count));
    const QString staffId = MoveRules::staffId(app.authState().value());
    const QString branchId = Ids::withBranchPrefix(screen->branchId());
    const QString sourceSeatId = screen->prefixedSeatId();
    transferLog(QStringLiteral("Calling API with:"));
    transferLog(QStringLiteral("  branchId: ") + branchId);
    transferLog(QStringLiteral("  sourceSeatId: ") + sourceSeatId);
    transferLog(QStringLiteral("  targetSeatId: ") + targetSeatId);
    transferLog(QStringLiteral("  staffId: ") + staffId);
    // The key the checkout also removes after a payment, both parts as the route gives them.
    const QString localCartKey = QStringLiteral("cart_") + screen->branchId() + QLatin1Char('_') + screen->seatId();
    const QString mapLocation = RoutePaths::map(screen->branchId());
    std::shared_ptr<CartSaveQueue> saves = screen->saves();
    // What the record keeps of the move, for its check when the reply proves nothing.
    TableMoveCheck::Move move{.branchId = screen->branchId(),
                              .sourceSeatId = sourceSeatId,
                              .sourceName = sourceSeatName(app, *screen),
                              .targetSeatId = targetSeatId,
                              .targetName = targetSeatName,
                              .staffId = staffId};
    QString held; // the move's entry in the record, from before its send until it is settled

    bool moveSent = false;
    try {
        if (!screen->cartItems().isEmpty()) {
            transferLog(QStringLiteral("Saving cart before transfer to ensure all items are persisted..."));
            co_await screen->saveLines(std::nullopt);
            if (!self || !(screen = _screen.ifExists()))
                co_return;
            transferLog(QStringLiteral("Cart saved, proceeding with transfer"));
        }
        move.cartId = screen->currentCartId();
        move.updatedAt = screen->lastKnownUpdatedAt();
        for (const LocalCartItem &line : screen->cartItems())
            move.lines.append(line.toCartItem());
        QCoro::Task<QString> holding = TableMoveCheck::hold(app, move);
        held = co_await std::move(holding);
        if (!self || !(screen = _screen.ifExists())) {
            TableMoveCheck::proven(app, held); // nothing was sent
            co_return;
        }
        moveSent = true;
        QCoro::Task<> sending = SeatCartWrites::of(app).transferTable(branchId, move.cartId, move.updatedAt, sourceSeatId,
                                                                      staffId, targetSeatId, QStringLiteral("Transfer"));
        co_await std::move(sending);
        moveSent = false;
        transferLog(QStringLiteral("Backend transfer successful"));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        transferLog(QStringLiteral("Error executing transfer: ") + exceptionText(error));
        transferLog(QStringLiteral("Stack trace: CartMoves::executeTransfer"));
        if (!services)
            co_return; // the till has ended: the record's entry is read again at its next start
        if (moveSent && outcomeUnknown(error)) {
            // The backend may still move the cart: the seats stay held until that is known,
            // whether or not this screen is still there.
            TableMoveCheck::checkLater(app, held, MoveRules::failurePrefix(MoveRules::Move::transfer), error);
            if (self) {
                _isTransferring = false;
                emit changed();
                if (OrderScreenView *here = _screen.ifShown())
                    here->reloadCartAfterLostReply();
            }
            co_return;
        }
        if (moveSent)
            TableMoveCheck::proven(app, held); // refused: nothing moved
        if (self)
            showMoveFailure(app, MoveRules::Move::transfer, error, moveSent, targetSeatName);
        co_return;
    }

    if (!services)
        co_return;
    TableMoveCheck::proven(app, held);
    // The cart belongs to the target seat now: no later save may write to it from here.
    saves->forgetCart();
    // The backend has moved the cart; a key left behind is only a stale local copy, so its
    // removal failing must not bring the moved lines back to this seat.
    if (!app.preferences().remove(localCartKey))
        transferLog(QStringLiteral("Could not remove ") + localCartKey);
    transferLog(QStringLiteral("Local cart cleared"));
    OrderScreenView *after = self ? _screen.ifExists() : nullptr;
    if (!after)
        co_return;
    after->dropLines();
    transferLog(QStringLiteral("Transfer complete! Navigating back to map..."));
    if (_screen.shown()) {
        showSnackBarText(app.messages(), QStringLiteral("%1 Artikel zu %2 umgebucht").arg(count).arg(targetSeatName),
                         successGreen);
        after->leaveTo(mapLocation);
    }
}
