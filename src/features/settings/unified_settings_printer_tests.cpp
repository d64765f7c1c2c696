/*
 * Runs the printer tab's tests as coroutines and reports each outcome as a toast. The public
 * methods only start a task; the coroutine behind it checks its preconditions, picks the target,
 * awaits the output and then shows the result. Both demo receipt tests meet in _runTestDruck,
 * while the USB and Bluetooth tests print through the services the screen holds. The print tests
 * share _isTesting as their gate; the drawer kick neither checks nor sets it. The screen can be
 * destroyed during a co_await, so its members are used afterwards only once a QPointer has shown
 * that it still exists.
 */
#include "features/settings/unified_settings_screen_state.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/message_center.h"
#include "core/services/bluetooth_printer_service.h"
#include "core/services/document_printing.h"
#include "core/services/print_output.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/printer_provider.h"
#include "core/services/printer_service.h"
#include "core/services/unified_printer_service.h"
#include "core/services/usb_printer_service.h"
#include "features/settings/demo_receipt.h"
#include "features/settings/settings_colors.h"
#include "features/settings/settings_view_model.h"

#include <QPointer>

// The printer tests of the printer tab: the demo receipt on the branch's printer or on the
// typed network printer, the test pages of the screen's USB and Bluetooth services, and the
// drawer kick. One test runs at a time; a test that outlives the screen finishes its print and
// shows nothing.

namespace {
const QString unifiedSettingsPrinterTestsComponent = QStringLiteral("Settings");
} // namespace

// A QCoro task runs at once up to its first suspension, so _isTesting is already set when this
// call returns. A second click therefore finds the gate closed; an await placed before
// setTesting(true) would open a gap.
void UnifiedSettingsScreenState::testBackendPrinter() {
    if (!_isTesting)
        runTask(_testBackendPrinter(), unifiedSettingsPrinterTestsComponent);
}
void UnifiedSettingsScreenState::testPrinter() {
    if (!_isTesting)
        runTask(_testPrinter(), unifiedSettingsPrinterTestsComponent);
}
void UnifiedSettingsScreenState::testCashDrawer() { runTask(_testCashDrawer(), unifiedSettingsPrinterTestsComponent); }
void UnifiedSettingsScreenState::testUsbPrinter() {
    if (!_isTesting)
        runTask(_testUsbPrinter(), unifiedSettingsPrinterTestsComponent);
}
void UnifiedSettingsScreenState::testBluetoothPrinter() {
    if (!_isTesting)
        runTask(_testBluetoothPrinter(), unifiedSettingsPrinterTestsComponent);
}

void UnifiedSettingsScreenState::setTesting(bool testing) {
    // Setting the same value again emits nothing. This makes nesting harmless: _testBackendPrinter
    // sets the flag and _runTestDruck sets it once more, yet changed() fires only for the first.
    if (_isTesting == testing)
        return;
    _isTesting = testing;
    emit changed();
}

// The service is taken by value so that it lives in the coroutine's frame for the whole print; a
// reference to the caller's temporary could dangle after the first suspension.
QCoro::Task<bool> UnifiedSettingsScreenState::_printDemoReceipt(PrinterService service) {
    // The clock is read before the co_await, and nothing after it touches the screen, so the print
    // can finish even when the screen is gone.
    const CustomerReceipt receipt = DemoReceipt::receipt(services().clock().now());
    const bool printed = co_await service.printReceipt(receipt);
    co_return printed;
}

QCoro::Task<> UnifiedSettingsScreenState::_runTestDruck(PrinterService service, QString label) {
    // The coroutine does not keep the screen alive. The QPointer turns null when the object is
    // destroyed, which is why it is tested before members are used again.
    QPointer<UnifiedSettingsScreenState> self(this);
    setTesting(true);
    try {
        const bool printed = co_await _printDemoReceipt(std::move(service));
        // A print that returns false and one that throws are reported differently: false asks the
        // user to check the connection, an exception shows its own text below.
        if (self && isShown()) {
            if (printed)
                showToast(QStringLiteral("✅ Test-Druck erfolgreich (") + label + QLatin1Char(')'),
                          SettingsColors::green);
            else
                showToast(QStringLiteral("❌ Druckfehler (") + label + QStringLiteral(") — Verbindung prüfen"),
                          SettingsColors::red);
        }
    } catch (...) {
        if (self)
            _showError(QStringLiteral("Test-Fehler (") + label + QStringLiteral("): ") +
                       caughtErrorText(std::current_exception()));
    }
    // Stands after the try block because the catch swallows the exception; success, a failed print
    // and an error all arrive here.
    if (self && isShown())
        setTesting(false);
}

QCoro::Task<> UnifiedSettingsScreenState::_testBackendPrinter() {
    if (!isBound())
        co_return;
    const std::optional<QString> branchId = selectedBranchId();
    // Checked before the flag is set, so this early exit has nothing to reset.
    if (!branchId) {
        _showError(QStringLiteral("Kein Standort ausgewählt"));
        co_return;
    }
    QPointer<UnifiedSettingsScreenState> self(this);
    AppServices &app = services();
    setTesting(true);
    try {
        // The branch id is a local copy, so choosing another branch while the details load does
        // not redirect this test. A failed load ends in the catch below.
        const std::optional<Json> details = co_await app.printerProviders().branchDetailsProvider().read(*branchId);
        if (!self)
            co_return;
        const std::optional<SettingsViewModel::BackendPrinter> printer = SettingsViewModel::backendPrinterOf(details);
        // Only the address is indispensable. A missing port has already become 9100, and a missing
        // model is left to printerModelFromStorageValue.
        if (!printer || !printer->ipAddress) {
            _showError(QStringLiteral("Im ausgewählten Standort ist kein Drucker konfiguriert"));
        } else {
            // _runTestDruck handles print exceptions itself, so a failing print is reported once;
            // the catch below is left with errors from loading the details or building the
            // service.
            co_await _runTestDruck(PrinterService(app.networkPrinting(), *printer->ipAddress, printer->port,
                                                  printerModelFromStorageValue(printer->model)),
                                   QStringLiteral("Standort"));
        }
    } catch (...) {
        if (self)
            _showError(QStringLiteral("Test-Fehler (Standort): ") + caughtErrorText(std::current_exception()));
    }
    // Needed for the paths that never reach _runTestDruck, such as a branch without a printer.
    // After a print that has already cleared the flag, this call changes nothing.
    if (self && isShown())
        setTesting(false);
}

QCoro::Task<> UnifiedSettingsScreenState::_testPrinter() {
    if (!isBound())
        co_return;
    // Address, port and model are taken from the form before the first suspension, so typing
    // during the print does not affect it. The typed values are used as they stand, without having
    // to be stored first.
    const QString ip = _ipText.trimmed();
    if (ip.isEmpty()) {
        _showError(QStringLiteral("Bitte Drucker-IP eingeben"));
        co_return;
    }
    co_await _runTestDruck(PrinterService(services().networkPrinting(), ip, SettingsViewModel::testPort(_portText), _selectedModel),
                           QStringLiteral("Lokal"));
}

QCoro::Task<> UnifiedSettingsScreenState::_testCashDrawer() {
    if (!isBound())
        co_return;
    QPointer<UnifiedSettingsScreenState> self(this);
    // Copied before the first co_await, so the kick uses the pin that was selected when it was
    // started.
    const int pin = _cashDrawerPin;
    // Stays false when USB is chosen but no USB service exists, so that case is reported as a
    // drawer that could not be opened.
    bool opened = false;
    if (_connectionType == PrinterConnectionType::usb) {
        // The printer this screen connected; the facade's USB path would use the shared service,
        // which may hold another printer or none. The kick is an output of its own.
        if (_usbPrinterService) {
            // A named local, so the output stays alive in the coroutine's frame until the awaited
            // kick has ended.
            const PrintOutput kick(services().printing());
            opened = co_await _usbPrinterService->openCashDrawer(pin, kick.spooler());
        }
    } else {
        // The facade is new for each kick and knows no network printer until initNetworkPrinter is
        // called. With an empty address that call is skipped, and the result of openCashDrawer
        // decides the message.
        UnifiedPrinterService drawer{PrintOutput(services().printing())};
        if (_connectionType == PrinterConnectionType::network) {
            const QString ip = _ipText.trimmed();
            if (!ip.isEmpty())
                drawer.initNetworkPrinter(ip, SettingsViewModel::testPort(_portText));
        }
        opened = co_await drawer.openCashDrawer(pin);
    }
    // Only the message depends on the screen; the kick itself has already run by now.
    if (!self || !isShown())
        co_return;
    SnackBar snackBar;
    snackBar.text = opened ? QStringLiteral("✅ Kassenlade geöffnet")
                           : QStringLiteral("❌ Kassenlade konnte nicht geöffnet werden");
    snackBar.backgroundColor = opened ? SettingsColors::green : SettingsColors::red;
    snackBar.duration = std::chrono::milliseconds(2000);
    services().messages().showSnackBar(snackBar);
}

QCoro::Task<> UnifiedSettingsScreenState::_testUsbPrinter() {
    // Without a USB service the test ends silently, before the flag is set.
    if (!isBound() || !_usbPrinterService)
        co_return;
    QPointer<UnifiedSettingsScreenState> self(this);
    setTesting(true);
    try {
        // The test page is an output of its own; a page that did not print says why.
        const PrintOutput test(services().printing());
        const bool printed = co_await _usbPrinterService->printTest(test.spooler());
        if (self && isShown()) {
            // The verdict is read after the print has ended and separates two kinds of failure. If
            // the page may already be on paper, the toast is an orange warning, so the user looks
            // at the printer before trying again; otherwise it is red, with the reason added when
            // there is one.
            const SpoolerVerdict &verdict = test.verdict();
            if (printed)
                showToast(QStringLiteral("✅ USB Test-Druck erfolgreich!"), SettingsColors::green);
            else if (verdict.paper == SpoolerVerdict::Paper::maybePrinted)
                showToast(QStringLiteral("⚠️ ") + maybePrintedText(test.printer(), QStringLiteral("die Testseite")),
                          SettingsColors::orange);
            else
                showToast(QStringLiteral("❌ USB Druckfehler") +
                              (verdict.reason.isEmpty() ? QString() : QStringLiteral(": ") + verdict.reason),
                          SettingsColors::red);
        }
    } catch (...) {
        if (self)
            _showError(QStringLiteral("USB Test-Fehler: ") + caughtErrorText(std::current_exception()));
    }
    // Reached after the toast as well as after a caught exception, so both reopen the gate for the
    // next test.
    if (self && isShown())
        setTesting(false);
}

QCoro::Task<> UnifiedSettingsScreenState::_testBluetoothPrinter() {
    if (!isBound() || !_bluetoothPrinterService)
        co_return;
    QPointer<UnifiedSettingsScreenState> self(this);
    // The copied shared_ptr keeps the service alive through the co_await, even if the screen is
    // destroyed or replaces its own pointer in the meantime.
    const std::shared_ptr<BluetoothPrinterService> bluetooth = _bluetoothPrinterService;
    setTesting(true);
    try {
        // This print reports only true or false, so the failure toast cannot give a reason;
        // details appear only when an exception is thrown.
        const bool printed = co_await bluetooth->printTest();
        if (self && isShown()) {
            if (printed)
                showToast(QStringLiteral("✅ Bluetooth Test-Druck erfolgreich!"), SettingsColors::green);
            else
                showToast(QStringLiteral("❌ Bluetooth Druckfehler"), SettingsColors::red);
        }
    } catch (...) {
        if (self)
            _showError(QStringLiteral("Bluetooth Test-Fehler: ") + caughtErrorText(std::current_exception()));
    }
    if (self && isShown())
        setTesting(false);
}
