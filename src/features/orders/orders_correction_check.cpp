#include "features/orders/orders_correction_check.h"

#include "core/utils/recheck_timers.h"
#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/models/order.h"
#include "core/network/api_client.h"
#include "core/services/branch_order_list.h"
#include "core/utils/clock.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "features/orders/cancel_refunds.h"
#include "features/orders/orders_correction_texts.h"

namespace OrdersCorrectionCheck {

namespace {

const QString ordersCorrectionCheckComponent = QStringLiteral("OrdersScreen");

QString ordersCorrectionCheckKindName(InvoiceCorrectionKind kind) {
    switch (kind) {
    case InvoiceCorrectionKind::cancel:
        return QStringLiteral("cancel");
    case InvoiceCorrectionKind::restore:
        return QStringLiteral("restore");
    case InvoiceCorrectionKind::changePayment:
        return QStringLiteral("changePayment");
    }
    return {};
}

void ordersCorrectionCheckTell(AppServices &app, const UnsettledInvoiceCorrection &correction, const QString &title,
                               const QString &text, const QColor &colour, const QString &icon) {
    SnackBar message;
    message.title = title;
    message.text = text;
    message.backgroundColor = colour;
    message.icon = icon;
    message.action = SnackBarAction{QStringLiteral("OK"), {}};
    message.topic = topicOf(correction.kind, correction.orderId);
    app.messages().showSnackBarFirst(message);
}

QString ordersCorrectionCheckTitle(const UnsettledInvoiceCorrection &correction) {
    return QStringLiteral("Rechnung ") + correction.invoiceNumber;
}

// The re-read at the correction's time, on the job runner: no screen needs to be open.
std::function<void()> ordersCorrectionCheckRecheck(AppServices &app, InvoiceCorrectionKind kind, const QString &orderId) {
    return [&app, kind, orderId] {
        app.jobs().run(ordersCorrectionCheckComponent, [&app, kind, orderId] { return check(app, kind, orderId, false); });
    };
}

bool ordersCorrectionCheckLanded(const Order &order, const UnsettledInvoiceCorrection &correction) {
    if (correction.kind == InvoiceCorrectionKind::changePayment)
        return order.paymentMethod == correction.paymentMethod;
    // A restore cancels the invoice too (and opens its table again).
    return order.isCanceled;
}

// A cancellation that landed books nothing back either: what is to be given back by hand is
// part of its outcome.
QCoro::Task<> ordersCorrectionCheckTellLanded(AppServices &app, UnsettledInvoiceCorrection correction, Order order) {
    QString text = OrdersCorrectionTexts::landed(correction.kind, correction.invoiceNumber, order.paymentMethod);
    QString title = ordersCorrectionCheckTitle(correction);
    QColor colour = successGreen;
    QString icon = QStringLiteral("check_circle");
    if (correction.kind == InvoiceCorrectionKind::cancel) {
        QCoro::Task<QList<CancelRefunds::Part>> reading =
            CancelRefunds::toGiveBack(app.orderHistoryPaymentMethods(), order);
        const QList<CancelRefunds::Part> refunds = co_await std::move(reading);
        if (!refunds.isEmpty()) {
            title = CancelRefunds::title(order);
            text += QLatin1Char('\n') + CancelRefunds::text(refunds);
            colour = ErrorColors::orange;
            icon = QStringLiteral("warning_amber");
        }
    }
    ordersCorrectionCheckTell(app, correction, title, text, colour, icon);
}

} // namespace

std::optional<InvoiceCorrectionKind> kindOf(const QString &action) {
    for (InvoiceCorrectionKind kind :
         {InvoiceCorrectionKind::cancel, InvoiceCorrectionKind::restore, InvoiceCorrectionKind::changePayment}) {
        if (ordersCorrectionCheckKindName(kind) == action)
            return kind;
    }
    return std::nullopt;
}

QString topicOf(InvoiceCorrectionKind kind, const QString &orderId) {
    return QStringLiteral("invoice-correction:") + ordersCorrectionCheckKindName(kind) + QLatin1Char(':') + orderId;
}

QString clockText(const QDateTime &at) { return RecheckTimers::clockText(at); }

void keep(AppServices &app, const UnsettledInvoiceCorrection &correction) {
    Log::line(ordersCorrectionCheckComponent, QStringLiteral("Outcome of the %1 of %2 unknown; read again at %3")
                                                  .arg(ordersCorrectionCheckKindName(correction.kind),
                                                       correction.invoiceNumber, clockText(correction.recheckAt)));
    app.invoiceCorrections().keepUnsettled(correction,
                                           ordersCorrectionCheckRecheck(app, correction.kind, correction.orderId));
}

QCoro::Task<> check(AppServices &app, InvoiceCorrectionKind kind, QString orderId, bool tapped) {
    PendingInvoiceCorrections &pending = app.invoiceCorrections();
    std::optional<UnsettledInvoiceCorrection> correction = pending.unsettled(kind, orderId);
    if (!correction)
        co_return;
    const QString branchId = correction->branchId;
    OrderListRead read;
    std::exception_ptr error;
    try {
        QCoro::Task<OrderListRead> reading = readBranchOrderList(app.apiClient(), branchId);
        read = co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    // A read beside this one (a tap, the timer) may have settled it meanwhile.
    correction = pending.unsettled(kind, orderId);
    if (!correction)
        co_return;
    const QDateTime now = app.clock().now();
    // The timer fires at the re-read time: from then on the request can no longer land.
    const bool due = !tapped || now >= correction->recheckAt;
    const QString invoice = correction->invoiceNumber;
    if (error) {
        const QString reason = caughtErrorText(error);
        Log::line(ordersCorrectionCheckComponent,
                  QStringLiteral("Order list not read to settle the %1 of %2: ").arg(ordersCorrectionCheckKindName(kind), invoice) +
                      reason);
        if (!tapped)
            pending.recheckAgainAt(kind, orderId, now.addSecs(PendingInvoiceCorrections::retryDelay.count()),
                                   ordersCorrectionCheckRecheck(app, kind, orderId));
        if (due)
            ordersCorrectionCheckTell(app, *correction, ordersCorrectionCheckTitle(*correction),
                                      OrdersCorrectionTexts::checkFailed(kind, invoice, reason), ErrorColors::orange,
                                      QStringLiteral("schedule"));
        else
            ordersCorrectionCheckTell(app, *correction, ordersCorrectionCheckTitle(*correction),
                                      OrdersCorrectionTexts::stillChecking(kind, invoice, clockText(correction->recheckAt)),
                                      ErrorColors::orange, QStringLiteral("schedule"));
        co_return;
    }
    std::optional<Order> order;
    for (const Order &listed : std::as_const(read.orders)) {
        if (listed.id == orderId)
            order = listed;
    }
    if (order && ordersCorrectionCheckLanded(*order, *correction)) {
        Log::line(ordersCorrectionCheckComponent, QStringLiteral("The %1 of %2 landed").arg(ordersCorrectionCheckKindName(kind), invoice));
        const UnsettledInvoiceCorrection settled = *correction;
        pending.settle(kind, orderId, true);
        co_await ordersCorrectionCheckTellLanded(app, settled, *order);
        co_return;
    }
    if (!due) {
        ordersCorrectionCheckTell(app, *correction, ordersCorrectionCheckTitle(*correction),
                                  OrdersCorrectionTexts::stillChecking(kind, invoice, clockText(correction->recheckAt)),
                                  ErrorColors::orange, QStringLiteral("schedule"));
        co_return;
    }
    Log::line(ordersCorrectionCheckComponent,
              QStringLiteral("The %1 of %2 did not land%3")
                  .arg(ordersCorrectionCheckKindName(kind), invoice,
                       order ? QString() : QStringLiteral(" as far as can be told: not in the order list")));
    const UnsettledInvoiceCorrection settled = *correction;
    pending.settle(kind, orderId, false);
    const QString text = order ? OrdersCorrectionTexts::notLanded(kind, invoice, order->paymentMethod)
                               : OrdersCorrectionTexts::notInList(kind, invoice);
    ordersCorrectionCheckTell(app, settled, ordersCorrectionCheckTitle(settled), text, ErrorColors::orange,
                              QStringLiteral("info"));
}

} // namespace OrdersCorrectionCheck
