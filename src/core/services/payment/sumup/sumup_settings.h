#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// The business's SumUp settings as the backend describes them ("/api/sumup/settings"). Only what
// the till acts on is kept; the access token and the affiliate key are read (their types checked,
// their values masked in the console) and dropped.
struct SumUpSettings {
    QString id;
    bool isActive = false;

    // Strict: a present key of the wrong type ("accessToken" included) fails the whole reply with
    // JsonReadError.
    static SumUpSettings fromJson(const Json &body);
};

// What the SumUp service answers for a payment.
struct SumUpPaymentResult {
    bool success = false;
    std::optional<QString> transactionCode;
    std::optional<QString> message;
};
