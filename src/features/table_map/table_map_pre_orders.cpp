// The table map's pre-order list: its cards, the two filter menus and the date picker, and the
// open action of a card (details, or the load into its cart and order entry).
#include "features/table_map/table_map_screen_state.h"

#include "core/app_services.h"
#include "core/utils/clock.h"
#include "features/table_map/pre_order_date_picker_state.h"
#include "features/table_map/pre_order_details_dialog_state.h"
#include "features/table_map/pre_order_filter.h"
#include "features/table_map/table_map_preferences.h"
#include "core/dialogs/dialog_service.h"

#include <QPointer>
#include <algorithm>

namespace {
const QString tableMapPreOrdersComponent = QStringLiteral("TableMapScreen");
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

void TableMapScreenState::updatePreOrders() {
    const bool listed = _data && currentSectionKind() == QLatin1String("preOrders");
    _preOrders->update(listed ? currentSectionId() : QString(), listed ? _mapView.currentSeats : QList<Seat>(),
                       _preOrderFilter, _preOrderStatusFilter, services().clock());
}

void TableMapScreenState::choosePreOrderFilter(const QString &value) {
    if (!active())
        return;
    if (value == PreOrderFilter::pickDate)
        runTask(_pickPreOrderDate(), tableMapPreOrdersComponent);
    else if (isTimeChoice(value))
        setPreOrderFilter(value);
}

void TableMapScreenState::setPreOrderFilter(const QString &value) {
    _preOrderFilter = value;
    rebuild();
    writePreference(TableMapPreferenceKeys::preOrderFilter, value);
}

QCoro::Task<> TableMapScreenState::_pickPreOrderDate() {
    const QDate today = services().clock().now().date();
    const QDate last = services().clock().now().addDays(pickableDaysAhead).date();
    // A stored date that does not parse opens the picker on today.
    const QDate initial = PreOrderFilter::filterDate(_preOrderFilter).value_or(today);
    QPointer<TableMapScreenState> self(this);
    const std::optional<QVariant> picked = co_await services().dialogs().open(
        std::make_unique<PreOrderDatePickerState>(firstPickableDate, last, initial));
    if (!picked || !self || !self->active())
        co_return;
    self->setPreOrderFilter(PreOrderFilter::dateFilter(picked->toDate()));
}

void TableMapScreenState::choosePreOrderStatusFilter(const QString &value) {
    if (!active() || !isStatusChoice(value))
        return;
    _preOrderStatusFilter = value;
    rebuild();
    writePreference(TableMapPreferenceKeys::preOrderStatusFilter, value);
}

void TableMapScreenState::openPreOrder(const QString &seatId) {
    if (!active() || !_data)
        return;
    const auto seat = std::find_if(_data->seats.cbegin(), _data->seats.cend(),
                                   [&](const Seat &candidate) { return candidate.id == seatId; });
    if (seat != _data->seats.cend())
        runTask(_openPreOrder(*seat), tableMapPreOrdersComponent);
}

QCoro::Task<> TableMapScreenState::_openPreOrder(Seat seat) {
    const std::optional<QString> location = PreOrderCartLoad::orderLocation(_branchId, seat);
    if (PreOrderCartLoad::isClosed(seat) || !location) {
        co_await _showPreOrderDetails(seat);
        co_return;
    }
    QPointer<TableMapScreenState> self(this);
    if (PreOrderCartLoad::canLoad(seat)) {
        const QString preOrderId = *seat.preOrderId;
        // A tap while this pre-order is loading is ignored: the backend would copy it twice.
        if (!PreOrderCartLoad::beginLoad(preOrderId))
            co_return;
        const LoadMark mark{preOrderId};
        // Named, not written into the co_await: GCC 12 destroys a temporary made inside a co_await
        // expression twice, and this one holds a QPointer (its weak count then drops by two).
        std::function<bool()> stillWanted = [self] { return self && self->active(); };
        co_await PreOrderCartLoad::load(services().plainHttp(), preOrderId, _branchId, _preOrderLoad, stillWanted);
    }
    // Once the map has gone, the staff member is elsewhere: nobody is moved from there.
    if (self && self->active())
        self->go(*location);
}

QCoro::Task<> TableMapScreenState::_showPreOrderDetails(Seat seat) {
    if (active())
        co_await services().dialogs().open(std::make_unique<PreOrderDetailsDialogState>(seat, services().clock().now()));
}
