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
};
