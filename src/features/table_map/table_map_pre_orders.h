#pragma once

#include "core/models/seat.h"
#include "features/table_map/pre_order_cart_load.h"
#include "features/table_map/table_map_view.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

class AppServices;
class Clock;
class PreOrderListModel;

// The table map's pre-order list, a component of the map: the list of the selected pre-order section,
// its two filters (kept in the view-state preferences), the date picker, and a card's tap (the
// details, or the load into its cart and order entry). It owns the filters, the list and the
// waits of the load.
class TableMapPreOrders : public QObject {
    Q_OBJECT
public:
    // `screen` and `view` are the same table map, which is also the parent.
    TableMapPreOrders(ScreenState &screen, TableMapView &view);

    PreOrderListModel *list() const { return _list; }
    QString timeFilter() const { return _timeFilter; }
    QString statusFilter() const { return _statusFilter; }
    // The filters differ from their defaults (their buttons show a filled icon).
    bool statusFiltered() const;
    bool timeFiltered() const;
    // Tests: the waits for the loaded cart.
    void setLoadOptions(PreOrderCartLoad::Options options) { _loadOptions = options; }

    // A visit's start: the filters as stored.
    void setFilters(const QString &timeFilter, const QString &statusFilter);
    // A kept view shown again: the defaults, and no search.
    void reset();
    // A build of the map: the pre-order section's seats (none while no pre-order list shows).
    void update(const QString &sectionId, const QList<Seat> &seats, const Clock &clock);

    // The menus' choices: a time ("__pick_date__" opens the date picker) or a status; a value
    // no menu offers changes nothing.
    void chooseTimeFilter(AppServices &app, const QString &value);
    void chooseStatusFilter(const QString &value);
    // A card's tap: the details of a closed pre-order, else the load into its cart (when there
    // is one to load) and order entry.
    void open(AppServices &app, const QString &seatId);

private:
    void setTimeFilter(TableMapView &map, const QString &value);
    QCoro::Task<> pickDate(AppServices &app);
    QCoro::Task<> openSeat(AppServices &app, QString branchId, Seat seat);
    QCoro::Task<> showDetails(AppServices &app, Seat seat);

    ScreenLink<TableMapView> _screen;
    PreOrderListModel *_list;
    QString _timeFilter = QStringLiteral("upcoming");
    QString _statusFilter = QStringLiteral("open");
    PreOrderCartLoad::Options _loadOptions;
};
