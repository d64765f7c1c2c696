#pragma once

#include <QCoroTask>
#include <QString>
#include <stdexcept>

class UsbPrinterService;

class UsbReconnectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Looks the saved printer up among the installed printers (exact name) and connects the service
// to it. Throws UsbReconnectError("Saved USB printer not found") when it is not installed; false
// when the connect fails. The service must outlive the call.
QCoro::Task<bool> reconnectUsbPrinter(UsbPrinterService &service, QString savedName);
