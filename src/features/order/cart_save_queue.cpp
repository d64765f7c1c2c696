/*
 * Writes a seat's cart to the backend one save at a time. save() queues a request or joins the
 * last waiting one, and a single detached drain() passes each to performSave(), which waits for
 * the load, creates a cart if no id is known and lets SeatCartWrites call writeOf() with the
 * seat's cart. _knownLines, set by loads and finished writes, is the base for telling which units
 * on the seat's cart are new to this screen. Printed marks take another way, as jobs outside the
 * queue. The object must be owned by a shared_ptr, since saves and callbacks keep it alive through
 * shared_from_this().
 */
#include "features/order/cart_save_queue.h"

#include "core/utils/recheck_timers.h"
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/providers/current_staff_provider.h"
#include "core/network/request_outcome.h"
#include "core/services/cart_service.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/with_timeout.h"
#include "features/order/kitchen_send_rules.h"
#include "shared/cart/seat_cart_writes.h"

#include <QPointer>

namespace {
const QString cartSaveQueueComponent = QStringLiteral("OrderScreen");

void cartSaveQueueLog(const QString &message) { Log::line(cartSaveQueueComponent, message); }

QString statusText(const std::optional<QString> &status) { return status.value_or(QStringLiteral("null")); }

// Holds its own reference, so a wait already begun stays on its event after loadStarted() has put
// a new one in place.
QCoro::Task<> settledEvent(std::shared_ptr<AsyncEvent> event) { co_await event->wait(); }

// Counts printed units on the seat's cart as a job, which runs to its end after the screen has
// gone; `told` hears how it went, a failure goes to the console after `failurePrefix`.
void raisePrintedAsJob(AppServices &app, QString prefixedSeatId, QString cartId, SeatCartWrites::Raise raise,
                       SeatCartWrites::MarkStatus status, std::function<void(SeatCartWrites::Raised)> told,
                       QString failurePrefix) {
    app.jobs().run(cartSaveQueueComponent, [services = QPointer<AppServices>(&app), prefixedSeatId, cartId, raise,
                                            status, told, failurePrefix]() -> QCoro::Task<> {
        if (!services)
            co_return;
        try {
            const SeatCartWrites::Raised raised = co_await SeatCartWrites::of(*services).raisePrinted(
                prefixedSeatId, cartId, raise, status, cartSaveQueueComponent);
            told(raised);
        } catch (...) {
            cartSaveQueueLog(failurePrefix + exceptionText(std::current_exception()));
        }
    });
}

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

// The event is replaced only once it has been set. Starting again during a running load keeps it,
// so saves already waiting are still woken when the load settles.
void CartSaveQueue::loadStarted() {
    _load = Load::running;
    if (_loadSettled->isSet())
        _loadSettled = std::make_shared<AsyncEvent>();
}

// A missing id or time leaves the previous value standing, while the known lines are replaced in
// any case. _load changes before the event is set because a woken save reads it.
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

// Later saves read this copy. Dropping both callbacks keeps a save that is still queued from
// calling back into the screen.
void CartSaveQueue::screenGone(QList<LocalCartItem> finalLines) {
    _finalLines = std::move(finalLines);
    _lines = nullptr;
    _keepUnseen = nullptr;
}

QList<LocalCartItem> CartSaveQueue::currentLines() const {
    if (_finalLines)
        return *_finalLines;
    return _lines ? _lines() : QList<LocalCartItem>();
}

// With the screen gone, the merge is stored back into _finalLines, so units kept by one save are
// still there for the next. Before that the _keepUnseen callback does the merge; if neither
// exists, the lines are returned unmerged.
QList<LocalCartItem> CartSaveQueue::withUnseenKept(const QList<CartItem> &remote) {
    UnseenCartLines::Merge merge;
    if (_finalLines) {
        merge = UnseenCartLines::keepUnseen(*_finalLines, _knownLines, remote, nullptr);
        _finalLines = merge.lines;
    } else if (_keepUnseen) {
        merge = _keepUnseen(_knownLines, remote);
    } else {
        return currentLines();
    }
    if (merge.keptUnits > 0)
        cartSaveQueueLog(QStringLiteral("Kept %1 unit(s) of the seat's cart this screen had not seen").arg(merge.keptUnits));
    return merge.lines;
}

QCoro::Task<> CartSaveQueue::save(std::optional<QString> status, Carries carries) {
    std::shared_ptr<CartSaveQueue> self = shared_from_this();
    ++_saveCount;
    cartSaveQueueLog(QStringLiteral("_saveCart called with %1 items, status: %2").arg(currentLines().size()).arg(statusText(status)));
    std::shared_ptr<Outcome> outcome;
    // Only the last waiting request is compared, which keeps differing statuses in order. While
    // one save runs, three calls with equal arguments share one further write; statuses A, B, A
    // remain three writes. The running save has left the queue and is never joined, as its lines
    // may already be sent.
    if (!_queue.empty() && _queue.back().status == status && _queue.back().carries == carries) {
        outcome = _queue.back().outcome; // the waiting save will send the newest lines anyway
    } else {
        outcome = std::make_shared<Outcome>();
        _queue.push_back({status, carries, outcome});
    }
    if (!_draining) {
        _draining = true;
        runDetached(drain(self), cartSaveQueueComponent);
    }
    co_await outcome->done.wait();
    // Callers that joined the same request share its outcome, so each of them gets the error.
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

// Runs detached, so the self parameter keeps the queue alive even if its owner lets go while a
// save is under way.
QCoro::Task<> CartSaveQueue::drain(std::shared_ptr<CartSaveQueue> self) {
    while (!self->_queue.empty()) {
        Pending next = std::move(self->_queue.front());
        self->_queue.pop_front();
        try {
            co_await self->performSave(next.status, next.carries);
        } catch (...) {
            next.outcome->error = std::current_exception();
        }
        if (next.outcome->error && isCartGone(next.outcome->error)) {
            // The saves waiting behind it were asked for against the same cart: none of them may
            // go on to create a new cart with lines meant for the one that left.
            for (Pending &waiting : self->_queue)
                waiting.outcome->error = next.outcome->error;
            // The queue is emptied before any waiter is woken, because a woken caller may ask for
            // a new save at once. That request lands in the fresh queue and is handled by this
            // loop instead of being refused with the old ones.
            std::deque<Pending> refused;
            refused.swap(self->_queue);
            next.outcome->done.set();
            for (Pending &waiting : refused)
                waiting.outcome->done.set();
            continue;
        }
        next.outcome->done.set();
    }
    // No co_await lies between the empty check and this line, so the drain does not suspend with
    // the flag still set and nothing left to do.
    self->_draining = false;
}

QCoro::Task<> CartSaveQueue::waitForLoad() {
    if (_load == Load::running) {
        cartSaveQueueLog(QStringLiteral("⏳ Waiting for cart to finish loading before saving..."));
        co_await withTimeout(settledEvent(_loadSettled), _loadWaitLimit);
        // The state decides, not the way the wait ended: a load still running here, or started
        // again meanwhile, refuses the save, because the seat's cart and its id are not known yet.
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

// Called by SeatCartWrites with the cart the seat holds, so the lines are merged with it at the
// last moment before sending. No value means nothing to write, which happens once the services are
// gone.
std::optional<SeatCartWrites::Write> CartSaveQueue::writeOf(const Cart &seatCart, const std::optional<QString> &status,
                                                            Carries carries) {
    if (!_services)
        return std::nullopt;
    // The lines as they are now: taps made while the cart was being created or read go along.
    const QList<LocalCartItem> current = withUnseenKept(seatCart.items);
    // Marks that a write was built. performSave() clears it beforehand, so a failure before this
    // point, such as a missing sign-in, schedules no recheck.
    _sentAt = _services->clock().now();
    if (current.isEmpty()) {
        cartSaveQueueLog(QStringLiteral("Cart is empty - saving empty cart (removes from active carts)"));
        // Without a status an emptied cart is closed as completed; a status given by the caller is
        // kept.
        return SeatCartWrites::Write{{}, status.value_or(QStringLiteral("completed"))};
    }
    cartSaveQueueLog(QStringLiteral("Converting %1 items to DTO...").arg(current.size()));
    QList<CartItem> items = carries == Carries::acceptedUnits ? KitchenSendRules::markingItems(current) : toCartItems(current);
    for (const CartItem &item : std::as_const(items))
        cartSaveQueueLog(QStringLiteral("  - %1 x%2 @ €%3 (tax: %4%) [printed: %5]")
                .arg(item.productName)
                .arg(item.quantity)
                .arg(item.price)
                .arg(item.tax)
                .arg(item.printedQuantity.value_or(0)));
    cartSaveQueueLog(QStringLiteral("Calling cartService.updateCart..."));
    _lastSaveTime = _sentAt;
    return SeatCartWrites::Write{std::move(items), status};
}

QStringList CartSaveQueue::unsavedUnits() const { return UnseenCartLines::unsavedUnits(currentLines(), _knownLines); }

QCoro::Task<> CartSaveQueue::performSave(std::optional<QString> status, Carries carries) {
    co_await waitForLoad();
    _sentAt.reset();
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

        // An empty screen without a cart id must not create a cart just to empty it. With an id
        // the save goes on, since the stored lines have to be removed.
        if (currentLines().isEmpty() && !_cartId) {
            cartSaveQueueLog(QStringLiteral("No items and no cart - nothing to save"));
            co_return;
        }
        if (!_cartId) {
            cartSaveQueueLog(QStringLiteral("⚠️ No currentCartId after loading - creating/finding cart via API..."));
            const CurrentStaff staff = co_await services.currentStaff().read();
            if (!_services)
                throw CartNotLoadedError(QStringLiteral("Die App wird beendet"));
            std::optional<QString> selectedStaffId;
            if (const AsyncValue<AuthState> &session = services.authState().value(); session.data)
                selectedStaffId = session.data->selectedStaffId;
            // The id falls back from the current staff member to the one selected in the session,
            // then to the signed-in user. The name has no such steps: without a staff record it is
            // unknownStaffName.
            const QString staffId = staff ? staff->id : selectedStaffId.value_or(user->id);
            const QString staffName = staff ? staff->fullName() : unknownStaffName;
            QCoro::Task<QString> creating = SeatCartWrites::of(services).createCart(_branchId, _prefixedSeatId, staffId,
                                                                                    staffName, cartSaveQueueComponent);
            const QString created = co_await std::move(creating);
            if (!_services)
                co_return;
            _cartId = created;
            cartSaveQueueLog(QStringLiteral("Cart ID from API: %1 (staffId: %2, staffName: %3)").arg(*_cartId, staffId, staffName));
        } else if (!currentLines().isEmpty()) {
            cartSaveQueueLog(QStringLiteral("Using existing cart ID: ") + *_cartId);
        }

        const std::shared_ptr<CartSaveQueue> self = shared_from_this();
        const SeatCartWrites::Build build = [self, status, carries](const Cart &seatCart) {
            return self->writeOf(seatCart, status, carries);
        };
        // A copy, because _cartId can change while the write is awaited. The checks after it must
        // refer to the cart that was written.
        const QString cartId = *_cartId;
        const SeatCartWrites::Result result =
            co_await SeatCartWrites::of(services).write(_prefixedSeatId, cartId, build, cartSaveQueueComponent);
        if (!_services)
            co_return;
        if (result.outcome == SeatCartWrites::Outcome::otherCart) {
            cartSaveQueueLog(QStringLiteral("⚠️ The seat no longer holds cart %1 - nothing saved").arg(cartId));
            throw CartLeftSeatError(QStringLiteral("Failed to update cart: the seat no longer holds ") + cartId);
        }
        if (!result.written)
            co_return;
        const SeatCartWrites::Written &written = *result.written;
        // What was written becomes the new base, so the next merge does not take this screen's own
        // units for unseen ones.
        _knownLines = written.items;
        if (written.items.isEmpty()) {
            cartSaveQueueLog(QStringLiteral("✅ Empty cart saved (completed)!"));
            // A completed cart has left the seat's open carts: the next line opens a new one.
            if (status.value_or(QStringLiteral("completed")) == QStringLiteral("completed") && _cartId == cartId)
                forgetCart();
            co_return;
        }
        _lastKnownUpdatedAt =
            written.updatedAt ? *written.updatedAt : _services->clock().now().toUTC().toString(Qt::ISODateWithMs);
        _lastSaveTime = _services->clock().now();
        cartSaveQueueLog(QStringLiteral("✅ Cart saved successfully! Updated at: ") + *_lastKnownUpdatedAt);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        cartSaveQueueLog(QStringLiteral("❌ ERROR saving cart: ") + exceptionText(error));
        // Only a write that was built and then got no clear answer needs the recheck, since it may
        // still take effect later. The error is thrown on in either case, so drain() can hand it
        // to the callers.
        if (_sentAt && outcomeUnknown(error))
            recheckAfter(*_sentAt);
        throw;
    }
}

// Checks without saving that the seat still holds this cart, and throws the same error as a save
// if it does not. With no cart id yet there is nothing to compare and it passes.
QCoro::Task<> CartSaveQueue::requireSeatCart() {
    if (!_services || !_cartId)
        co_return;
    const std::shared_ptr<CartSaveQueue> self = shared_from_this();
    const QString cartId = *_cartId;
    const SeatCartWrites::Outcome outcome =
        co_await SeatCartWrites::of(*_services).check(_prefixedSeatId, cartId, cartSaveQueueComponent);
    if (outcome == SeatCartWrites::Outcome::otherCart) {
        cartSaveQueueLog(QStringLiteral("⚠️ The seat no longer holds cart %1").arg(cartId));
        throw CartLeftSeatError(QStringLiteral("Failed to update cart: the seat no longer holds ") + cartId);
    }
}

void CartSaveQueue::recheckAfter(const QDateTime &sentAt) {
    if (!_services)
        return;
    SeatCartWrites &writes = SeatCartWrites::of(*_services);
    const QDateTime at = writes.recheckAt(sentAt);
    cartSaveQueueLog(QStringLiteral("⚠️ No clear answer to the save: the seat's cart is read again at ") +
                     RecheckTimers::clockText(at));
    // The callback owns a reference to the queue, so the recheck can still run after the screen
    // has gone and then works from the final lines.
    writes.scheduleRecheck(this, at, [self = shared_from_this()] { self->writeBackPrintedMarks(); });
}

// Lines and cart id are copied now and given to the job, so later changes on the screen do not
// alter what it compares. The cart's status stays as stored, and a failure is only logged.
void CartSaveQueue::writeBackPrintedMarks() {
    if (!_services || !_cartId)
        return; // the cart went to another seat, or the run is ending
    const QList<LocalCartItem> lines = currentLines();
    const QString cartId = *_cartId;
    raisePrintedAsJob(
        *_services, _prefixedSeatId, cartId,
        [lines](const QList<CartItem> &cart) { return UnseenCartLines::withOwnPrintedUnits(cart, lines); },
        SeatCartWrites::MarkStatus::asStored,
        [cartId](SeatCartWrites::Raised raised) {
            if (raised == SeatCartWrites::Raised::written)
                cartSaveQueueLog(QStringLiteral("⚠️ A late save had undone printed marks of cart %1: written back").arg(cartId));
        },
        QStringLiteral("❌ Could not check the printed marks of cart %1: ").arg(cartId));
}

// The final lines are a separate copy and must be marked too, or a later save from them would send
// the old printed counts. The seat's cart is marked only when a cart id is known.
void CartSaveQueue::countPrinted(QList<LocalCartItem> units) {
    if (_finalLines)
        _finalLines = KitchenSendRules::markPrinted(*_finalLines, units);
    if (_services && _cartId)
        markPrintedOnSeatCart(*_services, _prefixedSeatId, *_cartId, std::move(units));
}

void CartSaveQueue::markPrintedOnSeatCart(AppServices &app, QString prefixedSeatId, QString cartId,
                                          QList<LocalCartItem> units) {
    // Uses its arguments alone and no state of a queue. cartId is copied rather than moved because
    // the callback below captures it as well, and the order in which arguments are evaluated is
    // not fixed: a move could leave the log text without its id.
    raisePrintedAsJob(
        app, std::move(prefixedSeatId), cartId,
        [units](const QList<CartItem> &cart) { return KitchenSendRules::withPrintedUnits(cart, units); },
        SeatCartWrites::MarkStatus::checkout,
        [cartId](SeatCartWrites::Raised raised) {
            if (raised == SeatCartWrites::Raised::otherCart)
                cartSaveQueueLog(QStringLiteral("⚠️ Printed units not marked: the seat no longer holds cart ") + cartId);
        },
        QStringLiteral("❌ Could not mark the printed lines: "));
}
