// The pay button: on a special-booking seat the booking itself; on every other seat kitchen and
// bar brought up to date, the cart saved as "checkout" and the checkout screen pushed above.
#include "features/order/order_screen_state.h"

#include "core/app_services.h"
#include "core/models/order_output_mode.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_handler.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/slip_inputs.h"
#include "core/routing/route_paths.h"
#include "core/network/api_client.h"
#include "core/error/outcome_unknown_message.h"
#include "core/network/app_error.h"
#include "core/network/request_outcome.h"
#include "core/services/cart_service.h"
#include "core/services/pos_settings_service.h"
#include "core/services/unsettled_payments.h"
#include "core/utils/clock.h"
#include "core/utils/job_runner.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/order/cart_save_queue.h"
#include "features/order/kitchen_send_rules.h"
#include "features/order/order_send.h"
#include "features/order/pay_road_rules.h"
#include "features/order/special_booking_check.h"
#include "shared/widgets/checked_first_guard.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/cart/seat_cart_writes.h"

#include <QPointer>

namespace {
const QString orderPayActionsComponent = QStringLiteral("OrderScreen");

void orderPayActionsLog(const QString &message) { Log::line(orderPayActionsComponent, message); }

} // namespace

void OrderScreenState::pay() {
    // Beside a running send the same units would print twice.
    if (isShown() && canPay() && !isSending())
        runTask(proceedToCheckout(), orderPayActionsComponent);
}

std::optional<QString> OrderScreenState::specialBookingType() const {
    return PayRoadRules::specialBookingType(_seatId);
}

QCoro::Task<> OrderScreenState::proceedToCheckout() {
    // A payment or move of the seat still being checked: its outcome first, nothing new.
    if (_isProcessingPayment || seatOnHold())
        co_return;
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    _isProcessingPayment = true;
    emit changed();
    const auto finish = [&self] {
        if (self && self->isShown()) {
            self->_isProcessingPayment = false;
            emit self->changed();
        }
    };

    if (isSpecialBooking()) {
        try {
            co_await submitSpecialBooking();
        } catch (...) {
            orderPayActionsLog(QStringLiteral("❌ Special booking ended: ") + exceptionText(std::current_exception()));
        }
        finish();
        co_return;
    }

    try {
        co_await _send->printPendingCancellations(app)->wait();
        if (!self)
            co_return;

        if (!_cartItems.isEmpty() && hasUnprintedUnits()) {
            // No slip for a cart that has left the seat: its units may be another table's now.
            std::shared_ptr<CartSaveQueue> saves = _saves;
            co_await saves->requireSeatCart();
            if (!self)
                co_return;
            // Afresh, as the send does: printer addresses may have changed since the screen opened.
            const SlipInputs::Values inputs =
                co_await SlipInputs::read(app.posSettingsService(), app.currentStaff(), _branchId, unknownStaffName);
            if (!self)
                co_return;
            // Fallback settings have the monitor on: nothing printed, nothing marked; the
            // checkout prints what is still unprinted once the guest has paid.
            if (OrderOutputMode::printsSlips(inputs.settings, OrderOutputMode::SlipRoad::orderScreen))
                co_await _send->printBeforeCheckout(app, inputs.settings, inputs.staffName);
            if (!self)
                co_return;
        }

        if (cartTotal() < 0 && !isDepositReturn()) {
            if (isShown())
                app.messages().showToast(QStringLiteral("Negative Pfandretoure bitte über Kassenausgang/Retoure buchen."),
                                         ToastType::Warning, std::chrono::seconds(4));
            finish();
            co_return;
        }
        co_await saveCart(QStringLiteral("checkout"));
        if (!self)
            co_return;
        const PayRoadRules::CheckoutSegments segments = PayRoadRules::checkoutSegments(
            PayRoadRules::signedInUserId(app.authState().value()), isKioskMode(), _seat, _seatId);
        if (isShown())
            push(RoutePaths::checkout(_branchId, segments.user, segments.section, segments.seat));
        finish();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderPayActionsLog(QStringLiteral("❌ Error on the way to checkout: ") + exceptionText(error));
        if (self && self->isShown()) {
            if (isCartGone(error))
                cartGone();
            else
                ErrorHandler::showErrorSnackBar(app.messages(), error);
        }
        finish();
    }
}

void OrderScreenState::cartGone() {
    AppServices &app = services();
    if (app.unsettledPayments().checkCartGone(_branchId, _seatId)) {
        orderPayActionsLog(QStringLiteral("Cart of seat %1 gone: a payment of the seat is checked").arg(_seatId));
        return; // the screen shows the check and reloads once it has settled
    }
    orderPayActionsLog(QStringLiteral("Cart of seat %1 gone: reloading it").arg(_seatId));
    // Named before the reload drops them: staff enter again what the guests still want.
    const QStringList unsaved = _saves->unsavedUnits();
    reloadCartAfterLostReply();
    app.messages().showToast(OrderRules::cartGoneText(unsaved), ToastType::Info,
                             unsaved.isEmpty() ? std::chrono::seconds(6) : std::chrono::seconds(12));
}

QCoro::Task<> OrderScreenState::submitSpecialBooking() {
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    // The seat's gate, not the screen's: it outlives the screen and the run, and this job, which
    // marks the outcome, may outlive the screen too.
    const CheckedFirstGuard gate(app, SpecialBookingCheck::gateForm(), _branchId, _seatId);
    if (gate.mustAsk()) {
        const bool checked = co_await gate.askChecked(app.dialogs());
        if (!self || !checked || !isShown())
            co_return;
        gate.checked();
    }
    // A failure while finding out who books ends the path without a message.
    const std::optional<QString> type = specialBookingType();
    const std::optional<AuthState> session = app.authState().notifier().state();
    CurrentStaff member = co_await app.currentStaff().read();
    if (!self)
        co_return;
    const StaffIdentity staff = staffIdentity(member, session, QStringLiteral("Unknown"));
    const QString seat = prefixedSeatId(); // the seat is cleared also once the screen is gone
    // The lines shown are booked only while the seat still holds their cart: a booking found after
    // its reply was lost has cleared it.
    std::exception_ptr seatCheck;
    try {
        std::shared_ptr<CartSaveQueue> saves = _saves;
        co_await saves->requireSeatCart();
    } catch (...) {
        seatCheck = std::current_exception();
    }
    if (!self || !isShown())
        co_return;
    if (seatCheck) {
        orderPayActionsLog(QStringLiteral("Special booking not sent: ") + exceptionText(seatCheck));
        if (isCartGone(seatCheck))
            cartGone();
        else
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Absenden der Sonderbuchung"), ErrorColors::red);
        co_return;
    }

    QString send;
    PendingSpecialBooking pending;
    try {
        const AsyncValue<CatalogueDataProvider::Value> catalogue = app.catalogueData().peek();
        const Json body = PayRoadRules::specialBookingBody(type, _cartItems, _branchId, staff,
                                                           catalogue.data ? catalogue.data->get() : nullptr);
        // Written down before it leaves: a restart, another screen or other staff find it open.
        pending.branchId = _branchId;
        pending.seatId = seat;
        pending.type = type;
        pending.total = SpecialBookingCheck::totalOf(body);
        pending.sentAt = app.clock().now();
        pending.cartId = _saves->cartId().value_or(QString());
        pending.label = SpecialBookingCheck::labelOf(seatName(), pending.total);
        UnsettledRequest entry;
        entry.sentAt = pending.sentAt;
        entry.recheckAt = SpecialBookingCheck::settledAt(app, pending.sentAt);
        entry.staffId = staff.id;
        entry.cartId = pending.cartId;
        entry.label = pending.label;
        entry.waitText = SpecialBookingCheck::waitText(entry.recheckAt);
        entry.details = pending.details();
        send = gate.begin(entry);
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
        gate.settle(send);
    } catch (const CheckedFirstNotSent &notSent) {
        orderPayActionsLog(QStringLiteral("Special booking not sent: ") + notSent.message());
        if (self && self->isShown())
            showSnackBarText(app.messages(), notSent.message(), ErrorColors::red);
        co_return;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderPayActionsLog(QStringLiteral("Error submitting special booking: ") + exceptionText(error));
        if (!send.isEmpty() && outcomeUnknown(error)) {
            // Settled off the screen, which staff may leave: the booking may still land. Told
            // whether or not the screen is still shown, in the place the outcome will take.
            SpecialBookingCheck::keepOpen(app, pending);
            const QDateTime at = SpecialBookingCheck::settledAt(app, pending.sentAt);
            showOutcomeUnknownAbout(app.messages(), gate.key(),
                                    outcomeUnknownText(QStringLiteral("Fehler beim Absenden der Sonderbuchung: "),
                                                       SpecialBookingCheck::mayHaveHappened(at), error));
            co_return;
        }
        if (!send.isEmpty())
            gate.settle(send);
        if (self && self->isShown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Absenden der Sonderbuchung"), ErrorColors::red);
        co_return;
    }

    try {
        QCoro::Task<> clearing = SeatCartWrites::of(app).clearSeat(seat, orderPayActionsComponent);
        co_await std::move(clearing);
        orderPayActionsLog(QStringLiteral("✅ Special booking seat cleared: ") + seat);
    } catch (...) {
        orderPayActionsLog(QStringLiteral("⚠️ Could not clear seat (non-critical): ") + exceptionText(std::current_exception()));
    }
    if (!self || !isShown())
        co_return;
    _cartItems.clear();
    _saves->forgetCart();
    emit changed();
    showSnackBarText(app.messages(), QStringLiteral("Sonderbuchung erfolgreich abgesendet"), successGreen,
                     std::chrono::seconds(2));
    go(RoutePaths::map(_branchId));
}

void OrderScreenState::resetVoucherCart() {
    if (isShown() && isVoucherSale() && hasLines())
        runTask(resetVoucherSeat(), orderPayActionsComponent);
}

QCoro::Task<> OrderScreenState::resetVoucherSeat() {
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    std::unique_ptr<DialogState> dialog = std::make_unique<ConfirmDialogState>(
        QStringLiteral("Warenkorb zurücksetzen?"),
        QStringLiteral("Es werden ") + QString::number(_cartItems.size()) +
            QStringLiteral(" Artikel auf dem Gutscheinverkauf gelöscht. Diese Aktion kann nicht "
                           "rückgängig gemacht werden."),
        QStringLiteral("Abbrechen"), QStringLiteral("Zurücksetzen"), true);
    const std::optional<QVariant> answer = co_await app.dialogs().open(std::move(dialog));
    if (!self || !answer || !isShown())
        co_return;
    try {
        QCoro::Task<> clearing = SeatCartWrites::of(app).clearSeat(_seatId, orderPayActionsComponent);
        co_await std::move(clearing);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderPayActionsLog(QStringLiteral("❌ Could not reset the voucher seat: ") + exceptionText(error));
        if (self && self->isShown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Zurücksetzen: ") + caughtErrorText(error),
                             ErrorColors::red);
        co_return;
    }
    if (!self || !isShown())
        co_return;
    // Nothing is left to save: the seat has no cart any more.
    _cartItems.clear();
    _originalCartItems.clear();
    _saves->forgetCart();
    emit changed();
    app.mapDataProvider().invalidate(_branchId);
    showSnackBarText(app.messages(), QStringLiteral("Warenkorb auf Gutscheinverkauf zurückgesetzt"), successGreen);
}
