#include "features/order/cart_save_queue.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/providers/current_staff_provider.h"
#include "core/services/cart_service.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/utils/with_timeout.h"

namespace {
const QString cartSaveQueueComponent = QStringLiteral("OrderScreen");

void cartSaveQueueLog(const QString &message) { Log::line(cartSaveQueueComponent, message); }

QString statusText(const std::optional<QString> &status) { return status.value_or(QStringLiteral("null")); }

QCoro::Task<> settledEvent(std::shared_ptr<AsyncEvent> event) { co_await event->wait(); }

// The signed-in user: none while the session loads or after it failed.
std::optional<User> signedInUser(AppServices &services) {
    const AsyncValue<AuthState> &session = services.authState().value();
    if (session.isLoading || session.hasError() || !session.data)
        return std::nullopt;
    return session.data->user;
}
} // namespace

CartSaveQueue::CartSaveQueue(AppServices &services, QString branchId, QString prefixedSeatId, LinesSource lines,
                             std::chrono::milliseconds loadWaitLimit)
    : _services(&services), _branchId(std::move(branchId)), _prefixedSeatId(std::move(prefixedSeatId)),
      _lines(std::move(lines)), _loadWaitLimit(loadWaitLimit) {}

void CartSaveQueue::loadStarted() {
    _load = Load::running;
    if (_loadSettled->isSet())
        _loadSettled = std::make_shared<AsyncEvent>();
}

void CartSaveQueue::loadSucceeded(std::optional<QString> cartId, std::optional<QString> updatedAt,
                                  QList<CartItem> lines) {
    _knownLines = std::move(lines);
    if (cartId)
        _cartId = std::move(cartId);
    if (updatedAt)
        _lastKnownUpdatedAt = std::move(updatedAt);
    _load = Load::done;
    std::shared_ptr<AsyncEvent> settled = _loadSettled; // waiters may run now
    settled->set();
}

void CartSaveQueue::loadFailed() {
    _load = Load::failed;
    std::shared_ptr<AsyncEvent> settled = _loadSettled;
    settled->set();
}

void CartSaveQueue::screenGone(QList<LocalCartItem> finalLines) {
    _finalLines = std::move(finalLines);
    _lines = nullptr;
    _readsFirst = nullptr;
    _keepUnseen = nullptr;
}

QList<LocalCartItem> CartSaveQueue::currentLines() const {
    if (_finalLines)
        return *_finalLines;
    return _lines ? _lines() : QList<LocalCartItem>();
}

bool CartSaveQueue::readsFirst() const {
    if (!_keepsUnseen)
        return false;
    if (_finalLines)
        return true;
    return _readsFirst && _readsFirst();
}

QCoro::Task<QList<LocalCartItem>> CartSaveQueue::linesWithUnseenKept(CartService &carts) {
    cartSaveQueueLog(QStringLiteral("Reading the seat's cart before saving (not polling)..."));
    const std::optional<Cart> seatCart = co_await carts.getCart(_prefixedSeatId);
    if (!_services)
        throw CartNotLoadedError(QStringLiteral("Die App wird beendet"));
    // Another cart (or none) at the seat holds nothing this save could write away.
    if (!seatCart || seatCart->id != _cartId)
        co_return currentLines();
    UnseenCartLines::Merge merge;
    if (_finalLines) {
        merge = UnseenCartLines::keepUnseen(*_finalLines, _knownLines, seatCart->items, nullptr);
        _finalLines = merge.lines;
    } else if (_keepUnseen) {
        merge = _keepUnseen(_knownLines, seatCart->items);
    } else {
        co_return currentLines();
    }
    if (merge.keptUnits > 0)
        cartSaveQueueLog(QStringLiteral("Kept %1 unit(s) of the seat's cart this screen had not seen").arg(merge.keptUnits));
    co_return merge.lines;
}

QCoro::Task<> CartSaveQueue::save(std::optional<QString> status) {
    std::shared_ptr<CartSaveQueue> self = shared_from_this();
    ++_saveCount;
    cartSaveQueueLog(QStringLiteral("_saveCart called with %1 items, status: %2").arg(currentLines().size()).arg(statusText(status)));
    std::shared_ptr<Outcome> outcome;
    if (!_queue.empty() && _queue.back().status == status) {
        outcome = _queue.back().outcome; // the waiting save will send the newest lines anyway
    } else {
        outcome = std::make_shared<Outcome>();
        _queue.push_back({status, outcome});
    }
    if (!_draining) {
        _draining = true;
        runDetached(drain(self), cartSaveQueueComponent);
    }
    co_await outcome->done.wait();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

QCoro::Task<> CartSaveQueue::drain(std::shared_ptr<CartSaveQueue> self) {
    while (!self->_queue.empty()) {
        Pending next = std::move(self->_queue.front());
        self->_queue.pop_front();
        try {
            co_await self->performSave(next.status);
        } catch (...) {
            next.outcome->error = std::current_exception();
        }
        next.outcome->done.set();
    }
    self->_draining = false;
}

QCoro::Task<> CartSaveQueue::waitForLoad() {
    if (_load == Load::running) {
        cartSaveQueueLog(QStringLiteral("⏳ Waiting for cart to finish loading before saving..."));
        co_await withTimeout(settledEvent(_loadSettled), _loadWaitLimit);
        if (_load == Load::running) {
            cartSaveQueueLog(QStringLiteral("⚠️ Cart loading timeout - not saving before the seat's cart is known"));
            throw CartNotLoadedError(QStringLiteral("Der Warenkorb wird noch geladen. Bitte gleich erneut versuchen."));
        }
        if (_load == Load::done)
            cartSaveQueueLog(QStringLiteral("✅ Cart loading completed, currentCartId: ") + _cartId.value_or(QStringLiteral("null")));
    }
    if (_load == Load::failed) {
        cartSaveQueueLog(QStringLiteral("⚠️ Cart was not loaded - not saving over the seat's cart"));
        throw CartNotLoadedError(QStringLiteral("Warenkorb konnte nicht geladen werden"));
    }
}

QCoro::Task<> CartSaveQueue::performSave(std::optional<QString> status) {
    co_await waitForLoad();
    try {
        if (!_services)
            throw CartNotLoadedError(QStringLiteral("Die App wird beendet"));
        AppServices &services = *_services;
        const std::optional<User> user = signedInUser(services);
        if (!user) {
            cartSaveQueueLog(QStringLiteral("ERROR: User is null, cannot save cart"));
            throw SignInRequiredError(QStringLiteral("Bitte erneut anmelden"));
        }
        cartSaveQueueLog(QStringLiteral("User ID: ") + user->id);

        const QList<LocalCartItem> lines = currentLines();
        if (lines.isEmpty() && !_cartId) {
            cartSaveQueueLog(QStringLiteral("No items and no cart - nothing to save"));
            co_return;
        }
        CartService &carts = services.cartService();
        if (!_cartId) {
            cartSaveQueueLog(QStringLiteral("⚠️ No currentCartId after loading - creating/finding cart via API..."));
            const CurrentStaff staff = co_await services.currentStaff().read();
            if (!_services)
                throw CartNotLoadedError(QStringLiteral("Die App wird beendet"));
            std::optional<QString> selectedStaffId;
            if (const AsyncValue<AuthState> &session = services.authState().value(); session.data)
                selectedStaffId = session.data->selectedStaffId;
            const QString staffId = staff ? staff->id : selectedStaffId.value_or(user->id);
            const QString staffName = staff ? staff->fullName() : QStringLiteral("POS User");
            const QString created = co_await carts.createCart(_branchId, _prefixedSeatId, staffId, staffName);
            if (!_services)
                co_return;
            _cartId = created;
            cartSaveQueueLog(QStringLiteral("Cart ID from API: %1 (staffId: %2, staffName: %3)").arg(*_cartId, staffId, staffName));
        } else if (!lines.isEmpty()) {
            cartSaveQueueLog(QStringLiteral("Using existing cart ID: ") + *_cartId);
        }

        // The lines as they are now: taps made while the cart was being created or read go along.
        QList<LocalCartItem> current = currentLines();
        if (readsFirst()) {
            current = co_await linesWithUnseenKept(carts);
            if (!_services)
                co_return;
        }
        if (current.isEmpty()) {
            cartSaveQueueLog(QStringLiteral("Cart is empty - saving empty cart (removes from active carts)"));
            co_await carts.updateCart(*_cartId, QList<CartItem>(), status.value_or(QStringLiteral("completed")));
            if (!_services)
                co_return;
            _knownLines.clear();
            cartSaveQueueLog(QStringLiteral("✅ Empty cart saved (completed)!"));
            co_return;
        }

        cartSaveQueueLog(QStringLiteral("Converting %1 items to DTO...").arg(current.size()));
        const QList<CartItem> items = toCartItems(current);
        for (const CartItem &item : items)
            cartSaveQueueLog(QStringLiteral("  - %1 x%2 @ €%3 (tax: %4%) [printed: %5]")
                    .arg(item.productName)
                    .arg(item.quantity)
                    .arg(item.price)
                    .arg(item.tax)
                    .arg(item.printedQuantity.value_or(0)));
        cartSaveQueueLog(QStringLiteral("Calling cartService.updateCart..."));
        _lastSaveTime = services.clock().now();
        const std::optional<QString> updatedAt = co_await carts.updateCart(*_cartId, items, status);
        if (!_services)
            co_return;
        _knownLines = items;
        _lastKnownUpdatedAt =
            updatedAt ? *updatedAt : _services->clock().now().toUTC().toString(Qt::ISODateWithMs);
        _lastSaveTime = _services->clock().now();
        cartSaveQueueLog(QStringLiteral("✅ Cart saved successfully! Updated at: ") + *_lastKnownUpdatedAt);
    } catch (...) {
        cartSaveQueueLog(QStringLiteral("❌ ERROR saving cart: ") + exceptionText(std::current_exception()));
        throw;
    }
}
