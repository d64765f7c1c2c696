/*
 * Keeps a journal of cart events in the backend's state and serves it per seat. Cart code either
 * hands over one finished event through recordBonierEntry, or gives recordBonierCartChange a cart
 * before and after a change and lets it work out the events. That comparison first folds cart
 * lines into positions, so splitting a line in two without changing the total logs nothing.
 * Entries are appended in time order, and the GET route filters them and reverses that order.
 */
#include "demo_routes.h"

#include "fake_backend.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>

namespace {

const QString entriesKey = QStringLiteral("bonierProtokoll");

// Scans the staff list for the id; an id that matches nobody, such as the "unknown" that
// recordBonierEntry falls back to, normally ends up as "Kasse".
QString staffName(const QJsonObject &state, const QString &staffId) {
    for (const QJsonValue &value : state.value(QStringLiteral("staff")).toArray()) {
        const QJsonObject staff = value.toObject();
        if (staff.value(QStringLiteral("id")).toString() == staffId)
            return staff.value(QStringLiteral("firstName")).toString() + QLatin1Char(' ') +
                   staff.value(QStringLiteral("lastName")).toString();
    }
    return QStringLiteral("Kasse");
}

// The quantity is passed in rather than read from the line, because one entry may cover several
// merged lines or just the units newly sent to the kitchen.
QJsonObject logItem(const QJsonObject &line, int quantity) {
    QJsonObject item{{QStringLiteral("productId"), line.value(QStringLiteral("productId"))},
                     {QStringLiteral("productName"), line.value(QStringLiteral("productName"))},
                     {QStringLiteral("quantity"), quantity},
                     {QStringLiteral("price"), line.value(QStringLiteral("price")).toDouble()}};
    QJsonArray sides;
    for (const QJsonValue &side : line.value(QStringLiteral("sides")).toArray())
        sides.append(QJsonObject{{QStringLiteral("id"), side[QStringLiteral("id")]},
                                 {QStringLiteral("name"), side[QStringLiteral("name")].toString()},
                                 {QStringLiteral("price"), side[QStringLiteral("price")].toDouble()}});
    // Sides and notes are left out when absent, so a reader must not expect these keys.
    if (!sides.isEmpty())
        item.insert(QStringLiteral("sides"), sides);
    if (line.value(QStringLiteral("notes")).isString())
        item.insert(QStringLiteral("notes"), line.value(QStringLiteral("notes")));
    return item;
}

// Lines of one product, sides and note count as one position.
struct Position {
    // The first cart line seen for the position; its names and price stand for all lines merged
    // into it.
    QJsonObject line;
    int quantity = 0;
    int printed = 0;
};

// Two lines of product p1 with sides a and b, the same note and quantities 1 and 2 share the key
// "p1|a,b|" plus the note and become one position of 3. Sides are joined in cart order, so "b,a"
// would be another position. Price is not in the key. The list keeps the order of first
// appearance, which is also the order of the log entries.
QList<QPair<QString, Position>> positions(const QJsonArray &lines) {
    QList<QPair<QString, Position>> out;
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        QStringList sides;
        for (const QJsonValue &side : line.value(QStringLiteral("sides")).toArray())
            sides.append(side[QStringLiteral("id")].toString());
        const QString key = line.value(QStringLiteral("productId")).toString() + QLatin1Char('|') +
                            sides.join(QLatin1Char(',')) + QLatin1Char('|') +
                            line.value(QStringLiteral("notes")).toString();
        auto found = std::find_if(out.begin(), out.end(), [&key](const auto &entry) { return entry.first == key; });
        if (found == out.end()) {
            out.append({key, Position{line, 0, 0}});
            // Appending may move the list's storage, so the iterator has to be taken anew before
            // it is used below.
            found = out.end() - 1;
        }
        found->second.quantity += line.value(QStringLiteral("quantity")).toInt();
        found->second.printed += line.value(QStringLiteral("printedQuantity")).toInt();
    }
    return out;
}

// The pointer points into the list and holds only while that list is unchanged; null means the
// position does not exist there.
const Position *findPosition(const QList<QPair<QString, Position>> &list, const QString &key) {
    for (const auto &entry : list) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

} // namespace

// Reads the journal, appends to the copy and writes it back, since QJsonObject::value returns a
// value and not a reference. Ids follow the length, so the first entry is bp-1; they stay unique
// only while entries are never removed.
void recordBonierEntry(QJsonObject &state, const QJsonObject &cart, const QString &action, const QJsonArray &items,
                       const QJsonObject &metadata) {
    QJsonArray entries = state.value(entriesKey).toArray();
    const QString staffId = cart.value(QStringLiteral("staffId")).toString(QStringLiteral("unknown"));
    QJsonObject entry{{QStringLiteral("id"), QStringLiteral("bp-%1").arg(entries.size() + 1)},
                      {QStringLiteral("cartId"), cart.value(QStringLiteral("id"))},
                      {QStringLiteral("seatId"), cart.value(QStringLiteral("seatId"))},
                      {QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                      {QStringLiteral("staffId"), staffId},
                      {QStringLiteral("staffName"), staffName(state, staffId)},
                      {QStringLiteral("action"), action},
                      {QStringLiteral("items"), items}};
    if (!metadata.isEmpty())
        entry.insert(QStringLiteral("metadata"), metadata);
    entries.append(entry);
    state.insert(entriesKey, entries);
}

void recordBonierCartChange(QJsonObject &state, const QJsonObject &before, const QJsonObject &after,
                            const QString &status) {
    const QJsonArray afterLines = after.value(QStringLiteral("items")).toArray();
    const auto old = positions(before.value(QStringLiteral("items")).toArray());
    const auto now = positions(afterLines);
    // An emptied cart gives one entry with all former positions instead of one removal for each.
    // When both versions are empty, nothing is logged.
    if (afterLines.isEmpty() && !old.isEmpty()) {
        QJsonArray cleared;
        for (const auto &entry : old)
            cleared.append(logItem(entry.second.line, entry.second.quantity));
        recordBonierEntry(state, before, QStringLiteral("cart-cleared"), cleared);
        return;
    }
    QJsonArray sent;
    for (const auto &entry : now) {
        const Position *was = findPosition(old, entry.first);
        const Position &is = entry.second;
        if (!was) {
            recordBonierEntry(state, after, QStringLiteral("item-added"), {logItem(is.line, is.quantity)});
        } else if (was->quantity != is.quantity) {
            // The item carries the new total, not the difference: going from 2 to 5 logs quantity
            // 5, with 2 and 5 in the metadata.
            recordBonierEntry(state, after, QStringLiteral("item-quantity-changed"), {logItem(is.line, is.quantity)},
                              QJsonObject{{QStringLiteral("previousQuantity"), was->quantity},
                                          {QStringLiteral("newQuantity"), is.quantity}});
        }
        // Printed counts are running totals, so 1 before and 3 now means 2 units were just sent. A
        // position that is new counts from zero.
        const int newlyPrinted = is.printed - (was ? was->printed : 0);
        if (status == QStringLiteral("checkout") && newlyPrinted > 0)
            sent.append(logItem(is.line, newlyPrinted));
    }
    // Positions that vanished are found in a second pass. Editing a note changes the key, so it
    // shows up as one item added and one removed.
    for (const auto &entry : old) {
        if (!findPosition(now, entry.first))
            recordBonierEntry(state, before, QStringLiteral("item-removed"),
                              {logItem(entry.second.line, entry.second.quantity)});
    }
    if (!sent.isEmpty())
        recordBonierEntry(state, after, QStringLiteral("item-sent-to-kitchen"), sent,
                          QJsonObject{{QStringLiteral("printedToKitchen"), true}});
}

void installBonierProtokollRoutes(FakeBackend &backend) {
    backend.route("GET", QStringLiteral("/api/pos/bonier-protokoll"), [&backend](const FakeRequest &request) {
        const auto query = [&request](const char *key) {
            return request.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
        };
        // Keeps what follows the last slash, so "/seat/12" and "12" select the same entries.
        const QString seatKey = query("seatId").section(QLatin1Char('/'), -1);
        if (seatKey.isEmpty())
            return FakeResponse::error(400, QStringLiteral("seatId fehlt"));
        const bool activeOnly = query("activeOnly") == QStringLiteral("true");
        const bool sinceLastClosing = query("sinceLastClosing") == QStringLiteral("true");
        const QJsonObject &state = backend.state();

        QSet<QString> openCarts;
        // Carts leave the state's list when they are closed, so membership in this set is what
        // activeOnly tests.
        for (const QJsonValue &cart : state.value(QStringLiteral("carts")).toArray())
            openCarts.insert(cart[QStringLiteral("id")].toString());
        QString lastClosing;
        for (const QJsonValue &turnover : state.value(QStringLiteral("turnovers")).toArray())
            lastClosing = std::max(lastClosing, turnover[QStringLiteral("createdAt")].toString());

        QJsonArray entries;
        for (const QJsonValue &value : state.value(entriesKey).toArray()) {
            const QJsonObject entry = value.toObject();
            if (entry.value(QStringLiteral("seatId")).toString().section(QLatin1Char('/'), -1) != seatKey)
                continue;
            if (activeOnly && !openCarts.contains(entry.value(QStringLiteral("cartId")).toString()))
                continue;
            // Compares text, which orders correctly only while both times use the same UTC ISO
            // form. Without any turnover lastClosing is empty and no timestamped entry is dropped;
            // an entry at the very moment of closing is.
            if (sinceLastClosing && entry.value(QStringLiteral("timestamp")).toString() <= lastClosing)
                continue;
            // Newest first, as the backend sends the log: the log page numbers the kitchen sends
            // from the end of the list, so the first send is "Bestellung #1".
            entries.prepend(entry);
        }
        return FakeResponse::json(QJsonObject{{QStringLiteral("entries"), entries}});
    });
}
