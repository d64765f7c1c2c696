#include "core/models/seat_cart_index.h"

#include "core/utils/ids.h"

namespace {
bool isOpenCart(const Cart &cart) {
    return (cart.status == QLatin1String("active") || cart.status == QLatin1String("checkout")) &&
           !cart.items.isEmpty();
}

// The lookup key of an id that has already lost one "/seat/".
QString seatCartKey(const QString &withoutOnePrefix) { return Ids::seatPrefix + withoutOnePrefix; }
} // namespace

SeatCartIndex::SeatCartIndex(QList<Cart> carts) : _carts(std::move(carts)) {
    _firstOpenByKey.reserve(_carts.size() * 2);
    for (const Cart &cart : std::as_const(_carts)) {
        if (!isOpenCart(cart))
            continue;
        _prefixedIds.insert(Ids::withSeatPrefix(cart.seatId));
        if (cart.seatId.isEmpty())
            continue;
        // A cart answers to its seat id as written and to that id without one "/seat/"; list
        // order decides between carts of one seat, so a key keeps its first cart.
        const bool prefixed = cart.seatId.startsWith(Ids::seatPrefix);
        const QString asWritten = seatCartKey(cart.seatId);
        if (!_firstOpenByKey.contains(asWritten))
            _firstOpenByKey.insert(asWritten, &cart);
        if (prefixed && !_firstOpenByKey.contains(cart.seatId))
            _firstOpenByKey.insert(cart.seatId, &cart); // "/seat/" + the id without its "/seat/"
    }
}

const Cart *SeatCartIndex::activeCart(const QString &seatId) const {
    const QString key = seatId.startsWith(Ids::seatPrefix) ? seatId : seatCartKey(seatId);
    return _firstOpenByKey.value(key, nullptr);
}

bool SeatCartIndex::isOf(const QList<Cart> &carts) const {
    return carts.constData() == _carts.constData() && carts.size() == _carts.size();
}

const SeatCartIndex &SeatCartIndexSlot::of(const QList<Cart> &carts) const {
    if (!_index || !_index->isOf(carts))
        _index = std::make_shared<const SeatCartIndex>(carts);
    return *_index;
}
