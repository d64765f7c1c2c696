#pragma once

#include "core/models/cart.h"
#include "core/services/print_output.h"
#include "core/services/payment/payment_request.h"
#include "core/utils/json.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_booking_data.h"
#include "features/checkout/checkout_payment_rules.h"
#include "features/checkout/checkout_pending_bookings.h"
#include "features/checkout/checkout_progress.h"
#include "features/checkout/checkout_voucher_redemption.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>

class AppServices;
class PaymentTerminalProvider;
class PrintInOrder;
struct Order;

// The checkout's booking, a part of the checkout screen: everything from the sending of the
// checkout on (the manual and the special booking, the terminal and SumUp sales with their
// booking, re-booking a held card charge, the reload that settles an unknown outcome) and the
// two states that must never be lost while the screen stays: the card charge not yet booked and
// the booking whose outcome is unknown. Its jobs run on the job runner with copied data, so a
// screen closed meanwhile loses nothing; they reach the screen through a CheckoutProgressLink and
// this part through a weak pointer, both dropped once the screen is gone.
class CheckoutBooking : public QObject {
    Q_OBJECT
public:
    using HeldCardCharge = CheckoutCardCharge;

    // `screen` and `progress` are the same checkout screen, which is also the parent.
    CheckoutBooking(ScreenState &screen, CheckoutProgress &progress);
    void bind(AppServices &app) { _app = &app; }

    bool cardChargeHeld() const { return _heldCardCharge.has_value(); }
    const std::optional<HeldCardCharge> &heldCardCharge() const { return _heldCardCharge; }
    // Staff left the screen with the charge unbooked: it is theirs to book in the back office.
    void forgetHeldCardCharge() { _heldCardCharge.reset(); }
    // A booking's outcome is unknown and not yet settled by a reload of the seat's cart.
    bool bookingUncertain() const { return _uncertainBooking.has_value(); }
    // The booking whose outcome was unknown is no longer open in the record (it ended at its
    // bound or at a change of server, or another check settled it) while this screen still holds
    // it: the screen lets it go, and the record's question or outcome takes its place.
    bool uncertainBookingEnded() const;
    void forgetUncertainBooking() { _uncertainBooking.reset(); }
    // A checkout opened for a seat whose booking is still open (made from an earlier screen):
    // that booking is settled first, and nothing is booked meanwhile.
    void adoptOpenBooking(const QString &branch, const QString &seat);

    // The manual path from the sending on: the booking, the voucher, the drawer, the slips, the
    // output of `mode` and the way out.
    void book(const QString &mode);
    // The special seat's cart booked as a whole; `data` carries the request, the seat and the cart.
    void bookSpecialOrder(CheckoutBookingData data);
    // True when the terminal path handled the payment (whatever its outcome), false when the
    // manual path must book it (unknown or unsupported provider).
    QCoro::Task<bool> processTerminalPayment(QString providerId, QString mode);
    QCoro::Task<> processSumUpPayment(QString mode);
    // A held charge: book it again with the button's output mode.
    void rebookHeldCardCharge(const QString &mode);
    // Every output button while an outcome is unknown: reload and look again, book nothing.
    void recheckUncertainBooking();
    // The seat's order screen found its cart gone (a save refused as "not found"): a booking of
    // the seat still open, or settled as not made and perhaps booked late since, is checked as
    // an unknown outcome is. False when this run knows no booking of the seat.
    static bool checkCartGone(AppServices &app, const QString &branch, const QString &seat);
    // What a restarted till runs for a checkout the record kept: the seat's cart read again, the
    // outcome told; a booking found is named with its invoice and "Bon drucken", nothing printed.
    static UnsettledRequests::Recheck rereadOf(AppServices &app, const UnsettledRequest &entry);

signals:
    // The held charge came or went.
    void changed();

private:
    struct CardBookingData {
        CheckoutBookingData booking;
        HeldCardCharge charge;
        double amountDue = 0;
    };
    using UncertainBooking = CheckoutUncertainBooking;

    AppServices &app() const { return *_app; }
    CardBookingData cardBookingData(const QString &mode, HeldCardCharge charge) const;
    // The sale request of a terminal path; "-tap-to-pay" providers prefer the device's reader.
    static PaymentRequest terminalSaleRequest(AppServices &app, const QString &providerId,
                                              const CheckoutBookingData &data, double amountDue);
    void holdCardCharge(HeldCardCharge charge);
    // The recheck the record runs for this booking at its re-read time.
    static UnsettledRequests::Recheck recheckOf(AppServices &app, const UncertainBooking &booking,
                                                const CheckoutProgressLink &screen, QPointer<CheckoutBooking> self);

    // The jobs (checkout_booking.cpp, checkout_card_booking.cpp, checkout_booking_recovery.cpp).
    static QCoro::Task<> bookJob(AppServices &app, CheckoutBookingData data, CheckoutProgressLink screen,
                                 QPointer<CheckoutBooking> self);
    static QCoro::Task<> bookSpecialOrderJob(AppServices &app, CheckoutBookingData data, CheckoutProgressLink screen,
                                             QPointer<CheckoutBooking> self);
    // Spends the applied voucher on the booked invoice. A failure comes back as the message that
    // stays until staff close it, with "Erneut einlösen" (checkout_voucher_redemption.h), for the
    // road to show when it has said everything else.
    static QCoro::Task<std::optional<CheckoutVoucherRedemption::FailureMessage>>
    redeemVoucherIfNeeded(AppServices &app, CheckoutBookingData data, QString orderId, QString invoiceNumber);
    // The drawer kick of a cash payment, a job of the payment's output.
    static QCoro::Task<> openCashDrawerIfNeeded(AppServices &app, bool isCash, PrintOutput output);
    // The first documents of a booked payment's output, in their order: the drawer kick of a cash
    // payment, then the slips of units never printed. Resumes once both are past their hand-over;
    // `documents` sees them to their end.
    static QCoro::Task<> startDrawerAndSlips(AppServices &app, bool isCash, CheckoutOutputValues values,
                                             CheckoutProgressLink screen, PrintInOrder &documents);
    static QCoro::Task<> runTerminalSale(AppServices &app, QPointer<PaymentTerminalProvider> provider,
                                         PaymentRequest request, CardBookingData data, CheckoutProgressLink screen,
                                         QPointer<CheckoutBooking> self);
    static QCoro::Task<> runSumUpSale(AppServices &app, QString orderId, QString title, CardBookingData data,
                                      CheckoutProgressLink screen, QPointer<CheckoutBooking> self);
    // From the checkout request on, for both card paths.
    static QCoro::Task<> bookCardCharge(AppServices &app, CardBookingData data, CheckoutProgressLink screen,
                                        QPointer<CheckoutBooking> self);
    // The receipt as the next document of the payment's output, the other outputs as jobs of
    // their own; none waited for.
    static void startOutputsWithoutWaiting(AppServices &app, const Json &reply, const CardBookingData &data,
                                           const CheckoutProgressLink &screen, PrintInOrder &documents);

    // `sentAt`: when the checkout went out; the backend may act on it for one more limit after
    // the caller's own.
    static UncertainBooking uncertainBookingOf(AppServices &app, const CheckoutBookingData &data, const Cart &before,
                                               const QString &prefix, CheckoutBookingCheck::FailureWords why,
                                               QDateTime sentAt);
    // A refusal that says the seat's cart is gone: what an earlier request may have booked. The
    // seat's last booking found not made, when there is one, else this request.
    static UncertainBooking cartGoneBookingOf(AppServices &app, const CheckoutBookingData &data, const Cart &before,
                                              const QString &prefix, CheckoutBookingCheck::FailureWords why,
                                              QDateTime sentAt);
    // The checkout is written to the record before it leaves (and the look for a late landing of
    // the seat's booking found not made, when this books it again); throws CheckoutStepFailed
    // when the record cannot be written or a move holds the seat: nothing is sent then.
    static void writeBeforeSending(AppServices &app, const CheckoutBookingData &data, const Cart &before,
                                   const QString &prefix, const QDateTime &sentAt, bool specialBooking);
    static bool saysCartGone(AppServices &app, const CheckoutBookingData &data, const std::exception_ptr &error);
    // The cart a booking is compared against: the loaded one for a whole cart, a fresh read of
    // the seat's cart for a part. A failed read fails the booking before anything is sent.
    static QCoro::Task<Cart> cartBeforeBooking(AppServices &app, CheckoutBookingData data);
    // Who reads the seat's cart: the road (after the failure, or a tap), which asks the record for
    // the next read itself, or the record at the re-read time, which reads again when told so.
    enum class CheckRun { byRoad, byRecord };
    // Reloads the seat's cart, tells staff what it shows and acts on it: booked ends the path as
    // booked (no receipt: that is printed from the order history), not booked frees the buttons.
    static QCoro::Task<UnsettledRequests::Reread> settleUncertainBooking(AppServices &app, UncertainBooking booking,
                                                                        CheckoutProgressLink screen,
                                                                        QPointer<CheckoutBooking> self, CheckRun run);
    // The same as a job of its own (a tap, the cart-gone check).
    static QCoro::Task<> checkUncertainBooking(AppServices &app, UncertainBooking booking, CheckoutProgressLink screen,
                                               QPointer<CheckoutBooking> self);
    static QCoro::Task<UnsettledRequests::Reread> rereadRestarted(AppServices &app, QString key);
    // What a failed booking request comes to. Sent, an outcome the reply does not prove, or a
    // refusal that says the seat's cart is gone, is settled from the seat's cart against
    // `before`; any other failure is told in red (with `note` under it when given) and the
    // buttons come back. It carries the failure's kind and texts, read where it was caught: the
    // exception stays in that frame, released once (a copy of it that travelled on, in a
    // brace-initialised argument of a coroutine, was released twice and ended the till).
    struct FailedRequest {
        QDateTime sentAt;
        bool unknown = false;  // sent, and the reply does not prove what happened
        bool cartGone = false; // sent, and refused as a seat whose cart is gone
        bool specialBooking = false;
        QString prefix;      // the path's ("Fehler beim Abschließen: ")
        QString failureText; // a certain failure: the prefix and why, in German
        // An unknown outcome: why, with the backend's own words, for the check's messages.
        CheckoutBookingCheck::FailureWords why;
        QString note;
    };
    static FailedRequest failedRequestOf(AppServices &app, const CheckoutBookingData &data, const QString &prefix,
                                         const std::exception_ptr &failure, bool sent, QDateTime sentAt);
    static QCoro::Task<> settleOrTell(AppServices &app, CheckoutBookingData data, Cart before, FailedRequest failed,
                                      CheckoutProgressLink screen, QPointer<CheckoutBooking> self);
    // A booking found after its reply was lost, finished as the reply would have finished it:
    // its invoice looked up in the order history, the voucher redeemed against it, the slips of
    // units never printed, the chosen output; one message for all of it (checkout_found_booking.cpp).
    static QCoro::Task<> finishFoundBooking(AppServices &app, UncertainBooking booking, CheckoutProgressLink screen,
                                            QPointer<CheckoutBooking> self);
    // A booking from before a restart found: its invoice named in a message that stays and offers
    // "Bon drucken" (the order history's reprint); the voucher spent on it; nothing printed, no
    // drawer opened (checkout_found_booking.cpp).
    static QCoro::Task<> finishRestartedBooking(AppServices &app, UncertainBooking booking);
    // The output mode for the found invoice: the receipt as the reply would have printed it, from
    // the invoice and the `booked` lines, the rest as the order history makes it; false when it
    // failed.
    static QCoro::Task<bool> produceFoundOutput(AppServices &app, Order order, QString mode,
                                                CheckoutReceipt::ScreenValues booked, PrintOutput output);

    AppServices *_app = nullptr;
    CheckoutProgress &_progress;
    CheckoutProgressLink _screen;
    std::optional<HeldCardCharge> _heldCardCharge;
    std::optional<UncertainBooking> _uncertainBooking;
};
