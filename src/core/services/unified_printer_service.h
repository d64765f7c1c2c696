#pragma once

#include "core/services/print_output.h"
#include "core/services/printer_service.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class UsbPrinterService;

// Opens the cash drawer through the station's own receipt printer, whatever kind it is. Made by
// its caller for one kick and dropped afterwards; the caller awaits openCashDrawer before
// dropping it. The kick is one job of its output (`job`): a payment's kick waits for the
// spooler on the payment's bound.
class UnifiedPrinterService {
public:
    enum class PrinterConnectionType { network, bluetooth, usb, sunmi };

    explicit UnifiedPrinterService(PrintOutput job) : _job(std::move(job)), _printing(_job.printing()) {}

    void setCurrentType(PrinterConnectionType type) { _currentType = type; }

    void initNetworkPrinter(const QString &address, int port);
    // The station's Windows printer: the process-wide service, which the kick reconnects to the
    // saved printer when it is not connected.
    void initUsbPrinter();
    // Pin setting 0 or 1 as stored under cash_drawer_pin. False when the kick was not sent.
    QCoro::Task<bool> openCashDrawer(int pin);

private:
    QCoro::Task<bool> ensureUsbConnected();

    PrintOutput _job;
    PrintingContext &_printing;
    PrinterConnectionType _currentType = PrinterConnectionType::network;
    std::optional<PrinterService> _networkPrinter;
    UsbPrinterService *_usbPrinter = nullptr;
};
