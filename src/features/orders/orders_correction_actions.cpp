// Corrections of an invoice from the order history: cancelling it with a reason, restoring it
// (the backend cancels it and opens its table again) and changing its payment method. Each asks
// first, then sends one request, never resent, and reloads the list; toasts, the reload and the
// detail's closing happen only while the screen is shown (what a cancellation leaves to give back
// by hand is told in any case). One correction at a time goes to an invoice, of whatever kind: it
// is written down in the record of unsettled requests before its request leaves, and the record
// holds the invoice until the reply or a re-read settles it, also across a restart. A failure
// whose reply leaves open whether the backend acted drops the list shown and loads it anew, and
// no correction of that invoice is sent before its re-read (OrdersCorrectionCheck).
#include "features/orders/orders_screen_state.h"

#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/error/caught_error_text.h"
#include "core/error/message_center.h"
#include "core/error/outcome_unknown_message.h"
#include "core/models/table_label.h"
#include "core/network/api_client.h"
#include "core/network/request_outcome.h"
#include "core/providers/order_history_payment_methods_provider.h"
#include "core/services/cart_service.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "features/orders/cancel_invoice_dialog_state.h"
#include "features/orders/cancel_refunds.h"
#include "features/orders/change_payment_dialog_state.h"
#include "features/orders/orders_correction_check.h"
#include "features/orders/orders_correction_texts.h"
#include "features/orders/restore_invoice_dialog_state.h"

namespace {

const QString ordersCorrectionActionsComponent = QStringLiteral("OrdersScreen");

// A correction changes an invoice: it reaches the backend at most once.
ApiRequestOptions ordersCorrectionActionsOnce() {
    ApiRequestOptions once;
    once.sendOnce = true;
    return once;
}

// The correction as it goes out now: what the record keeps of it before it leaves, and what its
// re-read needs should its reply prove nothing.
UnsettledInvoiceCorrection ordersCorrectionActionsSent(AppServices &app, InvoiceCorrectionKind kind,
                                                       const QString &branchId, const Order &order,
                                                       const QString &paymentMethod = {}) {
    UnsettledInvoiceCorrection sent;
    sent.kind = kind;
    sent.branchId = branchId;
    sent.orderId = order.id;
    sent.invoiceNumber = order.fullInvoiceNumber();
    sent.seatId = order.seatId;
    sent.seatName = order.seatName;
    sent.paymentMethod = paymentMethod;
    sent.paymentMethodBefore = order.paymentMethod;
    sent.sentAt = app.clock().now();
    // The backend may act on the request for as long again as the client waits for its reply.
    sent.recheckAt = RecheckTimers::recheckAt(sent.sentAt, app.apiClient().receiveTimeout());
    const QString table = order.seatName.isEmpty() ? QString() : tableLabel(order.seatName);
    sent.label = OrdersCorrectionTexts::label(kind, sent.invoiceNumber, table, paymentMethod);
    sent.waitText = OrdersCorrectionTexts::stillSending(kind, sent.invoiceNumber);
    return sent;
}

// Written down as on its way before the request leaves; a held invoice, or one whose last
// correction asks first, sends nothing and says why.
bool ordersCorrectionActionsBegin(AppServices &app, const UnsettledInvoiceCorrection &sent) {
    const PendingInvoiceCorrections::Begin begun = app.invoiceCorrections().begin(sent);
    if (begun == PendingInvoiceCorrections::Begin::started)
        return true;
    OrdersCorrectionCheck::tellRefused(app, sent, begun);
    return false;
}

} // namespace

QCoro::Task<> OrdersScreenState::showCancelDialog(AppServices &app, QString branchId, Order order,
                                                  QPointer<OrdersScreenState> screen) {
    // What is to be given back is told after the cancellation, by the methods' kinds; they load
    // while staff choose the reason.
    app.orderHistoryPaymentMethods().ensureLoaded();
    std::unique_ptr<DialogState> dialog =
        std::make_unique<CancelInvoiceDialogState>(order.fullInvoiceNumber());
    const std::optional<QVariant> reason = co_await app.dialogs().open(std::move(dialog));
    // Blanks count as a reason and go as typed; an empty field sends nothing.
    if (!reason || reason->toString().isEmpty() || !shown(screen))
        co_return;
    QCoro::Task<> cancelling = cancelOrder(app, std::move(branchId), std::move(order), reason->toString(), screen);
    co_await std::move(cancelling);
}

QCoro::Task<> OrdersScreenState::cancelOrder(AppServices &app, QString branchId, Order order, QString reason,
                                             QPointer<OrdersScreenState> screen) {
    constexpr InvoiceCorrectionKind kind = InvoiceCorrectionKind::cancel;
    UnsettledInvoiceCorrection sent = ordersCorrectionActionsSent(app, kind, branchId, order);
    if (!ordersCorrectionActionsBegin(app, sent))
        co_return;
    Json body = Json::object();
    body["orderId"] = order.id.toStdString();
    body["reason"] = reason.toStdString();
    try {
        QCoro::Task<HttpReply> posting = app.apiClient().post(QStringLiteral("/api/pos/orders/cancel"),
                                                              std::move(body), ordersCorrectionActionsOnce());
        co_await std::move(posting);
    } catch (...) {
        const CorrectionFailureWords words{QStringLiteral("Error cancelling invoice: "),
                                           OrdersCorrectionTexts::cancelFailedPrefix,
                                           OrdersCorrectionTexts::cancelMayHaveHappened, ToastType::Info};
        correctionFailed(app, screen, std::move(sent), words, std::current_exception());
        co_return;
    }
    // Ended meanwhile at a change of server: the record named it, nothing more is said.
    if (!app.invoiceCorrections().end(kind, order.id))
        co_return;
    if (shown(screen))
        screen->reloadAfterCorrection(true);
    // Cancelling books nothing back, neither to a card nor to a voucher. What staff must give
    // back by hand is told even when they have left the screen meanwhile: the money is owed all
    // the same.
    QCoro::Task<QList<CancelRefunds::Part>> reading = CancelRefunds::toGiveBack(app.orderHistoryPaymentMethods(), order);
    const QList<CancelRefunds::Part> refunds = co_await std::move(reading);
    if (!refunds.isEmpty()) {
        CancelRefunds::show(app.messages(), order, refunds);
        co_return;
    }
    toast(app, screen, OrdersCorrectionTexts::cancelled, ToastType::Info);
}

QCoro::Task<> OrdersScreenState::showRestoreDialog(AppServices &app, QString branchId, Order order,
                                                   QPointer<OrdersScreenState> screen) {
    if (!shown(screen) || screen->_isRestoring)
        co_return;
    auto dialog = std::make_unique<RestoreInvoiceDialogState>(order.fullInvoiceNumber());
    // Read while staff read the question; the request goes as it is whatever the read finds.
    screen->runTask(noteWhetherTableTaken(app, order, QPointer<RestoreInvoiceDialogState>(dialog.get())),
                    ordersCorrectionActionsComponent);
    std::unique_ptr<DialogState> opening = std::move(dialog);
    const std::optional<QVariant> confirmed = co_await app.dialogs().open(std::move(opening));
    if (!confirmed || !confirmed->toBool() || !shown(screen))
        co_return;
    QCoro::Task<> restoring = restoreInvoice(app, std::move(branchId), std::move(order), screen);
    co_await std::move(restoring);
}

QCoro::Task<> OrdersScreenState::noteWhetherTableTaken(AppServices &app, Order order,
                                                       QPointer<RestoreInvoiceDialogState> dialog) {
    if (order.seatId.isEmpty())
        co_return;
    const QString table = tableLabel(order.seatName);
    QString note;
    try {
        QCoro::Task<std::optional<Cart>> reading = app.cartService().getCart(order.seatId);
        const std::optional<Cart> cart = co_await std::move(reading);
        // New guests' cart: the backend may put the restored lines into it, onto their bill.
        if (cart && cart->status != QLatin1String("completed"))
            note = OrdersCorrectionTexts::tableTaken(table, order.fullInvoiceNumber());
    } catch (...) {
        Log::line(ordersCorrectionActionsComponent, QStringLiteral("Cart of ") + order.seatId +
                                                        QStringLiteral(" not read before a restore: ") +
                                                        caughtErrorText(std::current_exception()));
        note = OrdersCorrectionTexts::tableNotChecked(table);
    }
    if (dialog)
        dialog->setTableNote(note);
}

QCoro::Task<> OrdersScreenState::restoreInvoice(AppServices &app, QString branchId, Order order,
                                                QPointer<OrdersScreenState> screen) {
    constexpr InvoiceCorrectionKind kind = InvoiceCorrectionKind::restore;
    // One restore at a time on the screen, and no correction of an invoice whose last one may
    // still land.
    if (!shown(screen) || screen->_isRestoring)
        co_return;
    UnsettledInvoiceCorrection sent = ordersCorrectionActionsSent(app, kind, branchId, order);
    if (!ordersCorrectionActionsBegin(app, sent))
        co_return;
    screen->setRestoring(true);
    Json body = Json::object();
    body["orderId"] = order.id.toStdString();
    try {
        QCoro::Task<HttpReply> posting = app.apiClient().post(QStringLiteral("/api/pos/orders/restore"),
                                                              std::move(body), ordersCorrectionActionsOnce());
        co_await std::move(posting);
        // Ended meanwhile at a change of server: the record named it, nothing more is said.
        if (app.invoiceCorrections().end(kind, order.id) && shown(screen)) {
            toast(app, screen, OrdersCorrectionTexts::restored, ToastType::Success);
            screen->reloadAfterCorrection(true);
        }
    } catch (...) {
        const CorrectionFailureWords words{QStringLiteral("Error restoring invoice: "),
                                           OrdersCorrectionTexts::restoreFailedPrefix,
                                           OrdersCorrectionTexts::restoreMayHaveHappened, ToastType::Error};
        correctionFailed(app, screen, std::move(sent), words, std::current_exception());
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
    runTask(showChangePaymentDialog(services(), _branchId, order, names, this), ordersCorrectionActionsComponent);
}

QCoro::Task<> OrdersScreenState::showChangePaymentDialog(AppServices &app, QString branchId, Order order,
                                                         QStringList methods, QPointer<OrdersScreenState> screen) {
    std::unique_ptr<DialogState> dialog = std::make_unique<ChangePaymentDialogState>(
        order.fullInvoiceNumber(), order.paymentMethod, methods);
    const std::optional<QVariant> chosen = co_await app.dialogs().open(std::move(dialog));
    if (!chosen || chosen->toString().isEmpty() || !shown(screen))
        co_return;
    QCoro::Task<> changing =
        changePaymentMethod(app, std::move(branchId), std::move(order), chosen->toString(), screen);
    co_await std::move(changing);
}

QCoro::Task<> OrdersScreenState::changePaymentMethod(AppServices &app, QString branchId, Order order,
                                                     QString methodName, QPointer<OrdersScreenState> screen) {
    constexpr InvoiceCorrectionKind kind = InvoiceCorrectionKind::changePayment;
    UnsettledInvoiceCorrection sent = ordersCorrectionActionsSent(app, kind, branchId, order, methodName);
    if (!ordersCorrectionActionsBegin(app, sent))
        co_return;
    Json body = Json::object();
    body["orderId"] = order.id.toStdString();
    body["paymentMethod"] = methodName.toStdString();
    try {
        QCoro::Task<HttpReply> posting = app.apiClient().post(QStringLiteral("/api/pos/orders/change-payment"),
                                                              std::move(body), ordersCorrectionActionsOnce());
        co_await std::move(posting);
    } catch (...) {
        const CorrectionFailureWords words{QStringLiteral("Error changing the payment method: "),
                                           OrdersCorrectionTexts::changeFailedPrefix,
                                           OrdersCorrectionTexts::changePaymentMayHaveHappened, ToastType::Info};
        correctionFailed(app, screen, std::move(sent), words, std::current_exception());
        co_return;
    }
    if (!app.invoiceCorrections().end(kind, order.id) || !shown(screen))
        co_return;
    toast(app, screen, OrdersCorrectionTexts::paymentChanged, ToastType::Info);
    // The detail stays open and keeps the order as it was loaded.
    screen->reloadAfterCorrection(false);
}

void OrdersScreenState::correctionFailed(AppServices &app, const QPointer<OrdersScreenState> &screen,
                                         UnsettledInvoiceCorrection sent, const CorrectionFailureWords &words,
                                         const std::exception_ptr &error) {
    const bool unknown = outcomeUnknown(error);
    Log::line(ordersCorrectionActionsComponent,
              words.logLine + caughtErrorText(error) + (unknown ? QStringLiteral(" (outcome unknown)") : QString()));
    if (!unknown) {
        if (app.invoiceCorrections().end(sent.kind, sent.orderId))
            toast(app, screen, words.prefix + caughtErrorText(error), words.certainType);
        return;
    }
    // The backend may still act on the request it holds until the re-read time set at the send.
    sent.waitText = OrdersCorrectionTexts::stillChecking(sent.kind, sent.invoiceNumber,
                                                         RecheckTimers::clockText(sent.recheckAt));
    // Ended meanwhile at a change of server: the record's message named it.
    if (!OrdersCorrectionCheck::keep(app, sent))
        return;
    if (shown(screen))
        screen->reloadAfterUnknownOutcome();
    // Told wherever staff are now: the re-read tells the outcome later in its place.
    showOutcomeUnknownAbout(
        app.messages(), OrdersCorrectionCheck::topicOf(sent.kind, sent.orderId),
        outcomeUnknownText(words.prefix, words.hint.arg(RecheckTimers::clockText(sent.recheckAt)), error));
}
