#include "core/services/printing/cups_raw_spooler.h"

#include "core/platform/console_text.h"
#include "core/platform/process_runner.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

namespace {
const QString cupsRawSpoolerComponent = QStringLiteral("UsbPrinter");
}

QCoro::Task<bool> CupsRawSpooler::printRaw(QString printerName, QByteArray bytes, QString jobFile) {
    Q_UNUSED(bytes); // lp reads the job file
    ProcessRequest request;
    request.program = QStringLiteral("lp");
    // "-d" takes the next argument as the queue name whatever it looks like; the job file is
    // an absolute path, so it can never be read as an option.
    request.arguments = {QStringLiteral("-d"), printerName, QStringLiteral("-o"), QStringLiteral("raw"),
                         jobFile};
    request.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    try {
        const ProcessResult result = co_await _runner.run(request);
        if (result.exitCode != 0) {
            Log::line(cupsRawSpoolerComponent, QStringLiteral("❌ lp failed: %1")
                                     .arg(decodeConsoleText(result.standardError).trimmed()));
            co_return false;
        }
        co_return true;
    } catch (const std::exception &error) {
        Log::line(cupsRawSpoolerComponent, QStringLiteral("❌ Native RAW print error: %1").arg(exceptionText(error)));
        co_return false;
    }
}
