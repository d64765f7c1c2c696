#include "features/table_map/table_map_screen_state.h"

#include "core/utils/bidi_text.h"
#include "core/app_services.h"
#include "core/config/server_config_notifier.h"
#include "core/error/error_handler.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/route_paths.h"
#include "core/services/time_tracking_notifier.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"
#include "core/utils/timer_source.h"
#include "features/change_server/change_server_dialog.h"
#include "features/table_map/map_tabs.h"
#include "features/table_map/seat_occupancy.h"
#include "features/table_map/table_map_preferences.h"
#include "features/table_map/table_map_qr_orders.h"
#include "features/table_map/table_map_seat_actions.h"

#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
const QString tableMapScreenStateComponent = QStringLiteral("TableMapScreen");

bool allSpecialBookings(const QList<Section> &sections) {
    return std::all_of(sections.cbegin(), sections.cend(),
                       [](const Section &section) { return sectionKind(section) == SectionKind::specialBookings; });
}

QString kindName(SectionKind kind) {
    switch (kind) {
    case SectionKind::specialBookings:
        return QStringLiteral("specialBookings");
    case SectionKind::customers:
        return QStringLiteral("customers");
    case SectionKind::preOrders:
        return QStringLiteral("preOrders");
    case SectionKind::regular:
        break;
    }
    return QStringLiteral("regular");
}

QString tabKind(const QString &tabId) {
    if (tabId == MapTabIds::preOrders)
        return QStringLiteral("preOrders");
    if (tabId == MapTabIds::customers)
        return QStringLiteral("customers");
    if (tabId == MapTabIds::specialBookings)
        return QStringLiteral("specialBookings");
    return QStringLiteral("roomGroup");
}
} // namespace

TableMapScreenState::TableMapScreenState(QObject *parent)
    : ScreenState(parent), _tiles(new SeatTileModel(this)), _sectionRows(new KeyedRowsModel(this)),
      _preOrderList(new TableMapPreOrders(*this, *this)), _qrOrders(new TableMapQrOrders(*this, *this)),
      _seatActions(new TableMapSeatActions(*this, *this)) {
    setSeatMenuHook([this](const Seat &seat, const MapDataProvider::Value &data) {
        _seatActions->showSeatMenu(services(), seat, data);
    });
}

TableMapScreenState::~TableMapScreenState() { leave(); }

void TableMapScreenState::setBranchId(const QString &branchId) {
    if (_branchId == branchId)
        return;
    _branchId = branchId;
    emit branchIdChanged();
}

QString TableMapScreenState::orderLocation(const QString &branchId, const QString &seatId) {
    return RoutePaths::order(branchId, Ids::withoutSeatPrefix(seatId));
}

void TableMapScreenState::start() {
    connect(&services().currentStaff(), &CurrentStaffProvider::changed, this, &TableMapScreenState::headerChanged);
    if (!_mapDataHook)
        _mapDataHook = [this](const MapDataProvider::Value &data) { _qrOrders->check(services(), data); };
    connect(services().mapDataProvider().notifier(), &KeyedCacheSignals::changed, this,
            &TableMapScreenState::mapDataChanged);
    beginVisit();
}

void TableMapScreenState::reopen() {
    // Everything a new state would begin with, except what only mirrors the backend's data: the
    // tiles and lists are brought to the new data by the first rebuild, which changes only what
    // differs (a kept view need not make its tiles again), and the company's logo, which the
    // hero image store keeps for the run anyway, stays shown.
    leave();
    if (page())
        _branchId = page()->argument(QStringLiteral("branchId")).toString();
    _left = false;
    _selection = MapSelection{};
    _viewMode = QStringLiteral("grid");
    _preOrderList->reset();
    _openTablesSectionFilter = QStringLiteral("all");
    _checkedData = {};
    _loggedError = {};
    _kioskScheduled = false;
    _fallbackScheduled = false;
    _view = QStringLiteral("loading");
    _errorInfo = ErrorInfo{};
    _data = {};
    _mapView = MapView{};
    emit branchIdChanged();
    beginVisit();
    if (!_data)
        updateTiles(); // no data to show yet: nothing of the last visit stays either
}

void TableMapScreenState::beginVisit() {
    if (page()) {
        // Leaving the stack ends the screen's work, even while its view lingers for the exit
        // transition.
        connect(page(), &RoutePage::activeChanged, this, [this] {
            if (!active())
                leave();
        });
    }
    const TableMapPreferences prefs =
        TableMapPreferences::read(services().sharedPreferences().storeOrPlaceholder());
    _selection = MapSelection{prefs.roomGroupId, prefs.sectionId};
    _viewMode = prefs.viewMode;
    _preOrderList->setFilters(prefs.preOrderFilter, prefs.preOrderStatusFilter);

    MapDataProvider &provider = services().mapDataProvider();
    _workingTimeTimer = services().timers().periodic(_workingTimeInterval, [this] { workingTimeTicked(); });

    // Cached data shows at once; without any, the first read loads it.
    const AsyncValue<MapDataProvider::Value> cached = provider.peek(_branchId);
    if (!cached.isLoading && !cached.hasData() && !cached.hasError()) {
        runTask(
            [](MapDataProvider &provider, QString branchId) -> QCoro::Task<> {
                try {
                    co_await provider.read(branchId);
                } catch (...) {
                    // Kept as the entry's error: the screen shows it.
                }
            }(provider, _branchId),
            tableMapScreenStateComponent);
    }
    // The cache keeps each branch's data from earlier visits: opening the map always loads
    // fresh data once it is up. This also catches cart lines saved in order entry, which do not
    // reload the map data by themselves.
    QTimer::singleShot(0, this, [this] {
        if (active())
            services().mapDataProvider().invalidate(_branchId);
    });
    rebuild();
    emit headerChanged(); // the avatar's staff member is known from here
    if (_logoWanted)
        loadLogo();
}

void TableMapScreenState::leave() {
    if (_left)
        return;
    _left = true;
    _refreshTimer.reset();
    _workingTimeTimer.reset();
    _autoRefreshActive = false;
}

void TableMapScreenState::mapDataChanged(const QString &key) {
    if (key != _branchId || _left)
        return;
    // A read that only began shows nothing new (the data stays until its answer): building the
    // map again for it, at every visit's fresh read, was most of the first frame of a way back.
    const AsyncValue<MapDataProvider::Value> value = services().mapDataProvider().peek(_branchId);
    if (value.isLoading && value.data == _builtFromData && value.error == _builtFromError)
        return;
    rebuild();
}

void TableMapScreenState::rebuild() {
    if (!isBound() || _left)
        return;
    const AsyncValue<MapDataProvider::Value> value = services().mapDataProvider().peek(_branchId);
    _builtFromData = value.data;
    _builtFromError = value.error;
    if (value.hasError())
        showError(value); // even with older data: the newest load failed
    else if (value.hasData())
        showData(*value.data);
    else
        _view = QStringLiteral("loading");
    // As the tiles: while the section is chosen, nothing shows the tabs and sections.
    if (_view != QLatin1String("sectionLoading"))
        updateLists();
    emit changed();
}

void TableMapScreenState::showError(const AsyncValue<MapDataProvider::Value> &value) {
    _view = QStringLiteral("error");
    _errorInfo = ErrorHandler::handleError(value.error);
    if (value.error != _loggedError) {
        _loggedError = value.error;
        Log::line(tableMapScreenStateComponent, QStringLiteral("Error: ") + value.errorText);
        Log::line(tableMapScreenStateComponent, QStringLiteral("Stack: (not available)"));
    }
}

void TableMapScreenState::showData(const MapDataProvider::Value &data) {
    const MapData &map = *data;
    if (!map.branch.isKioskMode)
        scheduleHook(data);
    if (map.branch.isKioskMode || map.sections.isEmpty() || map.seats.isEmpty()) {
        stopAutoRefresh();
        scheduleKioskHandOver();
        _view = QStringLiteral("kiosk");
        return;
    }
    if (allSpecialBookings(map.sections)) {
        stopAutoRefresh();
        _data = data; // the start screen's seats
        _view = QStringLiteral("specialOnly");
        return;
    }
    if (!_autoRefreshActive)
        startAutoRefresh();

    _data = data;
    _mapView = deriveMapView(map, _selection, services().clock().now());
    scheduleFallbacks();
    if (_mapView.visibleSections.isEmpty())
        _view = QStringLiteral("noSections");
    else if (!_selection.sectionId)
        _view = QStringLiteral("sectionLoading"); // the section fallback lands after the frame
    else
        _view = QStringLiteral("map");
    // Waiting for the section fallback, nothing shows the tiles: they stay as they are until the
    // section is known, so tiles that stay the same are not made again a turn later (a kept
    // view's from its last visit).
    if (_view != QLatin1String("sectionLoading"))
        updateTiles();
}

void TableMapScreenState::updateTiles() {
    QList<SeatTile> tiles;
    if (_data) {
        // In UTC: each tile counts its minutes against it, and a local time would ask the system for
        // its time zone at every seat.
        const QDateTime now = services().clock().now().toUTC();
        tiles.reserve(_mapView.currentSeats.size());
        for (const Seat &seat : _mapView.currentSeats)
            tiles.append(seatTile(seat, *_data, now));
    }
    _tiles->update(tiles);
    const bool preOrdersListed = _data && currentSectionKind() == QLatin1String("preOrders");
    _preOrderList->update(preOrdersListed ? currentSectionId() : QString(),
                          preOrdersListed ? _mapView.currentSeats : QList<Seat>(), services().clock());
    updateSpecialBookingCards();
}

void TableMapScreenState::scheduleHook(const MapDataProvider::Value &data) {
    if (data == _checkedData)
        return; // a rebuild on the same data finds nothing new
    _checkedData = data;
    QTimer::singleShot(0, this, [this, data] {
        if (active() && _mapDataHook)
            _mapDataHook(data);
    });
}

void TableMapScreenState::scheduleKioskHandOver() {
    if (_kioskScheduled)
        return;
    _kioskScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (active())
            go(RoutePaths::order(_branchId, QStringLiteral("kiosk")));
    });
}

void TableMapScreenState::scheduleFallbacks() {
    if (_fallbackScheduled || (!_mapView.tabFallback && !_mapView.sectionFallback))
        return;
    _fallbackScheduled = true;
    QTimer::singleShot(0, this, [this] {
        _fallbackScheduled = false;
        const bool mapShown = _view == QLatin1String("map") || _view == QLatin1String("sectionLoading") ||
                              _view == QLatin1String("noSections");
        if (!active() || !mapShown)
            return;
        // Taken from the newest build; a choice made by a fallback is never stored.
        if (_mapView.tabFallback)
            _selection.roomGroupId = _mapView.tabFallback;
        if (_mapView.sectionFallback)
            _selection.sectionId = _mapView.sectionFallback;
        rebuild();
    });
}

void TableMapScreenState::startAutoRefresh() {
    if (_refreshTimer || _left)
        return;
    _autoRefreshActive = true;
    scheduleRefresh();
}

std::chrono::milliseconds TableMapScreenState::refreshDelay(std::chrono::milliseconds interval, double share) {
    const double factor = 0.9 + 0.2 * std::clamp(share, 0.0, 1.0);
    return std::chrono::milliseconds(std::llround(double(interval.count()) * factor));
}

void TableMapScreenState::scheduleRefresh() {
    // A tick does not wait for an earlier load: the cache applies only the newest one.
    const std::chrono::milliseconds delay = refreshDelay(_refreshInterval, QRandomGenerator::global()->generateDouble());
    _refreshTimer = services().timers().preciseSingleShot(delay, [this] {
        if (!_autoRefreshActive)
            return;
        if (active())
            services().mapDataProvider().invalidate(_branchId);
        // The fired timer is replaced by the next one here; it is let go on a later turn.
        QMetaObject::invokeMethod(this, [fired = std::shared_ptr<TimerHandle>(std::move(_refreshTimer))] {},
                                  Qt::QueuedConnection);
        scheduleRefresh();
    });
}

void TableMapScreenState::stopAutoRefresh() {
    _autoRefreshActive = false;
    _refreshTimer.reset();
}

void TableMapScreenState::workingTimeTicked() {
    if (!active() || !services().timeTrackingProvider().isClockedIn())
        return;
    emit workingTimeTick();
    rebuild();
}

void TableMapScreenState::updateLists() {
    QVariantList tabs = buildTabs();
    if (tabs != _tabList) {
        _tabList = std::move(tabs);
        emit tabsChanged();
    }
    QVariantList sections = buildSections();
    if (sections != _sectionList) {
        _sectionList = std::move(sections);
        _sectionRows->setRows(_sectionList);
        emit sectionsChanged();
    }
}

QVariantList TableMapScreenState::buildTabs() const {
    QVariantList list;
    for (const MapTab &tab : _mapView.tabs)
        list.append(QVariantMap{{QStringLiteral("id"), tab.id},
                                {QStringLiteral("name"), withoutBidiControls(tab.name)},
                                {QStringLiteral("kind"), tabKind(tab.id)}});
    return list;
}

QVariantList TableMapScreenState::buildSections() const {
    QVariantList list;
    // One pass over the seats for every badge: seats and taken seats by section id.
    QHash<QString, std::pair<int, int>> countsBySection;
    if (_data) {
        for (const Seat &seat : _data->seats) {
            if (!seat.active)
                continue;
            std::pair<int, int> &counts = countsBySection[seat.section];
            ++counts.first;
            counts.second += SeatOccupancy::isSeatOccupied(seat.id, *_data) ? 1 : 0;
        }
    }
    for (const Section &section : _mapView.visibleSections) {
        const auto [seats, occupied] = countsBySection.value(section.id);
        list.append(QVariantMap{{QStringLiteral("id"), section.id},
                                {QStringLiteral("name"), withoutBidiControls(section.name)},
                                {QStringLiteral("kind"), kindName(sectionKind(section))},
                                {QStringLiteral("badge"), QStringLiteral("%1/%2").arg(occupied).arg(seats)},
                                // green when nobody sits there, orange otherwise
                                {QStringLiteral("busy"), occupied > 0}});
    }
    return list;
}

QVariantList TableMapScreenState::seats() const {
    QVariantList list;
    if (!_data)
        return list;
    for (const Seat &seat : _mapView.currentSeats)
        list.append(QVariantMap{{QStringLiteral("id"), seat.id},
                                {QStringLiteral("name"), withoutBidiControls(seat.name)},
                                {QStringLiteral("occupied"), SeatOccupancy::isSeatOccupied(seat.id, *_data)}});
    return list;
}

QString TableMapScreenState::currentSectionId() const {
    return _mapView.currentSection ? _mapView.currentSection->id : QString();
}

QString TableMapScreenState::currentSectionName() const {
    return _mapView.currentSection ? withoutBidiControls(_mapView.currentSection->name) : QString();
}

QString TableMapScreenState::currentSectionKind() const {
    return _mapView.currentSection ? kindName(sectionKind(*_mapView.currentSection)) : QStringLiteral("regular");
}

QString TableMapScreenState::branchName() const { return _data ? _data->branch.name : QString(); }

void TableMapScreenState::writePreference(const QString &key, const QString &value) {
    // A failed write leaves the choice on screen and is not reported.
    if (isBound())
        services().sharedPreferences().storeOrPlaceholder().setString(key, value);
}

void TableMapScreenState::selectTab(const QString &tabId) {
    if (!active())
        return;
    std::optional<QString> firstSection;
    if (_data) {
        for (const Section &section : _data->sections) {
            if (isGroupedSection(section) && *section.roomGroup == tabId) {
                firstSection = section.id;
                break;
            }
        }
    }
    _selection = MapSelection{tabId, firstSection};
    rebuild();
    writePreference(TableMapPreferenceKeys::roomGroup, tabId);
}

void TableMapScreenState::selectStripTab(const QString &tabId) {
    if (!active())
        return;
    std::optional<QString> firstSection;
    if (_data) {
        for (const Section &section : _data->sections) {
            const SectionKind kind = sectionKind(section);
            const bool fits = tabId == MapTabIds::preOrders         ? kind == SectionKind::preOrders
                              : tabId == MapTabIds::specialBookings ? kind == SectionKind::specialBookings
                              : tabId == MapTabIds::customers       ? kind == SectionKind::customers
                                                                    : section.roomGroup == tabId;
            if (fits) {
                firstSection = section.id;
                break;
            }
        }
    }
    _selection = MapSelection{tabId, firstSection};
    rebuild();
    writePreference(TableMapPreferenceKeys::roomGroup, tabId);
}

void TableMapScreenState::selectChip(const QString &tabId) {
    if (!active() || _selection.roomGroupId == tabId)
        return;
    _selection.roomGroupId = tabId;
    rebuild();
    writePreference(TableMapPreferenceKeys::roomGroup, tabId);
}

void TableMapScreenState::selectSection(const QString &sectionId) {
    if (!active())
        return;
    _selection.sectionId = sectionId;
    rebuild();
    writePreference(TableMapPreferenceKeys::section, sectionId);
}

void TableMapScreenState::setViewMode(const QString &mode) {
    if (!active() || !TableMapPreferences::isViewMode(mode))
        return;
    _viewMode = mode;
    emit changed();
    writePreference(TableMapPreferenceKeys::viewMode, mode);
}

void TableMapScreenState::runPartTask(QCoro::Task<> task) { runTask(std::move(task), tableMapScreenStateComponent); }

// The parts check again that the map is active; here it guards the services, known only once bound.
void TableMapScreenState::openPreOrder(const QString &seatId) {
    if (active())
        _preOrderList->open(services(), seatId);
}

void TableMapScreenState::choosePreOrderFilter(const QString &value) {
    if (active())
        _preOrderList->chooseTimeFilter(services(), value);
}

void TableMapScreenState::choosePreOrderStatusFilter(const QString &value) { _preOrderList->chooseStatusFilter(value); }

void TableMapScreenState::showCreateCustomerDialog() {
    if (active())
        _seatActions->showCreateCustomerDialog(services());
}

void TableMapScreenState::openSeat(const QString &seatId) {
    if (active())
        go(orderLocation(_branchId, seatId));
}

void TableMapScreenState::openKioskOrder() {
    if (active())
        go(RoutePaths::order(_branchId, QStringLiteral("kiosk")));
}

void TableMapScreenState::longPressSeat(const QString &seatId) {
    if (!active() || !_data)
        return;
    const auto seat = std::find_if(_data->seats.cbegin(), _data->seats.cend(),
                                   [&](const Seat &candidate) { return candidate.id == seatId; });
    if (seat == _data->seats.cend() || !SeatOccupancy::isSeatOccupied(seatId, *_data))
        return; // a free seat has no menu
    emit seatMenuRequested(seatId);
    if (_seatMenuHook)
        _seatMenuHook(*seat, _data);
}

void TableMapScreenState::retry() {
    if (active())
        services().mapDataProvider().invalidateAll();
}

void TableMapScreenState::changeServer() {
    if (!active())
        return;
    runTask(showChangeServerDialog(services(), services().serverConfig().serverUrl(), page()), tableMapScreenStateComponent);
}
