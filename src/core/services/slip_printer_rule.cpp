#include "core/services/slip_printer_rule.h"

#include "core/services/printer_preference_keys.h"
#include "core/services/printer_selection_service.h"

namespace SlipPrinterRule {

bool DevicePrinterSettings::ownNetworkPrinterTakesSlips() const {
    return !useBackend && localHandlesKitchenAndBar && connectionType == PrinterConnectionType::network;
}

SlipDestination slipDestination(SlipRoad road, const DevicePrinterSettings &device) {
    switch (road) {
    case SlipRoad::orderScreen:
        // Under the branch's printer settings the selection's network printer is the station's
        // printer too, so the switch changes nothing there.
        return device.localHandlesKitchenAndBar ? SlipDestination::stationChoice : SlipDestination::stationPrinter;
    case SlipRoad::preOrder:
        // Printed with nobody at the till: only a network printer, never a device's Windows or
        // Bluetooth printer.
        return device.ownNetworkPrinterTakesSlips() ? SlipDestination::deviceNetworkPrinter
                                                    : SlipDestination::stationPrinter;
    case SlipRoad::qrOrder:
        return device.ownNetworkPrinterTakesSlips() ? SlipDestination::deviceNetworkPrinter
                                                    : SlipDestination::branchPrinter;
    case SlipRoad::combinedCancellation:
        // Straight to the printers the POS settings name, whatever the device's own printer is.
        return SlipDestination::stationPrinter;
    case SlipRoad::fullCancellation:
        // The order screen's printer choice.
        return slipDestination(SlipRoad::orderScreen, device);
    }
    return SlipDestination::stationPrinter;
}

QCoro::Task<DevicePrinterSettings> readDevicePrinterSettings(PrinterSelectionService &selection) {
    DevicePrinterSettings device;
    device.useBackend = co_await selection.useBackend();
    device.connectionType = co_await selection.connectionType();
    device.localHandlesKitchenAndBar = co_await selection.localHandlesKitchenAndBar();
    co_return device;
}

} // namespace SlipPrinterRule
