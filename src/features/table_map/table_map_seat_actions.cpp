// The table map's seat menu and what follows from it: moving the cart to another table, the
// seat's order-entry log, payment and the deletion of the cart; and the customer section's
// "Neuer Kunde". Each step after a wait checks that the map is still shown; requests already
// sent run to their end either way. The map data reloads through the cart services' own change
// hook after a clear or a transfer, never a second time from here; only a transfer whose reply
// proves nothing reloads it from here, and its check (TableMoveCheck) holds the seat until it knows
// where the cart is.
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
#include "core/services/unsettled_moves.h"
#include "core/utils/clock.h"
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
    const std::optional<QVariant> confirmed = co_await app.dialogs().open(std::move(dialog));
    if (confirmed && activeMap(screen))
        co_await deleteCart(app, seat);
}

QCoro::Task<> TableMapSeatActions::deleteCart(AppServices &app, Seat seat) {
    const ScreenLink<TableMapView> screen = _screen;
    try {
        co_await app.cartService().clearSeat(seat.id);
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
    if (TableMapView *map = activeMap(screen); map && app.unsettledMoves().isUnsettled(map->branchId(), source.id)) {
        // A move of this seat may still land: a second one is not sent before that is known.
        showAppToastText(app.messages(), app.unsettledMoves().waitText(map->branchId(), source.id), ErrorColors::orange);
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
    TableMoveCheck::InDoubt inDoubt{branchId, Ids::withSeatPrefix(source.id), source.name, target.name, std::nullopt,
                                    QDateTime()};
    try {
        // The backend's cart decides id and version; the map data's active cart stands in when
        // the backend has none.
        const std::optional<Cart> cart = co_await app.cartService().getCart(source.id);
        const std::optional<Cart> &basis = cart ? cart : sourceCart;
        const std::optional<QString> cartId = basis ? std::optional<QString>(basis->id) : std::nullopt;
        const std::optional<QString> version = basis ? std::optional<QString>(basis->updatedAt) : std::nullopt;
        transferSent = true;
        inDoubt.cartId = cartId;
        inDoubt.sentAt = app.clock().now();
        co_await app.cartOperationsService().transferTable(branchId, cartId, version, source.id, staffId, target.id);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!transferSent || !outcomeUnknown(error)) {
            if (activeMap(screen))
                showAppToastText(app.messages(), QStringLiteral("Fehler beim Umbuchen: ") + caughtErrorText(error),
                                 ErrorColors::red);
            co_return;
        }
        // The backend may have moved the cart, or may still: the seat is held until that is
        // known, whether or not the map is still shown, and the map shows where the lines are now.
        app.mapDataProvider().invalidate(branchId);
        TableMoveCheck::start(app, inDoubt, QStringLiteral("Fehler beim Umbuchen: "), error);
        co_return;
    }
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
