#include "features/table_map/seat_tile_values.h"

#include "core/utils/bidi_text.h"
#include "features/table_map/backend_time.h"
#include "features/table_map/seat_occupancy.h"

namespace {
const QString staffPrefix = QStringLiteral("/staff/");

// Milliseconds since the epoch of a cart time stamp, or none when it does not read.
std::optional<qint64> tileInstant(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    // A time without a zone is on the local clock: QDateTime reads it as before.
    if (const std::optional<BackendTime> read = readBackendTime(text); read && !read->local)
        return read->msecs;
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

struct LastItem {
    const QString *text = nullptr;
    qint64 instant = 0;
};

// The cart's newest readable item time (an equal time keeps the earlier item).
LastItem lastItem(const Cart &cart) {
    LastItem last;
    for (const CartItem &item : cart.items) {
        if (!item.addedAt)
            continue;
        const std::optional<qint64> instant = tileInstant(*item.addedAt);
        if (instant && (!last.text || *instant > last.instant))
            last = {&*item.addedAt, *instant};
    }
    return last;
}

// Whole minutes, cut towards zero, counted as QDateTime::secsTo counts (0 against an invalid now).
qint64 minutesBetween(qint64 instant, const QDateTime &now) {
    return now.isValid() ? (now.toMSecsSinceEpoch() - instant) / 1000 / 60 : 0;
}

// The id with its first "/staff/" taken out, wherever it stands.
QString withoutFirstStaffPrefix(const QString &id) {
    const qsizetype at = id.indexOf(staffPrefix);
    if (at < 0)
        return id;
    QString result = id;
    result.remove(at, staffPrefix.size());
    return result;
}

const SeatColors freeSet{"#E8F5E9", "#A5D6A7", "#1B5E20", "#388E3C", "#2E7D32", "#C8E6C9", "#81C784"};
const SeatColors blueSet{"#E3F2FD", "#90CAF9", "#0D47A1", "#1976D2", "#1565C0", "#BBDEFB", "#64B5F6"};
// Amber is one shade darker for the status word and the duration than the other sets.
const SeatColors amberSet{"#FFF8E1", "#FFE082", "#FF6F00", "#FF8F00", "#FF6F00", "#FFECB3", "#FFD54F"};
const SeatColors redSet{"#FFEBEE", "#EF9A9A", "#B71C1C", "#D32F2F", "#C62828", "#FFCDD2", "#E57373"};
} // namespace

std::optional<QString> cartLastItemAt(const Cart *cart) {
    if (!cart)
        return std::nullopt;
    const LastItem last = lastItem(*cart);
    return last.text ? *last.text : cart->createdAt;
}

std::optional<qint64> minutesSince(const std::optional<QString> &timestamp, const QDateTime &now) {
    if (!timestamp)
        return std::nullopt;
    const std::optional<qint64> instant = tileInstant(*timestamp);
    if (!instant)
        return std::nullopt;
    return minutesBetween(*instant, now);
}

QString formatOccupiedDuration(const std::optional<QString> &timestamp, const QDateTime &now) {
    const std::optional<qint64> minutes = minutesSince(timestamp, now);
    return minutes ? formatOccupiedMinutes(*minutes) : QString();
}

QString formatOccupiedMinutes(qint64 m) {
    if (m < 1)
        return QStringLiteral("<1m");
    if (m < 60)
        return QString::number(m) + QLatin1Char('m');
    const qint64 hours = m / 60;
    const qint64 rest = m - 60 * hours;
    if (rest == 0)
        return QString::number(hours) + QLatin1Char('h');
    return QStringLiteral("%1h %2m").arg(hours).arg(rest, 2, 10, QLatin1Char('0'));
}

std::optional<QString> staffInitials(const std::optional<QString> &staffId, const MapData &data) {
    if (!staffId || staffId->isEmpty())
        return std::nullopt;
    const QString wanted = withoutFirstStaffPrefix(*staffId);
    for (const Staff &member : data.staff) {
        if (withoutFirstStaffPrefix(member.id) == wanted)
            return member.initials();
    }
    return std::nullopt;
}

const SeatColors &freeSeatColors() { return freeSet; }

const SeatColors &occupiedSeatColors(qint64 minutes) {
    if (minutes < 30)
        return blueSet;
    if (minutes >= 60)
        return redSet;
    return amberSet;
}

SeatTile seatTile(const Seat &seat, const MapData &data, const QDateTime &now) {
    SeatTile tile;
    tile.seatId = seat.id;
    tile.name = withoutBidiControls(seat.name);
    const Cart *cart = SeatOccupancy::activeCartForSeat(seat.id, data);
    tile.occupied = cart != nullptr;
    if (!cart) {
        tile.colors = freeSet;
        return tile;
    }
    // The newest item's time is read once, not again as text.
    const LastItem last = lastItem(*cart);
    if (last.text)
        tile.minutes = minutesBetween(last.instant, now);
    else
        tile.minutes = minutesSince(cart->createdAt, now);
    if (tile.minutes)
        tile.durationText = formatOccupiedMinutes(*tile.minutes);
    tile.initials = staffInitials(cart->staffId, data);
    tile.colors = occupiedSeatColors(tile.minutes.value_or(0));
    return tile;
}
