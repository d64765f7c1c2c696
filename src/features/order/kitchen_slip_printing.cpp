#include "features/order/kitchen_slip_printing.h"

#include "core/app_services.h"
#include "core/providers/catalog_data_provider.h"
#include "core/providers/current_staff_provider.h"
#include "core/services/pos_settings_service.h"
#include "core/services/printer_service.h"
#include "core/services/printing/printer_model.h"
#include "core/services/sunmi_printer_service.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/order/kitchen_send_rules.h"

#include <QDateTime>

namespace KitchenSlipPrinting {
namespace {
const QString kitchenSlipPrintingComponent = QStringLiteral("OrderScreen");

QCoro::Task<CatalogDataProvider::Value> catalogueOrNone(AppServices &services) {
    try {
        co_return co_await services.catalogData().read();
    } catch (...) {
        co_return CatalogDataProvider::Value(); // lines then route by their own rates
    }
}

// The STORNO slip of one station, straight to the POS settings' printer of that station.
QCoro::Task<bool> printOnNetworkPrinter(AppServices &services, PrinterInfo printer, QList<ReceiptItem> items,
                                        SlipContext context, QString title) {
    const PrinterService service(services.networkPrinting(), printer.ipAddress, printer.port,
                                 printerModelFromStorageValue(printer.model));
    co_return co_await service.printKitchenReceipt(std::move(items), context.staffName, context.tableName,
                                                   services.clock().now().toLocalTime(), std::move(title), true);
}
} // namespace

QCoro::Task<bool> printViaSelectedPrinter(AppServices &services, BackendPrinterValues backend, QList<ReceiptItem> items,
                                          SlipContext context, QString title) {
    if (!backend.ipAddress)
        co_return true;
    const QDateTime time = services.clock().now().toLocalTime();
    PrintJobLayouts layouts;
    layouts.sunmi = [items, context, time, title](SunmiPrinterService &printer) {
        return printer.printKitchenReceipt(items, context.staffName, context.tableName, time, title,
                                           context.showTableName);
    };
    layouts.usb = [items, context, time, title](UsbPrinterService &printer, PrinterModel model) {
        return printer.printKitchenReceipt(items, context.staffName, context.tableName, time, title,
                                           context.showTableName, model);
    };
    layouts.network = [items, context, time, title](const PrinterService &printer) {
        return printer.printKitchenReceipt(items, context.staffName, context.tableName, time, title,
                                           context.showTableName);
    };
    const std::optional<bool> printed =
        co_await routePrintJob(services, PrintJobKind::kitchenOrBarSlip, std::move(backend), std::move(layouts));
    co_return printed.value_or(false);
}

QCoro::Task<bool> printKitchenSlips(AppServices &services, POSSettings settings, QList<LocalCartItem> lines,
                                    SlipContext context, bool useExactQuantities) {
    try {
        if (!settings.kitchenPrinter && !settings.barPrinter)
            co_return true;
        const CatalogDataProvider::Value catalogue = co_await catalogueOrNone(services);
        const auto units = [useExactQuantities](const LocalCartItem &line) {
            return useExactQuantities ? line.quantity : KitchenSendRules::unprintedUnits(line);
        };
        const KitchenSendRules::StationSlips slips =
            KitchenSendRules::splitByStation(lines, catalogue.get(), units, false);
        // Both stations print at the same time.
        std::optional<QCoro::Task<bool>> kitchen;
        std::optional<QCoro::Task<bool>> bar;
        if (!slips.kitchen.isEmpty() && settings.kitchenPrinter)
            kitchen.emplace(printViaSelectedPrinter(services, BackendPrinterValues::fromPrinterInfo(*settings.kitchenPrinter),
                                                    slips.kitchen, context, KitchenSendRules::kitchenTitle));
        if (!slips.bar.isEmpty() && settings.barPrinter)
            bar.emplace(printViaSelectedPrinter(services, BackendPrinterValues::fromPrinterInfo(*settings.barPrinter),
                                                slips.bar, context, KitchenSendRules::barTitle));
        // Each await a statement of its own: GCC 12 loses frames awaited inside && or ||.
        bool allPrinted = true;
        if (kitchen) {
            const bool printed = co_await std::move(*kitchen);
            allPrinted = printed && allPrinted;
        }
        if (bar) {
            const bool printed = co_await std::move(*bar);
            allPrinted = printed && allPrinted;
        }
        co_return allPrinted;
    } catch (...) {
        Log::line(kitchenSlipPrintingComponent, QStringLiteral("❌ Kitchen print error: ") + exceptionText(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<QString> cancellationStaffName(AppServices &services) {
    try {
        const CurrentStaff staff = co_await services.currentStaff().read();
        if (staff)
            co_return staff->fullName();
    } catch (...) {
    }
    co_return QStringLiteral("POS User");
}

QCoro::Task<bool> printCombinedCancellation(AppServices &services, QString branchId, QList<LocalCartItem> cancelled,
                                            SlipContext context) {
    if (cancelled.isEmpty())
        co_return true;
    try {
        const POSSettings settings = co_await services.posSettingsService().loadSettings(branchId);
        const CatalogDataProvider::Value catalogue = co_await catalogueOrNone(services);
        context.staffName = co_await cancellationStaffName(services);
        const KitchenSendRules::StationSlips slips = KitchenSendRules::splitByStation(
            cancelled, catalogue.get(), [](const LocalCartItem &line) { return line.quantity; }, true);
        bool allPrinted = true;
        if (!slips.kitchen.isEmpty() && settings.kitchenPrinter)
            allPrinted = co_await printOnNetworkPrinter(services, *settings.kitchenPrinter, slips.kitchen, context,
                                                        KitchenSendRules::kitchenCancellationTitle);
        if (!slips.bar.isEmpty() && settings.barPrinter) {
            // A statement of its own: GCC 12 loses frames awaited inside && or ||.
            const bool printed = co_await printOnNetworkPrinter(services, *settings.barPrinter, slips.bar, context,
                                                                KitchenSendRules::barCancellationTitle);
            allPrinted = printed && allPrinted;
        }
        co_return allPrinted;
    } catch (...) {
        Log::line(kitchenSlipPrintingComponent, QStringLiteral("❌ Cancellation print error: ") + exceptionText(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<> printFullCancellation(AppServices &services, QString branchId, QList<LocalCartItem> lines,
                                    SlipContext context) {
    try {
        const POSSettings settings = co_await services.posSettingsService().loadSettings(branchId);
        const CatalogDataProvider::Value catalogue = co_await catalogueOrNone(services);
        context.staffName = co_await cancellationStaffName(services);
        const KitchenSendRules::StationSlips slips = KitchenSendRules::splitByStation(
            lines, catalogue.get(), [](const LocalCartItem &line) { return line.printedUnits(); }, true);
        const std::optional<PrinterInfo> kitchenTarget = settings.kitchenPrinter ? settings.kitchenPrinter : settings.barPrinter;
        const std::optional<PrinterInfo> barTarget = settings.barPrinter ? settings.barPrinter : settings.kitchenPrinter;
        if (!slips.kitchen.isEmpty() && kitchenTarget)
            co_await printViaSelectedPrinter(services, BackendPrinterValues::fromPrinterInfo(*kitchenTarget), slips.kitchen,
                                             context, KitchenSendRules::kitchenCancellationTitle);
        if (!slips.bar.isEmpty() && barTarget)
            co_await printViaSelectedPrinter(services, BackendPrinterValues::fromPrinterInfo(*barTarget), slips.bar,
                                             context, KitchenSendRules::barCancellationTitle);
    } catch (...) {
        Log::line(kitchenSlipPrintingComponent, QStringLiteral("❌ Full cancellation print error: ") + exceptionText(std::current_exception()));
    }
}

} // namespace KitchenSlipPrinting
