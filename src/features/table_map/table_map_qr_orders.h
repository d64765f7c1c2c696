#pragma once

#include "core/providers/map_data_provider.h"
#include "core/services/new_qr_order_info.h"
#include "core/services/slip_failure_notice.h"
#include "features/table_map/table_map_view.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

class AppServices;

// QR orders on the table map, a component of the map: the new QR units of each map data the map has
// not checked yet are announced per table, claimed on the backend and then printed per table on
// the branch's printer. It holds nothing itself: the notification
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
    // The order's units claimed on the seat's cart (counted as printed, in the seat's turn of
    // SeatCartWrites), then printed; a slip that did not print gives its claim back.
    static QCoro::Task<> printQrOrder(AppServices &app, QString branchId, NewQrOrderInfo order);
    // The staying slip message for a QR slip that found no printer or did not print: `held` keeps
    // its units (claimed again at the reprint, or, where the claim could not be given back, as
    // they are, with `hint` saying so); it names the printer that did not print it, when one was found.
    static void tellQrSlipNotPrinted(AppServices &app, const QString &branchId, const NewQrOrderInfo &order,
                                     std::shared_ptr<SlipFailureNotice::HeldUnits> held, const QString &hint = {},
                                     const QString &printerName = {});

    ScreenLink<TableMapView> _screen;
};
