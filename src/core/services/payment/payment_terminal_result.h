#pragma once

#include <QString>
#include <optional>

// How a terminal sale ended, as the caller acts on it.
enum class PaymentTerminalStatus {
    success,       // charged: the sale may be booked
    cancelled,     // aborted at the terminal: nothing charged
    failed,        // declined, no answer in time, connection or bridge error
    notConfigured, // backend settings missing or inactive, or the terminal could not be prepared
    unsupported,   // this provider cannot run on this platform or device
};

// The outcome of one sale. Providers never throw to their callers: every outcome, transport
// errors included, arrives as one of these with a German text for the staff.
struct PaymentTerminalResult {
    PaymentTerminalStatus status = PaymentTerminalStatus::failed;
    std::optional<QString> message;
    std::optional<QString> transactionCode;
    std::optional<double> tipAmount; // euros collected on top of the amount

    static PaymentTerminalResult success(std::optional<QString> transactionCode = std::nullopt,
                                         std::optional<double> tipAmount = std::nullopt);
    static PaymentTerminalResult cancelled(QString message);
    static PaymentTerminalResult failed(QString message);
    static PaymentTerminalResult notConfigured(QString message);
    static PaymentTerminalResult unsupported(QString message);

    bool isSuccess() const { return status == PaymentTerminalStatus::success; }
};
