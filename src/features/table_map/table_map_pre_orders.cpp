// The table map's pre-order list: its cards, the two filter menus and the date picker, and the
// open action of a card (details, or the load into its cart and order entry).
#include "features/table_map/table_map_pre_orders.h"

#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/utils/clock.h"
#include "features/table_map/pre_order_date_picker_state.h"
#include "features/table_map/pre_order_details_dialog_state.h"
#include "features/table_map/pre_order_filter.h"
#include "features/table_map/pre_order_list_model.h"
#include "features/table_map/table_map_preferences.h"

#include <algorithm>
#include <functional>

namespace {
// The first day the date picker offers; the last is a year from today.
const QDate firstPickableDate(2024, 1, 1);
constexpr int pickableDaysAhead = 365;

bool isTimeChoice(const QString &value) {
    return value == QLatin1String("upcoming") || value == QLatin1String("today") || value == QLatin1String("all") ||
           value == QLatin1String("past");
}

// Ends the mark of a running load whatever way the load ends.
struct LoadMark {
    QString preOrderId;
    ~LoadMark() { PreOrderCartLoad::endLoad(preOrderId); }
};

bool isStatusChoice(const QString &value) {
    for (const char *choice : {"open", "pending", "confirmed", "in-preparation", "ready", "completed", "cancelled", "all"}) {
        if (value == QLatin1String(choice))
            return true;
    }
    return false;
}
} // namespace

TableMapPreOrders::TableMapPreOrders(ScreenState &screen, TableMapView &view)
    : QObject(&screen), _screen(screen, view), _list(new PreOrderListModel(this)) {}

bool TableMapPreOrders::statusFiltered() const { return _statusFilter != QLatin1String("open"); }

bool TableMapPreOrders::timeFiltered() const {
    return _timeFilter == QLatin1String("all") || _timeFilter.startsWith(QLatin1String("date:"));
}

void TableMapPreOrders::setFilters(const QString &timeFilter, const QString &statusFilter) {
    _timeFilter = timeFilter;
    _statusFilter = statusFilter;
}

void TableMapPreOrders::reset() {
    setFilters(QStringLiteral("upcoming"), QStringLiteral("open"));
    _list->clearSearch();
}

void TableMapPreOrders::update(const QString &sectionId, const QList<Seat> &seats, const Clock &clock) {
    _list->update(sectionId, seats, _timeFilter, _statusFilter, clock);
}

void TableMapPreOrders::chooseTimeFilter(AppServices &app, const QString &value) {
    TableMapView *map = activeMap(_screen);
    if (!map)
        return;
    if (value == PreOrderFilter::pickDate)
        map->runPartTask(pickDate(app));
    else if (isTimeChoice(value))
        setTimeFilter(*map, value);
}

void TableMapPreOrders::setTimeFilter(TableMapView &map, const QString &value) {
    _timeFilter = value;
    map.rebuild();
    map.writePreference(TableMapPreferenceKeys::preOrderFilter, value);
}

QCoro::Task<> TableMapPreOrders::pickDate(AppServices &app) {
    const ScreenLink<TableMapView> screen = _screen;
    const QDate today = app.clock().now().date();
    const QDate last = app.clock().now().addDays(pickableDaysAhead).date();
    // A stored date that does not parse opens the picker on today.
    const QDate initial = PreOrderFilter::filterDate(_timeFilter).value_or(today);
    std::unique_ptr<DialogState> dialog =
        std::make_unique<PreOrderDatePickerState>(firstPickableDate, last, initial);
    const std::optional<QVariant> picked = co_await app.dialogs().open(std::move(dialog));
    TableMapView *map = activeMap(screen);
    if (!picked || !map)
        co_return;
    setTimeFilter(*map, PreOrderFilter::dateFilter(picked->toDate()));
}

void TableMapPreOrders::chooseStatusFilter(const QString &value) {
    TableMapView *map = activeMap(_screen);
    if (!map || !isStatusChoice(value))
        return;
    _statusFilter = value;
    map->rebuild();
    map->writePreference(TableMapPreferenceKeys::preOrderStatusFilter, value);
}

void TableMapPreOrders::open(AppServices &app, const QString &seatId) {
    TableMapView *map = activeMap(_screen);
    if (!map || !map->mapData())
        return;
    const QList<Seat> &seats = map->mapData()->seats;
    const auto seat = std::find_if(seats.cbegin(), seats.cend(), [&](const Seat &candidate) { return candidate.id == seatId; });
    if (seat != seats.cend())
        map->runPartTask(openSeat(app, map->branchId(), *seat));
}

QCoro::Task<> TableMapPreOrders::openSeat(AppServices &app, QString branchId, Seat seat) {
    const ScreenLink<TableMapView> screen = _screen;
    const std::optional<QString> location = PreOrderCartLoad::orderLocation(branchId, seat);
    if (PreOrderCartLoad::isClosed(seat) || !location) {
        co_await showDetails(app, seat);
        co_return;
    }
    if (PreOrderCartLoad::canLoad(seat)) {
        const QString preOrderId = *seat.preOrderId;
        // A tap while this pre-order is loading is ignored: the backend would copy it twice.
        if (!PreOrderCartLoad::beginLoad(preOrderId))
            co_return;
        const LoadMark mark{preOrderId};
        // Named, not written into the co_await: GCC 12 destroys a temporary made inside a co_await
        // expression twice, and this one holds a QPointer (its weak count then drops by two).
        std::function<bool()> stillWanted = [screen] { return activeMap(screen) != nullptr; };
        co_await PreOrderCartLoad::load(app.plainHttp(), preOrderId, branchId, _loadOptions, stillWanted);
    }
    // Once the map has gone, the staff member is elsewhere: nobody is moved from there.
    if (TableMapView *map = activeMap(screen))
        map->goTo(*location);
}

QCoro::Task<> TableMapPreOrders::showDetails(AppServices &app, Seat seat) {
    std::unique_ptr<DialogState> dialog =
        std::make_unique<PreOrderDetailsDialogState>(seat, app.clock().now());
    if (activeMap(_screen))
        co_await app.dialogs().open(std::move(dialog));
}
