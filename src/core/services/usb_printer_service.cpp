#include "core/services/usb_printer_service.h"

#include "core/platform/process_runner.h"
#include "core/services/printing/raw_spooler.h"
#include "core/services/printing/spooler_wait.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <memory>

namespace {

const QString usbPrinterServiceComponent = QStringLiteral("UsbPrinter");

QString firstBytesHex(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.left(50).toHex(' '));
}

// Each job gets a file of its own: the time in the name keeps files readable for a person
// looking at the temporary directory, the random part keeps two jobs of the same millisecond
// (kitchen and bar slips side by side) apart.
std::unique_ptr<QTemporaryFile> writeJobFile(const QString &directory, const QByteArray &bytes) {
    auto file = std::make_unique<QTemporaryFile>(
        QDir(directory).filePath(QStringLiteral("kelvarion_print_%1_XXXXXX.bin")
                                     .arg(QDateTime::currentMSecsSinceEpoch())));
    if (!file->open())
        throw std::runtime_error(
            QStringLiteral("job file could not be created: %1").arg(file->errorString()).toStdString());
    if (file->write(bytes) != bytes.size() || !file->flush())
        throw std::runtime_error(
            QStringLiteral("job file could not be written: %1").arg(file->errorString()).toStdString());
    file->close(); // stays on disk until removed; other programs may read it now
    return file;
}

QCoro::Task<> pause(std::chrono::milliseconds delay) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

} // namespace

UsbPrinterService::UsbPrinterService(ProcessRunner &runner, RawSpooler &spooler, PrinterPlatform platform,
                                     QObject *parent)
    : QObject(parent), _runner(runner), _spooler(spooler), _platform(platform),
      _jobFileDirectory(QDir::tempPath()) {}

QCoro::Task<bool> UsbPrinterService::connectToPrinter(UsbPrinterDevice device) {
    Log::line(usbPrinterServiceComponent, QStringLiteral("Connecting to %1...").arg(device.name));
    QPointer<UsbPrinterService> self(this);
    try {
        // Disconnect first, so that a failed connect leaves the instance unconnected.
        if (isConnected())
            co_await disconnectPrinter();
        // Not one conditional expression over both awaits: GCC 12 mishandles awaits in its arms.
        bool known = false;
        if (_platform == PrinterPlatform::Windows)
            known = co_await _connectWindows(_runner, device.name);
        else
            known = co_await _connectCups(_runner, device.name);
        if (!self || !known)
            co_return false;
        self->_connectedDevice = device;
        self->_connectedPrinterName = device.name;
        Log::line(usbPrinterServiceComponent, QStringLiteral("✅ Windows printer ready: %1").arg(device.name));
        co_return true;
    } catch (const std::exception &error) {
        Log::line(usbPrinterServiceComponent, QStringLiteral("❌ Connection error: %1").arg(exceptionText(error)));
        co_return false;
    }
}

QCoro::Task<> UsbPrinterService::disconnectPrinter() {
    clearConnection();
    Log::line(usbPrinterServiceComponent, QStringLiteral("Disconnected"));
    co_return;
}

void UsbPrinterService::clearConnection() {
    _connectedDevice.reset();
    _connectedPrinterName.reset();
}

QCoro::Task<bool> UsbPrinterService::printData(QByteArray bytes, std::shared_ptr<SpoolerWait> job) {
    if (!isConnected() || !_connectedPrinterName) {
        Log::line(usbPrinterServiceComponent, QStringLiteral("❌ No printer connected"));
        co_return false;
    }
    // The connection is read once; the job runs on with it whatever happens to the instance.
    job->setPrinter(*_connectedPrinterName);
    PrintJob printJob{&_runner, &_spooler, _platform, *_connectedPrinterName, _jobFileDirectory,
                      _jobFileRemovalDelay, std::move(job)};
    co_return co_await _printWindows(std::move(printJob), std::move(bytes));
}

QCoro::Task<bool> UsbPrinterService::_printWindows(PrintJob job, QByteArray bytes) {
    try {
        Log::line(usbPrinterServiceComponent, QStringLiteral("Sending %1 bytes...").arg(bytes.size()));
        Log::line(usbPrinterServiceComponent, QStringLiteral("First 50 bytes: %1").arg(firstBytesHex(bytes)));
        const std::unique_ptr<QTemporaryFile> jobFile = writeJobFile(job.jobFileDirectory, bytes);
        const QString jobPath = QDir::toNativeSeparators(jobFile->fileName());
        Log::line(usbPrinterServiceComponent, QStringLiteral("Temp file created: %1 (%2 bytes)")
                                 .arg(jobPath, QString::number(QFileInfo(jobFile->fileName()).size())));

        bool printed = false;
        std::exception_ptr failure;
        try {
            QCoro::Task<SpoolerVerdict> spooling = job.spooler->printRaw(job.printerName, bytes, jobPath, job.job);
            const SpoolerVerdict verdict = co_await std::move(spooling);
            job.job->setVerdict(verdict);
            printed = verdict.paper == SpoolerVerdict::Paper::printed;
            if (printed) {
                Log::line(usbPrinterServiceComponent, QStringLiteral("✅ Windows native RAW print successful"));
            } else if (job.platform != PrinterPlatform::Windows) {
                // A CUPS queue owns its device; there is no port to copy onto.
                Log::line(usbPrinterServiceComponent, verdict.paper == SpoolerVerdict::Paper::maybePrinted
                                                          ? QStringLiteral("⚠️ CUPS print may have printed")
                                                          : QStringLiteral("❌ CUPS print failed"));
            } else {
                Log::line(usbPrinterServiceComponent, QStringLiteral("Native RAW print failed, trying direct USB port fallback..."));
                printed = co_await _printToPortDirectly(*job.runner, job.printerName, jobPath);
                if (printed)
                    job.job->setVerdict(SpoolerVerdict::printed());
                Log::line(usbPrinterServiceComponent, printed ? QStringLiteral("✅ Direct port fallback successful")
                                             : QStringLiteral("❌ Windows print failed"));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The spooler or the copy may still be reading the file for a moment.
        co_await pause(job.jobFileRemovalDelay);
        jobFile->remove(); // a failed deletion changes nothing for the job
        if (failure)
            std::rethrow_exception(failure);
        co_return printed;
    } catch (const std::exception &error) {
        Log::line(usbPrinterServiceComponent, QStringLiteral("❌ Windows print error: %1").arg(exceptionText(error)));
        co_return false;
    }
}
