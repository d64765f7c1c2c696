#pragma once

#include "core/services/printing/printer_model.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

class PrintingContext;
class BluetoothPrinterService;
class SunmiPrinterService;
class UsbPrinterService;

// The network printer that takes a job: address, port and the model whose layout it gets.
struct SelectedNetworkPrinter {
    QString ipAddress;
    int port = 9100;
    PrinterModel model = PrinterModel::tmM30;
    bool operator==(const SelectedNetworkPrinter &) const = default;
};

// Answers, for one print job, which printer of each kind would take it. It keeps nothing of its
// own: every question reads the printer preferences anew (they cache their values for the run).
// No question throws except when a preference cannot be read; a failure means none.
class PrinterSelectionService {
public:
    explicit PrinterSelectionService(PrintingContext &printing) : _printing(printing) {}

    QCoro::Task<bool> useBackend();
    QCoro::Task<QString> connectionType();
    QCoro::Task<bool> localHandlesKitchenAndBar();

    // There is no built-in printer on this system: always none.
    QCoro::Task<SunmiPrinterService *> getSunmiIfSelected();
    // The process-wide Windows printer service when the station prints on a Windows printer,
    // reconnected to the saved printer first when it is not connected; otherwise none.
    QCoro::Task<UsbPrinterService *> getUsbIfSelected();
    // The same choice, and when the saved printer could not be reconnected for a reason the
    // system can name (the CUPS client tools missing), that reason in staff's words with the
    // printer's name: the station's printer is then out of reach, not missing.
    struct UsbSelection {
        UsbPrinterService *service = nullptr;
        QString unreachable{};
        QString printerName{};
    };
    QCoro::Task<UsbSelection> selectUsb();
    // Tries to find the saved Bluetooth printer, but a Bluetooth printer never counts as
    // connected: always none.
    QCoro::Task<BluetoothPrinterService *> getBluetoothIfSelected();
    QCoro::Task<std::optional<SelectedNetworkPrinter>> getNetworkPrinter(std::optional<QString> backendIp,
                                                                         std::optional<QString> backendModel,
                                                                         int backendPort);


private:
    PrintingContext &_printing;
    std::chrono::milliseconds _bluetoothScanWait{2000};
};
