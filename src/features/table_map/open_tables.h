#pragma once

#include "core/models/cart.h"
#include "core/models/map_data.h"
#include "core/models/seat.h"
#include "core/models/section.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The table map's list of open tables as pure functions of the map data: one entry per cart
// that is "active" or "checkout" and has lines, with its seat, section, amount and last order.
namespace OpenTables {

struct Entry {
    Cart cart;
    std::optional<Seat> seat;
    std::optional<Section> section;
    double amount = 0;
    QDateTime lastActivity; // local time
};

// Every listed cart in map-data order.
QList<Entry> entries(const MapData &data);
// The sections the entries have (whatever the filter), by name in character-code order.
QList<Section> chipSections(const QList<Entry> &entries);
// The entries of a section ("all": every one), the most recently active first.
QList<Entry> listed(const QList<Entry> &entries, const QString &sectionFilter);

// An ISO 8601 time in local time; none, empty or unreadable is the epoch.
QDateTime parseTimestamp(const std::optional<QString> &text);
// The latest line time (a line without one counts as the epoch); the cart's creation without lines.
QDateTime lastActivity(const Cart &cart);
// "EUR", a no-break space, the amount with a decimal comma and no-break spaces between
// thousands; "-" in front of a negative amount.
QString formatAmount(double amount);
// The seat's name, else "Tisch " and the cart's seat id without its first "/seat/".
QString title(const Entry &entry);
// The cart's seat id without its first "/seat/": the order screen's seat argument.
QString orderSeatId(const Cart &cart);
// Pieces: the sum of the lines' quantities.
int pieces(const Cart &cart);

} // namespace OpenTables
