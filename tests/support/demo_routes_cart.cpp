/*
 * Serves the open carts of the seats: reading, opening, saving and clearing them, and moving all
 * or part of one to another seat. Handlers take a copy of the cart list from the backend's state,
 * change it and store it back, so an early error return leaves the stored carts as they were. Each
 * change stamps a new updatedAt, which doubles as the cart's version when a move is checked for
 * staleness. Answers to moves are remembered by idempotency key, and most changes also go to the
 * journal that the recordBonier functions keep.
 */
#include "demo_ids.h"
#include "demo_routes.h"

#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cmath>
#include <optional>

namespace {

const QString cartsKey = QStringLiteral("carts");
const QString operationsKey = QStringLiteral("cartOperations");
// The last timestamp handed out, in milliseconds; JSON numbers are doubles, which hold integers of
// this size exactly.
const QString clockKey = QStringLiteral("cartClockMs");

// Gives stored seat ids one uniform form, whichever form the request used.
QString prefixedSeat(const QString &seatId) { return QStringLiteral("/seat/") + demoSeatKey(seatId); }

// Every change gets a later timestamp than the one before, even within one millisecond, so the
// clients' idempotency keys ("<cartId>_<updatedAt>") differ after every change.
QString nextTimestamp(FakeBackend &backend) {
    // If the last stamp was 5000 and the clock still reads 5000, or has been set back to 4000, the
    // result is 5001. The value is stored at once, so two calls never return the same time.
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 last = qint64(backend.state().value(clockKey).toDouble());
    if (ms <= last)
        ms = last + 1;
    backend.state().insert(clockKey, double(ms));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Returns a copy: changes to it reach the backend only through storeCarts.
QJsonArray carts(FakeBackend &backend) { return backend.state().value(cartsKey).toArray(); }
void storeCarts(FakeBackend &backend, const QJsonArray &list) { backend.state().insert(cartsKey, list); }

// Both ids go through demoSeatKey before the comparison, so a prefixed and a plain id can name the
// same seat. Returns the first match, or -1.
int indexOfSeat(const QJsonArray &list, const QString &seatId) {
    for (int i = 0; i < list.size(); ++i) {
        if (demoSeatKey(list.at(i).toObject().value(QStringLiteral("seatId")).toString()) == demoSeatKey(seatId))
            return i;
    }
    return -1;
}

int indexOfCart(const QJsonArray &list, const QString &cartId) {
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(QStringLiteral("id")).toString() == cartId)
            return i;
    }
    return -1;
}

// Numbering starts at cart-1001 when no sequence is stored. The loop skips ids already in the
// list, and the stored sequence keeps the id of a removed cart from being handed out again, which
// matters because idempotency keys and journal entries refer to carts by id.
QString newCartId(FakeBackend &backend, const QJsonArray &list) {
    int next = backend.state().value(QStringLiteral("cartSequence")).toInt(1000);
    QString id;
    do {
        id = QStringLiteral("cart-%1").arg(++next);
    } while (indexOfCart(list, id) >= 0);
    backend.state().insert(QStringLiteral("cartSequence"), next);
    return id;
}

// Builds the cart but does not add it to the list; the caller has to append and store it. Branch
// and staff are set only when usable, so a missing staffId stays absent and the journal can apply
// its own default.
QJsonObject newCart(FakeBackend &backend, const QJsonArray &list, const QString &seatId, const QJsonValue &branchId,
                    const QJsonValue &staffId, const QString &now) {
    QJsonObject cart{{QStringLiteral("id"), newCartId(backend, list)},
                     {QStringLiteral("seatId"), prefixedSeat(seatId)},
                     {QStringLiteral("items"), QJsonArray()},
                     {QStringLiteral("status"), QStringLiteral("active")},
                     {QStringLiteral("createdAt"), now},
                     {QStringLiteral("updatedAt"), now}};
    if (branchId.isString())
        cart.insert(QStringLiteral("branchId"), branchId);
    if (staffId.isString() && !staffId.toString().isEmpty())
        cart.insert(QStringLiteral("staffId"), staffId);
    return cart;
}

int quantityOf(const QJsonObject &line, const QString &key) { return line.value(key).toInt(0); }

// Keeps the order of the sides, so sameLine treats the same sides in another order as a different
// line.
QStringList sideIds(const QJsonObject &line) {
    QStringList ids;
    for (const QJsonValue &side : line.value(QStringLiteral("sides")).toArray())
        ids.append(side.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// A split item names a cart line by product, price, note and chosen sides.
bool sameLine(const QJsonObject &line, const QJsonObject &splitItem) {
    // The ids are compared as JSON values, so the number 7 and the text "7" differ. Prices may
    // differ by less than half a cent, which absorbs rounding: 4.50 matches 4.504 but not 4.51. A
    // missing note equals an empty one.
    return line.value(QStringLiteral("productId")) == splitItem.value(QStringLiteral("productId")) &&
           std::fabs(line.value(QStringLiteral("price")).toDouble() -
                     splitItem.value(QStringLiteral("price")).toDouble()) < 0.005 &&
           line.value(QStringLiteral("notes")).toString() == splitItem.value(QStringLiteral("notes")).toString() &&
           sideIds(line) == sideIds(splitItem);
}

// Lowers an existing value to the cap, and neither adds the key nor raises the value, so a partial
// count cannot exceed the line's quantity.
void setQuantityKey(QJsonObject &line, const QString &key, int cap) {
    if (line.contains(key))
        line.insert(key, qMin(quantityOf(line, key), cap));
}

// Moves the split items out of `source` into `moved`. Nothing changes when any item asks for
// more than the cart holds.
std::optional<QString> takeSplitItems(QJsonArray &source, const QJsonArray &splitItems, QJsonArray &moved) {
    // All work happens on this copy, and source is assigned only at the very end. On an error,
    // moved may already hold parts of earlier items, so the caller must discard it. The result is
    // the error text, or nothing on success.
    QJsonArray remaining = source;
    for (const QJsonValue &value : splitItems) {
        const QJsonObject wanted = value.toObject();
        int toMove = quantityOf(wanted, QStringLiteral("quantity"));
        // No more printed units can move than units in total.
        int printedToMove = qMin(quantityOf(wanted, QStringLiteral("printedQuantity")), toMove);
        if (toMove <= 0)
            return QStringLiteral("Ungültige Menge für %1").arg(wanted.value(QStringLiteral("productName")).toString());
        // One split item may draw on several equal lines: asking for 3 from lines of 2 and 2 takes
        // the first whole and one unit of the second, giving two entries in moved.
        for (int i = 0; i < remaining.size() && toMove > 0; ++i) {
            QJsonObject line = remaining.at(i).toObject();
            if (!sameLine(line, wanted))
                continue;
            const int available = quantityOf(line, QStringLiteral("quantity"));
            const int take = qMin(available, toMove);
            const int printedTake = qMin(printedToMove, take);
            // Starting from the full line keeps notes, sides and other fields on the moved part;
            // only the counts are adjusted.
            QJsonObject part = line;
            part.insert(QStringLiteral("quantity"), take);
            // The key is written when the line had it or printed units move along; otherwise it
            // stays absent.
            if (line.contains(QStringLiteral("printedQuantity")) || printedTake > 0)
                part.insert(QStringLiteral("printedQuantity"), printedTake);
            setQuantityKey(part, QStringLiteral("acceptedQuantity"), take);
            moved.append(part);

            const int left = available - take;
            if (left == 0) {
                // Removal shifts the next line into this index, so stepping back keeps the loop
                // from skipping it.
                remaining.removeAt(i--);
            } else {
                line.insert(QStringLiteral("quantity"), left);
                // The remainder keeps its printed units, but never more than it has units. From 5
                // units, all printed, moving 2 declared as unprinted leaves 3 units and a printed
                // count of min(5 - 0, 3) = 3.
                if (line.contains(QStringLiteral("printedQuantity")))
                    line.insert(QStringLiteral("printedQuantity"),
                                qBound(0, quantityOf(line, QStringLiteral("printedQuantity")) - printedTake, left));
                setQuantityKey(line, QStringLiteral("acceptedQuantity"), left);
                remaining.replace(i, line);
            }
            toMove -= take;
            printedToMove -= printedTake;
        }
        // The matching lines did not hold enough units. Returning here drops the copy, so earlier
        // items of the same request are not moved either.
        if (toMove > 0)
            return QStringLiteral("%1 ist nicht in dieser Menge im Warenkorb")
                .arg(wanted.value(QStringLiteral("productName")).toString());
    }
    source = remaining;
    return std::nullopt;
}

// Appends lines to the open cart of the target seat, opening one when there is none.
void addToSeat(FakeBackend &backend, QJsonArray &list, const QString &targetSeatId, const QJsonArray &lines,
               const QJsonObject &request, const QString &now) {
    // The seat is looked up here and not passed in as an index, because callers may just have
    // removed a cart and shifted the positions. The list is changed in memory only; the caller
    // stores it.
    int target = indexOfSeat(list, targetSeatId);
    if (target < 0) {
        // Branch and staff of the request matter just for a cart opened here; an existing cart
        // keeps its own.
        list.append(newCart(backend, list, targetSeatId, request.value(QStringLiteral("branchId")),
                            request.value(QStringLiteral("staffId")), now));
        target = int(list.size()) - 1;
    }
    QJsonObject cart = list.at(target).toObject();
    QJsonArray items = cart.value(QStringLiteral("items")).toArray();
    // Lines are appended as they are, without merging equal ones, so a seat may hold several lines
    // of one product.
    for (const QJsonValue &line : lines)
        items.append(line);
    cart.insert(QStringLiteral("items"), items);
    cart.insert(QStringLiteral("updatedAt"), now);
    list.replace(target, cart);
}

// A sourceCartId given as text decides alone: when it matches no cart the result is -1, even if
// sourceSeatId would match. The seat is consulted only when the cart id is missing or not text.
int findSource(const QJsonArray &list, const QJsonObject &request) {
    const QJsonValue cartId = request.value(QStringLiteral("sourceCartId"));
    if (cartId.isString())
        return indexOfCart(list, cartId.toString());
    return indexOfSeat(list, request.value(QStringLiteral("sourceSeatId")).toString());
}

// The version a request's idempotency key names ("<cartId>_<updatedAt>"), when it has one.
std::optional<QString> versionInKey(const QJsonObject &request) {
    const QString key = request.value(QStringLiteral("idempotencyKey")).toString();
    const QString cartId = request.value(QStringLiteral("sourceCartId")).toString();
    if (key.isEmpty())
        return std::nullopt;
    // Cutting off the known cart id first keeps ids that contain an underscore themselves from
    // being split in the wrong place.
    if (!cartId.isEmpty() && key.startsWith(cartId + QLatin1Char('_')))
        return key.mid(cartId.size() + 1);
    // Without a matching cart id, the part after the last underscore counts as the version. A key
    // without an underscore names none, and the version check is skipped.
    const qsizetype underscore = key.lastIndexOf(QLatin1Char('_'));
    return underscore < 0 ? std::nullopt : std::optional(key.mid(underscore + 1));
}

// Equal text is enough. Otherwise both are parsed, so one instant written in two ISO forms still
// matches; text that is not a time matches only itself.
bool sameVersion(const QString &a, const QString &b) {
    if (a == b)
        return true;
    const QDateTime first = QDateTime::fromString(a, Qt::ISODateWithMs);
    const QDateTime second = QDateTime::fromString(b, Qt::ISODateWithMs);
    return first.isValid() && second.isValid() && first == second;
}

// A move sent for a version of the source cart that is no longer the cart's: the table changed
// since the till read it (a unit added on another till), and what it moves would not be what
// staff saw.
std::optional<FakeResponse> staleVersion(const QJsonArray &list, const QJsonObject &request) {
    // Must run before the move, which changes updatedAt itself. If no source cart is found there
    // is nothing to compare, and transfer or split then answers 404.
    const std::optional<QString> version = versionInKey(request);
    const int source = findSource(list, request);
    if (!version || source < 0)
        return std::nullopt;
    const QString current = list.at(source).toObject().value(QStringLiteral("updatedAt")).toString();
    if (sameVersion(*version, current))
        return std::nullopt;
    return FakeResponse::error(409, QStringLiteral("Der Tisch wurde inzwischen geändert – bitte den aktuellen Stand "
                                                   "prüfen und erneut versuchen."));
}

// Moves a whole cart. All refusals come before the first write to the state, including the clock.
// Both journal entries share the same item list and metadata.
FakeResponse transfer(FakeBackend &backend, const QJsonObject &request) {
    QJsonArray list = carts(backend);
    const int source = findSource(list, request);
    if (source < 0)
        return FakeResponse::error(404, QStringLiteral("Kein offener Warenkorb am Quelltisch"));
    const QString targetSeatId = request.value(QStringLiteral("targetSeatId")).toString();
    QJsonObject cart = list.at(source).toObject();
    // Without this check the cart would find itself as the taken target below, be removed and have
    // its lines put into a new cart.
    if (demoSeatKey(cart.value(QStringLiteral("seatId")).toString()) == demoSeatKey(targetSeatId))
        return FakeResponse::error(400, QStringLiteral("Quell- und Zieltisch sind gleich"));
    const QString now = nextTimestamp(backend);
    // Built before the cart's seatId is changed below, so fromSeatId still names the old seat.
    const QJsonObject moved{{QStringLiteral("fromSeatId"), cart.value(QStringLiteral("seatId"))},
                            {QStringLiteral("toSeatId"), prefixedSeat(targetSeatId)}};
    QJsonArray movedItems;
    for (const QJsonValue &line : cart.value(QStringLiteral("items")).toArray())
        movedItems.append(QJsonObject{{QStringLiteral("productId"), line[QStringLiteral("productId")]},
                                      {QStringLiteral("productName"), line[QStringLiteral("productName")]},
                                      {QStringLiteral("quantity"), line[QStringLiteral("quantity")].toInt()},
                                      {QStringLiteral("price"), line[QStringLiteral("price")].toDouble()}});
    // Logged while the cart still carries the source seat, because the journal is filtered by the
    // seat in the entry. It lives under its own state key, so storing the cart list later does not
    // overwrite it.
    recordBonierEntry(backend.state(), cart, QStringLiteral("cart-transferred-out"), movedItems, moved);
    if (indexOfSeat(list, targetSeatId) >= 0) {
        // The target is taken: the lines join its cart and the source cart goes.
        const QJsonArray lines = cart.value(QStringLiteral("items")).toArray();
        list.removeAt(source);
        addToSeat(backend, list, targetSeatId, lines, request, now);
    } else {
        // The target is free: the same cart changes seats and keeps its id, items and creation
        // time, so clients holding the id can go on using it.
        cart.insert(QStringLiteral("seatId"), prefixedSeat(targetSeatId));
        cart.insert(QStringLiteral("updatedAt"), now);
        list.replace(source, cart);
    }
    storeCarts(backend, list);
    // Looked up again, since the source index is no longer valid after a merge. Storing first is
    // fine, because the list copy already holds the final carts.
    const QJsonObject target = list.at(indexOfSeat(list, targetSeatId)).toObject();
    recordBonierEntry(backend.state(), target, QStringLiteral("cart-transferred-in"), movedItems, moved);
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true},
                                          {QStringLiteral("operation"), QStringLiteral("transfer")},
                                          {QStringLiteral("targetCartId"), target.value(QStringLiteral("id"))}});
}

// Moves single units. takeSplitItems reduces items and fills moved, both local copies, so a
// refusal at that point leaves the cart and the clock untouched.
FakeResponse split(FakeBackend &backend, const QJsonObject &request) {
    QJsonArray list = carts(backend);
    int source = findSource(list, request);
    if (source < 0)
        return FakeResponse::error(404, QStringLiteral("Kein offener Warenkorb am Quelltisch"));
    const QString targetSeatId = request.value(QStringLiteral("targetSeatId")).toString();
    QJsonObject cart = list.at(source).toObject();
    if (demoSeatKey(cart.value(QStringLiteral("seatId")).toString()) == demoSeatKey(targetSeatId))
        return FakeResponse::error(400, QStringLiteral("Quell- und Zieltisch sind gleich"));
    QJsonArray items = cart.value(QStringLiteral("items")).toArray();
    QJsonArray moved;
    if (const auto problem = takeSplitItems(items, request.value(QStringLiteral("splitItems")).toArray(), moved))
        return FakeResponse::error(409, *problem);

    const QString now = nextTimestamp(backend);
    // When everything was moved, the source cart disappears and its seat is free; otherwise it
    // stays with a new version, so other requests based on the old content are refused as stale.
    if (items.isEmpty()) {
        list.removeAt(source);
    } else {
        cart.insert(QStringLiteral("items"), items);
        cart.insert(QStringLiteral("updatedAt"), now);
        list.replace(source, cart);
    }
    addToSeat(backend, list, targetSeatId, moved, request, now);
    storeCarts(backend, list);
    const QJsonObject target = list.at(indexOfSeat(list, targetSeatId)).toObject();
    // Here movedItems counts lines, not units: 3 units drawn from two lines are reported as 2.
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true},
                                          {QStringLiteral("operation"), QStringLiteral("split")},
                                          {QStringLiteral("movedItems"), int(moved.size())},
                                          {QStringLiteral("targetCartId"), target.value(QStringLiteral("id"))}});
}

} // namespace

// Registers the cart handlers, which capture the backend by reference, so it has to outlive its
// routes.
void installCartRoutes(FakeBackend &backend) {
    const QString cartPath = QStringLiteral("/api/pos/cart");

    backend.route("GET", cartPath, [&backend](const FakeRequest &request) {
        const QString seatId = request.query.queryItemValue(QStringLiteral("seatId"), QUrl::FullyDecoded);
        if (seatId.isEmpty())
            return FakeResponse::error(400, QStringLiteral("seatId fehlt"));
        const QJsonArray list = carts(backend);
        const int index = indexOfSeat(list, seatId);
        // A seat without an open cart is a normal case, answered with a null cart and not with an
        // error.
        return FakeResponse::json(
            QJsonObject{{QStringLiteral("cart"), index < 0 ? QJsonValue(QJsonValue::Null) : list.at(index)}});
    });

    backend.route("POST", cartPath, [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString seatId = body.value(QStringLiteral("seatId")).toString();
        if (seatId.isEmpty())
            return FakeResponse::error(400, QStringLiteral("seatId fehlt"));
        QJsonArray list = carts(backend);
        // One open cart per seat: a second device that opens the seat gets the same cart.
        const int existing = indexOfSeat(list, seatId);
        if (existing >= 0)
            return FakeResponse::json(
                QJsonObject{{QStringLiteral("cartId"), list.at(existing).toObject().value(QStringLiteral("id"))}});
        // The timestamp is drawn only once it is clear that a cart must be opened, so merely
        // joining an existing cart changes nothing in the state.
        const QJsonObject cart = newCart(backend, list, seatId, body.value(QStringLiteral("branchId")),
                                         body.value(QStringLiteral("staffId")), nextTimestamp(backend));
        list.append(cart);
        storeCarts(backend, list);
        recordBonierEntry(backend.state(), cart, QStringLiteral("cart-created"), {});
        return FakeResponse::json(QJsonObject{{QStringLiteral("cartId"), cart.value(QStringLiteral("id"))}});
    });

    // Replaces the cart's items as a whole: a line missing from the request is gone afterwards. An
    // empty array is valid, but a missing one is refused, so that it cannot clear the cart by
    // accident.
    backend.route("PUT", cartPath, [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        if (!body.value(QStringLiteral("items")).isArray())
            return FakeResponse::error(400, QStringLiteral("items fehlt"));
        QJsonArray list = carts(backend);
        const int index = indexOfCart(list, body.value(QStringLiteral("cartId")).toString());
        if (index < 0)
            return FakeResponse::error(404, QStringLiteral("Warenkorb nicht gefunden"));
        const QString now = nextTimestamp(backend);
        const QJsonArray items = body.value(QStringLiteral("items")).toArray();
        const QString status = body.value(QStringLiteral("status")).toString();
        // Kept unchanged as the old side of the journal comparison after the list has been
        // overwritten.
        const QJsonObject before = list.at(index).toObject();
        QJsonObject cart = before;
        cart.insert(QStringLiteral("items"), items);
        // Both conditions are needed to close the cart: "completed" with items left, or an empty
        // cart with another status, stays in the list.
        if (status == QStringLiteral("completed") && items.isEmpty()) {
            list.removeAt(index); // saved empty: the seat is free again
        } else {
            // A request without a status leaves the stored one as it is.
            if (!status.isEmpty())
                cart.insert(QStringLiteral("status"), status);
            cart.insert(QStringLiteral("updatedAt"), now);
            list.replace(index, cart);
        }
        storeCarts(backend, list);
        // Passes the status of this request, not the cart's stored one, so kitchen sends are
        // logged only by a save that is itself a checkout. For a removed cart the local copy has
        // no items, which yields the cart-cleared entry if it held any before.
        recordBonierCartChange(backend.state(), before, cart, status);
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("updatedAt"), now}});
    });

    backend.route("POST", cartPath + QStringLiteral("/clear-seat"), [&backend](const FakeRequest &request) {
        const QString seatId = request.jsonObject().value(QStringLiteral("seatId")).toString();
        if (seatId.isEmpty())
            return FakeResponse::error(400, QStringLiteral("seatId fehlt"));
        QJsonArray list = carts(backend);
        int count = 0;
        // Runs backwards so that removing a cart does not shift those still to be visited.
        for (int i = int(list.size()) - 1; i >= 0; --i) {
            if (demoSeatKey(list.at(i).toObject().value(QStringLiteral("seatId")).toString()) == demoSeatKey(seatId)) {
                const QJsonObject cleared = list.at(i).toObject();
                QJsonObject empty = cleared;
                empty.insert(QStringLiteral("items"), QJsonArray());
                // Comparing with an emptied copy logs the seat's positions as cleared; a cart that
                // was already empty leaves no entry. The empty status rules out a kitchen entry.
                recordBonierCartChange(backend.state(), cleared, empty, QString());
                list.removeAt(i);
                ++count;
            }
        }
        storeCarts(backend, list);
        // Clearing a seat with no cart succeeds too, with a count of 0.
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("count"), count}});
    });

    // Runs a move at most once per idempotency key. The order matters: the replay comes before the
    // version check, because a successful move changes updatedAt or removes the cart, and a
    // repeated request would otherwise get an error instead of its first answer.
    backend.route("POST", QStringLiteral("/api/pos/cart-operations"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString key = body.value(QStringLiteral("idempotencyKey")).toString();
        QJsonObject done = backend.state().value(operationsKey).toObject();
        // A key seen before: answered as the first time, nothing changed.
        if (!key.isEmpty() && done.contains(key)) {
            const QJsonObject first = done.value(key).toObject();
            return FakeResponse::json(first.value(QStringLiteral("body")).toObject(),
                                      first.value(QStringLiteral("status")).toInt(200));
        }
        const QString operation = body.value(QStringLiteral("operation")).toString();
        FakeResponse response;
        // Returns before anything is remembered, so the same key can still be used with a valid
        // operation.
        if (operation != QStringLiteral("transfer") && operation != QStringLiteral("split"))
            return FakeResponse::error(400, QStringLiteral("Unbekannte Operation"));
        if (const std::optional<FakeResponse> stale = staleVersion(carts(backend), body))
            response = *stale;
        else if (operation == QStringLiteral("transfer"))
            response = transfer(backend, body);
        else
            response = split(backend, body);
        // Refusals such as 404 and 409 are remembered as well, so a client needs a new key to try
        // again after one. Server errors are not, and may be repeated with the same key.
        if (!key.isEmpty() && response.status < 500) {
            // The body is parsed back into an object so that it fits into the JSON state and can
            // be replayed with its status.
            done.insert(key, QJsonObject{{QStringLiteral("status"), response.status},
                                         {QStringLiteral("body"), QJsonDocument::fromJson(response.body).object()}});
            // The map was read before the move, but transfer and split write other state keys, so
            // storing it now loses nothing.
            backend.state().insert(operationsKey, done);
        }
        return response;
    });
}
