/*
 * Builds the outcome of a terminal sale. A success carries the optional transaction code and tip
 * but no message; the other outcomes share one helper and carry a message only.
 */
#include "core/services/payment/payment_terminal_result.h"

namespace {
PaymentTerminalResult withMessage(PaymentTerminalStatus status, QString message) {
    PaymentTerminalResult result;
    // A new result starts as failed, so the status has to be set for every other outcome.
    result.status = status;
    result.message = std::move(message);
    return result;
}
} // namespace

PaymentTerminalResult PaymentTerminalResult::success(std::optional<QString> transactionCode,
                                                     std::optional<double> tipAmount) {
    PaymentTerminalResult result;
    result.status = PaymentTerminalStatus::success;
    result.transactionCode = std::move(transactionCode);
    // A sale without a tip stays nullopt, which a reader can tell from a tip of 0.0.
    result.tipAmount = tipAmount;
    return result;
}

PaymentTerminalResult PaymentTerminalResult::cancelled(QString message) {
    return withMessage(PaymentTerminalStatus::cancelled, std::move(message));
}

PaymentTerminalResult PaymentTerminalResult::failed(QString message) {
    return withMessage(PaymentTerminalStatus::failed, std::move(message));
}

PaymentTerminalResult PaymentTerminalResult::notConfigured(QString message) {
    return withMessage(PaymentTerminalStatus::notConfigured, std::move(message));
}

PaymentTerminalResult PaymentTerminalResult::unsupported(QString message) {
    return withMessage(PaymentTerminalStatus::unsupported, std::move(message));
}
