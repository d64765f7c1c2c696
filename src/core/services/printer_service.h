#pragma once

#include "core/services/network_printing.h"
#include "core/services/printing/closing_report.h"
#include "core/services/printing/printer_model.h"
#include "core/services/printing/customer_receipt.h"
#include "core/services/printing/kitchen_slip.h"
#include "core/services/printing/logo_raster.h"
#include "core/services/printing/printer_profile.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

// The network receipt printer of one print job: its address, port and model. Every network
// layout builds its complete ESC/POS job and hands it to _sendToPrinter. The object keeps nothing
// of a job, so a screen may make one per job and a provider may keep one; the only state that
// outlives a job is the shared availability cache.
class PrinterService {
public:
    PrinterService(NetworkPrinting &networkPrinting, QString ipAddress, int port,
                   PrinterModel printerModel = PrinterModel::tmM30);

    const QString &ipAddress() const { return _ipAddress; }
    int port() const { return _port; }
    PrinterModel printerModel() const { return _printerModel; }
    const PrinterProfile &profile() const { return _profile; }

    // A kitchen, bar or cancellation slip. The title only decides whether "STORNO" is printed.
    // True when the whole slip reached the printer; never throws.
    QCoro::Task<bool> printKitchenReceipt(const KitchenSlip &slip) const;

    // The customer receipt, with the company logo when `logoUrl` is given (a missing or broken
    // logo never fails the receipt). True when the printer took the job; never throws.
    QCoro::Task<bool> printReceipt(CustomerReceipt receipt) const;

    // The day closing or shift closure report. False, with nothing sent, when a period date
    // does not parse.
    QCoro::Task<bool> printClosingReceipt(ClosingReport report) const;
    // The drawer kick on the printer's drawer port: pin 0 is connector pin 2, any other value
    // connector pin 5.
    QCoro::Task<bool> openCashDrawer(int pin) const;

protected:
    // Delivers a finished job: skipped (false, no traffic) while the printer is inside its
    // failure window, ePOS-Print for the TM-T88VII, raw TCP for every other model; the result
    // is stamped into the availability cache. True only when the printer took the job; never
    // throws. The job does not need this object to stay alive.
    QCoro::Task<bool> _sendToPrinter(QByteArray bytes) const;
    QCoro::Task<bool> _sendToPrinterViaTcp(QByteArray bytes) const;
    QCoro::Task<bool> _sendToPrinterViaEposPrint(QByteArray bytes) const;
    // The printer as the availability cache knows it: host and port, the host alone for ePOS-Print.
    PrinterEndpoint _endpoint() const;
    bool _shouldAttemptPrint() const;
    std::chrono::milliseconds _effectiveTimeout() const;

    // The logo ready for the raster command, or none (logged). "dev" reads the bundled logo;
    // any other address is fetched with a plain GET that carries no credentials.
    static QCoro::Task<std::optional<QImage>>
    _loadAndPrepareLogoImage(QPointer<NetworkPrinting> networkPrinting, QString logoUrl);
    // The logo as printer dots: from the run's logo cache, or loaded, prepared and then kept
    // there. Null when there is no usable logo.
    static QCoro::Task<LogoRaster> _receiptLogo(QPointer<NetworkPrinting> networkPrinting, QString logoUrl);

private:
    // The jobs run on a copy of the service, so a screen may drop its service while one runs.
    static QCoro::Task<bool> _printKitchenReceipt(PrinterService self, KitchenSlip slip);
    static QCoro::Task<bool> _printReceipt(PrinterService self, CustomerReceipt receipt);

    QPointer<NetworkPrinting> _networkPrinting;
    QString _ipAddress;
    int _port;
    PrinterModel _printerModel;
    PrinterProfile _profile;
};
