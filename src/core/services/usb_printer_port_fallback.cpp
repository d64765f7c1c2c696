// The last resort when the spooler fails: copy the job file byte for byte onto the printer's
// USB port with the command processor.
#include "core/services/usb_printer_service.h"

#include "core/platform/console_text.h"
#include "core/platform/process_runner.h"
#include "core/services/printing/windows_printer_lookup.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString usbPrinterPortFallbackComponent = QStringLiteral("UsbPrinter");

// The command processor parses its command line itself (& | < > ^ % ( ) " and "/" switches),
// so only names made of letters, digits, "_" and "-" go near it: such a name cannot be read
// as anything but a name.
bool isPlainName(const QString &text) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(text).hasMatch();
}

bool isPlainFileName(const QString &text) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,100}\\.bin$"));
    return plain.match(text).hasMatch();
}

} // namespace

QCoro::Task<bool> UsbPrinterService::_printToPortDirectly(ProcessRunner &runner, QString printerName,
                                                          QString jobFile) {
    try {
        ProcessRequest lookup;
        lookup.program = QStringLiteral("powershell");
        lookup.arguments = {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                            WindowsPrinterLookup::portNameScript()};
        lookup.environment.insert(WindowsPrinterLookup::nameVariable, printerName);
        const ProcessResult found = co_await runner.run(lookup);
        if (found.exitCode != 0) {
            Log::line(usbPrinterPortFallbackComponent, QStringLiteral("Could not get port name"));
            co_return false;
        }
        const QString portName = decodeConsoleText(found.standardOutput).trimmed();
        Log::line(usbPrinterPortFallbackComponent, QStringLiteral("Port name: %1").arg(portName));
        if (!portName.toUpper().startsWith(QLatin1String("USB"))) {
            Log::line(usbPrinterPortFallbackComponent, QStringLiteral("Not a USB port, skipping direct write"));
            co_return false;
        }

        // The job file travels as a bare file name with its directory as the working directory,
        // so the user's temporary path (which may hold spaces, "&" or "%") is never parsed.
        const QFileInfo job(jobFile);
        if (!isPlainName(portName) || !isPlainFileName(job.fileName())) {
            Log::line(usbPrinterPortFallbackComponent, QStringLiteral("❌ Port name not usable for a direct copy: %1").arg(portName));
            co_return false;
        }
        ProcessRequest copy;
        copy.program = QStringLiteral("cmd");
        copy.arguments = {QStringLiteral("/c"), QStringLiteral("copy"), QStringLiteral("/b"), job.fileName(),
                          portName};
        copy.workingDirectory = job.absolutePath();
        const ProcessResult copied = co_await runner.run(copy);
        if (copied.exitCode != 0) {
            Log::line(usbPrinterPortFallbackComponent, QStringLiteral("❌ Direct copy failed: %1").arg(decodeConsoleText(copied.standardError)));
            co_return false;
        }
        Log::line(usbPrinterPortFallbackComponent, QStringLiteral("✅ Direct copy to port successful"));
        co_return true;
    } catch (const std::exception &error) {
        Log::line(usbPrinterPortFallbackComponent, QStringLiteral("❌ Direct port write error: %1").arg(exceptionText(error)));
        co_return false;
    }
}
