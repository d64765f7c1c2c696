// Corrections of an invoice from the order history: cancelling it with a reason, restoring it
// (the backend cancels it and opens its table again) and changing its payment method. Each asks
// first, then sends one request, never resent, and reloads the list; toasts, the reload and the
// detail's closing happen only while the screen is shown (what a cancellation leaves to give back
// by hand is told in any case). A failure whose reply leaves open whether the backend acted drops
// the list shown and loads it anew, so nothing can be corrected twice on a stale copy.
#include "features/orders/orders_screen_state.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/message_center.h"
#include "core/error/outcome_unknown_message.h"
#include "core/network/api_client.h"
#include "core/network/request_outcome.h"
#include "core/providers/order_history_payment_methods_provider.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "features/orders/cancel_invoice_dialog_state.h"
#include "features/orders/cancel_refunds.h"
#include "features/orders/change_payment_dialog_state.h"
#include "features/orders/orders_correction_texts.h"
#include "features/orders/restore_invoice_dialog_state.h"
#include "core/dialogs/dialog_service.h"

namespace {

const QString ordersCorrectionActionsComponent = QStringLiteral("OrdersScreen");

// A correction changes an invoice: it reaches the backend at most once.
ApiRequestOptions ordersCorrectionActionsOnce() {
    ApiRequestOptions once;
    once.sendOnce = true;
    return once;
}

} // namespace

QCoro::Task<> OrdersScreenState::showCancelDialog(AppServices &app, Order order, QPointer<OrdersScreenState> screen) {
    // What is to be given back is told after the cancellation, by the methods' kinds; they load
    // while staff choose the reason.
    app.orderHistoryPaymentMethods().ensureLoaded();
    std::unique_ptr<DialogState> dialog =
        std::make_unique<CancelInvoiceDialogState>(order.fullInvoiceNumber());
    const std::optional<QVariant> reason = co_await app.dialogs().open(std::move(dialog));
    // Blanks count as a reason and go as typed; an empty field sends nothing.
    if (!reason || reason->toString().isEmpty() || !shown(screen))
        co_return;
    QCoro::Task<> cancelling = cancelOrder(app, std::move(order), reason->toString(), screen);
    co_await std::move(cancelling);
}

QCoro::Task<> OrdersScreenState::cancelOrder(AppServices &app, Order order, QString reason,
                                             QPointer<OrdersScreenState> screen) {
    Json body = Json::object();
    body["orderId"] = order.id.toStdString();
    body["reason"] = reason.toStdString();
    try {
        QCoro::Task<HttpReply> posting = app.apiClient().post(QStringLiteral("/api/pos/orders/cancel"),
                                                              std::move(body), ordersCorrectionActionsOnce());
        co_await std::move(posting);
    } catch (...) {
        correctionFailed(app, screen, QStringLiteral("Error cancelling invoice: "), OrdersCorrectionTexts::cancelFailedPrefix,
                         OrdersCorrectionTexts::cancelMayHaveHappened, ToastType::Info, std::current_exception());
        co_return;
    }
    if (shown(screen))
        screen->reloadAfterCorrection(true);
    // Cancelling books nothing back, neither to a card nor to a voucher. What staff must give
    // back by hand is told even when they have left the screen meanwhile: the money is owed all
    // the same.
    QCoro::Task<std::optional<QList<OrderHistoryPaymentMethod>>> methodsRead = paymentMethodsOrNone(app);
    const std::optional<QList<OrderHistoryPaymentMethod>> methods = co_await std::move(methodsRead);
    const QList<CancelRefunds::Part> refunds = CancelRefunds::partsToGiveBack(order, methods);
    if (!refunds.isEmpty()) {
        QStringList named;
        for (const CancelRefunds::Part &part : refunds)
            named.append(part.method + QLatin1Char(' ') + Money::formatEuro(part.amount));
        Log::line(ordersCorrectionActionsComponent, QStringLiteral("⚠️ Invoice ") + order.fullInvoiceNumber() +
                                                        QStringLiteral(" cancelled; to give back by hand: ") +
                                                        named.join(QStringLiteral(", ")));
        CancelRefunds::show(app.messages(), order, refunds);
        co_return;
    }
    toast(app, screen, OrdersCorrectionTexts::cancelled, ToastType::Info);
}

QCoro::Task<std::optional<QList<OrderHistoryPaymentMethod>>> OrdersScreenState::paymentMethodsOrNone(AppServices &app) {
    try {
        QCoro::Task<QList<OrderHistoryPaymentMethod>> reading = app.orderHistoryPaymentMethods().read();
        QList<OrderHistoryPaymentMethod> methods = co_await std::move(reading);
        co_return methods;
    } catch (...) {
        Log::line(ordersCorrectionActionsComponent,
                  QStringLiteral("Could not tell card from cash payments: ") + caughtErrorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<> OrdersScreenState::showRestoreDialog(AppServices &app, Order order, QPointer<OrdersScreenState> screen) {
    if (!shown(screen) || screen->_isRestoring)
        co_return;
    std::unique_ptr<DialogState> dialog =
        std::make_unique<RestoreInvoiceDialogState>(order.fullInvoiceNumber());
    const std::optional<QVariant> confirmed = co_await app.dialogs().open(std::move(dialog));
    if (!confirmed || !confirmed->toBool() || !shown(screen))
        co_return;
    co_await restoreInvoice(app, std::move(order), screen);
}

QCoro::Task<> OrdersScreenState::restoreInvoice(AppServices &app, Order order, QPointer<OrdersScreenState> screen) {
    // The only guard of the corrections: one restore at a time.
    if (!shown(screen) || screen->_isRestoring)
        co_return;
    screen->setRestoring(true);
    Json body = Json::object();
    body["orderId"] = order.id.toStdString();
    try {
        co_await app.apiClient().post(QStringLiteral("/api/pos/orders/restore"), std::move(body),
                                      ordersCorrectionActionsOnce());
        if (!shown(screen))
            co_return;
        toast(app, screen, OrdersCorrectionTexts::restored, ToastType::Success);
        screen->reloadAfterCorrection(true);
    } catch (...) {
        correctionFailed(app, screen, QStringLiteral("Error restoring invoice: "), OrdersCorrectionTexts::restoreFailedPrefix,
                         OrdersCorrectionTexts::restoreMayHaveHappened, ToastType::Error, std::current_exception());
    }
    if (shown(screen))
        screen->setRestoring(false);
}

void OrdersScreenState::changePaymentTapped(const Order &order) {
    OrderHistoryPaymentMethodsProvider &provider = services().orderHistoryPaymentMethods();
    const AsyncValue<QList<OrderHistoryPaymentMethod>> methods = provider.peek();
    if (methods.hasError()) {
        // A failed load stays for the run: every tap says so again.
        showAppToast(services().messages(), OrdersCorrectionTexts::changeFailedPrefix + caughtErrorText(methods.error),
                     ToastType::Info);
        return;
    }
    if (!methods.hasData()) {
        provider.ensureLoaded();
        showAppToast(services().messages(), OrdersCorrectionTexts::loadingMethods, ToastType::Info);
        return;
    }
    QStringList names;
    for (const OrderHistoryPaymentMethod &method : *methods.data)
        names.append(method.name);
    runTask(showChangePaymentDialog(services(), order, names, this), ordersCorrectionActionsComponent);
}

QCoro::Task<> OrdersScreenState::showChangePaymentDialog(AppServices &app, Order order, QStringList methods,
                                                         QPointer<OrdersScreenState> screen) {
    std::unique_ptr<DialogState> dialog = std::make_unique<ChangePaymentDialogState>(
        order.fullInvoiceNumber(), order.paymentMethod, methods);
    const std::optional<QVariant> chosen = co_await app.dialogs().open(std::move(dialog));
    if (!chosen || chosen->toString().isEmpty() || !shown(screen))
        co_return;
    co_await changePaymentMethod(app, order.id, chosen->toString(), screen);
}

QCoro::Task<> OrdersScreenState::changePaymentMethod(AppServices &app, QString orderId, QString methodName,
                                                     QPointer<OrdersScreenState> screen) {
    Json body = Json::object();
    body["orderId"] = orderId.toStdString();
    body["paymentMethod"] = methodName.toStdString();
    try {
        co_await app.apiClient().post(QStringLiteral("/api/pos/orders/change-payment"), std::move(body),
                                      ordersCorrectionActionsOnce());
    } catch (...) {
        correctionFailed(app, screen, QStringLiteral("Error changing the payment method: "),
                         OrdersCorrectionTexts::changeFailedPrefix, OrdersCorrectionTexts::changePaymentMayHaveHappened,
                         ToastType::Info, std::current_exception());
        co_return;
    }
    if (!shown(screen))
        co_return;
    toast(app, screen, OrdersCorrectionTexts::paymentChanged, ToastType::Info);
    // The detail stays open and keeps the order as it was loaded.
    screen->reloadAfterCorrection(false);
}

void OrdersScreenState::correctionFailed(AppServices &app, const QPointer<OrdersScreenState> &screen,
                                         const QString &logLine, const QString &prefix, const QString &hint,
                                         ToastType certainType, const std::exception_ptr &error) {
    const bool unknown = outcomeUnknown(error);
    Log::line(ordersCorrectionActionsComponent,
              logLine + caughtErrorText(error) + (unknown ? QStringLiteral(" (outcome unknown)") : QString()));
    if (!shown(screen))
        return; // the next visit loads the list anew anyway
    if (!unknown) {
        toast(app, screen, prefix + caughtErrorText(error), certainType);
        return;
    }
    screen->reloadAfterUnknownOutcome();
    showOutcomeUnknown(app.messages(), outcomeUnknownText(prefix, hint, error));
}
