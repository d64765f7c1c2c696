#pragma once

#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

// The channel to the Viva.com terminal application on the same device ("kelvarion.app/viva_terminal").
// The desktop has no such application, so it has no bridge; device builds and tests put one in.
class VivaBridge {
public:
    virtual ~VivaBridge() = default;
    // Calls `method` ("initialize", "startSale") with its arguments and gives the handler's answer.
    // Throws VivaBridgeMissing when the device has no handler, VivaPlatformError when the handler
    // answered with an error.
    virtual QCoro::Task<Json> invoke(QString method, Json arguments) = 0;
};

class VivaBridgeMissing : public std::runtime_error {
public:
    VivaBridgeMissing() : std::runtime_error("no handler for the Viva.com channel on this device") {}
};

class VivaPlatformError : public std::runtime_error {
public:
    explicit VivaPlatformError(std::optional<QString> message)
        : std::runtime_error(message.value_or(QString()).toStdString()), _message(std::move(message)) {}
    const std::optional<QString> &message() const { return _message; }

private:
    std::optional<QString> _message;
};
