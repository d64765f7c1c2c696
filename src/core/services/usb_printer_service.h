#pragma once

#include "core/services/printing/customer_receipt.h"
#include "core/services/printing/closing_report.h"
#include "core/services/printing/printer_model.h"
#include "core/services/printing/printer_platform.h"
#include "core/services/printing/kitchen_slip.h"
#include "core/services/printing/usb_printer_device.h"

#include <QByteArray>
#include <QDateTime>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class ProcessRunner;
class RawSpooler;
class SpoolerWait;

// Prints on a printer installed in the system (as a rule a USB receipt printer): lists the
// installed printers, keeps one as this instance's connected printer, and delivers finished
// ESC/POS jobs to it as RAW spooler jobs, with a direct copy onto a USB port when the Windows
// spooler fails. A job counts as printed when the spooler says so (RawSpooler). Each job is given
// its handle of its output's bound (`job`, SpoolerWait::forJob), which afterwards says what became
// of it and names the printer. Being connected is bookkeeping only; nothing is held open between
// jobs. No operation throws: failures are a false or empty result and a console line.
class UsbPrinterService : public QObject {
    Q_OBJECT
public:
    UsbPrinterService(ProcessRunner &runner, RawSpooler &spooler,
                      PrinterPlatform platform = buildPrinterPlatform(), QObject *parent = nullptr);

    QCoro::Task<QList<UsbPrinterDevice>> scanForPrinters();
    // Why the last scan could list nothing, in staff's words (the CUPS client tools missing);
    // empty when it ran.
    const QString &scanProblem() const { return _scanProblem; }
    QCoro::Task<bool> connectToPrinter(UsbPrinterDevice device);
    QCoro::Task<> disconnectPrinter();
    QCoro::Task<bool> printData(QByteArray bytes, std::shared_ptr<SpoolerWait> job);

    // A kitchen, bar or cancellation slip on the connected printer; the model sets the rules'
    // width. False at once, and nothing built, when no printer is connected.
    QCoro::Task<bool> printKitchenReceipt(const KitchenSlip &slip, PrinterModel printerModel,
                                          std::shared_ptr<SpoolerWait> job);
    // The customer receipt with decimal points and no logo (`logoUrl` plays no part). False at
    // once when no printer is connected.
    QCoro::Task<bool> printReceipt(CustomerReceipt receipt, PrinterModel printerModel,
                                   std::shared_ptr<SpoolerWait> job);

    // The closing report in the layout of `printerModel`, amounts with a decimal point. False
    // at once when no printer is connected.
    QCoro::Task<bool> printClosingReceipt(ClosingReport report, PrinterModel printerModel,
                                          std::shared_ptr<SpoolerWait> job);
    // The drawer kick (pin 0: connector pin 2, anything else: connector pin 5). A kick the
    // spooler withdraws (its printer not ready) is only logged: the drawer never opens later.
    QCoro::Task<bool> openCashDrawer(int pin, std::shared_ptr<SpoolerWait> job);
    // A fixed page proving that the connected printer prints.
    QCoro::Task<bool> printTest(std::shared_ptr<SpoolerWait> job);

    const std::optional<UsbPrinterDevice> &connectedDevice() const { return _connectedDevice; }
    const std::optional<QString> &connectedPrinterName() const { return _connectedPrinterName; }
    bool isConnected() const { return _connectedDevice.has_value(); }

    // Where job files are written (the system's temporary directory unless set) and how long a
    // finished job's file is kept before it is deleted.
    void setJobFileDirectory(const QString &directory) { _jobFileDirectory = directory; }
    void setJobFileRemovalDelay(std::chrono::milliseconds delay) { _jobFileRemovalDelay = delay; }

private:
    static QCoro::Task<QList<UsbPrinterDevice>> _scanWindowsPrinters(ProcessRunner &runner);
    static QCoro::Task<QList<UsbPrinterDevice>> _scanWindowsPrintersWmic(ProcessRunner &runner);
    static QCoro::Task<QList<UsbPrinterDevice>> _scanCupsPrinters(ProcessRunner &runner, bool withVirtual);
    static bool _isVirtualPrinter(const QString &name, const QString &portName);
    static QCoro::Task<bool> _connectWindows(ProcessRunner &runner, QString printerName);
    static QCoro::Task<bool> _connectCups(ProcessRunner &runner, QString printerName);

    struct PrintJob {
        ProcessRunner *runner;
        RawSpooler *spooler;
        PrinterPlatform platform;
        QString printerName;
        QString jobFileDirectory;
        std::chrono::milliseconds jobFileRemovalDelay;
        std::shared_ptr<SpoolerWait> job;
    };
    static QCoro::Task<bool> _printWindows(PrintJob job, QByteArray bytes);
    static QCoro::Task<bool> _printToPortDirectly(ProcessRunner &runner, QString printerName, QString jobFile);

    void clearConnection();

    ProcessRunner &_runner;
    RawSpooler &_spooler;
    PrinterPlatform _platform;
    std::optional<UsbPrinterDevice> _connectedDevice;
    std::optional<QString> _connectedPrinterName;
    QString _jobFileDirectory;
    std::chrono::milliseconds _jobFileRemovalDelay{100};
    QString _scanProblem;
};
