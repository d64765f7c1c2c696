/*
 * Runs each cart request of a seat as a job that holds the seat's turn, while the caller waits for
 * the job's end. Every write goes through inSeatTurns, which names the turns, runs the given step
 * and carries its failure back to the waiting coroutine. A step returns nothing, so one with an
 * answer leaves it in an object shared by job and caller, as the job can outlast its caller.
 * raisePrinted and check are write with a builder of their own.
 */
#include "shared/cart/seat_cart_writes.h"

#include "core/app_services.h"
#include "core/network/app_error.h"
#include "core/services/cart_operations_service.h"
#include "core/services/cart_service.h"
#include "core/utils/async_event.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "core/utils/job_runner.h"
#include "core/utils/recheck_timers.h"
#include "core/utils/timer_source.h"

#include <QPointer>
#include <algorithm>
#include <exception>

namespace {
// What a job in the seats' turns hands back to the one who asked for it.
struct InTurnsOutcome {
    AsyncEvent done;
    // Null when the step succeeded. It is stored before `done` is set, so the waiter finds it
    // complete.
    std::exception_ptr error;
};

// Two prefixes keep the two kinds of turn apart: "t4" gives "seat-cart:/seat/t4" and
// "seat-print:/seat/t4". With one shared key, the holder of the print turn would wait for itself
// on writing a mark.
QString writeTurn(const QString &seatId) { return QStringLiteral("seat-cart:") + SeatCartWrites::turnKey(seatId); }
QString printTurn(const QString &seatId) { return QStringLiteral("seat-print:") + SeatCartWrites::turnKey(seatId); }

// A QPointer turns null when its object is destroyed, which can happen during a co_await. Call
// this after a wait, before `services` is used again.
void throwWhenGone(const QPointer<AppServices> &services) {
    if (!services)
        throw AppError(QStringLiteral("Die App wird beendet"));
}
} // namespace

SeatCartWrites::SeatCartWrites(AppServices &app) : QObject(&app), _app(app) {}

SeatCartWrites &SeatCartWrites::of(AppServices &app) {
    // A child of the services: it lives as long as the run's services and no screen owns it.
    if (auto *writes = app.findChild<SeatCartWrites *>(QString(), Qt::FindDirectChildrenOnly))
        return *writes;
    return *new SeatCartWrites(app);
}

QString SeatCartWrites::turnKey(const QString &seatId) { return Ids::withSeatPrefix(seatId); }

QCoro::Task<> SeatCartWrites::inSeatTurns(QStringList seatIds, QString component, Step step) {
    QStringList turns;
    for (const QString &seatId : std::as_const(seatIds))
        turns.append(writeTurn(seatId));
    auto outcome = std::make_shared<InTurnsOutcome>();
    const QPointer<AppServices> services(&_app);
    // The job captures the guarded pointer and not `this`, so it can still run when this object is
    // gone.
    _app.jobs().runInTurns(turns, component, [services, step = std::move(step), outcome]() -> QCoro::Task<> {
        try {
            throwWhenGone(services);
            QCoro::Task<> stepping = step(services);
            co_await std::move(stepping);
        } catch (...) {
            // Caught here so that `done` is set on this path too; otherwise the caller would wait
            // for good.
            outcome->error = std::current_exception();
        }
        outcome->done.set();
    });
    co_await outcome->done.wait();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

QCoro::Task<SeatCartWrites::Result> SeatCartWrites::write(QString prefixedSeatId, QString cartId, Build build,
                                                          QString component) {
    auto result = std::make_shared<Result>();
    // The step holds copies, as it can run after this call's parameters are gone. `result` starts
    // as `unchanged`, which is what stays when `build` gives nothing.
    const Step step = [prefixedSeatId, cartId, build, result](QPointer<AppServices> services) -> QCoro::Task<> {
        QCoro::Task<std::optional<Cart>> reading = services->cartService().getCart(prefixedSeatId);
        const std::optional<Cart> seatCart = co_await std::move(reading);
        // No wait lies between this test and the call of updateCart, so `build` works on the copy
        // just read and the services are still there for the save.
        throwWhenGone(services);
        // The one place that refuses a cart that has left its seat.
        if (!seatCart || seatCart->id != cartId) {
            result->outcome = Outcome::otherCart;
        } else if (const std::optional<Write> toSend = build(*seatCart)) {
            QCoro::Task<std::optional<QString>> sending =
                services->cartService().updateCart(cartId, toSend->items, toSend->status);
            const std::optional<QString> updatedAt = co_await std::move(sending);
            *result = Result{Outcome::written, Written{toSend->items, updatedAt}};
        }
    };
    QCoro::Task<> writing = inSeatTurns(QStringList{prefixedSeatId}, std::move(component), step);
    co_await std::move(writing);
    co_return Result(*result);
}

QCoro::Task<QString> SeatCartWrites::createCart(QString branchId, QString prefixedSeatId, std::optional<QString> staffId,
                                                std::optional<QString> staffName, QString component) {
    auto created = std::make_shared<QString>();
    const Step step = [branchId, prefixedSeatId, staffId, staffName, created](QPointer<AppServices> services) -> QCoro::Task<> {
        QCoro::Task<QString> creating = services->cartService().createCart(branchId, prefixedSeatId, staffId, staffName);
        *created = co_await std::move(creating);
    };
    QCoro::Task<> writing = inSeatTurns(QStringList{prefixedSeatId}, std::move(component), step);
    co_await std::move(writing);
    co_return QString(*created);
}

QCoro::Task<> SeatCartWrites::clearSeat(QString seatId, QString component) {
    // Neither cart id nor version is compared: a save queued before this clear does not stop it,
    // unlike in clearSeatIfUnchanged.
    const Step step = [seatId](QPointer<AppServices> services) -> QCoro::Task<> {
        QCoro::Task<> clearing = services->cartService().clearSeat(seatId);
        co_await std::move(clearing);
    };
    QCoro::Task<> writing = inSeatTurns(QStringList{seatId}, std::move(component), step);
    co_await std::move(writing);
}

QCoro::Task<SeatCartWrites::ClearedSeat> SeatCartWrites::clearSeatIfUnchanged(QString seatId, QString cartId,
                                                                              QString updatedAt, QString component) {
    auto result = std::make_shared<ClearedSeat>();
    const Step step = [seatId, cartId, updatedAt, result](QPointer<AppServices> services) -> QCoro::Task<> {
        QCoro::Task<std::optional<Cart>> reading = services->cartService().getCart(Ids::withSeatPrefix(seatId));
        result->seatCart = co_await std::move(reading);
        throwWhenGone(services);
        // If the caller read the cart at version A and a save queued earlier has made it B, the
        // seat keeps its cart, and the caller gets the B copy with `cleared` false.
        if (!result->seatCart || result->seatCart->id != cartId || result->seatCart->updatedAt != updatedAt)
            co_return;
        QCoro::Task<> clearing = services->cartService().clearSeat(seatId);
        co_await std::move(clearing);
        result->cleared = true;
    };
    // This object may be destroyed during the wait. The signal is then left out, but the result,
    // which the coroutine holds itself, is still returned.
    QPointer<SeatCartWrites> self(this);
    QCoro::Task<> writing = inSeatTurns(QStringList{seatId}, std::move(component), step);
    co_await std::move(writing);
    if (self && result->cleared)
        emit self->seatCleared(turnKey(seatId));
    co_return ClearedSeat(*result);
}

QCoro::Task<> SeatCartWrites::transferTable(QString branchId, std::optional<QString> sourceCartId,
                                            std::optional<QString> sourceUpdatedAt, QString sourceSeatId,
                                            QString staffId, QString targetSeatId, QString component) {
    // [=] copies only the parameters, as the step names no member. Using `_app` in here would
    // capture the raw `this`, which the job may outlive; go through `services` instead.
    const Step step = [=](QPointer<AppServices> services) -> QCoro::Task<> {
        QCoro::Task<> moving = services->cartOperationsService().transferTable(branchId, sourceCartId, sourceUpdatedAt,
                                                                             sourceSeatId, staffId, targetSeatId);
        co_await std::move(moving);
    };
    // One job holds both turns, so no other write of this till runs at either seat until the move
    // has its reply.
    QCoro::Task<> writing = inSeatTurns(QStringList{sourceSeatId, targetSeatId}, std::move(component), step);
    co_await std::move(writing);
}

QCoro::Task<> SeatCartWrites::splitToSeat(QString branchId, std::optional<QString> sourceCartId,
                                          std::optional<QString> sourceUpdatedAt, QString sourceSeatId, Json splitItems,
                                          QString staffId, QString targetSeatId, QString component) {
    const Step step = [=](QPointer<AppServices> services) -> QCoro::Task<> {
        QCoro::Task<> moving = services->cartOperationsService().splitToSeat(
            branchId, sourceCartId, sourceUpdatedAt, sourceSeatId, splitItems, staffId, targetSeatId);
        co_await std::move(moving);
    };
    QCoro::Task<> writing = inSeatTurns(QStringList{sourceSeatId, targetSeatId}, std::move(component), step);
    co_await std::move(writing);
}

QCoro::Task<SeatCartWrites::Outcome> SeatCartWrites::check(QString prefixedSeatId, QString cartId, QString component) {
    // A builder that gives nothing ends write after its read, so the answer is `unchanged` or
    // `otherCart`. It holds for that read only: once the turn is over, another write can change
    // the seat.
    const Build nothing = [](const Cart &) -> std::optional<Write> { return std::nullopt; };
    const Result result = co_await write(std::move(prefixedSeatId), std::move(cartId), nothing, std::move(component));
    co_return result.outcome;
}

QCoro::Task<SeatCartWrites::Raised> SeatCartWrites::raisePrinted(QString prefixedSeatId, QString cartId, Raise raise,
                                                                 MarkStatus status, QString component) {
    const Build build = [raise, status](const Cart &seatCart) -> std::optional<Write> {
        QList<CartItem> lines = raise(seatCart.items);
        // Equal lines send nothing, even with MarkStatus::checkout: the status goes out only
        // together with a changed line.
        if (lines == seatCart.items)
            return std::nullopt;
        return Write{std::move(lines), status == MarkStatus::checkout ? QStringLiteral("checkout") : seatCart.status};
    };
    const Result result = co_await write(std::move(prefixedSeatId), std::move(cartId), build, std::move(component));
    co_return result.outcome;
}

QCoro::Task<std::shared_ptr<TurnGate::Pass>> SeatCartWrites::enterPrintTurn(QString seatId) {
    // No job is started here, unlike for the writes: the caller gets the pass itself and keeps the
    // turn across several steps of its own.
    QCoro::Task<std::shared_ptr<TurnGate::Pass>> entering = _app.jobs().turns().enter(printTurn(seatId));
    co_return co_await std::move(entering);
}

QDateTime SeatCartWrites::recheckAt(const QDateTime &sentAt) const {
    return RecheckTimers::recheckAt(sentAt, _app.cartService().requestLimit());
}

void SeatCartWrites::scheduleRecheck(const void *owner, const QDateTime &at, std::function<void()> recheck) {
    // The address serves only as a name and is never dereferenced: an owner at 0x7f10 gets
    // "seat-cart-save|7f10".
    const QString key = QStringLiteral("seat-cart-save|%1").arg(quintptr(owner), 0, 16);
    _app.rechecks().schedule(key, at, std::move(recheck));
}
