#pragma once

#include "core/services/payment/payment_request.h"
#include "core/services/payment/payment_terminal_result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// One kind of card terminal behind the common interface the checkout and the device settings
// use. A QObject only so that coroutines can tell whether the provider still exists.
//
// startSale runs in the same order in every provider: not supported -> unsupported; not
// configured -> notConfigured; not initialised -> initialize(), false -> notConfigured; then the
// sale itself. It never throws: every outcome comes back as a PaymentTerminalResult.
class PaymentTerminalProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString id() const = 0;          // the registry key
    virtual QString displayName() const = 0; // shown to staff, used inside the messages
    virtual QCoro::Task<bool> isSupported() = 0;
    virtual QCoro::Task<bool> isConfigured() = 0;
    virtual QCoro::Task<bool> initialize() = 0; // true when ready; true at once when it already is
    virtual QCoro::Task<PaymentTerminalResult> startSale(PaymentRequest request) = 0;

    // The backend address now belongs to another business (or none): drop its settings, any
    // open connection and the initialised state, so no sale runs on the old business's terminal.
    virtual void forgetServer() = 0;
};
