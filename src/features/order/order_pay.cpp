// The pay button: on a special-booking seat the booking itself; on every other seat kitchen and
// bar brought up to date, the cart saved as "checkout" and the checkout screen pushed above.
#include "features/order/order_pay.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/dialogs/dialog_service.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_handler.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/outcome_unknown_message.h"
#include "core/error/snack_text.h"
#include "core/network/api_client.h"
#include "core/network/app_error.h"
#include "core/network/request_outcome.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/route_paths.h"
#include "core/services/cart_service.h"
#include "core/utils/async_event.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/order/cart_save_queue.h"
#include "features/order/order_screen_rules.h"
#include "features/order/order_send.h"
#include "features/order/pay_road_rules.h"
#include "features/order/special_booking_check.h"
#include "shared/widgets/checked_first_guard.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "shared/cart/seat_cart_writes.h"

#include <QPointer>

namespace {
// Drives two coroutines, the pay step and the voucher seat's reset, both of which can still be
// waiting when the order screen is left or destroyed. So each copies what it needs first, and
// after a wait tests `self` and fetches the view from `_screen` again before touching the screen.
// `ifExists` is used where the work goes on unseen, `ifShown` where staff must see the result.
// `_isProcessingPayment` keeps a second pay step out, and the shared `CartSaveQueue` tells whether
// the seat still holds this cart.
const QString orderPayComponent = QStringLiteral("OrderScreen");

void orderPayLog(const QString &message) { Log::line(orderPayComponent, message); }

// Stands alone when the booking was not sent or was refused, and with ": " added as the lead of
// the unknown-outcome text.
const QString specialBookingFailedText = QStringLiteral("Fehler beim Absenden der Sonderbuchung");
} // namespace

// `screen` becomes the QObject parent, so this object dies with it; the `QPointer` checks in the
// coroutines rest on that.
OrderPay::OrderPay(ScreenState &screen, OrderScreenView &view, OrderSend &send)
    : QObject(&screen), _screen(screen, view), _send(&send) {}

// An end of the pay step with the screen still shown has to come through here: otherwise the flag
// stays up and `pay()` returns at its first check.
void OrderPay::finish() {
    if (_screen.shown()) {
        _isProcessingPayment = false;
        emit changed();
    }
}

QCoro::Task<> OrderPay::pay(AppServices &app) {
    // Null when the screen is not shown, which is why the condition below tests it before asking
    // `seatOnHold()`.
    OrderScreenView *screen = _screen.ifShown();
    // A payment or move of the seat still being checked: its outcome first, nothing new.
    if (!screen || _isProcessingPayment || screen->seatOnHold())
        co_return;
    // Lives in the coroutine's own frame, so it can still be tested after a wait that `this` did
    // not survive.
    QPointer<OrderPay> self(this);
    // Set before the first `co_await`: nothing can run between the check above and this line, so a
    // second press finds it set.
    _isProcessingPayment = true;
    emit changed();

    if (OrderRules::isSpecialBooking(screen->seatId())) {
        try {
            co_await submitSpecialBooking(app);
        } catch (...) {
            // The booking reports its own failures and returns normally; what arrives here was
            // thrown outside its try blocks, such as by the staff read, and is only logged.
            orderPayLog(QStringLiteral("❌ Special booking ended: ") + exceptionText(std::current_exception()));
        }
        // `finish()` reads members, so it may be called only while this object lives.
        if (self)
            finish();
        co_return;
    }

    try {
        // Runs for an empty cart too: removed units can still need their slip when no line is
        // left.
        const std::shared_ptr<AsyncEvent> cancellations = _send->printPendingCancellations(app);
        co_await cancellations->wait();
        // Exists, not shown: the step goes on behind another screen and stops only once this one
        // is gone. `screen` is fetched anew because the old pointer may dangle after the wait.
        if (!self || !(screen = _screen.ifExists()))
            co_return;

        // Read after the wait, and only to decide. A cart whose units are all printed skips both
        // the seat check and the slips.
        const QList<LocalCartItem> lines = screen->cartItems();
        if (!lines.isEmpty() && OrderRules::hasUnprintedUnits(lines)) {
            // No slip for a cart that has left the seat: its units may be another table's now.
            std::shared_ptr<CartSaveQueue> saves = screen->saves();
            // Throws when the seat no longer holds this cart; the catch below then ends the step
            // before any slip or save.
            co_await saves->requireSeatCart();
            if (!self || !_screen.exists())
                co_return;
            co_await _send->printBeforeCheckout(app);
            if (!self || !(screen = _screen.ifExists()))
                co_return;
        }

        // The total is taken from the lines as they are after printing. A total of -1 stops here
        // on an ordinary seat but passes on a deposit-return seat; 0 passes on both.
        const bool depositReturn = OrderRules::isDepositReturn(screen->seatId());
        if (OrderRules::cartTotal(screen->cartItems()) < 0 && !depositReturn) {
            if (_screen.shown())
                app.messages().showToast(QStringLiteral("Negative Pfandretoure bitte über Kassenausgang/Retoure buchen."),
                                         ToastType::Warning, std::chrono::seconds(4));
            finish();
            co_return;
        }
        std::optional<QString> checkoutStatus = QStringLiteral("checkout");
        // Awaited before the checkout opens: a failed save throws past `openCheckout`, so the
        // checkout never starts from a cart that was not saved.
        co_await screen->saveLines(std::move(checkoutStatus));
        if (!self || !(screen = _screen.ifExists()))
            co_return;
        const PayRoadRules::CheckoutSegments segments =
            PayRoadRules::checkoutSegments(PayRoadRules::signedInUserId(app.authState().value()),
                                           screen->isKioskMode(), screen->seat(), screen->seatId());
        // If staff have moved on meanwhile, the "checkout" save stands but no screen is pushed
        // over what they are doing now.
        if (_screen.shown())
            screen->openCheckout(
                RoutePaths::checkout(screen->branchId(), segments.user, segments.section, segments.seat));
        finish();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderPayLog(QStringLiteral("❌ Error on the way to checkout: ") + exceptionText(error));
        // Tested before `_screen`, which is a member; the log line above needs no object.
        if (!self)
            co_return;
        if (OrderScreenView *shown = _screen.ifShown()) {
            // A cart that has left the seat is a change to take over, not an error to show, so the
            // view handles it itself.
            if (isCartGone(error))
                shown->cartGone();
            else
                ErrorHandler::showErrorSnackBar(app.messages(), error);
        }
        finish();
    }
}

// Gate, staff, cart check, request, clearing, in that order. Returning before `gate.begin()`
// leaves nothing recorded; once it has given an id, the entry is either settled or handed to
// `keepOpen()`.
QCoro::Task<> OrderPay::submitSpecialBooking(AppServices &app) {
    QPointer<OrderPay> self(this);
    OrderScreenView *screen = _screen.ifShown();
    if (!screen)
        co_return;
    // Copied now, as both are used after waits during which the view may go.
    const QString branchId = screen->branchId();
    const QString seatId = screen->seatId();
    // The seat's gate, not the screen's: it outlives the screen and the run, and this job, which
    // marks the outcome, may outlive the screen too.
    const CheckedFirstGuard gate(app, SpecialBookingCheck::gateForm(), branchId, seatId);
    // A "no", or leaving the screen during the question, returns before `gate.checked()`, so the
    // gate is not told that anyone checked.
    if (gate.mustAsk()) {
        const bool checked = co_await gate.askChecked(app.dialogs());
        if (!self || !checked || !_screen.shown())
            co_return;
        gate.checked();
    }
    // A failure while finding out who books ends the path without a message.
    const std::optional<QString> type = PayRoadRules::specialBookingType(seatId);
    // Taken before the staff read suspends, so the identity rests on the session in which the
    // button was pressed.
    const std::optional<AuthState> session = app.authState().notifier().state();
    CurrentStaff member = co_await app.currentStaff().read();
    if (!self || !_screen.exists())
        co_return;
    const StaffIdentity staff = staffIdentity(member, session, QStringLiteral("Unknown"));
    // The seat is cleared also once the screen is gone; the queue outlives it too.
    const QString seat = _screen.ifExists()->prefixedSeatId();
    std::shared_ptr<CartSaveQueue> saves = _screen.ifExists()->saves();
    // The lines shown are booked only while the seat still holds their cart: a booking found after
    // its reply was lost has cleared it.
    std::exception_ptr seatCheck;
    // The exception is kept and judged after the shown check below, so nothing is said about a
    // booking whose screen has been left.
    try {
        co_await saves->requireSeatCart();
    } catch (...) {
        seatCheck = std::current_exception();
    }
    // The last point where leaving the screen calls the booking off. Nothing suspends from here to
    // the POST.
    if (!self || !(screen = _screen.ifShown()))
        co_return;
    if (seatCheck) {
        orderPayLog(QStringLiteral("Special booking not sent: ") + exceptionText(seatCheck));
        if (isCartGone(seatCheck))
            screen->cartGone();
        else
            showSnackBarText(app.messages(), specialBookingFailedText, ErrorColors::red);
        co_return;
    }

    // Declared outside the try because the handlers read them: an empty `send` means no entry was
    // opened.
    QString send;
    PendingSpecialBooking pending;
    try {
        // Takes the catalogue as it stands, without waiting; with none loaded the body is built
        // from a null pointer.
        const AsyncValue<CatalogueDataProvider::Value> catalogue = app.catalogueData().peek();
        const Json body = PayRoadRules::specialBookingBody(type, screen->cartItems(), branchId, staff,
                                                           catalogue.data ? catalogue.data->get() : nullptr);
        // Written down before it leaves: a restart, another screen or other staff find it open.
        pending.branchId = branchId;
        pending.seatId = seat;
        pending.type = type;
        pending.total = SpecialBookingCheck::totalOf(body);
        // Read from the clock once. The entry, its recheck time and the message after a lost reply
        // all derive from this value, so they agree.
        pending.sentAt = app.clock().now();
        pending.cartId = saves->cartId().value_or(QString());
        pending.label = SpecialBookingCheck::labelOf(screen->seatName(), pending.total);
        UnsettledRequest entry;
        entry.sentAt = pending.sentAt;
        entry.recheckAt = SpecialBookingCheck::settledAt(app, pending.sentAt);
        entry.staffId = staff.id;
        entry.cartId = pending.cartId;
        entry.label = pending.label;
        entry.waitText = SpecialBookingCheck::waitText(entry.recheckAt);
        entry.details = pending.details();
        send = gate.begin(entry);
        // No id means the request was not recorded, and an unrecorded booking must not go out: the
        // throw comes before the POST.
        if (send.isEmpty())
            throw CheckedFirstNotSent(CheckedFirstGuard::notSentText(gate.form(), gate.mustAsk()));
        pending.send = send;
        // Books money: sent once, a lost reply is never followed by a copy.
        ApiRequestOptions once;
        once.sendOnce = true;
        const QString specialOrderPath = QStringLiteral("/api/pos/special-order");
        const HttpReply reply = co_await app.apiClient().post(specialOrderPath, body, once);
        // Another 2xx than 200 is an answer this till cannot read: the goods may be booked.
        if (reply.statusCode != 200)
            throw OutcomeUnknownError(QStringLiteral("Failed to submit special booking"));
        // The screen may be gone by now, so this uses locals only; the outcome is marked without
        // testing `self`.
        gate.settle(send);
    } catch (const CheckedFirstNotSent &notSent) {
        // No entry was opened on this path, so there is none to settle.
        orderPayLog(QStringLiteral("Special booking not sent: ") + notSent.message());
        if (self && _screen.shown())
            showSnackBarText(app.messages(), notSent.message(), ErrorColors::red);
        co_return;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderPayLog(QStringLiteral("Error submitting special booking: ") + exceptionText(error));
        // Three cases: `send` empty, it failed before recording and only the message follows;
        // `send` set and the outcome known, the entry is settled below; outcome unknown, the entry
        // stays open and the lines are neither dropped nor sent again.
        if (!send.isEmpty() && outcomeUnknown(error)) {
            // Settled off the screen, which staff may leave: the booking may still land. Told
            // whether or not the screen is still shown, in the place the outcome will take.
            SpecialBookingCheck::keepOpen(app, pending);
            const QDateTime at = SpecialBookingCheck::settledAt(app, pending.sentAt);
            showOutcomeUnknownAbout(app.messages(), gate.key(),
                                    outcomeUnknownText(specialBookingFailedText + QStringLiteral(": "),
                                                       SpecialBookingCheck::mayHaveHappened(at), error));
            co_return;
        }
        // The booking is known to have failed, so its entry is closed. The lines stay on the
        // screen because `dropLines()` is not reached.
        if (!send.isEmpty())
            gate.settle(send);
        if (self && _screen.shown())
            showSnackBarText(app.messages(), specialBookingFailedText, ErrorColors::red);
        co_return;
    }

    // Runs with or without the screen. The goods are booked by now, so a failed clearing is only
    // logged and success is still reported.
    try {
        QCoro::Task<> clearing = SeatCartWrites::of(app).clearSeat(seat, orderPayComponent);
        co_await std::move(clearing);
        orderPayLog(QStringLiteral("✅ Special booking seat cleared: ") + seat);
    } catch (...) {
        orderPayLog(QStringLiteral("⚠️ Could not clear seat (non-critical): ") + exceptionText(std::current_exception()));
    }
    if (!self || !(screen = _screen.ifShown()))
        co_return;
    // No wait from here on, so the one shown check covers it all. `leaveTo` comes last because it
    // gives up the screen.
    saves->forgetCart();
    screen->dropLines();
    showSnackBarText(app.messages(), QStringLiteral("Sonderbuchung erfolgreich abgesendet"), successGreen,
                     std::chrono::seconds(2));
    screen->leaveTo(RoutePaths::map(branchId));
}

// The backend is cleared first and the screen's lines only after that succeeded, so a failure
// leaves the cart visible. The pay flag is not touched.
QCoro::Task<> OrderPay::resetVoucherSeat(AppServices &app) {
    QPointer<OrderPay> self(this);
    OrderScreenView *screen = _screen.ifShown();
    if (!screen)
        co_return;
    const QString branchId = screen->branchId();
    const QString seatId = screen->seatId();
    // The number counts cart lines, not units, and is fixed when the dialog is built.
    std::unique_ptr<DialogState> dialog = std::make_unique<ConfirmDialogState>(
        QStringLiteral("Warenkorb zurücksetzen?"),
        QStringLiteral("Es werden ") + QString::number(screen->cartItems().size()) +
            QStringLiteral(" Artikel auf dem Gutscheinverkauf gelöscht. Diese Aktion kann nicht "
                           "rückgängig gemacht werden."),
        QStringLiteral("Abbrechen"), QStringLiteral("Zurücksetzen"), true);
    // Only the presence of an answer counts: an empty one is a cancel, and the value itself is not
    // read.
    const std::optional<QVariant> answer = co_await app.dialogs().open(std::move(dialog));
    if (!self || !answer || !_screen.shown())
        co_return;
    try {
        // Needs only the copied seat id, so a clearing once begun does not depend on the screen.
        QCoro::Task<> clearing = SeatCartWrites::of(app).clearSeat(seatId, orderPayComponent);
        co_await std::move(clearing);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderPayLog(QStringLiteral("❌ Could not reset the voucher seat: ") + exceptionText(error));
        if (self && _screen.shown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Zurücksetzen: ") + caughtErrorText(error),
                             ErrorColors::red);
        co_return;
    }
    if (!self || !(screen = _screen.ifShown()))
        co_return;
    // Nothing is left to save: the seat has no cart any more.
    screen->saves()->forgetCart();
    screen->dropLines();
    // After the clearing, not before: a map reloaded too early could fetch the seat with its old
    // cart.
    app.mapDataProvider().invalidate(branchId);
    showSnackBarText(app.messages(), QStringLiteral("Warenkorb auf Gutscheinverkauf zurückgesetzt"), successGreen);
}
