// The order screen's ways out with kitchen and bar as the screen starts them ("Absenden", the way
// back to the map with its background prints, "Warenkorb löschen?"); the paths themselves are
// the send's (OrderSend).
#include "features/order/order_screen_state.h"

#include "core/app_services.h"
#include "core/error/error_handler.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/route_paths.h"
#include "core/services/cart_service.h"
#include "core/utils/async_event.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/order/order_send.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "core/dialogs/dialog_service.h"

#include <QPointer>

namespace {
const QString orderSendActionsComponent = QStringLiteral("OrderScreen");

void orderSendActionsLog(const QString &message) { Log::line(orderSendActionsComponent, message); }
} // namespace

QCoro::Task<> OrderScreenState::redirectAfterOrder() { co_await leaveAfterOrder(_branchId); }

QCoro::Task<> OrderScreenState::navigateBackToMap() {
    QPointer<OrderScreenState> self(this);
    if (!isShown())
        co_return;
    AppServices &app = services();
    const bool unprinted = hasUnprintedUnits();
    const bool cartChanged = hasCartChanged();

    // Kitchen and bar slips of the unprinted units print beside the final save; their lines are
    // marked printed once both have ended, even after the screen has gone.
    auto saved = std::make_shared<AsyncEvent>();
    auto saveWorked = std::make_shared<bool>(false);
    if ((cartChanged || !pendingCancellations().isEmpty()) && unprinted && !_cartItems.isEmpty()) {
        orderSendActionsLog(QStringLiteral("Auto-printing before navigating back..."));
        const bool stillShown = co_await _send->printWhileLeaving(app, saved, saveWorked);
        if (!self || !stillShown)
            co_return;
    } else if (!pendingCancellations().isEmpty()) {
        orderSendActionsLog(QStringLiteral("Auto-printing cancellations in background..."));
        _send->printPendingCancellations(app);
    }

    if (hasCartChanged() || !pendingCancellations().isEmpty()) {
        try {
            co_await saveCart();
            *saveWorked = true;
            saved->set();
        } catch (...) {
            saved->set();
            const std::exception_ptr error = std::current_exception();
            orderSendActionsLog(QStringLiteral("❌ Could not save before leaving: ") + exceptionText(error));
            if (self && isShown()) {
                if (isCartGone(error))
                    cartGone();
                else
                    ErrorHandler::showErrorSnackBar(app.messages(), error);
            }
            co_return;
        }
    } else {
        *saveWorked = true;
        saved->set();
    }
    if (!self || !isShown())
        co_return;
    app.mapDataProvider().invalidate(_branchId);
    go(RoutePaths::map(_branchId));
}

QCoro::Task<> OrderScreenState::showClearCartDialog() {
    QPointer<OrderScreenState> self(this);
    std::unique_ptr<DialogState> dialog = std::make_unique<ConfirmDialogState>(
        QStringLiteral("Warenkorb löschen?"),
        QStringLiteral("Möchten Sie den gesamten Warenkorb wirklich löschen?"),
        QStringLiteral("Abbrechen"), QStringLiteral("Stornieren"), true);
    const std::optional<QVariant> answer = co_await services().dialogs().open(std::move(dialog));
    if (!self || !answer || !isShown())
        co_return;
    co_await _send->cancelAll(services());
}
