#pragma once

#include "core/models/cart.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>

// The open carts of one map data by seat, made in one pass over the carts, so that a question
// about a seat is one lookup and a screen asking about every seat stays linear in the seats.
// An open cart is "active" or "checkout" and has at least one line.
class SeatCartIndex {
public:
    explicit SeatCartIndex(QList<Cart> carts);
    SeatCartIndex(const SeatCartIndex &) = delete;
    SeatCartIndex &operator=(const SeatCartIndex &) = delete;

    // The seat's first open cart in list order, or none. The seat may be asked for by its bare
    // key or its "/seat/" id; a cart is the seat's when its seat id, as written or without one
    // "/seat/", is the asked id without one "/seat/". A cart without a seat id is nobody's.
    const Cart *activeCart(const QString &seatId) const;
    bool isOccupied(const QString &seatId) const { return activeCart(seatId) != nullptr; }

    // The seat pickers' stricter reading: some open cart's seat id, given "/seat/" where it has
    // none, is exactly the seat id as written.
    bool hasOpenCartWithPrefixedId(const QString &seatId) const { return _prefixedIds.contains(seatId); }

    // Whether the index was made of this very list: an edited list has detached from the copy
    // held here and needs a new index.
    bool isOf(const QList<Cart> &carts) const;

private:
    QList<Cart> _carts; // shares the map data's list, so the pointers below stay valid
    // Keyed by "/seat/" + the matching form (the asked id's form once one "/seat/" is off), so
    // that asking with a "/seat/" id, the usual case, is a lookup without a new string.
    QHash<QString, const Cart *> _firstOpenByKey;
    QSet<QString> _prefixedIds;
};

// Where a map data keeps its index: made on first use (the reader makes it on its own thread
// while reading the body) and given to copies, which share the carts. It never changes what two
// map data compare as.
class SeatCartIndexSlot {
public:
    const SeatCartIndex &of(const QList<Cart> &carts) const;
    bool operator==(const SeatCartIndexSlot &) const { return true; }

private:
    // Read and made on one thread at a time, like the map data that holds it.
    mutable std::shared_ptr<const SeatCartIndex> _index;
};
