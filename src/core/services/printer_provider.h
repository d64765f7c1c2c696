#pragma once

#include "core/services/printer_service.h"
#include "core/utils/json.h"
#include "core/utils/keyed_cache.h"

#include <QCoroTask>
#include <optional>

class ApiClient;
class PrintingContext;

// The branch's backend printer for callers that need a ready network printer service.
class PrinterProviders {
public:
    PrinterProviders(ApiClient &apiClient, PrintingContext &printing);
    PrinterProviders(const PrinterProviders &) = delete;
    PrinterProviders &operator=(const PrinterProviders &) = delete;

    // The branch's details ("name", "printer", address fields) as the backend sends them, loaded
    // once per branch id and kept (none on any failure too) until a failed network print or a
    // sign-in loads them again.
    KeyedCache<std::optional<Json>> &branchDetailsProvider() { return _branchDetails; }

    // The printer of a QR order's slip: the device's own network printer when it is the device's
    // printer and takes kitchen and bar slips, else the printer of the branch's details (none
    // without its address). A device's Windows or Bluetooth printer never takes them.
    QCoro::Task<std::optional<PrinterService>> branchPrinterServiceProvider(QString branchId);

    // The local network printer from the stored address, port and model as far as they have
    // been read; none while the address is unread, unreadable or empty.
    std::optional<PrinterService> printerServiceProvider();

private:
    PrintingContext &_printing;
    KeyedCache<std::optional<Json>> _branchDetails;
};
