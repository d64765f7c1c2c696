/*
 * Loads the log of one seat and turns it into card maps for QML. show() creates the page, binds it
 * to its services, which starts the first load, and hands it to the dialog service. Refreshing and
 * toggling start further loads that may overlap, so each load takes a number from _loadSerial and
 * only the newest may put its entries or error on the page. The cards are not stored: cards()
 * builds them from _entries and _seatNames on each read, after changed() has told the view to look
 * again.
 */
#include "features/order/bonier_protokoll_screen.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/models/map_data.h"
#include "core/services/bonier_protokoll_service.h"
#include "core/services/map_service.h"
#include "core/utils/detached.h"
#include "core/utils/log.h"
#include "features/order/bonier_protokoll_rules.h"
#include "core/dialogs/dialog_service.h"

namespace {
const QString bonierProtokollScreenComponent = QStringLiteral("BonierProtokoll");
} // namespace

BonierProtokollScreen::BonierProtokollScreen(QString seatId, QString seatName, QString branchId, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/order/BonierProtokollView.qml")), false,
                  parent),
      _seatId(std::move(seatId)), _seatName(std::move(seatName)), _branchId(std::move(branchId)) {}

QCoro::Task<> BonierProtokollScreen::show(AppServices &services, QString seatId, QString seatName,
                                          QString branchId) {
    auto screen = std::make_unique<BonierProtokollScreen>(std::move(seatId), std::move(seatName), std::move(branchId));
    Log::line(bonierProtokollScreenComponent, QStringLiteral("Building BonierProtokollScreen"));
    // Bound before it is opened, so the first load is already started when the page appears.
    // open() takes over the ownership, and `screen` must not be used after the move.
    screen->bind(services.bonierProtokollService(), services.mapService());
    co_await services.dialogs().open(std::move(screen));
}

// Only the first call counts; a later one neither swaps the services nor loads again. The pointers
// are not owned, so both services must outlive the loads that use them.
void BonierProtokollScreen::bind(BonierProtokollService &protokoll, MapService &maps) {
    if (_protokoll)
        return;
    _protokoll = &protokoll;
    _maps = &maps;
    refresh();
}

// Does nothing before bind(). The load runs detached, so this returns without waiting for the
// reply.
void BonierProtokollScreen::refresh() {
    if (_protokoll)
        runDetached(loadData(), bonierProtokollScreenComponent);
}

void BonierProtokollScreen::toggleShowAll() {
    // The flag flips before the load starts, because loadData() reads it for its request. The
    // first changed() moves the switch at once, while the earlier entries stay until the reply is
    // in.
    _showAll = !_showAll;
    emit changed();
    refresh();
}

QCoro::Task<> BonierProtokollScreen::loadData() {
    // The page can be closed and destroyed during each co_await. This pointer turns null then, and
    // it is tested before a member is touched again.
    QPointer<BonierProtokollScreen> self(this);
    // The newest load decides what shows: an older one (e.g. before a toggle) that ends later
    // must not put the other set of entries back.
    const int serial = ++_loadSerial;
    _isLoading = true;
    _errorText.clear();
    emit changed();
    BonierProtokollService &protokoll = *_protokoll;
    MapService &maps = *_maps;
    const bool showAll = _showAll;
    try {
        QList<BonierEntry> entries =
            co_await protokoll.getEntriesForSeat(_seatId, !showAll, _branchId, showAll);
        if (!self)
            co_return;
        // Without a branch id no map is asked for and the names stay as they are. Otherwise the
        // entries wait for the map reply too, so the transfer lines appear together with their
        // seat names.
        if (!_branchId.isEmpty()) {
            try {
                const MapData data = co_await maps.getMapData(_branchId);
                if (!self)
                    co_return;
                QHash<QString, QString> names;
                for (const Seat &seat : data.seats)
                    names.insert(seat.id, seat.name);
                _seatNames = names;
            } catch (...) {
                // Only the seat names of transfer lines are lost; they show their ids' last part.
            }
        }
        // `self` is tested again because a failed map request also resumes here, through the inner
        // catch. Example: load 1 is waiting when a toggle starts load 2; when load 1 ends, 1 is
        // not 2, so its entries are dropped and _isLoading stays true for load 2.
        if (!self || serial != _loadSerial)
            co_return;
        _entries = std::move(entries);
        _isLoading = false;
        emit changed();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The same test as on success: the failure of an overtaken load must not put its error
        // over the newer load. Entries from an earlier load are kept.
        if (!self || serial != _loadSerial)
            co_return;
        _errorText = QStringLiteral("Fehler beim Laden: ") + caughtErrorText(error);
        _isLoading = false;
        emit changed();
    }
}

// relevantEntries() may narrow the list to one cart, so there can be fewer cards than _entries
// holds. It also gives the send numbers that the titles use.
QVariantList BonierProtokollScreen::cards() const {
    QVariantList cards;
    for (const BonierProtokollRules::ShownEntry &shown : BonierProtokollRules::relevantEntries(_entries)) {
        const BonierEntry &entry = shown.entry;
        QVariantList items;
        for (const BonierEntryItem &item : entry.items) {
            // A missing note and an empty one both give hasNote false. totalText is for the whole
            // line: 2 units at 3.75 give "€7.50".
            items.append(QVariantMap{{"quantityText", QStringLiteral("%1×").arg(item.quantity)},
                                     {"productName", item.productName},
                                     {"hasNote", item.notes && !item.notes->isEmpty()},
                                     {"totalText", BonierProtokollRules::lineTotalText(item.price, item.quantity)}});
        }
        // Only kitchen sends get a positions text, and it counts lines, not units: 3× of one
        // product and 1× of another give "2 Pos.".
        const bool isSend = entry.action == BonierAction::itemSentToKitchen;
        cards.append(QVariantMap{
            {"title", BonierProtokollRules::title(shown)},
            {"timeText", entry.timestamp.toLocalTime().toString(QStringLiteral("HH:mm"))},
            {"staffName", entry.staffName},
            {"positionsText", isSend && !entry.items.isEmpty() ? QStringLiteral("%1 Pos.").arg(entry.items.size())
                                                               : QString()},
            {"transferText", BonierProtokollRules::transferText(entry, _seatNames)},
            {"action", BonierActions::wireValue(entry.action)},
            {"items", items}});
    }
    return cards;
}
