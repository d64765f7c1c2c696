// The table map's seat menu and what follows from it: moving the cart to another table, the
// seat's order-entry log, payment and the deletion of the cart; and the customer section's
// "Neuer Kunde". Each step after a wait checks that the map is still shown; requests already
// sent run to their end either way. The map data reloads through the cart services' own change
// hook after a clear or a transfer, never a second time from here; only a transfer whose reply
// proves nothing, or that the backend refused because the table changed, reloads it from here. A
// transfer holds both tables from its send until its reply or its check (TableMoveCheck) knows
// where the cart is; a table held by any request (a payment, a move, a correction) is neither
// moved nor cleared from the menu, which says the wait instead, and a table a move holds is not
// paid from it either.
#include "features/table_map/table_map_seat_actions.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/snack_text.h"
#include "core/models/table_label.h"
#include "core/network/request_outcome.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/services/cart_operations_service.h"
#include "core/services/cart_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/order/bonier_protokoll_screen.h"
#include "shared/widgets/new_customer_dialog_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/map_transfer_rules.h"
#include "features/table_map/seat_menu.h"
#include "shared/cart/table_move_check.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/cart/seat_cart_writes.h"

#include <QPointer>

namespace {
const QString tableMapSeatActionsComponent = QStringLiteral("TableMapScreen");
} // namespace

TableMapSeatActions::TableMapSeatActions(ScreenState &screen, TableMapView &view)
    : QObject(&screen), _screen(screen, view) {}

void TableMapSeatActions::showSeatMenu(AppServices &app, const Seat &seat, const MapDataProvider::Value &data) {
    if (TableMapView *map = activeMap(_screen); map && data)
        map->runPartTask(seatMenu(app, seat, data));
}

QCoro::Task<> TableMapSeatActions::seatMenu(AppServices &app, Seat seat, MapDataProvider::Value data) {
    const ScreenLink<TableMapView> screen = _screen;
    std::unique_ptr<DialogState> dialog =
        std::make_unique<SeatMenuState>(SeatMenu::values(seat, *data));
    const std::optional<QVariant> chosen = co_await app.dialogs().open(std::move(dialog));
    TableMapView *map = activeMap(screen);
    if (!chosen || !map)
        co_return;
    const QString action = chosen->toString();
    if ((action == SeatMenu::transfer || action == SeatMenu::remove) && saySeatHeld(app, map->branchId(), seat))
        co_return;
    // A move from or to the table: its cart may be at the other table by now. A payment being
    // checked is the checkout's own to wait for.
    if (action == SeatMenu::pay && sayWait(app, TableMoveCheck::moveWaitText(app, map->branchId(), seat.id)))
        co_return;
    if (action == SeatMenu::transfer) {
        co_await transferDialog(app, seat, data);
    } else if (action == SeatMenu::log) {
        const QString branchId = map->branchId();
        co_await BonierProtokollScreen::show(app, seat.id, seat.name, branchId);
    } else if (action == SeatMenu::pay) {
        map->goTo(SeatMenu::checkoutLocation(map->branchId(), seat.id));
    } else if (action == SeatMenu::remove) {
        co_await confirmDeleteCart(app, seat);
    }
}

QCoro::Task<> TableMapSeatActions::confirmDeleteCart(AppServices &app, Seat seat) {
    const ScreenLink<TableMapView> screen = _screen;
    std::unique_ptr<DialogState> dialog = std::make_unique<ConfirmDialogState>(
        QStringLiteral("Warenkorb löschen?"), SeatMenu::deleteQuestion(seat.name),
        QStringLiteral("Abbrechen"), QStringLiteral("Löschen"), true);
    QCoro::Task<std::optional<QVariant>> asking = app.dialogs().open(std::move(dialog));
    const std::optional<QVariant> confirmed = co_await std::move(asking);
    TableMapView *map = activeMap(screen);
    // A request that began holding the table while staff were asked keeps it.
    if (confirmed && map && !saySeatHeld(app, map->branchId(), seat))
        co_await deleteCart(app, seat);
}

bool TableMapSeatActions::saySeatHeld(AppServices &app, const QString &branchId, const Seat &seat) {
    return sayWait(app, TableMoveCheck::seatWaitText(app, branchId, seat.id));
}

bool TableMapSeatActions::sayWait(AppServices &app, const QString &wait) {
    if (wait.isEmpty())
        return false;
    showAppToastText(app.messages(), wait, ErrorColors::orange);
    return true;
}

QCoro::Task<> TableMapSeatActions::deleteCart(AppServices &app, Seat seat) {
    const ScreenLink<TableMapView> screen = _screen;
    try {
        QCoro::Task<> clearing = SeatCartWrites::of(app).clearSeat(seat.id, tableMapSeatActionsComponent);
        co_await std::move(clearing);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::line(tableMapSeatActionsComponent, QStringLiteral("Error clearing seat: ") + exceptionText(error));
        if (activeMap(screen))
            showAppToastText(app.messages(), QStringLiteral("Fehler beim Löschen: ") + caughtErrorText(error),
                             ErrorColors::red);
        co_return;
    }
    if (activeMap(screen))
        showAppToastText(app.messages(),
                         QStringLiteral("Warenkorb von ") + tableLabel(seat.name) + QStringLiteral(" wurde gelöscht"),
                         successGreen);
}

QCoro::Task<> TableMapSeatActions::transferDialog(AppServices &app, Seat source, MapDataProvider::Value data) {
    const ScreenLink<TableMapView> screen = _screen;
    if (TableMapView *map = activeMap(screen)) {
        QCoro::Task<bool> asking = TableMoveCheck::askFirstIfUnchecked(app, map->branchId(), source.id);
        const bool mayMove = co_await std::move(asking);
        if (!mayMove || !activeMap(screen))
            co_return;
    } else {
        co_return;
    }
    const QList<Seat> candidates = MapTransfer::candidates(source, *data);
    if (candidates.isEmpty()) {
        showAppToastText(app.messages(), QStringLiteral("Keine Tische verfügbar"), ErrorColors::orange);
        co_return;
    }
    std::optional<Cart> sourceCart;
    if (const Cart *cart = MapTransfer::fallbackCart(source, *data))
        sourceCart = *cart;
    std::unique_ptr<DialogState> dialog = std::make_unique<MapTransferDialogState>(
        source.name, MapTransfer::groups(candidates, data->sections),
        MapTransfer::occupiedFlags(candidates, *data));
    const std::optional<QVariant> chosen = co_await app.dialogs().open(std::move(dialog));
    TableMapView *map = activeMap(screen);
    if (!chosen || !map)
        co_return;
    const QString targetId = chosen->toString();
    for (const Seat &target : candidates) {
        if (target.id == targetId) {
            const QString branchId = map->branchId();
            co_await transferCart(app, branchId, source, target, sourceCart);
            co_return;
        }
    }
}

QCoro::Task<> TableMapSeatActions::transferCart(AppServices &app, QString branchId, Seat source, Seat target,
                                                std::optional<Cart> sourceCart) {
    const ScreenLink<TableMapView> screen = _screen;
    const std::optional<AuthState> &session = app.authState().value().data;
    const QString staffId = session ? session->selectedStaffId.value_or(QString()) : QString();
    bool transferSent = false;
    QString held; // the move's entry in the record, from before its send until it is settled
    // The request can outlive the map, and in the end the services (a send of its own).
    const QPointer<AppServices> services(&app);
    try {
        // The backend's cart decides id and version; the map data's active cart stands in when
        // the backend has none.
        QCoro::Task<std::optional<Cart>> reading = app.cartService().getCart(source.id);
        const std::optional<Cart> cart = co_await std::move(reading);
        const std::optional<Cart> &basis = cart ? cart : sourceCart;
        TableMoveCheck::Move move{.branchId = branchId,
                                  .sourceSeatId = Ids::withSeatPrefix(source.id),
                                  .sourceName = source.name,
                                  .targetSeatId = Ids::withSeatPrefix(target.id),
                                  .targetName = target.name,
                                  .staffId = staffId};
        if (basis) {
            move.cartId = basis->id;
            move.updatedAt = basis->updatedAt;
            move.lines = basis->items;
        }
        QCoro::Task<QString> holding = TableMoveCheck::hold(app, move);
        held = co_await std::move(holding);
        transferSent = true;
        QCoro::Task<> sending = SeatCartWrites::of(app).transferTable(branchId, move.cartId, move.updatedAt, source.id,
                                                                      staffId, target.id, tableMapSeatActionsComponent);
        co_await std::move(sending);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!services)
            co_return; // the till has ended: the record's entry is read again at its next start
        if (!transferSent || !outcomeUnknown(error)) {
            const QString reason = transferSent ? TableMoveCheck::refusalText(error) : caughtErrorText(error);
            if (transferSent)
                TableMoveCheck::proven(app, held); // refused: nothing moved
            // The table changed since the map read it: the map shows what is there now.
            if (transferSent && TableMoveCheck::tableChangedMeanwhile(error))
                app.mapDataProvider().invalidate(branchId);
            if (activeMap(screen))
                showAppToastText(app.messages(), QStringLiteral("Fehler beim Umbuchen: ") + reason, ErrorColors::red);
            co_return;
        }
        // The backend may have moved the cart, or may still: both tables are held until that is
        // known, whether or not the map is still shown, and the map shows where the lines are now.
        app.mapDataProvider().invalidate(branchId);
        TableMoveCheck::checkLater(app, held, QStringLiteral("Fehler beim Umbuchen: "), error);
        co_return;
    }
    if (!services)
        co_return;
    TableMoveCheck::proven(app, held);
    // A copy of the cart that order entry may have left on this device; a failure is of no
    // consequence.
    app.sharedPreferences().storeOrPlaceholder().remove(QStringLiteral("cart_") + branchId + QLatin1Char('_') +
                                                        Ids::withoutSeatPrefix(source.id));
    if (activeMap(screen))
        showAppToastText(app.messages(),
                         tableLabel(source.name) + QStringLiteral(" wurde auf ") + target.name +
                             QStringLiteral(" umgebucht"),
                         successGreen);
}

void TableMapSeatActions::showCreateCustomerDialog(AppServices &app) {
    if (TableMapView *map = activeMap(_screen))
        map->runPartTask(createCustomer(app, map->branchId()));
}

QCoro::Task<> TableMapSeatActions::createCustomer(AppServices &app, QString branchId) {
    // A customer of the map: names and contact, only what is given sent, and a press without the
    // name the kind of customer needs says which.
    const NewCustomerForm form{
        .view = QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/table_map/MapNewCustomerDialog.qml")),
        .logComponent = QStringLiteral("MapNewCustomer"),
        .namesByType = true,
    };
    std::unique_ptr<DialogState> dialog =
        std::make_unique<NewCustomerDialogState>(form, app.customerService(), app.messages());
    const std::optional<QVariant> created = co_await app.dialogs().open(std::move(dialog));
    // The new customer's seat shows once the backend lists it.
    if (created && created->toBool())
        app.mapDataProvider().invalidate(branchId);
}
