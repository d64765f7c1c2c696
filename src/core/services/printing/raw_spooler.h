#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Hands one finished job to the system's print spooler as raw bytes, untouched by any driver.
// `jobFile` holds exactly `bytes`; a spooler that takes files rather than memory prints it.
// True when the spooler accepted the whole job. Never throws.
class RawSpooler {
public:
    virtual ~RawSpooler() = default;
    virtual QCoro::Task<bool> printRaw(QString printerName, QByteArray bytes, QString jobFile) = 0;
};
