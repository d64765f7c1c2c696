/*
 * Builds the customer cards from the map's current seats and their active carts. CustomerListState
 * listens to the map and holds the search text; a change in either leads to update(), which
 * rebuilds all cards and replaces the old ones only if they differ. Taps are handed on to the map
 * by seat id.
 */
#include "features/table_map/customer_list.h"

#include "core/utils/bidi_text.h"
#include "features/table_map/cart_amounts.h"
#include "features/table_map/map_transfer_rules.h"
#include "features/table_map/seat_occupancy.h"
#include "features/table_map/table_map_screen_state.h"

#include <QVariantMap>

namespace CustomerList {

QList<Card> cards(const QList<Seat> &seats, const MapData &data, const QString &search) {
    QList<Card> out;
    for (const Seat &seat : MapTransfer::filteredSeats(seats, search)) {
        // Starts as a free seat; an active cart overwrites the flag and the subtitle.
        Card card{seat.id, seat.name, false, QStringLiteral("Kein offener Warenkorb")};
        if (const Cart *cart = SeatOccupancy::activeCartForSeat(seat.id, data)) {
            // The number of lines, whatever their quantities.
            card.occupied = true;
            card.subtitle = QString::number(cart->items.size()) + QStringLiteral(" Artikel • ") +
                            cartAmountText(cartItemsTotal(&cart->items));
        }
        out.append(card);
    }
    return out;
}

QString resultText(qsizetype count) {
    // Zero takes the plural too: "0 Ergebnisse".
    return QString::number(count) + (count == 1 ? QStringLiteral(" Ergebnis") : QStringLiteral(" Ergebnisse"));
}

QString emptyText(const QString &search) {
    // Only a truly empty search counts as none; a single blank already gives "Keine Kunden
    // gefunden".
    return search.isEmpty() ? QStringLiteral("Keine Kunden vorhanden") : QStringLiteral("Keine Kunden gefunden");
}

} // namespace CustomerList

void CustomerListState::setMap(TableMapScreenState *map) {
    if (_map == map)
        return;
    // Without this the previous map's changes would keep triggering updates here.
    if (_map)
        disconnect(_map, nullptr, this, nullptr);
    _map = map;
    if (_map)
        connect(_map, &TableMapScreenState::changed, this, &CustomerListState::update);
    emit mapChanged();
    // Also runs when the map was set to null, which clears the cards.
    update();
}

void CustomerListState::setSearchText(const QString &text) {
    if (text == _searchText)
        return;
    // Stored before update(), which filters by it.
    _searchText = text;
    update();
    emit changed(); // the result line follows the search even when the cards stay
}

void CustomerListState::update() {
    QVariantList cards;
    // In any other section, or before the map has data, the list stays empty, so cards from an
    // earlier customer section are removed.
    if (_map && _map->mapData() && _map->currentSectionKind() == QLatin1String("customers")) {
        for (const CustomerList::Card &card :
             CustomerList::cards(_map->mapView().currentSeats, *_map->mapData(), _searchText))
            cards.append(QVariantMap{{QStringLiteral("seatId"), card.seatId},
                                     {QStringLiteral("name"), withoutBidiControls(card.name)},
                                     {QStringLiteral("occupied"), card.occupied},
                                     {QStringLiteral("subtitle"), card.subtitle}});
    }
    // Compared by content: a map change that leaves the cards equal does not make QML rebuild the
    // list.
    if (cards == _cards)
        return;
    _cards = std::move(cards);
    emit changed();
}

void CustomerListState::open(const QString &seatId) {
    if (_map)
        _map->openSeat(seatId);
}

void CustomerListState::longPress(const QString &seatId) {
    // The map opens the menu only for an occupied seat of its current data.
    if (_map)
        _map->longPressSeat(seatId);
}
