/*
 * Builds the list of open tables from the map data and formats its texts. Each cart that qualifies
 * is joined with its seat and, through the seat, with its section; the resulting entries then
 * supply the section chips and the filtered list sorted by last activity. The seat id is compared
 * and shown without its prefix in several places, which share one helper for it.
 */
#include "features/table_map/open_tables.h"

#include "core/utils/ids.h"
#include "features/table_map/cart_amounts.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace OpenTables {

namespace {
// Removes one occurrence, wherever it stands: "/seat/12" gives "12", and an id without the prefix
// comes back unchanged.
QString withoutFirstSeatPrefix(const QString &id) {
    QString key = id;
    const qsizetype at = key.indexOf(Ids::seatPrefix);
    if (at >= 0)
        key.remove(at, Ids::seatPrefix.size());
    return key;
}
} // namespace

QDateTime parseTimestamp(const std::optional<QString> &text) {
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0).toLocalTime();
    if (!text || text->isEmpty())
        return epoch;
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(*text, Qt::ISODate);
    return parsed.isValid() ? parsed.toLocalTime() : epoch;
}

QDateTime lastActivity(const Cart &cart) {
    if (cart.items.isEmpty())
        return parseTimestamp(cart.createdAt);
    // Starts invalid so that the first line's time is taken whatever it is, even the epoch; with
    // at least one line the result is therefore valid.
    QDateTime latest;
    for (const CartItem &item : cart.items) {
        const QDateTime time = parseTimestamp(item.addedAt);
        if (!latest.isValid() || time > latest)
            latest = time;
    }
    return latest;
}

QList<Entry> entries(const MapData &data) {
    QHash<QString, Seat> seats;
    for (const Seat &seat : data.seats)
        seats.insert(seat.id, seat); // of equal ids the last counts
    QHash<QString, Section> sections;
    for (const Section &section : data.sections)
        sections.insert(section.id, section);
    QList<Entry> list;
    for (const Cart &cart : data.carts) {
        if ((cart.status != QLatin1String("active") && cart.status != QLatin1String("checkout")) || cart.items.isEmpty())
            continue;
        Entry entry;
        entry.cart = cart;
        // A cart may name its seat with or without the prefix, so the id is tried as it stands and
        // then with exactly one prefix in front: "12" also finds the seat "/seat/12". If both
        // fail, the cart is still listed, without seat and section.
        if (seats.contains(cart.seatId))
            entry.seat = seats.value(cart.seatId);
        else if (const QString prefixed = Ids::seatPrefix + withoutFirstSeatPrefix(cart.seatId); seats.contains(prefixed))
            entry.seat = seats.value(prefixed);
        if (entry.seat && sections.contains(entry.seat->section))
            entry.section = sections.value(entry.seat->section);
        entry.amount = cartItemsTotal(&cart.items);
        entry.lastActivity = lastActivity(cart);
        list.append(entry);
    }
    return list;
}

QList<Section> chipSections(const QList<Entry> &entries) {
    QList<Section> found;
    for (const Entry &entry : entries) {
        // Sections are told apart by id, so two different ones with the same name both get a chip.
        if (entry.section && std::none_of(found.cbegin(), found.cend(), [&](const Section &s) {
                return s.id == entry.section->id;
            }))
            found.append(*entry.section);
    }
    std::sort(found.begin(), found.end(), [](const Section &a, const Section &b) { return a.name < b.name; });
    return found;
}

QList<Entry> listed(const QList<Entry> &entries, const QString &sectionFilter) {
    QList<Entry> shown;
    for (const Entry &entry : entries) {
        // An entry without a section appears under "all" only.
        if (sectionFilter == QLatin1String("all") || (entry.section && entry.section->id == sectionFilter))
            shown.append(entry);
    }
    // Stable, so entries with equal times stay in the order they came in.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Entry &a, const Entry &b) { return a.lastActivity > b.lastActivity; });
    return shown;
}

QString formatAmount(double amount) {
    const QChar nbsp(0x00A0);
    // Rounding to whole cents comes first, so the euros, the decimals and the sign all follow from
    // one number: -0.004 becomes 0 cents and gets no minus.
    const qint64 cents = qint64(std::llround(std::fabs(amount) * 100));
    QString whole = QString::number(cents / 100);
    // Works from the right, so an insertion does not shift the places still to come: "1234567" is
    // split at 4, then at 1. Stopping above 0 keeps "123" free of a leading space.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, nbsp);
    const QString text = QStringLiteral("EUR") + nbsp + whole + QLatin1Char(',') +
                         QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return amount < 0 && cents > 0 ? QLatin1Char('-') + text : text;
}

QString title(const Entry &entry) {
    return entry.seat ? entry.seat->name : QStringLiteral("Tisch ") + withoutFirstSeatPrefix(entry.cart.seatId);
}

QString orderSeatId(const Cart &cart) { return withoutFirstSeatPrefix(cart.seatId); }

// Lines with quantities 2 and 3 give 5, and a cart without lines gives 0.
int pieces(const Cart &cart) {
    int sum = 0;
    for (const CartItem &item : cart.items)
        sum += item.quantity;
    return sum;
}

} // namespace OpenTables
