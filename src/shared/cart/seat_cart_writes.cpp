#include "shared/cart/seat_cart_writes.h"

#include "core/app_services.h"
#include "core/network/app_error.h"
#include "core/services/cart_service.h"
#include "core/utils/async_event.h"
#include "core/utils/clock.h"
#include "core/utils/job_runner.h"
#include "core/utils/recheck_timers.h"
#include "core/utils/timer_source.h"

#include <QPointer>
#include <algorithm>
#include <exception>

namespace {
// What a write job hands back to the one who asked for it.
struct SeatCartWriteOutcome {
    AsyncEvent done;
    SeatCartWrites::Result result;
    std::exception_ptr error;
};

QString seatCartTurn(const QString &prefixedSeatId) { return QStringLiteral("seat-cart:") + prefixedSeatId; }
} // namespace

SeatCartWrites::SeatCartWrites(AppServices &app) : QObject(&app), _app(app) {}

SeatCartWrites &SeatCartWrites::of(AppServices &app) {
    // A child of the services: it lives as long as the run's services and no screen owns it.
    if (auto *writes = app.findChild<SeatCartWrites *>(QString(), Qt::FindDirectChildrenOnly))
        return *writes;
    return *new SeatCartWrites(app);
}

QCoro::Task<SeatCartWrites::Result> SeatCartWrites::write(QString prefixedSeatId, QString cartId, Build build,
                                                          QString component) {
    auto outcome = std::make_shared<SeatCartWriteOutcome>();
    const QPointer<AppServices> services(&_app);
    _app.jobs().runInTurn(seatCartTurn(prefixedSeatId), component,
                          [services, prefixedSeatId, cartId, build, outcome]() -> QCoro::Task<> {
                              try {
                                  if (!services)
                                      throw AppError(QStringLiteral("Die App wird beendet"));
                                  const std::optional<Cart> seatCart =
                                      co_await services->cartService().getCart(prefixedSeatId);
                                  if (!services)
                                      throw AppError(QStringLiteral("Die App wird beendet"));
                                  // The one place that refuses a cart that has left its seat.
                                  if (!seatCart || seatCart->id != cartId) {
                                      outcome->result.outcome = Outcome::otherCart;
                                  } else if (const std::optional<Write> toSend = build(*seatCart)) {
                                      const std::optional<QString> updatedAt = co_await services->cartService().updateCart(
                                          cartId, toSend->items, toSend->status);
                                      outcome->result = Result{Outcome::written, Written{toSend->items, updatedAt}};
                                  }
                              } catch (...) {
                                  outcome->error = std::current_exception();
                              }
                              outcome->done.set();
                          });
    co_await outcome->done.wait();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return outcome->result;
}

QCoro::Task<SeatCartWrites::Outcome> SeatCartWrites::check(QString prefixedSeatId, QString cartId, QString component) {
    const Build nothing = [](const Cart &) -> std::optional<Write> { return std::nullopt; };
    const Result result = co_await write(std::move(prefixedSeatId), std::move(cartId), nothing, std::move(component));
    co_return result.outcome;
}

QCoro::Task<SeatCartWrites::Raised> SeatCartWrites::raisePrinted(QString prefixedSeatId, QString cartId, Raise raise,
                                                                 MarkStatus status, QString component) {
    const Build build = [raise, status](const Cart &seatCart) -> std::optional<Write> {
        QList<CartItem> lines = raise(seatCart.items);
        if (lines == seatCart.items)
            return std::nullopt;
        return Write{std::move(lines), status == MarkStatus::checkout ? QStringLiteral("checkout") : seatCart.status};
    };
    const Result result = co_await write(std::move(prefixedSeatId), std::move(cartId), build, std::move(component));
    co_return result.outcome;
}

QCoro::Task<std::shared_ptr<TurnGate::Pass>> SeatCartWrites::enterPrintTurn(QString prefixedSeatId) {
    QCoro::Task<std::shared_ptr<TurnGate::Pass>> entering = _printTurns.enter(prefixedSeatId);
    co_return co_await std::move(entering);
}

QDateTime SeatCartWrites::recheckAt(const QDateTime &sentAt) const {
    return RecheckTimers::recheckAt(sentAt, _app.cartService().requestLimit());
}

void SeatCartWrites::scheduleRecheck(const void *owner, const QDateTime &at, std::function<void()> recheck) {
    const QString key = QStringLiteral("seat-cart-save|%1").arg(quintptr(owner), 0, 16);
    _app.rechecks().schedule(key, at, std::move(recheck));
}
