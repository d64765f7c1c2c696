#pragma once

#include "core/services/printing/spooler_wait.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>

// Hands one finished job to the system's print spooler as raw bytes, untouched by any driver.
// `jobFile` holds exactly `bytes`; a spooler that takes files rather than memory prints it.
// True when the job counts as printed: a spooler that can tell follows the job, within the
// output's `wait`, until it has printed, and withdraws it when it has not (noting why in the
// wait); one that cannot tell counts a job it accepted whole. Never throws.
class RawSpooler {
public:
    virtual ~RawSpooler() = default;
    virtual QCoro::Task<bool> printRaw(QString printerName, QByteArray bytes, QString jobFile,
                                       std::shared_ptr<SpoolerWait> wait) = 0;
};
