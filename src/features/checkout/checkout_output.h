#pragma once

#include "core/services/document_printing.h"
#include "core/services/print_output.h"
#include "core/utils/json.h"
#include "features/checkout/checkout_booking_data.h"
#include "features/checkout/checkout_progress.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class AppServices;
class ScreenState;

// The checkout's output, a part of the checkout screen: what a booked checkout leaves behind (the
// kitchen and bar slips of units never printed, the customer receipt, the A4 invoice, the digital
// receipt link). The booking runs each job on copies, so the output goes on after the screen has
// closed; the jobs' toasts show only while the screen is shown, which they ask through their
// CheckoutProgressLink.
class CheckoutOutput : public QObject {
    Q_OBJECT
public:
    // `screen` and `progress` are the same checkout screen, which is also the parent.
    CheckoutOutput(ScreenState &screen, CheckoutProgress &progress);

    // Copies of what the output needs, from the screen as it stands now.
    CheckoutOutputValues values() const { return _progress.outputValues(); }
    // The jobs' hold on the screen, for their toasts.
    const CheckoutProgressLink &screen() const { return _screen; }

    // The payment's drawer kick, slips and receipt are one output (`output`), bound once by a
    // printer that is not ready.
    //
    // The customer receipt on the receipt printer; never throws. A receipt the printer may hold,
    // or one the device's spooler did not print, is told in a message that stays (whether or not
    // the screen still is) and prints it again only when staff ask; every other outcome ends in a
    // toast.
    static QCoro::Task<> printReceipt(AppServices &app, Json reply, CheckoutOutputValues values, PrintOutput output,
                                      CheckoutProgressLink screen);
    // How a checkout's receipt went. `told`: it did not surely reach the paper (the printer may
    // hold it, or the device's spooler did not print it), and its message that stays says so and
    // prints it again when staff ask; every other outcome is the caller's to tell.
    struct ReceiptPrinted {
        ReceiptResult result;
        bool told = false;
    };
    // `job`'s receipt on the printer it names, as `output`. The receipt after a booking, a found
    // booking's, and its "Bon drucken" after a restart all go this way.
    static QCoro::Task<ReceiptPrinted> printReceiptJob(AppServices &app, CheckoutReceipt::Job job, PrintOutput output);
    // Kitchen and bar slips of units never printed. A slip that does not print, or that the
    // printer may hold, is told to staff in a message that stays until confirmed and can print it
    // again; never throws.
    static QCoro::Task<> printKitchenReceiptsForUnprintedItems(AppServices &app, CheckoutOutputValues values,
                                                              PrintOutput output);
    // The A4 invoice through the system print dialog; shows its own error toast, then rethrows.
    static QCoro::Task<> printInvoicePdf(AppServices &app, Json reply, CheckoutProgressLink screen);
    // The digital receipt link by "whatsapp", "sms", "email" or the share sheet; never throws.
    static QCoro::Task<> shareDigitalReceipt(AppServices &app, Json reply, QString mode, CheckoutProgressLink screen);

private:
    CheckoutProgress &_progress;
    CheckoutProgressLink _screen;
};
