#pragma once

#include <QCoroTask>
#include <QString>

class PrinterSelectionService;

// Where a kitchen or bar slip goes, by the road that prints it and the device's own printer
// settings. The switch "Lokaler Drucker druckt auch Küche & Theke" decides whether the device's
// own printer takes slips at all: off, every slip goes to the kitchen or bar printer the POS
// settings name, whatever kind the device's own printer is. Receipts, the drawer kick and the
// reports do not ask here: they keep the device's own printer.
namespace SlipPrinterRule {

// What the device's settings say, read once for a slip.
struct DevicePrinterSettings {
    bool useBackend = true;                // "Drucker aus Standort verwenden"
    QString connectionType;                // "network", "usb" or "bluetooth"
    bool localHandlesKitchenAndBar = true; // "Lokaler Drucker druckt auch Küche & Theke"

    // The device's own network printer under its own settings, allowed to print slips.
    bool ownNetworkPrinterTakesSlips() const;
};

// The road a slip comes from; every road that prints a kitchen or bar slip names its own.
enum class SlipRoad {
    orderScreen,          // send, pay step and way back of the order screen, the checkout after
                          // payment, and "Erneut drucken" of their slips
    preOrder,             // a due pre-order's slot, printed in the background
    qrOrder,              // a guest's QR order, printed by the table map
    combinedCancellation, // the combined STORNO slips of printed units taken off a table
    fullCancellation,     // the STORNO slips of "Stornieren", the whole cart of a seat
};

enum class SlipDestination {
    // The device's own printers first (built-in, Windows, Bluetooth), then the network printer
    // the printer selection gives for the station's printer: the device's own LAN printer under
    // its own settings, else the station's printer.
    stationChoice,
    // The kitchen or bar printer the POS settings name for the station.
    stationPrinter,
    // The network printer stored on the device.
    deviceNetworkPrinter,
    // The printer of the branch's details ("printer" of the branch).
    branchPrinter,
};

SlipDestination slipDestination(SlipRoad road, const DevicePrinterSettings &device);

QCoro::Task<DevicePrinterSettings> readDevicePrinterSettings(PrinterSelectionService &selection);

} // namespace SlipPrinterRule
