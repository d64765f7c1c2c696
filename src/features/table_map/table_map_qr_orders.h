#pragma once

#include "core/providers/map_data_provider.h"
#include "core/services/new_qr_order_info.h"
#include "features/table_map/table_map_view.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class AppServices;

// QR orders on the table map, a part of the map: the new QR units of each map data the map has
// not checked yet are announced per table, printed per table on the branch's printer and, once a
// slip is out, counted as printed on the backend. It holds nothing itself: the notification
// service records what was announced, and the prints and their marks are jobs that run to their
// end after the map has gone.
class TableMapQrOrders : public QObject {
    Q_OBJECT
public:
    // `screen` and `view` are the same table map, which is also the parent.
    TableMapQrOrders(ScreenState &screen, TableMapView &view);

    // The whole cycle for one map data, while the map is active.
    void check(AppServices &app, const MapDataProvider::Value &data);

private:
    static QCoro::Task<> printQrOrder(AppServices &app, QString branchId, NewQrOrderInfo order);
    // The one write of the map to a seat's cart: the order's units counted as printed, in the
    // seat's turn of SeatCartWrites.
    static QCoro::Task<> markQrItemsAsPrinted(AppServices &app, NewQrOrderInfo order);
    // The staying slip message for a QR slip that found no printer or did not print.
    static void tellQrSlipNotPrinted(AppServices &app, const QString &branchId, const NewQrOrderInfo &order);

    ScreenLink<TableMapView> _screen;
};
