/*
 * Scans afresh and hands on the device as just found, so the name is all that has to be saved.
 */
#include "core/services/usb_printer_reconnect.h"

#include "core/services/usb_printer_service.h"

#include <algorithm>

QCoro::Task<bool> reconnectUsbPrinter(UsbPrinterService &service, QString savedName) {
    const QList<UsbPrinterDevice> devices = co_await service.scanForPrinters();
    // Case counts in this comparison; an empty scan ends in the exception too.
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [&](const UsbPrinterDevice &device) { return device.name == savedName; });
    if (found == devices.end())
        throw UsbReconnectError("Saved USB printer not found");
    co_return co_await service.connectToPrinter(*found);
}
