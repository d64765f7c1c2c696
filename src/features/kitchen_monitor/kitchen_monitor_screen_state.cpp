/*
 * Drives the order board of one branch: it keeps the branch's map data loaded, turns it into cards
 * and counts, and sends a cook's completions to the backend. Changes of the map data or the POS
 * settings and the user's switches all lead into rebuild(), which picks the view and hands the
 * orders to showOrders(). Carts marked done sit in one table of states that hides their cards
 * until newly loaded data shows the result. Leaving is final, since _left is never cleared.
 */
#include "features/kitchen_monitor/kitchen_monitor_screen_state.h"

#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/models/map_data.h"
#include "core/models/order_output_mode.h"
#include "core/platform/sound_player.h"
#include "core/providers/current_branch_id.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/pos_settings_provider.h"
#include "core/routing/route_page.h"
#include "core/services/monitor_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/kitchen_monitor/monitor_card_content.h"
#include "features/kitchen_monitor/monitor_orders.h"

namespace {
const QString kitchenMonitorScreenStateComponent = QStringLiteral("Monitor");
const QColor doneColor{0x21, 0x96, 0xF3};  // blue
const QColor errorColor{0xF4, 0x43, 0x36}; // red

// The first seat with this id, copied out of the map data. None for an id the map does not hold;
// the card's headline then reads "Unbekannt".
std::optional<Seat> seatOf(const MapData &data, const QString &seatId) {
    for (const Seat &seat : data.seats) {
        if (seat.id == seatId)
            return seat;
    }
    return std::nullopt;
}

// None both for a missing seat and for a seat whose section the map lacks; the headline then
// leaves the section out.
std::optional<QString> sectionNameOf(const MapData &data, const std::optional<Seat> &seat) {
    if (!seat)
        return std::nullopt;
    for (const Section &section : data.sections) {
        if (section.id == seat->section)
            return section.name;
    }
    return std::nullopt;
}
} // namespace

KitchenMonitorScreenState::KitchenMonitorScreenState(QObject *parent)
    : ScreenState(parent), _cardModel(new MonitorCardModel(this)) {
    connect(&_refreshTimer, &QTimer::timeout, this, [this] {
        if (active())
            loadMapData();
    });
    connect(this, &ScreenState::pageChanged, this, &KitchenMonitorScreenState::followPage);
}

// Stops the timer and the sound if no route change has done so; after an earlier leave() this does
// nothing.
KitchenMonitorScreenState::~KitchenMonitorScreenState() { leave(); }

// Takes the branch from the page's route argument. Two null pages count as the same page, so a
// branch given to bind() without a page stays as it was set.
void KitchenMonitorScreenState::followPage() {
    if (_followedPage == page())
        return;
    // Cuts every connection from the old page to this object, so a later activeChanged of that
    // page cannot end the work for the new one.
    if (_followedPage)
        disconnect(_followedPage, nullptr, this, nullptr);
    _followedPage = page();
    if (!_followedPage)
        return;
    _branchId = _followedPage->argument(QStringLiteral("branchId")).toString();
    // Any route change that takes the page off the stack ends the monitor's work, even while
    // the view itself lingers for its exit transition.
    connect(_followedPage, &RoutePage::activeChanged, this, [this] {
        if (!active())
            leave();
    });
}

// Works once; a second call is ignored. Branch and interval are stored before the base class
// binds, so start() finds them in place.
void KitchenMonitorScreenState::bind(AppServices &services, const QString &branchId,
                                     std::chrono::milliseconds refreshInterval) {
    if (isBound())
        return;
    _branchId = branchId;
    _refreshInterval = refreshInterval;
    // branchId notifies through pageChanged, so this is what tells bindings about the new branch.
    emit pageChanged();
    ScreenState::bind(services);
}

void KitchenMonitorScreenState::start() {
    _player = services().makeSoundPlayer();
    _player->setErrorHandler([](const QString &error) {
        Log::line(kitchenMonitorScreenStateComponent, QStringLiteral("Could not play notification sound: ") + error);
    });
    // The signal carries the key of the changed entry, so loads of other branches are skipped.
    // Connected before the first load, whose result could otherwise go unnoticed.
    connect(services().mapDataProvider().notifier(), &KeyedCacheSignals::changed, this, [this](const QString &key) {
        if (key == _branchId && !_left)
            mapDataChanged();
    });
    connect(&services().posSettingsProvider(), &POSSettingsProvider::changed, this, [this] {
        if (!_left)
            rebuild();
    });
    startAutoRefresh();
    loadMapData();
    // After the first frame, like every screen that names the branch of the POS settings.
    QTimer::singleShot(0, this, [this] {
        // The screen may have been left before the event loop got here, and must not switch the
        // current branch then.
        if (!active())
            return;
        services().currentBranchId().set(_branchId);
        // The lambda is a coroutine and takes the provider as a parameter: parameters live in the
        // coroutine's frame, while captures would be gone with the temporary lambda.
        runTask([](POSSettingsProvider &settings) -> QCoro::Task<> { co_await settings.read(); }(
                    services().posSettingsProvider()),
                kitchenMonitorScreenStateComponent);
    });
    rebuild();
}

bool KitchenMonitorScreenState::active() const { return !_left && isBound() && isShown(); }

// A failure stays in the entry (the view shows it); MapService has logged it.
void KitchenMonitorScreenState::loadMapData() {
    MapDataProvider &provider = services().mapDataProvider();
    const AsyncValue<MapDataProvider::Value> value = provider.peek(_branchId);
    if (value.isLoading || value.hasData() || value.hasError()) {
        provider.invalidate(_branchId);
        return;
    }
    // The branch id is copied into the coroutine, so the read does not depend on the screen's
    // member once it suspends.
    runTask(
        [](MapDataProvider &provider, QString branchId) -> QCoro::Task<> {
            try {
                co_await provider.read(branchId);
            } catch (...) {
            }
        }(provider, _branchId),
        kitchenMonitorScreenStateComponent);
}

// Ends the work for good. _left is set first, so anything the next steps set off already finds the
// monitor closed.
void KitchenMonitorScreenState::leave() {
    if (_left)
        return;
    _left = true;
    _refreshTimer.stop();
    if (_player)
        _player->stop();
    _player.reset();
}

// Also switches the timer off: it stops first and starts again only with auto refresh on. A start
// begins a full interval, so with 5000 ms the next automatic reload comes five seconds later.
void KitchenMonitorScreenState::startAutoRefresh() {
    _refreshTimer.stop();
    if (_autoRefresh && !_left)
        _refreshTimer.start(_refreshInterval);
}

QString KitchenMonitorScreenState::emptyText() const {
    switch (_filter) {
    case MonitorFilter::kitchen:
        return QStringLiteral("Keine offenen Bestellungen für die Küche");
    case MonitorFilter::bar:
        return QStringLiteral("Keine offenen Bestellungen für die Bar");
    case MonitorFilter::all:
        break;
    }
    return QStringLiteral("Keine offenen Bestellungen für alle Bereiche");
}

// An unknown name keeps the current filter. No load is needed, as rebuild() filters the data
// already held.
void KitchenMonitorScreenState::setFilter(const QString &name) {
    const std::optional<MonitorFilter> filter = monitorFilterFromName(name);
    if (!filter)
        return;
    _filter = *filter;
    rebuild();
}

void KitchenMonitorScreenState::toggleSound() {
    _soundOn = !_soundOn;
    rebuild();
}

void KitchenMonitorScreenState::toggleAutoRefresh() {
    _autoRefresh = !_autoRefresh;
    rebuild();
    startAutoRefresh();
}

void KitchenMonitorScreenState::refreshNow() {
    if (active())
        loadMapData();
}

int KitchenMonitorScreenState::columnsForWidth(double width) { return MonitorOrders::columnsForWidth(width); }

void KitchenMonitorScreenState::goBack() {
    if (active())
        go(QStringLiteral("/map/") + _branchId);
}

// Only a settled load without an error moves waiting completions on; a cart whose request still
// runs keeps its state. The states move before rebuild(), so showOrders() judges the confirmed
// carts in the same pass.
void KitchenMonitorScreenState::mapDataChanged() {
    const AsyncValue<MapDataProvider::Value> map = services().mapDataProvider().peek(_branchId);
    if (!map.isLoading && map.hasData() && !map.hasError()) {
        // A load settled: it started after every answer already received (the success
        // invalidated the entry, and an older load's result is dropped), so it shows the
        // completions as the backend has them now.
        for (auto it = _completing.begin(); it != _completing.end(); ++it) {
            if (*it == Completion::awaitingFreshData)
                *it = Completion::confirmed;
        }
    }
    rebuild();
}

// The switched-off monitor outranks the map data, and an error outranks data held beside it. In
// those views the cards and counts stay as they were, since only showOrders() touches them.
void KitchenMonitorScreenState::rebuild() {
    if (!isBound())
        return;
    // The POS settings are those of the current branch, which this screen sets after its first
    // frame: until then they may still be another branch's.
    const bool ownBranch = services().currentBranchId().value() == _branchId;
    const AsyncValue<POSSettings> settings = services().posSettingsProvider().peek();
    if (ownBranch && settings.hasData() && OrderOutputMode::monitorSwitchedOff(*settings.data)) {
        _view = QStringLiteral("printerOnly");
        emit changed();
        return;
    }
    const AsyncValue<MapDataProvider::Value> map = services().mapDataProvider().peek(_branchId);
    if (map.hasError()) {
        _view = QStringLiteral("error");
        _errorText = map.errorText;
    } else if (map.hasData()) {
        showOrders(**map.data);
    } else {
        _view = QStringLiteral("loading");
    }
    emit changed();
}

void KitchenMonitorScreenState::showOrders(const MapData &data) {
    _view = QStringLiteral("orders");
    // Collected first, because entries are removed from _completing below. Carts still running or
    // awaiting fresh data are not tested, as this data may be older than the backend's answer.
    QSet<QString> confirmed;
    for (auto it = _completing.cbegin(); it != _completing.cend(); ++it) {
        if (*it == Completion::confirmed)
            confirmed.insert(it.key());
    }
    if (!confirmed.isEmpty()) {
        const QSet<QString> stillSettled = MonitorOrders::settleCompleting(confirmed, data.carts);
        for (const QString &id : confirmed) {
            if (!stillSettled.contains(id))
                _completing.remove(id); // gone, or new or unfinished units: it shows again
        }
    }
    // Taken after the removal above, so a cart with new pending units shows again in this very
    // pass. Each of the three completion states hides its cart.
    const QSet<QString> hidden = completingIds();
    const QList<Cart> shown = MonitorOrders::shownCarts(data.carts, _filter, hidden);

    // The chime needs a key unknown to the last pass: known {a, b} and now {b, c} leaves c and
    // sounds, while {b} alone leaves nothing. An empty known set stays silent, as on the first
    // load. subtract() changes its own set, hence the copy.
    QSet<QString> keys = MonitorOrders::pendingKeys(shown);
    const bool newUnits = !QSet<QString>(keys).subtract(_knownPendingKeys).isEmpty();
    if (newUnits && !_knownPendingKeys.isEmpty() && _soundOn)
        playNotificationSound();
    _knownPendingKeys = std::move(keys);

    // Counted for each filter whatever the current one is, and without the hidden carts, so the
    // numbers agree with the cards.
    _allCount = MonitorOrders::countByFilter(data.carts, MonitorFilter::all, hidden);
    _kitchenCount = MonitorOrders::countByFilter(data.carts, MonitorFilter::kitchen, hidden);
    _barCount = MonitorOrders::countByFilter(data.carts, MonitorFilter::bar, hidden);

    // One reading of the clock serves all cards, so their waiting times are measured to the same
    // moment.
    const QDateTime now = services().clock().now();
    QVariantList cards;
    for (const Cart &cart : shown) {
        const std::optional<Seat> seat = seatOf(data, cart.seatId);
        cards.append(MonitorCardContent::toVariant(cart, seat, sectionNameOf(data, seat), _filter, now));
    }
    _cardModel->update(cards);
}

void KitchenMonitorScreenState::playNotificationSound() {
    if (!_soundOn || !_player)
        return;
    try {
        // Stopping first makes a chime that is still sounding start over.
        _player->stop();
        _player->play(soundAsset);
    } catch (const std::exception &error) {
        Log::line(kitchenMonitorScreenStateComponent, QStringLiteral("Could not play notification sound: ") + exceptionText(error));
    }
}

// The entry goes in before the request starts, so rebuild() hides the card at once. Marking the
// same cart again sets it back to requestRunning.
void KitchenMonitorScreenState::completeOrder(const QString &cartId) {
    if (!isBound() || _left)
        return;
    _completing.insert(cartId, Completion::requestRunning);
    rebuild();
    runTask(complete(cartId), kitchenMonitorScreenStateComponent);
}

// The screen can be destroyed while the request runs, so after the co_await its members are
// reached only through self, and the branch id is copied beforehand. cartId comes by value because
// a reference might not outlive the suspension.
QCoro::Task<> KitchenMonitorScreenState::complete(QString cartId) {
    const QPointer<KitchenMonitorScreenState> self(this);
    AppServices &services = this->services(); // outlives every screen
    const QString branchId = _branchId;
    std::exception_ptr failure;
    try {
        co_await services.monitorService().completeCart(cartId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Set before the invalidate below, so the load that follows finds the cart waiting for it.
        // An entry no longer in the table is not added again.
        if (self && self->_completing.contains(cartId))
            self->_completing.insert(cartId, Completion::awaitingFreshData);
        // Done even when the screen is gone, because the cached map data may still show the cart
        // as unfinished.
        services.mapDataProvider().invalidate(branchId);
        if (self && self->active())
            services.messages().showSnackBar(
                SnackBar{QStringLiteral("Bestellung fertig"), {}, doneColor, std::chrono::seconds(2), {}});
        co_return;
    }
    if (!self || !self->active())
        co_return;
    // Without its entry the cart is no longer hidden, so the rebuild brings the card back while
    // the data still has pending units for it.
    self->_completing.remove(cartId);
    self->rebuild();
    services.messages().showSnackBar(SnackBar{QStringLiteral("Fehler: ") + exceptionText(failure), {}, errorColor,
                                              std::chrono::seconds(4), {}});
}
