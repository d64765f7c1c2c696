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
    std::optional<SeatCartWrites::Written> written;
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

QCoro::Task<std::optional<SeatCartWrites::Written>> SeatCartWrites::write(QString prefixedSeatId, Build build,
                                                                          QString component) {
    auto outcome = std::make_shared<SeatCartWriteOutcome>();
    const QPointer<AppServices> services(&_app);
    _app.jobs().runInTurn(seatCartTurn(prefixedSeatId), component,
                          [services, prefixedSeatId, build, outcome]() -> QCoro::Task<> {
                              try {
                                  if (!services)
                                      throw AppError(QStringLiteral("Die App wird beendet"));
                                  const std::optional<Cart> seatCart =
                                      co_await services->cartService().getCart(prefixedSeatId);
                                  if (!services)
                                      throw AppError(QStringLiteral("Die App wird beendet"));
                                  const std::optional<Write> toSend = build(seatCart);
                                  if (toSend) {
                                      const std::optional<QString> updatedAt = co_await services->cartService().updateCart(
                                          toSend->cartId, toSend->items, toSend->status);
                                      outcome->written = Written{toSend->items, updatedAt};
                                  }
                              } catch (...) {
                                  outcome->error = std::current_exception();
                              }
                              outcome->done.set();
                          });
    co_await outcome->done.wait();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return outcome->written;
}

QCoro::Task<SeatCartWrites::Raised> SeatCartWrites::raisePrinted(QString prefixedSeatId, QString cartId, Raise raise,
                                                                 MarkStatus status, QString component) {
    auto raised = std::make_shared<Raised>(Raised::otherCart);
    const Build build = [cartId, raise, status, raised](const std::optional<Cart> &seatCart) -> std::optional<Write> {
        if (!seatCart || seatCart->id != cartId)
            return std::nullopt;
        QList<CartItem> lines = raise(seatCart->items);
        if (lines == seatCart->items) {
            *raised = Raised::unchanged;
            return std::nullopt;
        }
        *raised = Raised::written;
        return Write{cartId, std::move(lines),
                     status == MarkStatus::checkout ? QStringLiteral("checkout") : seatCart->status};
    };
    co_await write(prefixedSeatId, build, component);
    co_return *raised;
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
