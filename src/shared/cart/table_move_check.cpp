#include "shared/cart/table_move_check.h"

#include "core/app_services.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/outcome_unknown_message.h"
#include "core/error/settling_message.h"
#include "core/error/snack_text.h"
#include "core/models/table_label.h"
#include "core/network/api_client.h"
#include "core/providers/map_data_provider.h"
#include "core/services/cart_service.h"
#include "core/services/unsettled_moves.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"

#include <QPointer>
#include <memory>

namespace {
const QString tableMoveCheckComponent = QStringLiteral("Transfer");

void tableMoveCheckLog(const QString &message) { Log::line(tableMoveCheckComponent, message); }

QString tableMoveCheckKey(const TableMoveCheck::InDoubt &move) {
    return QStringLiteral("table-move|") + UnsettledMoves::keyOf(move.branchId, move.sourceSeatId);
}

// The messages of one move: the outcome takes the place of the wait, shown or waiting.
QString tableMoveCheckTopic(const TableMoveCheck::InDoubt &move) {
    return QStringLiteral("table-move:") + UnsettledMoves::keyOf(move.branchId, move.sourceSeatId);
}

void tableMoveCheckTell(AppServices &app, const TableMoveCheck::InDoubt &move, const QString &text,
                        const QColor &colour, const QString &icon) {
    showSettlingMessage(app.messages(), tableMoveCheckTopic(move), text, colour, icon, tableLabel(move.sourceName));
}

// The move's outcome: the seat is free again for changes, both tables are read again, and staff
// read where the cart is.
void tableMoveCheckSettle(AppServices &app, const TableMoveCheck::InDoubt &move, bool moved) {
    UnsettledMoves &moves = app.unsettledMoves();
    if (!moves.isUnsettled(move.branchId, move.sourceSeatId))
        return; // settled already (the read at once and the timed one may both come)
    app.rechecks().cancel(tableMoveCheckKey(move));
    const QString source = tableLabel(move.sourceName);
    const QString target = tableLabel(move.targetName);
    tableMoveCheckLog(moved ? QStringLiteral("Checked: the cart of %1 was moved to %2").arg(source, target)
                            : QStringLiteral("Checked: the cart is still at %1").arg(source));
    moves.markSettled(move.branchId, move.sourceSeatId);
    app.mapDataProvider().invalidate(move.branchId);
    if (moved)
        tableMoveCheckTell(app, move,
                           QStringLiteral("Geprüft: Der Warenkorb wurde zu %1 umgebucht. %2 ist jetzt frei.")
                               .arg(target, source),
                           successGreen, QStringLiteral("check_circle"));
    else
        tableMoveCheckTell(app, move,
                           QStringLiteral("Geprüft: Der Warenkorb wurde nicht umgebucht, er ist weiter an %1. "
                                          "Er kann jetzt erneut umgebucht werden.")
                               .arg(source),
                           ErrorColors::orange, QStringLiteral("info"));
}

// Reads the source seat's cart as a job: gone from the seat settles as moved; still there settles
// as not moved only on the last read (`last`), when the request can no longer land. A failed last
// read is tried again a little later: until a read answers, nobody knows where the cart is.
void tableMoveCheckRead(AppServices &app, TableMoveCheck::InDoubt move, bool last) {
    app.jobs().run(tableMoveCheckComponent, [services = QPointer<AppServices>(&app), move, last]() -> QCoro::Task<> {
        if (!services || !services->unsettledMoves().isUnsettled(move.branchId, move.sourceSeatId))
            co_return;
        try {
            const std::optional<Cart> cart = co_await services->cartService().getCart(move.sourceSeatId);
            if (!services)
                co_return;
            const bool gone = !cart || (move.cartId && cart->id != *move.cartId);
            if (gone || last)
                tableMoveCheckSettle(*services, move, gone);
        } catch (...) {
            tableMoveCheckLog(QStringLiteral("❌ Could not read the cart of %1: ").arg(move.sourceSeatId) +
                              exceptionText(std::current_exception()));
            if (!services || !last)
                co_return;
            AppServices &app = *services;
            const QDateTime again = app.clock().now().addMSecs(TableMoveCheck::retryAfterFailedReadMs);
            app.rechecks().schedule(tableMoveCheckKey(move), again,
                                    [&app, move] { tableMoveCheckRead(app, move, true); });
        }
    });
}
} // namespace

namespace TableMoveCheck {

QDateTime start(AppServices &app, const InDoubt &move, const QString &prefix, const std::exception_ptr &error) {
    const QDateTime until = RecheckTimers::recheckAt(move.sentAt, app.apiClient().receiveTimeout());
    const UnsettledMoves::Move held{tableLabel(move.targetName), until};
    tableMoveCheckLog(QStringLiteral("⚠️ No clear answer to the move of %1: held until %2")
                          .arg(move.sourceSeatId, RecheckTimers::clockText(until)));
    app.unsettledMoves().markUnsettled(move.branchId, move.sourceSeatId, held);
    const QString hint =
        QStringLiteral("Keine eindeutige Antwort vom Server. Der Warenkorb wurde eventuell trotzdem zu %1 umgebucht. "
                       "Die Kasse prüft das bis %2 Uhr; bis dahin nimmt %3 keine Änderungen an und wird nicht "
                       "erneut umgebucht.")
            .arg(held.targetLabel, RecheckTimers::clockText(until), tableLabel(move.sourceName));
    tableMoveCheckTell(app, move, outcomeUnknownText(prefix, hint, error), ErrorColors::red,
                       QStringLiteral("warning_amber"));
    app.rechecks().schedule(tableMoveCheckKey(move), until, [&app, move] { tableMoveCheckRead(app, move, true); });
    tableMoveCheckRead(app, move, false);
    return until;
}

} // namespace TableMoveCheck
