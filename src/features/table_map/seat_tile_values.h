#pragma once

#include "core/models/map_data.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What a seat tile shows of its seat's open cart: the time of the last order, how long ago that
// was, in which colour band, and who serves the table. Pure functions of (map data, now).

// The newest item time of the cart: the latest readable `addedAt` (an equal time keeps the
// earlier item; an unreadable one is skipped), else the cart's `createdAt`; none without a cart.
// The text is returned as the backend wrote it.
std::optional<QString> cartLastItemAt(const Cart *cart);

// Whole minutes from the instant to now, cut towards zero (a future instant gives 0 or less);
// none for no text or one that does not read as a timestamp.
std::optional<qint64> minutesSince(const std::optional<QString> &timestamp, const QDateTime &now);

// "<1m", "45m", "2h", "1h 05m"; empty for no text or an unreadable one.
QString formatOccupiedDuration(const std::optional<QString> &timestamp, const QDateTime &now);
// The same text for a count of whole minutes.
QString formatOccupiedMinutes(qint64 minutes);

// The initials of the map data's staff member with this id, compared with one "/staff/" taken off
// both sides; none for no id, an empty one or nobody matching.
std::optional<QString> staffInitials(const std::optional<QString> &staffId, const MapData &data);

// The colours of one tile: free seats are green; occupied ones blue below 30 minutes, amber up to
// 59 and red from 60 (Material palette shades).
struct SeatColors {
    QString fill;
    QString border;
    QString text;
    QString status;
    QString accent;
    QString badgeFill;
    QString badgeBorder;
    bool operator==(const SeatColors &) const = default;
};

const SeatColors &freeSeatColors();
const SeatColors &occupiedSeatColors(qint64 minutes);

// One tile as the grid shows it.
struct SeatTile {
    QString seatId;
    QString name;
    bool occupied = false;
    std::optional<qint64> minutes;  // none for a free seat or a cart without a readable time
    QString durationText;           // empty when minutes is none
    std::optional<QString> initials; // the cart's waiter
    SeatColors colors;
    bool operator==(const SeatTile &) const = default;
};

SeatTile seatTile(const Seat &seat, const MapData &data, const QDateTime &now);
