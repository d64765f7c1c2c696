// Finding the installed printers and checking that one is still known to the system.
#include "core/services/usb_printer_service.h"

#include "core/platform/console_text.h"
#include "core/platform/process_runner.h"
#include "core/services/printing/cups_job_status.h"
#include "core/services/printing/windows_printer_lookup.h"
#include "core/utils/exception_text.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"

#include <QPointer>

namespace {

const QString usbPrinterDiscoveryComponent = QStringLiteral("UsbPrinter");

// The command travels as one argument that PowerShell parses as script, so only fixed text belongs
// in it; _connectWindows passes the printer name through the environment instead. -NoProfile keeps
// a user's profile script from adding output that would end up in the parsed text.
ProcessRequest powershell(const QString &command) {
    ProcessRequest request;
    request.program = QStringLiteral("powershell");
    request.arguments = {QStringLiteral("-NoProfile"), QStringLiteral("-Command"), command};
    return request;
}

// Every queue with its device: "device for <queue>: <device URI>". CUPS tools answer in the
// user's language unless told otherwise; the parser reads English.
ProcessRequest lpstatDevices() {
    ProcessRequest request;
    request.program = QStringLiteral("lpstat");
    request.arguments = QStringList{QStringLiteral("-v")};
    request.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return request;
}

void logFound(const QList<UsbPrinterDevice> &devices) {
    Log::line(usbPrinterDiscoveryComponent, QStringLiteral("Found %1 Windows printers").arg(devices.size()));
    for (const UsbPrinterDevice &device : devices)
        Log::line(usbPrinterDiscoveryComponent, QStringLiteral("  - %1 (Port: %2)").arg(device.name, device.portName));
}

} // namespace

// Runs the platform's listing tool and answers an empty list both when nothing is installed and
// when the scan fails. Only a listing tool that could not be started under CUPS also leaves a text
// in _scanProblem, which lets a caller tell the two apart.
QCoro::Task<QList<UsbPrinterDevice>> UsbPrinterService::scanForPrinters() {
    // Taken before the first co_await, because the service may be destroyed while the tool runs.
    // After that only these locals are used, and members only through the guarded pointer; the
    // runner has no such guard and must outlive the scan.
    const PrinterPlatform platform = _platform;
    ProcessRunner &runner = _runner;
    const QPointer<UsbPrinterService> self(this);
    // Cleared at the start of each scan, otherwise the text of an earlier failure would still
    // stand after a scan that worked.
    _scanProblem.clear();
    try {
        if (platform == PrinterPlatform::Windows) {
            Log::line(usbPrinterDiscoveryComponent, QStringLiteral("Scanning on windows..."));
            co_return co_await _scanWindowsPrinters(runner);
        }
        Log::line(usbPrinterDiscoveryComponent, QStringLiteral("Scanning on linux..."));
        co_return co_await _scanCupsPrinters(runner, false);
    } catch (const ProcessNotStarted &error) {
        // Without the CUPS client tools no queue can be listed: staff are told what to install,
        // not that there is no printer.
        Log::line(usbPrinterDiscoveryComponent, QStringLiteral("Scan error: %1").arg(exceptionText(error)));
        // The pointer is null once the service is gone; the empty list is still returned then,
        // just without a text.
        if (self && platform == PrinterPlatform::Cups)
            self->_scanProblem = CupsJobStatus::missingToolText(QStringLiteral("lpstat"));
        co_return QList<UsbPrinterDevice>{};
    } catch (const std::exception &error) {
        Log::line(usbPrinterDiscoveryComponent, QStringLiteral("Scan error: %1").arg(exceptionText(error)));
        co_return QList<UsbPrinterDevice>{};
    }
}

// Asks Get-Printer for JSON and turns to wmic only when PowerShell ran and ended with a nonzero
// exit code. An exception, for example from JSON that does not parse, is logged and gives an empty
// list without that second attempt.
QCoro::Task<QList<UsbPrinterDevice>> UsbPrinterService::_scanWindowsPrinters(ProcessRunner &runner) {
    QList<UsbPrinterDevice> devices;
    try {
        const ProcessResult result = co_await runner.run(powershell(QStringLiteral(
            "Get-Printer | Select-Object -Property Name,PortName,DriverName,PrinterStatus | ConvertTo-Json -Compress")));
        if (result.exitCode != 0) {
            Log::line(usbPrinterDiscoveryComponent, QStringLiteral("PowerShell error: %1").arg(decodeConsoleText(result.standardError)));
            co_return co_await _scanWindowsPrintersWmic(runner);
        }
        // Trimmed because the first character decides below how the JSON is read.
        const QString output = decodeConsoleText(result.standardOutput).trimmed();
        if (output.isEmpty() || output == QLatin1String("null"))
            co_return devices;

        // ConvertTo-Json writes several printers as an array but a single one as a bare object.
        // Wrapping the object, so that {"Name":"Bar"} becomes [{"Name":"Bar"}], lets one loop
        // serve both shapes.
        Json printers;
        if (output.startsWith(QLatin1Char('[')))
            printers = JsonText::parse(output.toUtf8());
        else if (output.startsWith(QLatin1Char('{')))
            printers = Json::array({JsonText::parse(output.toUtf8())}); // exactly one printer installed
        else
            co_return devices;
        if (!printers.is_array())
            co_return devices;

        for (const Json &printer : printers) {
            const JsonReader reader(printer, QStringLiteral("printer"));
            const QString name = reader.optionalString(QStringLiteral("Name"));
            const QString portName = reader.optionalString(QStringLiteral("PortName"));
            if (_isVirtualPrinter(name, portName))
                continue;
            devices.append({name, reader.optionalString(QStringLiteral("DriverName")), portName});
        }
        logFound(devices);
        co_return devices;
    } catch (const std::exception &error) {
        Log::line(usbPrinterDiscoveryComponent, QStringLiteral("Windows scan error: %1").arg(exceptionText(error)));
        co_return QList<UsbPrinterDevice>{};
    }
}

QCoro::Task<QList<UsbPrinterDevice>> UsbPrinterService::_scanWindowsPrintersWmic(ProcessRunner &runner) {
    QList<UsbPrinterDevice> devices;
    try {
        ProcessRequest request;
        request.program = QStringLiteral("wmic");
        request.arguments = {QStringLiteral("printer"), QStringLiteral("get"),
                             QStringLiteral("Name,PortName,DriverName"), QStringLiteral("/format:csv")};
        const ProcessResult result = co_await runner.run(request);
        if (result.exitCode != 0)
            co_return devices;

        const QStringList lines = decodeConsoleText(result.standardOutput).split(QLatin1Char('\n'));
        for (const QString &rawLine : lines) {
            // Splitting at the line feed leaves carriage returns behind; without trimming, blank
            // lines would not count as empty and the last column, the port, would end in one.
            const QString line = rawLine.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1String("Node")))
                continue;
            // WMIC's own column order: node, driver name, name, port name.
            const QStringList fields = line.split(QLatin1Char(','));
            if (fields.size() < 4)
                continue;
            // The device takes name, driver, port, which is not the column order:
            // "PC1,DriverA,Bar,USB001" gives name Bar from field 2, driver DriverA from field 1
            // and port USB001 from field 3.
            const UsbPrinterDevice device{fields.at(2), fields.at(1), fields.at(3)};
            if (!_isVirtualPrinter(device.name, device.portName))
                devices.append(device);
        }
        co_return devices;
    } catch (const std::exception &error) {
        Log::line(usbPrinterDiscoveryComponent, QStringLiteral("wmic error: %1").arg(exceptionText(error)));
        co_return QList<UsbPrinterDevice>{};
    }
}

// With withVirtual false this is the list offered by a scan; with true it is the complete list
// _connectCups searches, and it is not logged. It catches nothing itself: an lpstat that cannot be
// started reaches the caller as an exception, which scanForPrinters relies on for its message.
QCoro::Task<QList<UsbPrinterDevice>> UsbPrinterService::_scanCupsPrinters(ProcessRunner &runner,
                                                                          bool withVirtual) {
    const ProcessResult result = co_await runner.run(lpstatDevices());
    QList<UsbPrinterDevice> devices;
    if (result.exitCode != 0) {
        // Also the answer of a system without any queue.
        Log::line(usbPrinterDiscoveryComponent, QStringLiteral("lpstat: %1").arg(decodeConsoleText(result.standardError).trimmed()));
        co_return devices;
    }
    const QString prefix = QStringLiteral("device for ");
    const QString separator = QStringLiteral(": ");
    for (const QString &rawLine : decodeConsoleText(result.standardOutput).split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (!line.startsWith(prefix))
            continue;
        const qsizetype end = line.indexOf(separator, prefix.size());
        if (end < 0)
            continue;
        // The driver stays empty, since lpstat -v names only the queue and its device.
        const UsbPrinterDevice device{line.mid(prefix.size(), end - prefix.size()), QString(),
                                      line.mid(end + separator.size())};
        if (withVirtual || !_isVirtualPrinter(device.name, device.portName))
            devices.append(device);
    }
    if (!withVirtual)
        logFound(devices);
    co_return devices;
}

bool UsbPrinterService::_isVirtualPrinter(const QString &name, const QString &portName) {
    const QString lowerName = name.toLower();
    const QString lowerPort = portName.toLower();
    static const QStringList virtualNames = {QStringLiteral("pdf"), QStringLiteral("onenote"),
                                             QStringLiteral("xps"), QStringLiteral("fax"),
                                             QStringLiteral("microsoft print")};
    for (const QString &marker : virtualNames) {
        if (lowerName.contains(marker))
            return true;
    }
    return lowerPort.contains(QLatin1String("nul:")) || lowerPort.startsWith(QLatin1String("file:"));
}

// The name is taken by value because the coroutine still needs it for the log line after the tool
// has finished.
QCoro::Task<bool> UsbPrinterService::_connectWindows(ProcessRunner &runner, QString printerName) {
    try {
        ProcessRequest request = powershell(WindowsPrinterLookup::statusScript());
        // As an environment variable the name stays plain data for the script, so quotes or a
        // dollar sign in it are not parsed as PowerShell.
        request.environment.insert(WindowsPrinterLookup::nameVariable, printerName);
        const ProcessResult result = co_await runner.run(request);
        if (result.exitCode != 0) {
            Log::line(usbPrinterDiscoveryComponent, QStringLiteral("❌ Printer \"%1\" not found").arg(printerName));
            co_return false;
        }
        // Any printer the system knows counts as ready; its status is not examined.
        co_return true;
    } catch (const std::exception &error) {
        Log::line(usbPrinterDiscoveryComponent, QStringLiteral("❌ Windows connect error: %1").arg(exceptionText(error)));
        co_return false;
    }
}

// Lists with virtual queues included, so a queue that the scan hides can still be connected by its
// name. The comparison is exact, including case: "bar" does not find "Bar". A failed lpstat gives
// an empty list and therefore ends as not found.
QCoro::Task<bool> UsbPrinterService::_connectCups(ProcessRunner &runner, QString printerName) {
    // The name is compared with the listed queues, never handed to a tool.
    const QList<UsbPrinterDevice> queues = co_await _scanCupsPrinters(runner, true);
    for (const UsbPrinterDevice &queue : queues) {
        if (queue.name == printerName)
            co_return true;
    }
    Log::line(usbPrinterDiscoveryComponent, QStringLiteral("❌ Printer \"%1\" not found").arg(printerName));
    co_return false;
}
