// The payment flow of the checkout screen: checks, the booking, the voucher, the cash drawer, the
// output and the way out. Everything from the sending of the checkout on runs on the job runner
// with copied data, so a screen closed meanwhile loses nothing; state changes and toasts happen
// only while the screen is shown.
#include "features/checkout/checkout_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/snack_bar.h"
#include "core/network/api_client.h"
#include "core/network/request_outcome.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/printer_preferences.h"
#include "core/routing/route_paths.h"
#include "core/services/device_switch_notifier.h"
#include "core/services/order_service.h"
#include "core/services/unified_printer_service.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "core/utils/timer_source.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_payment_rules.h"
#include "features/checkout/checkout_toast.h"

#include "core/utils/signal_wait.h"

namespace {

using CheckoutPayment::textMember;
const QString checkoutPaymentFlowComponent = QStringLiteral("CheckoutScreen");
using CheckoutToast::successGreen;
using CheckoutToast::toast;

void checkoutPaymentFlowLog(const QString &message) { Log::line(checkoutPaymentFlowComponent, message); }

bool isSpecialOrderReply(const Json &reply) {
    const auto it = reply.is_object() ? reply.find("isSpecialOrder") : reply.end();
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

void removeCartKey(AppServices &app, const QString &key) {
    if (app.preferences().contains(key) && !app.preferences().remove(key))
        checkoutPaymentFlowLog(QStringLiteral("Could not remove ") + key);
}
} // namespace

void CheckoutScreenState::processPayment(const QString &mode) {
    if (!isBound() || !isShown() || _isProcessing)
        return;
    // A booking that may exist is looked for first; nothing is booked until it is settled.
    if (_uncertainBooking) {
        _recheckUncertainBooking();
        return;
    }
    // The card was charged already: only the booking is repeated.
    if (_heldCardCharge) {
        _rebookHeldCardCharge(mode);
        return;
    }
    runDetached(_processPayment(mode), checkoutPaymentFlowComponent);
}

void CheckoutScreenState::processSpecialOrder() {
    if (!isBound() || !isShown() || _isProcessing)
        return;
    if (_uncertainBooking) {
        _recheckUncertainBooking();
        return;
    }
    runDetached(_processSpecialOrder(), checkoutPaymentFlowComponent);
}

CheckoutRequest CheckoutScreenState::_manualRequest() const {
    CheckoutRequest request;
    request.seat = CheckoutRules::lastSegment(_seat);
    if (_isSplitPayment) {
        request.paymentMethodId = _paymentSplits.isEmpty() || !_paymentSplits.first().method
                                      ? QString()
                                      : _paymentSplits.first().method->id;
        QList<CheckoutPaymentSplit> splits;
        for (const PaymentSplitEntry &split : _paymentSplits) {
            if (split.method)
                splits.append(CheckoutPaymentSplit{split.method->id, split.amount});
        }
        request.paymentSplits = splits;
    } else {
        request.paymentMethodId = _selectedPaymentMethod ? _selectedPaymentMethod->id : QString();
    }
    if (_splitItems && !_splitItems->isEmpty()) {
        request.cartId = _splitCartId;
        request.splitItems = *_splitItems;
    } else if (_cart) {
        request.cartId = _cart->id;
    }
    request.customerId = _selectedCustomerId;
    return request;
}

CheckoutScreenState::BookingData CheckoutScreenState::_bookingData(const QString &mode) const {
    BookingData data;
    data.branch = _branch;
    data.seat = _seat;
    data.split = _split;
    data.mode = mode;
    data.request = _manualRequest();
    data.voucherDiscount = _voucherDiscount;
    data.voucherCode = _voucherCode;
    data.grossTotal = _calculateTotals().grossTotal;
    if (_selectedPaymentMethod)
        data.selectedMethodId = _selectedPaymentMethod->id;
    data.isCash = CheckoutPayment::isCashPayment(_isSplitPayment, _paymentSplits, _selectedPaymentMethod);
    data.output = _outputValues();
    data.cartBefore = _cart;
    return data;
}

QCoro::Task<> CheckoutScreenState::_processPayment(QString mode) {
    setProcessing(true, QStringLiteral("Zahlungsinformationen werden geprüft..."));
    const double amountDue = _calculateAmountDue();
    MessageCenter &messages = services().messages();
    // A bill that only returns deposits is booked as a cash-out, except on the deposit-return
    // seat itself.
    if (amountDue < 0 && !CheckoutRules::lastSegment(_seat).contains(QStringLiteral("special-deposit-return"))) {
        toast(messages, QStringLiteral("Reine Pfandretoure bitte über Kassenausgang/Retoure buchen."), ErrorColors::orange);
        setProcessing(false);
        co_return;
    }
    // Split payments must add up, and SumUp cannot take part in them.
    if (_isSplitPayment) {
        if (!_areSplitPaymentsValid()) {
            toast(messages, QStringLiteral("Split-Zahlungen stimmen nicht mit dem Betrag überein."), ErrorColors::red);
            setProcessing(false);
            co_return;
        }
        for (const PaymentSplitEntry &split : std::as_const(_paymentSplits)) {
            if (split.method && split.method->isSumUp) {
                toast(messages, QStringLiteral("SumUp ist bei Split-Zahlungen nicht verfügbar."), ErrorColors::red);
                setProcessing(false);
                co_return;
            }
        }
    }
    // Card roads: the money is taken on a terminal or on SumUp before anything is booked. Splits
    // and an amount due of 0 are always booked by hand.
    if (const std::optional<QString> provider =
            _selectedPaymentMethod ? _selectedPaymentMethod->resolvedTerminalProvider() : std::nullopt;
        provider && amountDue > 0 && !_isSplitPayment) {
        QPointer<CheckoutScreenState> self(this);
        if (*provider == QLatin1String("sumup")) {
            co_await _processSumUpPayment(mode);
            co_return;
        }
        const bool handled = co_await _processTerminalPayment(*provider, mode);
        if (handled || !self || !isShown())
            co_return;
    }

    const BookingData data = _bookingData(mode);
    setProcessing(true, QStringLiteral("Rechnung wird erstellt..."));
    // From here on the booking finishes even when the screen closes.
    AppServices &app = services();
    QPointer<CheckoutScreenState> screen(this);
    app.jobs().run(checkoutPaymentFlowComponent, [&app, data, screen]() { return _book(app, data, screen); });
}

QCoro::Task<> CheckoutScreenState::_book(AppServices &app, BookingData data, QPointer<CheckoutScreenState> screen) {
    auto shown = [&screen] { return screen && screen->isShown(); };
    const QString cartKey = CheckoutRules::cartKey(data.branch, data.seat);
    const QString failurePrefix = QStringLiteral("Fehler beim Abschließen: ");
    // The checkout itself: a failure whose outcome is unknown is settled by a reload of the
    // seat's cart before anything else happens.
    Cart before;
    Json reply;
    std::exception_ptr failure;
    bool sent = false;
    try {
        before = co_await _cartBeforeBooking(app, data);
        sent = true;
        reply = co_await app.orderService().checkout(data.request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        checkoutPaymentFlowLog(QStringLiteral("❌ Checkout failed: ") + exceptionText(failure));
        if (sent && outcomeUnknown(failure)) {
            co_await _settleUncertainBooking(app, _uncertainBookingOf(data, before, failurePrefix, failure), screen);
        } else if (shown()) {
            toast(app.messages(), CheckoutPayment::failureText(failurePrefix, failure), ErrorColors::red);
            screen->setProcessing(false);
        }
        co_return;
    }
    try {
        checkoutPaymentFlowLog(QStringLiteral("Checkout done: order %1, invoice %2, total %3")
                .arg(textMember(reply, "id"), textMember(reply, "invoiceNumber"), textMember(reply, "total")));
        // The backend booked a special order instead: nothing is paid.
        if (isSpecialOrderReply(reply)) {
            checkoutPaymentFlowLog(QStringLiteral("Special order: ") + textMember(reply, "specialOrderType"));
            removeCartKey(app, cartKey);
            if (shown()) {
                toast(app.messages(), QStringLiteral("Sonderbuchung erfolgreich abgesendet"), successGreen);
                screen->setCheckoutSuccess();
                screen->_redirectAfterCheckout(false);
            }
            co_return;
        }
        const QString orderId = textMember(reply, "id");
        if (!orderId.isEmpty()) {
            if (shown())
                screen->setProcessing(true, QStringLiteral("Gutschein wird eingelöst..."));
            co_await _redeemVoucherIfNeeded(app, data, orderId, screen);
        }
        co_await _openCashDrawerIfNeeded(app, data.isCash);
        if (shown())
            screen->setProcessing(true, QStringLiteral("Küchenbon wird gedruckt..."));
        co_await _printKitchenReceiptsForUnprintedItems(app, data.output);
        removeCartKey(app, cartKey);
        // The QR screen takes over; no success view, no redirect.
        if (data.mode == QLatin1String("qr") && shown()) {
            screen->setProcessing(false);
            screen->go(RoutePaths::checkoutQr(data.branch, textMember(reply, "invoiceNumber"),
                                              textMember(reply, "receiptHash"),
                                              CheckoutPayment::qrAmount(reply, data.voucherDiscount)));
            co_return;
        }
        if (shown()) {
            if (data.mode == QLatin1String("print")) {
                screen->setProcessing(true, QStringLiteral("Rechnung wird gedruckt..."));
                co_await _printReceipt(app, reply, data.output, screen);
            } else if (data.mode == QLatin1String("a4-print")) {
                screen->setProcessing(true, QStringLiteral("A4 Rechnung wird vorbereitet..."));
                try {
                    co_await _printInvoicePdf(app, reply, screen);
                } catch (...) {
                    const QString text = exceptionText(std::current_exception());
                    checkoutPaymentFlowLog(QStringLiteral("A4 print failed: ") + text);
                    if (shown())
                        toast(app.messages(),
                              QStringLiteral("A4-Druckfehler: ") + text + QStringLiteral("\nRechnung wurde trotzdem erstellt."),
                              ErrorColors::orange, std::chrono::seconds(5));
                }
            } else {
                screen->setProcessing(true, QStringLiteral("Rechnung wird geteilt..."));
                co_await _shareDigitalReceipt(app, reply, data.mode, screen);
            }
        }
        if (data.selectedMethodId &&
            !app.preferences().setString(CheckoutRules::lastPaymentMethodKey(data.branch), *data.selectedMethodId))
            checkoutPaymentFlowLog(QStringLiteral("Could not store the last payment method"));
        if (shown()) {
            screen->setCheckoutSuccess();
            screen->_redirectAfterCheckout(data.split);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        checkoutPaymentFlowLog(QStringLiteral("❌ Checkout failed: ") + exceptionText(error));
        if (shown()) {
            toast(app.messages(), CheckoutPayment::failureText(failurePrefix, error), ErrorColors::red);
            screen->setProcessing(false);
        }
    }
}

QCoro::Task<> CheckoutScreenState::_processSpecialOrder() {
    setProcessing(true, QStringLiteral("Sonderbuchung wird abgesendet..."));
    CheckoutRequest request;
    request.seat = CheckoutRules::lastSegment(_seat);
    request.paymentMethodId = _paymentMethods.isEmpty() ? QStringLiteral("none") : _paymentMethods.first().id;
    if (_cart)
        request.cartId = _cart->id;
    const QString cartKey = CheckoutRules::cartKey(_branch, _seat);
    // What an unknown outcome is settled with: the whole cart of the seat is booked.
    BookingData data;
    data.branch = _branch;
    data.seat = _seat;
    data.request = request;
    const Cart before = _cart.value_or(Cart());
    AppServices &app = services();
    QPointer<CheckoutScreenState> screen(this);
    app.jobs().run(checkoutPaymentFlowComponent, [&app, request, cartKey, data, before, screen]() -> QCoro::Task<> {
        auto shown = [&screen] { return screen && screen->isShown(); };
        const QString failurePrefix = QStringLiteral("Fehler beim Absenden: ");
        Json reply;
        std::exception_ptr failure;
        try {
            reply = co_await app.orderService().checkout(request);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            checkoutPaymentFlowLog(QStringLiteral("❌ Special booking failed: ") + exceptionText(failure));
            if (outcomeUnknown(failure)) {
                co_await _settleUncertainBooking(app, _uncertainBookingOf(data, before, failurePrefix, failure), screen);
            } else if (shown()) {
                toast(app.messages(), CheckoutPayment::failureText(failurePrefix, failure), ErrorColors::red);
                screen->setProcessing(false);
            }
            co_return;
        }
        checkoutPaymentFlowLog(QStringLiteral("Special booking: isSpecialOrder %1, type %2")
                .arg(textMember(reply, "isSpecialOrder"), textMember(reply, "specialOrderType")));
        removeCartKey(app, cartKey);
        if (shown()) {
            toast(app.messages(), QStringLiteral("Sonderbuchung erfolgreich abgesendet"), successGreen);
            screen->setCheckoutSuccess();
            screen->_redirectAfterCheckout(false);
        }
    });
    co_return;
}

QCoro::Task<> CheckoutScreenState::_redeemVoucherIfNeeded(AppServices &app, BookingData data, QString orderId,
                                                         QPointer<CheckoutScreenState> screen) {
    if (data.voucherDiscount <= 0 || !data.voucherCode)
        co_return;
    try {
        const CheckoutPayment::StaffInfo staff = co_await _getStaffInfo(app);
        const Json body = CheckoutPayment::redeemBody(*data.voucherCode, orderId, data.voucherDiscount,
                                                      data.grossTotal, staff);
        // Spends the voucher's value: sent once, a lost reply is never followed by a copy.
        ApiRequestOptions once;
        once.sendOnce = true;
        co_await app.apiClient().post(QStringLiteral("/api/pos/voucher/redeem"), body, once);
        checkoutPaymentFlowLog(QStringLiteral("Voucher redeemed for order ") + orderId);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        checkoutPaymentFlowLog(QStringLiteral("❌ Voucher redemption failed: ") + exceptionText(error));
        if (screen && screen->isShown())
            toast(app.messages(), CheckoutBookingCheck::voucherFailureText(error), ErrorColors::red);
    }
}

QCoro::Task<CheckoutPayment::StaffInfo> CheckoutScreenState::_getStaffInfo(AppServices &app) {
    std::optional<StaffMember> member;
    try {
        member = co_await app.currentStaff().read();
    } catch (...) {
        checkoutPaymentFlowLog(QStringLiteral("Staff unknown: ") + exceptionText(std::current_exception()));
    }
    co_return CheckoutPayment::staffInfo(member, app.authState().notifier().state());
}

QCoro::Task<> CheckoutScreenState::_openCashDrawerIfNeeded(AppServices &app, bool isCash) {
    try {
        PrinterPreferences &printer = app.printerPreferences();
        if (!co_await printer.cashDrawerEnabledProvider().read() || !isCash)
            co_return;
        const int pin = co_await printer.cashDrawerPinProvider().read();
        const QString connection = co_await printer.savedPrinterConnectionTypeProvider().read();
        if (co_await printer.useBackendPrinterSettingsProvider().read()) {
            checkoutPaymentFlowLog(QStringLiteral("Kassenlade: Backend-Drucker aktiv — Drawer-Kick nur im lokalen Modus unterstützt."));
            co_return;
        }
        UnifiedPrinterService drawer(app.printing());
        if (connection == QLatin1String("network")) {
            const std::optional<QString> address = co_await printer.printerIpProvider().read();
            const int port = co_await printer.printerPortProvider().read();
            if (address && !address->isEmpty())
                drawer.initNetworkPrinter(*address, port);
        } else if (connection == QLatin1String("usb")) {
            drawer.initUsbPrinter();
        } else {
            checkoutPaymentFlowLog(QStringLiteral("Kassenlade: Verbindungstyp ") + connection + QStringLiteral(" unterstützt keinen Drawer-Kick."));
            co_return;
        }
        co_await drawer.openCashDrawer(pin);
    } catch (...) {
        checkoutPaymentFlowLog(QStringLiteral("Kassenlade Fehler (non-fatal): ") + exceptionText(std::current_exception()));
    }
}

void CheckoutScreenState::_redirectAfterCheckout(bool toOrderScreen) {
    if (!isBound())
        return;
    // The success view stays this long.
    const std::chrono::milliseconds wait = _split ? std::chrono::seconds(2) : std::chrono::seconds(1);
    _redirectWait = services().timers().singleShot(wait, [this, toOrderScreen] {
        if (isShown())
            runDetached(_leaveAfterCheckout(toOrderScreen), checkoutPaymentFlowComponent);
    });
}

QCoro::Task<> CheckoutScreenState::_leaveAfterCheckout(bool toOrderScreen) {
    AppServices &app = services();
    if (toOrderScreen) {
        const QString refresh = QString::number(app.clock().now().toMSecsSinceEpoch());
        go(RoutePaths::order(_branch, CheckoutRules::lastSegment(_seat), refresh));
        co_return;
    }
    co_await leaveAfterOrder(_branch);
}
