/*
 * Decides which printer takes a job by combining the cached printer preferences with the state of
 * the printer services. Each kind has its own question, and those for USB, Bluetooth and network
 * printers compare the saved connection type with their own kind before offering a local printer.
 * The USB and Bluetooth questions may also try to reconnect, so they can take time and, for USB,
 * change shared state: the connection state and the stored backend setting. The network question
 * is the only one that uses the address, model and port its caller got from the backend.
 */
#include "core/services/printer_selection_service.h"

#include "core/services/bluetooth_printer_service.h"
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/printer_preference_writers.h"
#include "core/services/printer_preferences.h"
#include "core/services/printing_context.h"
#include "core/services/usb_printer_reconnect.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QCoroTimer>
#include <QTimer>

namespace {

const QString printerSelectionServiceComponent = QStringLiteral("PrinterSelection");

} // namespace

// Goes through the provider and not the store, so a value saved during the run is seen here only
// after the provider is invalidated.
QCoro::Task<bool> PrinterSelectionService::useBackend() {
    co_return co_await _printing.printerPreferences().useBackendPrinterSettingsProvider().read();
}

QCoro::Task<QString> PrinterSelectionService::connectionType() {
    co_return co_await _printing.printerPreferences().savedPrinterConnectionTypeProvider().read();
}

QCoro::Task<bool> PrinterSelectionService::localHandlesKitchenAndBar() {
    co_return co_await _printing.printerPreferences().localPrinterHandlesKitchenBarProvider().read();
}

QCoro::Task<SunmiPrinterService *> PrinterSelectionService::getSunmiIfSelected() { co_return nullptr; }

// Drops the reason and the printer name from selectUsb: null stands both for a USB printer that is
// not selected and for one that could not be reached.
QCoro::Task<UsbPrinterService *> PrinterSelectionService::getUsbIfSelected() {
    QCoro::Task<UsbSelection> selecting = selectUsb();
    const UsbSelection selected = co_await std::move(selecting);
    co_return selected.service;
}

QCoro::Task<PrinterSelectionService::UsbSelection> PrinterSelectionService::selectUsb() {
    PrinterPreferences &preferences = _printing.printerPreferences();
    const std::optional<QString> saved = co_await preferences.savedUsbPrinterDeviceProvider().read();
    const QString type = co_await connectionType();
    const bool backend = co_await useBackend();
    const QString savedName = saved.value_or(QString());
    const bool hasSavedName = !savedName.isEmpty();
    // The type must be USB in every case. With the backend setting on, a saved name is needed as
    // well: on with a name goes on, on without one ends here. With the setting off, a missing name
    // still gets past this test, so that a service already connected can be used.
    if ((backend && !hasSavedName) || type != PrinterConnectionType::usb)
        co_return UsbSelection{};

    UsbPrinterService &service = _printing.usbPrinterService();
    if (service.isConnected())
        co_return UsbSelection{&service};
    // Without a name there is nothing to reconnect to, so only the live connection above could
    // have counted.
    if (!hasSavedName)
        co_return UsbSelection{};

    // The reconnect's scan says why it could list no printer at all (scanProblem).
    const auto outOfReach = [&service, &savedName] { return UsbSelection{nullptr, service.scanProblem(), savedName}; };
    Log::line(printerSelectionServiceComponent, QStringLiteral("USB printer not connected, attempting auto-reconnect to: ") + savedName);
    try {
        // The process-wide service lives for the whole run, longer than any job.
        QCoro::Task<bool> reconnecting = reconnectUsbPrinter(service, savedName);
        const bool reconnected = co_await std::move(reconnecting);
        if (!reconnected) {
            Log::line(printerSelectionServiceComponent, QStringLiteral("❌ Auto-reconnect failed for: ") + savedName);
            // The result is built only now because scanProblem has to be read after the
            // reconnect's scan. The service pointer is null, and the name tells the caller which
            // printer was meant.
            co_return outOfReach();
        }
        Log::line(printerSelectionServiceComponent, QStringLiteral("✅ Auto-reconnected to USB printer: ") + savedName);
        // Makes the connection state show the reconnected printer under its saved name, since the
        // reconnect itself returns only a bool.
        _printing.connectionState().setUsbPrinter(true, savedName);
        // The provider keeps its value until someone invalidates it; only the store changes.
        saveUseBackendPrinterSettings(_printing.preferences(), false);
        Log::line(printerSelectionServiceComponent, QStringLiteral("Set use_backend_printer_settings to false"));
        co_return UsbSelection{&service};
    } catch (const std::exception &error) {
        Log::line(printerSelectionServiceComponent, QStringLiteral("❌ Auto-reconnect error: ") + exceptionText(error));
        // An exception ends like a failed reconnect, so the caller gets a result to act on and the
        // job is not broken off here.
        co_return outOfReach();
    }
}

// Walks through the same steps as the USB question, but the scan is only an attempt: each path
// returns null. When a Bluetooth printer is selected and named, a job therefore waits for the scan
// before it moves on to another printer.
QCoro::Task<BluetoothPrinterService *> PrinterSelectionService::getBluetoothIfSelected() {
    const bool backend = co_await useBackend();
    const QString type = co_await connectionType();
    // Stricter than the USB test: with the backend setting on, a saved Bluetooth name makes no
    // difference.
    if (backend || type != PrinterConnectionType::bluetooth)
        co_return nullptr;
    BluetoothPrinterService &service = _printing.bluetoothPrinterService();
    const QString savedName =
        (co_await _printing.printerPreferences().savedBluetoothPrinterNameProvider().read()).value_or(QString());
    if (savedName.isEmpty())
        co_return nullptr;
    Log::line(printerSelectionServiceComponent, QStringLiteral("Bluetooth printer not connected, attempting auto-reconnect to: ") + savedName);
    try {
        co_await service.startScan();
        QTimer wait;
        wait.setSingleShot(true);
        // Gives the scan _bluetoothScanWait, 2000 ms, to find the printer. Awaiting the timer
        // suspends this coroutine and leaves the event loop running, so the scan's signals can
        // still be delivered.
        wait.start(_bluetoothScanWait);
        co_await wait;
        Log::line(printerSelectionServiceComponent, QStringLiteral("Bluetooth auto-reconnect attempted, check service for connection status"));
    } catch (const std::exception &error) {
        // A scan that throws is only logged, and the job goes on as if nothing had been found.
        Log::line(printerSelectionServiceComponent, QStringLiteral("❌ Bluetooth auto-reconnect error: ") + exceptionText(error));
    }
    co_return nullptr;
}

// The three arguments count only while the backend setting is on; with it off they are ignored and
// address, port and model come from the device's preferences.
QCoro::Task<std::optional<SelectedNetworkPrinter>>
PrinterSelectionService::getNetworkPrinter(std::optional<QString> backendIp, std::optional<QString> backendModel,
                                           int backendPort) {
    PrinterPreferences &preferences = _printing.printerPreferences();
    const bool backend = co_await useBackend();
    if (backend) {
        // There is no fall back to the local printer: with the setting on and no backend address
        // the answer is none, even if the device has an address of its own stored.
        if (!backendIp || backendIp->isEmpty())
            co_return std::nullopt;
        co_return SelectedNetworkPrinter{*backendIp, backendPort,
                                         printerModelFromStorageValue(backendModel)};
    }
    const QString type = co_await connectionType();
    // A USB or Bluetooth station gets none here, although an address from an earlier network setup
    // may still be stored.
    if (type != PrinterConnectionType::network)
        co_return std::nullopt;
    const std::optional<QString> address = co_await preferences.printerIpProvider().read();
    const int port = co_await preferences.printerPortProvider().read();
    if (!address || address->isEmpty())
        co_return std::nullopt;
    const PrinterModel model = co_await preferences.printerModelProvider().read();
    co_return SelectedNetworkPrinter{*address, port, model};
}
