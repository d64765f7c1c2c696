#pragma once

#include "core/services/network_printing.h"
#include "core/services/printing/printer_model.h"
#include "core/services/printing/printer_profile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <chrono>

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

protected:
    // Delivers a finished job: skipped (false, no traffic) while the address is inside its
    // failure window, ePOS-Print for the TM-T88VII, raw TCP for every other model; the result
    // is stamped into the availability cache. True only when the printer took the job; never
    // throws. The job does not need this object to stay alive.
    QCoro::Task<bool> _sendToPrinter(QByteArray bytes) const;
    QCoro::Task<bool> _sendToPrinterViaTcp(QByteArray bytes) const;
    QCoro::Task<bool> _sendToPrinterViaEposPrint(QByteArray bytes) const;
    bool _shouldAttemptPrint() const;
    std::chrono::milliseconds _effectiveTimeout() const;

private:
    QPointer<NetworkPrinting> _networkPrinting;
    QString _ipAddress;
    int _port;
    PrinterModel _printerModel;
    PrinterProfile _profile;
};
