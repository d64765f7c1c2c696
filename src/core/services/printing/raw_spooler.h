#pragma once

#include "core/services/printing/spooler_wait.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>

// Hands one finished job to the system's print spooler as raw bytes, untouched by any driver.
// `jobFile` holds exactly `bytes`; a spooler that takes files rather than memory prints it.
// A spooler that can tell follows the job within its output's bound (`job`, a handle of the
// output's SpoolerWait) and says what became of it; one that cannot tell counts a job it
// accepted whole as printed. Never throws.
class RawSpooler {
public:
    virtual ~RawSpooler() = default;
    virtual QCoro::Task<SpoolerVerdict> printRaw(QString printerName, QByteArray bytes, QString jobFile,
                                                 std::shared_ptr<SpoolerWait> job) = 0;
};
