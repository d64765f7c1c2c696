#pragma once

#include "core/error/error_info.h"
#include "core/providers/map_data_provider.h"
#include "features/table_map/map_view.h"
#include "features/table_map/pre_order_list_model.h"
#include "features/table_map/seat_tile_model.h"
#include "features/table_map/table_map_pre_orders.h"
#include "features/table_map/table_map_view.h"
#include "shared/widgets/keyed_rows_model.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TableMapQrOrders;
class TableMapSeatActions;
class TimerHandle;

// The table map of one branch ("/map/:branchId"): the home screen of a staff member. It shows
// the branch's map data as soon as the cache has it and loads it anew one turn after it is shown,
// then every 5 seconds while it shows a map of tables; hands a kiosk branch to kiosk order entry;
// derives the tabs, sections, seats and occupancy on every build; and keeps the chosen tab,
// section and view mode in the preferences store. Its pre-order list (TableMapPreOrders), its QR
// orders (TableMapQrOrders) and its seat actions (TableMapSeatActions) are parts of their own,
// each seeing the map as a TableMapView.
class TableMapScreenState : public ScreenState, private TableMapView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branchId READ branchId WRITE setBranchId NOTIFY branchIdChanged)
    // "loading", "error", "kiosk", "specialOnly", "noSections", "sectionLoading" or "map".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(ErrorInfo errorInfo READ errorInfo NOTIFY changed)
    // Their own signals, raised only when an entry differs: the lists' views make their rows
    // anew for every new list, and most rebuilds (a poll, a kept view shown again) change none.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    // The sections for the views' rows: a badge that changes changes its row, not the list.
    Q_PROPERTY(KeyedRowsModel *sectionRows READ sectionRows CONSTANT)
    Q_PROPERTY(QVariantList seats READ seats NOTIFY changed)
    Q_PROPERTY(QString selectedRoomGroupId READ selectedRoomGroupIdText NOTIFY changed)
    Q_PROPERTY(QString selectedSectionId READ selectedSectionIdText NOTIFY changed)
    Q_PROPERTY(QString currentSectionId READ currentSectionId NOTIFY changed)
    Q_PROPERTY(QString currentSectionName READ currentSectionName NOTIFY changed)
    Q_PROPERTY(int occupiedCount READ occupiedCount NOTIFY changed)
    Q_PROPERTY(QString branchName READ branchName NOTIFY changed)
    Q_PROPERTY(QString viewMode READ viewMode NOTIFY changed)
    Q_PROPERTY(bool hasFloorPlan READ hasFloorPlan NOTIFY changed)
    // "regular", "preOrders", "customers" or "specialBookings".
    Q_PROPERTY(QString currentSectionKind READ currentSectionKind NOTIFY changed)
    Q_PROPERTY(SeatTileModel *tiles READ tiles CONSTANT)
    Q_PROPERTY(QString preOrderFilter READ preOrderFilter NOTIFY changed)
    Q_PROPERTY(QString preOrderStatusFilter READ preOrderStatusFilter NOTIFY changed)
    // The pre-order filters differ from their defaults (their buttons show a filled icon).
    Q_PROPERTY(bool preOrderStatusFiltered READ preOrderStatusFiltered NOTIFY changed)
    Q_PROPERTY(bool preOrderTimeFiltered READ preOrderTimeFiltered NOTIFY changed)
    // The list of the selected pre-order section (TableMapPreOrders).
    Q_PROPERTY(PreOrderListModel *preOrders READ preOrders CONSTANT)
    Q_PROPERTY(QString avatarInitials READ avatarInitials NOTIFY headerChanged)
    Q_PROPERTY(QString staffName READ staffName NOTIFY headerChanged)
    // "none" (no logo to show), "loading", "image" (logoSource) or "placeholder" (it failed).
    Q_PROPERTY(QString logoState READ logoState NOTIFY headerChanged)
    Q_PROPERTY(QString logoSource READ logoSource NOTIFY headerChanged)
    // The special-bookings start screen's seats (the active seats of the first section, in map
    // order) as the selection dialog shows them: maps of "id", "name", "colour" and "icon".
    Q_PROPERTY(QVariantList specialSeats READ specialSeats NOTIFY changed)
    // The cards of the "Sonderbuchungen" list (the current section's seats): maps of "id",
    // "name", "colour", "icon", "occupied" and "itemsText".
    // Its own signal, raised only when a card differs: a new list resets the list view's scroll.
    Q_PROPERTY(QVariantList specialBookingCards READ specialBookingCards NOTIFY specialBookingCardsChanged)
    // The open-tables list: {empty, countText, totalText, chips [{id, name, selected}],
    // rows [{title, section, time, amount, pieces, seatId}]}.
    Q_PROPERTY(QVariantMap openTables READ openTables NOTIFY changed)
    // The floor plan of the selected room group: {empty, width, height, lines [{x1, y1, x2, y2,
    // colour, darkColor, thickness}], markers [{seatId, name, left, top, width, height, circle,
    // rotation, occupied, text, border, fill}]}.
    Q_PROPERTY(QVariantMap floorPlan READ floorPlan NOTIFY changed)

public:
    // Each refresh waits the interval less a tenth, plus a random share of a fifth of it (4.5 to
    // 5.5 s): tills started together, whose timers would otherwise fall in the same millisecond all
    // evening, read and print a guest's QR order at different moments.
    static constexpr std::chrono::milliseconds defaultRefreshInterval{5000};
    // The wait before the next refresh: `interval` × (0.9 + 0.2 × `share`), `share` in [0, 1].
    static std::chrono::milliseconds refreshDelay(std::chrono::milliseconds interval, double share);
    // The longest wait of a refresh at the default interval.
    static constexpr std::chrono::milliseconds refreshAtTheLatest{defaultRefreshInterval * 11 / 10};
    static constexpr std::chrono::milliseconds defaultWorkingTimeInterval{60000};
    // Runs one turn after a build on map data of a non-kiosk branch that this page has not
    // checked before. Unless a test puts its own in, it looks for new QR orders there.
    using MapDataHook = std::function<void(const MapDataProvider::Value &)>;

    explicit TableMapScreenState(QObject *parent = nullptr);
    ~TableMapScreenState() override;

    QString branchId() const override { return _branchId; }
    void setBranchId(const QString &branchId);
    void setMapDataHook(MapDataHook hook) { _mapDataHook = std::move(hook); }

    QString view() const { return _view; }
    ErrorInfo errorInfo() const { return _errorInfo; }
    QVariantList tabs() const { return _tabList; }
    QVariantList sections() const { return _sectionList; }
    KeyedRowsModel *sectionRows() const { return _sectionRows; }
    QVariantList seats() const;
    std::optional<QString> selectedRoomGroupId() const { return _selection.roomGroupId; }
    std::optional<QString> selectedSectionId() const { return _selection.sectionId; }
    QString selectedRoomGroupIdText() const { return _selection.roomGroupId.value_or(QString()); }
    QString selectedSectionIdText() const { return _selection.sectionId.value_or(QString()); }
    QString currentSectionId() const;
    QString currentSectionName() const;
    int occupiedCount() const { return _mapView.occupiedCount; }
    QString branchName() const;
    QString viewMode() const { return _viewMode; }
    QString preOrderFilter() const { return _preOrderList->timeFilter(); }
    QString preOrderStatusFilter() const { return _preOrderList->statusFilter(); }
    // "all" or a section id; never stored.
    QString openTablesSectionFilter() const { return _openTablesSectionFilter; }
    bool hasFloorPlan() const { return _mapView.floorPlan; }
    QString currentSectionKind() const;
    SeatTileModel *tiles() const { return _tiles; }
    bool preOrderStatusFiltered() const { return _preOrderList->statusFiltered(); }
    bool preOrderTimeFiltered() const { return _preOrderList->timeFiltered(); }
    QString avatarInitials() const;
    QString staffName() const;
    QString logoState() const { return _logoState; }
    QString logoSource() const { return _logoSource; }
    QVariantList specialSeats() const;
    QVariantList specialBookingCards() const { return _specialBookingCards; }
    const MapView &mapView() const { return _mapView; }
    bool autoRefreshActive() const { return _autoRefreshActive; }

    // A tab row of the sidebar: the tab and the first regular section of its room group (none
    // for a virtual tab; the section fallback then picks one). Stores the tab.
    Q_INVOKABLE void selectTab(const QString &tabId);
    // A tab of the narrow strip: the tab and the first section of its kind (a virtual tab) or the
    // first section of any kind in its room group. Stores the tab only.
    Q_INVOKABLE void selectStripTab(const QString &tabId);
    // A chip of the plan layout: the tab alone (the section fallback corrects the section when
    // needed). Stores the tab; a chip already chosen changes nothing.
    Q_INVOKABLE void selectChip(const QString &tabId);
    // A section row or strip label. Stores the section.
    Q_INVOKABLE void selectSection(const QString &sectionId);
    Q_INVOKABLE void setViewMode(const QString &mode);
    // The open-tables list (table_map_open_tables.cpp): its section chips and its rows.
    QVariantMap openTables() const;
    // The floor plan (table_map_floor_plan.cpp); taps and long presses go to openSeat and
    // longPressSeat.
    QVariantMap floorPlan() const;
    Q_INVOKABLE static double floorPlanLabelSize(double availableWidth);
    Q_INVOKABLE void selectOpenTablesFilter(const QString &sectionId);
    // A row: order entry for the cart's seat ("/seat/" already taken off).
    Q_INVOKABLE void openCartSeat(const QString &seatId);
    // A tap on a seat: order entry for it.
    Q_INVOKABLE void openSeat(const QString &seatId);
    // The start screen's "Buchung erfassen": kiosk order entry of the branch.
    Q_INVOKABLE void openKioskOrder();
    // The start screen's "Sonderbuchung": the selection dialog, whose tile leads to order entry.
    Q_INVOKABLE void showSpecialBookingsDialog();
    // A card of the "Sonderbuchungen" list: order entry for its seat.
    Q_INVOKABLE void openSpecialBookingSeat(const QString &seatId);
    // A long press on a seat: the seat menu, for an occupied seat only.
    Q_INVOKABLE void longPressSeat(const QString &seatId);
    // The pre-order list (TableMapPreOrders): a card's tap (details, or the load into its cart
    // and order entry) and the choices of the time and status menus ("__pick_date__" opens the
    // date picker).
    PreOrderListModel *preOrders() const { return _preOrderList->list(); }
    Q_INVOKABLE void openPreOrder(const QString &seatId);
    Q_INVOKABLE void choosePreOrderFilter(const QString &value);
    Q_INVOKABLE void choosePreOrderStatusFilter(const QString &value);
    // Tests: the waits for the loaded cart.
    void setPreOrderLoadOptions(PreOrderCartLoad::Options options) { _preOrderList->setLoadOptions(options); }
    // The header's logo is shown: load it once (nothing without a logo in the company settings).
    Q_INVOKABLE void loadLogo();

    // Layout by width for the view (the pure rules of map_layout.h). Every input is an argument,
    // so a QML binding that calls them follows each of them.
    Q_INVOKABLE static QVariantMap headerLayout(double screenWidth);
    Q_INVOKABLE static QString bodyLayout(double availableWidth, const QString &viewMode);
    Q_INVOKABLE static QVariantMap gridLayout(double areaWidth);
    Q_INVOKABLE static bool showsFloorPlan(double areaWidth, const QString &viewMode, bool hasFloorPlan);

    // The seat menu of an occupied seat (TableMapSeatActions unless a test puts its own in).
    using SeatMenuHook = std::function<void(const Seat &, const MapDataProvider::Value &)>;
    void setSeatMenuHook(SeatMenuHook hook) { _seatMenuHook = std::move(hook); }
    // The customer section's "Neuer Kunde" (TableMapSeatActions).
    Q_INVOKABLE void showCreateCustomerDialog();
    // The map data of the last build with data (none before).
    const MapDataProvider::Value &mapData() const override { return _data; }
    // The error view's "Erneut versuchen": reloads the map data of every branch.
    Q_INVOKABLE void retry();
    // The error view's "Server wechseln".
    Q_INVOKABLE void changeServer();

    // The order entry location of a seat: its id with one leading "/seat/" taken off, as one
    // path segment (an id with "/", "?" or "#" in it still names that seat).
    static QString orderLocation(const QString &branchId, const QString &seatId);


signals:
    void branchIdChanged();
    void changed();
    // The working time of the clocked-in staff member should be taken anew (the drawer shows it).
    void workingTimeTick();
    void headerChanged();
    void specialBookingCardsChanged();
    void tabsChanged();
    void sectionsChanged();
    // A long press on an occupied seat (the seat menu opens from here).
    void seatMenuRequested(const QString &seatId);

protected:
    void start() override;
    void reopen() override;

private:
    // What the screen does each time it is shown: the part of a start that a kept view repeats.
    void beginVisit();
    QCoro::Task<> _showSpecialBookingsDialog();
    // What the parts use of the screen (TableMapView).
    bool active() const override { return isBound() && !_left && isShown(); }
    void rebuild() override;
    void writePreference(const QString &key, const QString &value) override;
    void goTo(const QString &location) override { go(location); }
    void runPartTask(QCoro::Task<> task) override;
    void leave();
    void mapDataChanged(const QString &key);
    void showData(const MapDataProvider::Value &data);
    void showError(const AsyncValue<MapDataProvider::Value> &value);
    void scheduleHook(const MapDataProvider::Value &data);
    void scheduleKioskHandOver();
    void scheduleFallbacks();
    void startAutoRefresh();
    void stopAutoRefresh();
    void workingTimeTicked();
    void updateTiles();
    QVariantList buildTabs() const;
    QVariantList buildSections() const;
    void updateLists();
    void scheduleRefresh();
    QVariantList buildSpecialBookingCards() const;
    void updateSpecialBookingCards();
    QCoro::Task<> _loadLogo();

    QString _branchId;
    bool _left = false;
    std::chrono::milliseconds _refreshInterval = defaultRefreshInterval;
    std::chrono::milliseconds _workingTimeInterval = defaultWorkingTimeInterval;
    std::unique_ptr<TimerHandle> _refreshTimer;
    std::unique_ptr<TimerHandle> _workingTimeTimer;
    bool _autoRefreshActive = false;

    MapSelection _selection;
    QString _viewMode = QStringLiteral("grid");
    QString _openTablesSectionFilter = QStringLiteral("all");

    MapDataHook _mapDataHook;
    SeatMenuHook _seatMenuHook;
    SeatTileModel *_tiles;
    QVariantList _specialBookingCards;
    QVariantList _tabList;
    QVariantList _sectionList;
    KeyedRowsModel *_sectionRows;
    TableMapPreOrders *_preOrderList;
    TableMapQrOrders *_qrOrders;
    TableMapSeatActions *_seatActions;
    bool _logoRequested = false;
    bool _logoWanted = false; // asked for before the services were known
    QString _logoState = QStringLiteral("none");
    QString _logoSource;
    MapDataProvider::Value _checkedData; // the newest map data handed to the hook
    std::exception_ptr _loggedError;
    bool _kioskScheduled = false;
    bool _fallbackScheduled = false;

    QString _view = QStringLiteral("loading");
    ErrorInfo _errorInfo;
    MapDataProvider::Value _data; // the map data of the last build with data
    // The provider's data and error the last build read: a load that only began changes neither.
    std::optional<MapDataProvider::Value> _builtFromData;
    std::exception_ptr _builtFromError;
    MapView _mapView;
};
