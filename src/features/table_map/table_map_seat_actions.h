#pragma once

#include "core/models/cart.h"
#include "core/models/seat.h"
#include "core/providers/map_data_provider.h"
#include "features/table_map/table_map_view.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class AppServices;

// The seat actions of the table map, a component of the map: the seat menu of an occupied seat with
// what follows from it (the transfer, the order-entry log, payment and the cart's deletion), and
// the customer section's "Neuer Kunde". It holds nothing between them: each action works on the
// seat and map data it was opened with.
class TableMapSeatActions : public QObject {
    Q_OBJECT
public:
    // `screen` and `view` are the same table map, which is also the parent.
    TableMapSeatActions(ScreenState &screen, TableMapView &view);

    // The menu of `seat`, built from `data` as the pressed view showed it (not reloaded).
    void showSeatMenu(AppServices &app, const Seat &seat, const MapDataProvider::Value &data);
    void showCreateCustomerDialog(AppServices &app);

private:
    QCoro::Task<> seatMenu(AppServices &app, Seat seat, MapDataProvider::Value data);
    QCoro::Task<> confirmDeleteCart(AppServices &app, Seat seat);
    QCoro::Task<> deleteCart(AppServices &app, Seat seat);
    QCoro::Task<> transferDialog(AppServices &app, Seat source, MapDataProvider::Value data);
    QCoro::Task<> transferCart(AppServices &app, QString branchId, Seat source, Seat target,
                               std::optional<Cart> sourceCart);
    QCoro::Task<> createCustomer(AppServices &app, QString branchId);
    // A request holds the seat (a payment, a move, a correction): staff read its wait, and the
    // menu's move or deletion does nothing. False when the seat is free.
    static bool saySeatHeld(AppServices &app, const QString &branchId, const Seat &seat);
    // Shows `wait` in an orange toast; false when it is empty (nothing holds the seat).
    static bool sayWait(AppServices &app, const QString &wait);

    ScreenLink<TableMapView> _screen;
};
