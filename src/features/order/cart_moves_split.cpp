// "Splitten": the split dialog over the seat's lines, then either the picked part paid through
// the checkout in split mode or moved onto another seat's cart through the seat picker.
#include "features/order/cart_moves.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/dialogs/dialog_service.h"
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
#include "features/order/pay_road_rules.h"
#include "features/order/seat_picker_rules.h"
#include "features/order/split_bill_dialog_state.h"
#include "shared/cart/table_move_check.h"
#include "shared/cart/seat_cart_writes.h"

#include <QPointer>

namespace {
void orderScreenLog(const QString &message) { Log::line(QStringLiteral("OrderScreen"), message); }
void splitLog(const QString &message) { Log::line(QStringLiteral("Split"), message); }

// Thrown and caught within checkoutSplitAmount, so it never reaches a caller; its text goes to the
// log while the screen shows the general payment message.
class SplitRecordNotStored : public AppError {
public:
    using AppError::AppError;
};
} // namespace

// The task ends only when the chosen road has ended: paying returns once the checkout has been
// opened, moving is awaited through the seat picker and the backend call. This object can be
// destroyed during a co_await, so the QPointer is tested before a member is touched again.
QCoro::Task<> CartMoves::split(AppServices &app) {
    QPointer<CartMoves> self(this);
    const OrderScreenView *screen = _screen.ifExists();
    if (!screen)
        co_return;
    // Declared outside the try because the move road needs both after the dialog; the picker
    // therefore offers the seats as they stood when the dialog was opened.
    std::shared_ptr<const MapData> mapData;
    QList<Seat> availableSeats;
    try {
        splitLog(QStringLiteral("Starting split dialog"));
        mapData = mapDataForMoves(app, screen->branchId());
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
        availableSeats = SeatPickerRules::offeredSeats(mapData->seats, screen->seatId());
        splitLog(QStringLiteral("Available seats: %1").arg(availableSeats.size()));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        splitLog(QStringLiteral("Error in split dialog: ") + exceptionText(error));
        splitLog(QStringLiteral("Stack trace: CartMoves::split"));
        showSnackBarText(app.messages(), QStringLiteral("Fehler: ") + caughtErrorText(error), ErrorColors::red);
        co_return;
    }
    if (!_screen.shown())
        co_return;

    // Until this path ends the cart sync leaves the lines alone: the picks name lines by position.
    _isSplitOpen = true;
    emit changed();
    std::unique_ptr<DialogState> dialog =
        std::make_unique<SplitBillDialogState>(screen->cartItems());
    const std::optional<QVariant> answer = co_await app.dialogs().open(std::move(dialog));
    if (!self)
        co_return;
    // A dialog closed without a choice gives no SplitDialogResult. That case, like a screen no
    // longer shown, skips both roads and goes straight to clearing the flag.
    if (answer && answer->canConvert<SplitDialogResult>() && _screen.shown()) {
        const SplitDialogResult result = answer->value<SplitDialogResult>();
        if (result.action == SplitDialogResult::pay) {
            checkoutSplitAmount(app, result.selection);
        } else if (result.action == SplitDialogResult::move) {
            co_await selectTargetSeat(app, result.selection, availableSeats, mapData);
            if (!self)
                co_return;
        }
    }
    _isSplitOpen = false;
    emit changed();
}

// Hands the picked part over through the preferences: the record is stored under a key of branch
// and seat, then the checkout route opens in split mode. The route carries the same branch and
// seat segment, so the key can be built again from it.
void CartMoves::checkoutSplitAmount(AppServices &app, const SplitSelection &selection) {
    OrderScreenView *screen = _screen.ifExists();
    if (!screen)
        return;
    try {
        const PayRoadRules::CheckoutSegments segments =
            PayRoadRules::checkoutSegments(PayRoadRules::signedInUserId(app.authState().value()),
                                           screen->isKioskMode(), screen->seat(), screen->seatId());
        const QString key = SplitBillRules::recordKey(screen->branchId(), segments.seat);
        const QByteArray record = SplitBillRules::recordText(screen->currentCartId(), screen->cartItems(), selection);
        // A failed write must stop here, since the checkout would otherwise open with no record,
        // or an older one, for this seat.
        if (!app.preferences().setString(key, QString::fromUtf8(record)))
            throw SplitRecordNotStored(QStringLiteral("Could not store ") + key);
        if (_screen.shown())
            screen->openCheckout(
                RoutePaths::checkout(screen->branchId(), segments.user, segments.section, segments.seat, true));
    } catch (...) {
        orderScreenLog(QStringLiteral("Error preparing split checkout: ") + exceptionText(std::current_exception()));
        if (_screen.shown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Vorbereiten der Zahlung"), ErrorColors::red);
    }
}

// Selection, seats and map are held by value so that they live as long as the suspended coroutine.
// The map is dereferenced untested: split() has already returned when it is null.
QCoro::Task<> CartMoves::selectTargetSeat(AppServices &app, SplitSelection selection, QList<Seat> availableSeats,
                                          std::shared_ptr<const MapData> mapData) {
    QPointer<CartMoves> self(this);
    splitLog(QStringLiteral("Available seats: %1").arg(availableSeats.size()));
    SeatPickerRules::PickerInput input =
        SeatPickerRules::pickerInput(availableSeats, *mapData, QStringLiteral("Ziel-Tisch für Split wählen"));
    for (const QString &group : std::as_const(input.groupNames)) {
        for (const Seat &seat : input.seatsByGroup.value(group))
            splitLog(QStringLiteral("Seat %1, section %2, group %3").arg(seat.name, seat.section, group));
    }
    splitLog(QStringLiteral("Sections found: ") + input.groupNames.join(QStringLiteral(", ")));
    QCoro::Task<SeatPickerAnswer> picking = pickSeat(app, std::move(input));
    const SeatPickerAnswer answer = co_await std::move(picking);
    // The order of the tests matters: _screen belongs to this object, so self comes first. With an
    // empty answer nothing has been saved or sent yet.
    if (!self || !answer || !_screen.shown())
        co_return;
    co_await executeSplit(app, std::move(selection), answer->id, answer->name);
}

// Works in a fixed order: save the whole cart, let the backend move the picked units, then take
// them off the screen's lines and save the rest. Taking them off first would lose them from this
// seat if the backend refused the move.
QCoro::Task<> CartMoves::executeSplit(AppServices &app, SplitSelection selection, QString targetSeatId,
                                      QString targetSeatName) {
    OrderScreenView *screen = _screen.ifExists();
    if (!screen || sayWhenMoving(app))
        co_return;
    QPointer<CartMoves> self(this);
    setRunning(QStringLiteral("split"));
    splitLog(QStringLiteral("Starting split to %1 (%2) with quantities: %3")
                 .arg(targetSeatId, targetSeatName, selection.text()));

    // True only while the backend call is unanswered. NotSent before it, or a failed second save
    // after it, reaches showMoveFailure with false; an exception from the call itself arrives with
    // true, because the units may or may not have moved.
    bool moveSent = false;
    int unitsMoved = 0;
    try {
        if (!screen->cartItems().isEmpty()) {
            splitLog(QStringLiteral("Saving cart before split to ensure all items are persisted..."));
            co_await screen->saveLines(std::nullopt);
            // The screen may have gone during the save, so its pointer is fetched again instead of
            // reused.
            if (!self || !(screen = _screen.ifExists()))
                co_return;
            splitLog(QStringLiteral("Cart saved, proceeding with split"));
        }
        // Units moved onto a table whose payment or move is still open would be taken for its
        // outcome there.
        if (const QString wait = TableMoveCheck::seatWaitText(app, screen->branchId(), targetSeatId); !wait.isEmpty())
            throw TableMoveCheck::NotSent(wait);
        // Read after the save, so the moved items and the unit count describe the same lines. That
        // keeps the number in the closing message in step with what was sent.
        const QList<LocalCartItem> &lines = screen->cartItems();
        Json moved = SplitBillRules::movedItems(lines, selection);
        unitsMoved = SplitBillRules::movedUnits(lines, selection);
        splitLog(QStringLiteral("Prepared %1 items for backend, total quantity: %2").arg(moved.size()).arg(unitsMoved));

        moveSent = true;
        QCoro::Task<> sending = SeatCartWrites::of(app).splitToSeat(
            Ids::withBranchPrefix(screen->branchId()), screen->currentCartId(), screen->lastKnownUpdatedAt(),
            screen->prefixedSeatId(), std::move(moved), MoveRules::staffId(app.authState().value()), targetSeatId,
            QStringLiteral("Split"));
        co_await std::move(sending);
        moveSent = false;
        if (!self || !(screen = _screen.ifExists()))
            co_return;
        splitLog(QStringLiteral("Backend split successful"));

        // The selection still counts positions in the list the dialog showed, so it is applied
        // exactly once to the unshortened lines. A second pass after setCartItems could take units
        // from the wrong lines.
        const QList<LocalCartItem> kept = SplitBillRules::linesAfterMove(screen->cartItems(), selection);
        splitLog(QStringLiteral("Updating current cart. Old size: %1, New size: %2")
                     .arg(screen->cartItems().size())
                     .arg(kept.size()));
        screen->setCartItems(kept);
        splitLog(QStringLiteral("Saving current cart..."));
        co_await screen->saveLines(std::nullopt);
        if (!self)
            co_return;
        splitLog(QStringLiteral("Current cart saved"));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderScreenLog(QStringLiteral("Error splitting bill: ") + exceptionText(error));
        orderScreenLog(QStringLiteral("Stack trace: CartMoves::executeSplit"));
        if (self)
            showMoveFailure(app, MoveRules::Move::split, error, moveSent, targetSeatName);
        co_return;
    }
    // Reached only when both the move and the second save have succeeded; the catch above returns
    // after a failure.
    if (!_screen.shown())
        co_return;
    _isTransferring = false;
    emit changed();
    showSnackBarText(app.messages(), QStringLiteral("%1 Artikel zu %2 verschoben").arg(unitsMoved).arg(targetSeatName),
                     successGreen);
}
