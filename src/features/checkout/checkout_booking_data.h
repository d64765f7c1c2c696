#pragma once

#include "core/models/cart.h"
#include "core/models/checkout_request.h"
#include "core/services/checkout_receipt.h"

#include <QString>
#include <memory>
#include <optional>

// What the screen leaves behind a booking, on copies of the screen's data: the card paths start
// the outputs and leave. Toasts show only while the screen is shown; the printing goes on.
struct CheckoutOutputValues {
    QString branch;
    QString seat;
    std::optional<QString> seatName;
    CheckoutReceipt::ScreenValues receipt;
};

// A card charge that went through and is not booked yet. While one is held, every output button
// books it again (never a new sale), the payment choice (methods, split, voucher) is locked and
// leaving asks first: the card must never be charged twice for one bill. Kept in the record of
// unsettled requests with its booking, so a restarted till books it without charging again.
struct CheckoutCardCharge {
    QString providerId; // "sumup" for the SumUp path
    QString displayName;
    // The payment method it was taken for: a booking of it books with that method.
    std::optional<QString> methodId;
    std::optional<QString> transactionCode;
    std::optional<double> tipAmount;
    double amount = 0;
};

// What a booking needs after the request has gone: copies, never the screen.
struct CheckoutBookingData {
    QString branch;
    QString seat;
    bool split = false;
    QString mode;
    CheckoutRequest request;
    double voucherDiscount = 0;
    std::optional<QString> voucherCode;
    // The voucher's balance when it was checked (what it covers plus what it keeps); none for a
    // voucher without a balance. What it lost since is what a failed redemption spent.
    std::optional<double> voucherBalance;
    double grossTotal = 0;
    std::optional<QString> selectedMethodId;
    bool isCash = false;
    CheckoutOutputValues output;
    // The seat's cart as the screen loaded it: what an unknown outcome is compared against
    // when the whole cart is paid (a part paid compares against a fresh read instead).
    std::optional<Cart> cartBefore;
    // The card charge this booking books (terminal and SumUp paths).
    std::optional<CheckoutCardCharge> cardCharge;
};
