/*
 * Finds out what became of an invoice correction whose reply proved nothing, by reading the
 * branch's order list and comparing the invoice with what was sent. keep hands the record of
 * unsettled requests a closure that runs this read, rereadOf builds the same closure from a stored
 * entry, and a tap runs the read at once with a flag that limits what it may conclude. These roads
 * meet in ordersCorrectionCheckRead, which looks the correction up by kind and order id both
 * before and after waiting for the network. Messages go out through ordersCorrectionCheckTell,
 * under the correction's topic.
 */
#include "features/orders/orders_correction_check.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/models/order.h"
#include "core/network/api_client.h"
#include "core/services/branch_order_list.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "features/orders/cancel_refunds.h"
#include "features/orders/orders_correction_texts.h"

namespace OrdersCorrectionCheck {

namespace {

const QString ordersCorrectionCheckComponent = QStringLiteral("OrdersScreen");

// The strings serve the log lines and also kindOf, which compares an action's name with them, so
// changing one here changes which action is recognised.
QString ordersCorrectionCheckKindName(InvoiceCorrectionKind kind) {
    switch (kind) {
    case InvoiceCorrectionKind::cancel:
        return QStringLiteral("cancel");
    case InvoiceCorrectionKind::restore:
        return QStringLiteral("restore");
    case InvoiceCorrectionKind::changePayment:
        return QStringLiteral("changePayment");
    }
    // Only a value without a case above gets here; the null string keeps the function from running
    // off its end.
    return {};
}

// The topic comes from the correction handed in, so a caller decides by that argument which
// earlier message is replaced.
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

// Judges by the invoice's state in the list, not by any trace of the request. With „Karte“ sent, a
// listed „Karte“ counts as landed and „Bar“ does not; for the other two kinds the payment method
// is ignored.
bool ordersCorrectionCheckLanded(const Order &order, const UnsettledInvoiceCorrection &correction) {
    if (correction.kind == InvoiceCorrectionKind::changePayment)
        return order.paymentMethod == correction.paymentMethod;
    // A restore cancels the invoice too (and opens its table again).
    return order.isCanceled;
}

// A cancellation that landed books nothing back either: what is to be given back by hand is
// part of its outcome.
QCoro::Task<> ordersCorrectionCheckTellLanded(AppServices &app, UnsettledInvoiceCorrection correction, Order order) {
    // The correction and the order are by-value parameters, because the coroutine's frame must own
    // them while the refunds are awaited. The method named is the one from the list.
    QString text = OrdersCorrectionTexts::landed(correction.kind, correction.invoiceNumber, order.paymentMethod);
    QString title = ordersCorrectionCheckTitle(correction);
    QColor colour = successGreen;
    QString icon = QStringLiteral("check_circle");
    // With at least one part to give back, the message turns from a green success into an orange
    // warning under the refunds' own title; with an empty list the values set above stand.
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

using Reread = UnsettledRequests::Reread;

// The re-read of an entry this road cannot read: it holds no longer.
QCoro::Task<Reread> ordersCorrectionCheckNothingToRead() { co_return Reread::settled; }

// Reads the branch's order list and settles the correction when the list tells: landed at once,
// not landed (or not to be found) only from the re-read time on, which a read of the record's
// always is. A tap before then (`tapped`) says until when to wait. A read that fails keeps the
// correction waiting: the record reads it again.
QCoro::Task<Reread> ordersCorrectionCheckRead(AppServices &app, InvoiceCorrectionKind kind, QString orderId,
                                              bool tapped) {
    // orderId is a by-value parameter so that it outlives the suspension below; a reference to the
    // caller's string could dangle by then.
    PendingInvoiceCorrections &pending = app.invoiceCorrections();
    std::optional<UnsettledInvoiceCorrection> correction = pending.find(kind, orderId);
    // Checked before the network is used: an entry that is gone or no longer holds costs no
    // request.
    if (!correction || !correction->holds())
        co_return Reread::settled;
    const QString branchId = correction->branchId;
    OrderListRead read;
    std::exception_ptr error;
    // The exception is stored rather than handled in the catch, so that a failed read also passes
    // the second lookup below and stays silent when the correction has ended meanwhile.
    try {
        QCoro::Task<OrderListRead> reading = readBranchOrderList(app.apiClient(), branchId);
        read = co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    // A read beside this one (a tap, the record's) may have settled it meanwhile, or it ended at a
    // change of server: nothing more is said about it.
    correction = pending.find(kind, orderId);
    if (!correction || !correction->holds())
        co_return Reread::settled;
    // This time only feeds `due`. With recheckAt at 14:02:05, a tap is not due when now is
    // 14:02:00 and is due when it is 14:02:05; the record's own read is due without a look at the
    // clock.
    const QDateTime now = app.clock().now();
    // From the re-read time on the request can no longer land.
    const bool due = !tapped || now >= correction->recheckAt;
    const QString invoice = correction->invoiceNumber;
    const QString title = ordersCorrectionCheckTitle(*correction);
    const QString waitText = OrdersCorrectionTexts::stillChecking(kind, invoice, RecheckTimers::clockText(correction->recheckAt));
    // Handled before the orders are looked at, because after a failure `read` is still empty and
    // would pass for a list without the invoice. An early tap is told the wait and the reason goes
    // to the log alone; a due read tells staff the reason too.
    if (error) {
        const QString reason = caughtErrorText(error);
        Log::line(ordersCorrectionCheckComponent, QStringLiteral("Order list not read to settle the %1 of %2: ")
                                                          .arg(ordersCorrectionCheckKindName(kind), invoice) +
                                                      reason);
        ordersCorrectionCheckTell(app, *correction, title,
                                  due ? OrdersCorrectionTexts::checkFailed(kind, invoice, reason) : waitText,
                                  ErrorColors::orange, QStringLiteral("schedule"));
        // Neither settle nor askFirst was called on this path, so the correction goes on holding
        // the invoice until a later read.
        co_return Reread::readAgain;
    }
    // Stays empty when the id is not listed, which is a different outcome from a listed invoice
    // that did not change. The loop has no break, so of two entries with the same id the later one
    // counts.
    std::optional<Order> order;
    for (const Order &listed : std::as_const(read.orders)) {
        if (listed.id == orderId)
            order = listed;
    }
    // Tested before `due`, because a landed correction is proof at any hour, while its absence
    // proves nothing as long as the request can still land. With the wait branch first, an early
    // tap would hide an outcome the list already shows.
    if (order && ordersCorrectionCheckLanded(*order, *correction)) {
        Log::line(ordersCorrectionCheckComponent,
                  QStringLiteral("The %1 of %2 landed").arg(ordersCorrectionCheckKindName(kind), invoice));
        const UnsettledInvoiceCorrection landed = *correction;
        // Told once a restart would not undo it; otherwise it is read again.
        if (!pending.settle(kind, orderId, true))
            co_return Reread::readAgain;
        QCoro::Task<> telling = ordersCorrectionCheckTellLanded(app, landed, *order);
        co_await std::move(telling);
        co_return Reread::settled;
    }
    // Catches both an unchanged invoice and one that is not listed while it is too early to judge.
    // If recheckAt is 14:02:05 and now is 14:01:50, the message names 14:02:05 and the hold stays.
    if (!due) {
        ordersCorrectionCheckTell(app, *correction, title, waitText, ErrorColors::orange, QStringLiteral("schedule"));
        co_return Reread::readAgain;
    }
    const UnsettledInvoiceCorrection checked = *correction;
    // Here `settled` means that the reading ends, not that the outcome is known: the entry is left
    // as a question to be answered before the next correction. If askFirst fails, staff are told
    // nothing and the list is read again.
    if (!order) {
        Log::line(ordersCorrectionCheckComponent,
                  QStringLiteral("The %1 of %2 cannot be told: not in the order list; the next correction asks first")
                      .arg(ordersCorrectionCheckKindName(kind), invoice));
        if (!pending.askFirst(kind, orderId))
            co_return Reread::readAgain;
        ordersCorrectionCheckTell(app, checked, title, OrdersCorrectionTexts::notInList(kind, invoice),
                                  ErrorColors::orange, QStringLiteral("info"));
        co_return Reread::settled;
    }
    // What remains is a listed invoice, a due read and no sign of the correction. The message
    // waits for settle to succeed, since it tells staff that they may correct the invoice again.
    Log::line(ordersCorrectionCheckComponent,
              QStringLiteral("The %1 of %2 did not land").arg(ordersCorrectionCheckKindName(kind), invoice));
    if (!pending.settle(kind, orderId, false))
        co_return Reread::readAgain;
    ordersCorrectionCheckTell(app, checked, title,
                              OrdersCorrectionTexts::notLanded(kind, invoice, order->paymentMethod),
                              ErrorColors::orange, QStringLiteral("info"));
    co_return Reread::settled;
}

// The closure holds app by reference, so AppServices must outlive it. It is a plain lambda that
// passes its captures on to the coroutine's by-value parameters; were it a coroutine itself, its
// captures would be gone if the closure were destroyed during the wait.
UnsettledRequests::Recheck ordersCorrectionCheckRecheck(AppServices &app, InvoiceCorrectionKind kind,
                                                        const QString &orderId) {
    return [&app, kind, orderId] { return ordersCorrectionCheckRead(app, kind, orderId, false); };
}

} // namespace

// The match is exact and case-sensitive, and an unknown or empty action gives nullopt. A new kind
// needs a place in this list as well as a case in the name function.
std::optional<InvoiceCorrectionKind> kindOf(const QString &action) {
    for (InvoiceCorrectionKind kind :
         {InvoiceCorrectionKind::cancel, InvoiceCorrectionKind::restore, InvoiceCorrectionKind::changePayment}) {
        if (ordersCorrectionCheckKindName(kind) == action)
            return kind;
    }
    return std::nullopt;
}

QString topicOf(InvoiceCorrectionKind kind, const QString &orderId) {
    return PendingInvoiceCorrections::keyOf(kind, orderId);
}

// recheckAt must already be set, as it is only read here. Just the kind and the order id go into
// the closure, so the later read fetches the entry as it stands then and not as it was when kept.
bool keep(AppServices &app, const UnsettledInvoiceCorrection &correction) {
    Log::line(ordersCorrectionCheckComponent, QStringLiteral("Outcome of the %1 of %2 unknown; read again at %3")
                                                  .arg(ordersCorrectionCheckKindName(correction.kind),
                                                       correction.invoiceNumber, RecheckTimers::clockText(correction.recheckAt)));
    return app.invoiceCorrections().keepUnsettled(
        correction, ordersCorrectionCheckRecheck(app, correction.kind, correction.orderId));
}

// Closures do not survive a restart, so they are rebuilt here from the stored entry. One that
// fromEntry cannot read gets a closure that reports settled without touching the network.
UnsettledRequests::RereadOf rereadOf(AppServices &app) {
    return [&app](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
        const std::optional<UnsettledInvoiceCorrection> correction = UnsettledInvoiceCorrection::fromEntry(entry);
        if (!correction)
            return [] { return ordersCorrectionCheckNothingToRead(); };
        return ordersCorrectionCheckRecheck(app, correction->kind, correction->orderId);
    };
}

UnsettledRequests::EntryRules entryRules(AppServices &app) {
    UnsettledRequests::EntryRules rules;
    rules.check = &UnsettledInvoiceCorrection::check;
    // The entry itself plays no part in the time. The client's receive timeout is asked for on
    // each call, so a limit changed after the rules were built still counts.
    rules.readAt = [&app](const UnsettledRequest &, const QDateTime &sentAt) {
        return RecheckTimers::recheckAt(sentAt, app.apiClient().receiveTimeout());
    };
    return rules;
}

void takeOverAfterStart(AppServices &app) {
    UnsettledRequests &record = app.unsettledRequests();
    // onTheirWay is a list of its own, so the writes below do not disturb the loop.
    const QList<UnsettledRequest> onTheirWay = record.entries([](const UnsettledRequest &entry) {
        return UnsettledKinds::isCorrection(entry.kind) && entry.state == UnsettledRequest::State::sending;
    });
    // Taken by value, because the entry is changed and then written back whole. One that fromEntry
    // cannot read is skipped and keeps its state.
    for (UnsettledRequest entry : onTheirWay) {
        const std::optional<UnsettledInvoiceCorrection> correction = UnsettledInvoiceCorrection::fromEntry(entry);
        if (!correction)
            continue;
        Log::line(ordersCorrectionCheckComponent,
                  QStringLiteral("The %1 of %2 was on its way when the till stopped; read again at %3")
                      .arg(ordersCorrectionCheckKindName(correction->kind), correction->invoiceNumber,
                           RecheckTimers::clockText(entry.recheckAt)));
        // State and wait text go into the same write, so a tap after the start finds a text that
        // fits the state. The stored recheckAt is left as it is.
        entry.state = UnsettledRequest::State::unsettled;
        entry.waitText = OrdersCorrectionTexts::stillChecking(correction->kind, correction->invoiceNumber,
                                                              RecheckTimers::clockText(entry.recheckAt));
        record.write(entry);
    }
}

// When nothing holds the invoice any more, this ends without a message.
QCoro::Task<> tapped(AppServices &app, QString orderId) {
    const std::optional<UnsettledInvoiceCorrection> holding = app.invoiceCorrections().holding(orderId);
    if (!holding)
        co_return;
    if (holding->state == UnsettledRequest::State::sending) {
        // Its reply is still to come: there is nothing to read yet.
        ordersCorrectionCheckTell(app, *holding, ordersCorrectionCheckTitle(*holding), holding->waitText,
                                  ErrorColors::orange, QStringLiteral("schedule"));
        co_return;
    }
    // Passing true lets the read settle a landed correction at once, but draw no conclusion from
    // its absence before recheckAt. The returned Reread is dropped here, since staff learn the
    // result from the messages.
    QCoro::Task<Reread> reading = ordersCorrectionCheckRead(app, holding->kind, orderId, true);
    co_await std::move(reading);
}

// The title names the refused correction, while text and topic of a hold or an open question come
// from the one in its way: a restore refused because of a held cancel shows the cancel's wait text
// and takes the place of the cancel's message.
void tellRefused(AppServices &app, const UnsettledInvoiceCorrection &correction, PendingInvoiceCorrections::Begin why) {
    PendingInvoiceCorrections &pending = app.invoiceCorrections();
    const QString title = ordersCorrectionCheckTitle(correction);
    switch (why) {
    case PendingInvoiceCorrections::Begin::started:
        return;
    // Looked up anew, because the hold may have ended since the refusal; then there is nothing to
    // wait for and no message.
    case PendingInvoiceCorrections::Begin::held:
        if (const std::optional<UnsettledInvoiceCorrection> holding = pending.holding(correction.orderId))
            ordersCorrectionCheckTell(app, *holding, title, holding->waitText, ErrorColors::orange,
                                      QStringLiteral("schedule"));
        return;
    case PendingInvoiceCorrections::Begin::askingFirst:
        if (const std::optional<UnsettledInvoiceCorrection> asking = pending.askingFirst(correction.orderId))
            ordersCorrectionCheckTell(
                app, *asking, title,
                OrdersCorrectionTexts::checkFirstQuestion(*asking),
                ErrorColors::orange, QStringLiteral("info"));
        return;
    // No earlier correction is involved here, so the refused one supplies both the text and the
    // topic.
    case PendingInvoiceCorrections::Begin::notWritten:
        Log::line(ordersCorrectionCheckComponent, QStringLiteral("❌ The %1 of %2 not sent: the record cannot be written")
                                                      .arg(ordersCorrectionCheckKindName(correction.kind),
                                                           correction.invoiceNumber));
        ordersCorrectionCheckTell(app, correction, title,
                                  OrdersCorrectionTexts::notWritten(correction.kind, correction.invoiceNumber),
                                  ErrorColors::red, QStringLiteral("error"));
        return;
    }
}

} // namespace OrdersCorrectionCheck
