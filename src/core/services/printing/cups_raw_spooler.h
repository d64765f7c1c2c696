#pragma once

#include "core/services/printing/raw_spooler.h"

#include <QString>
#include <chrono>

class ProcessRunner;

// A CUPS queue as the system spooler: the job file goes to `lp` with the raw option, so the
// queue's driver passes the ESC/POS bytes through unchanged. `lp` answers as soon as CUPS has
// queued the job, so the job is followed by its id (`lpstat`) until it has left the queue; one
// still waiting when the output's wait is over is withdrawn (`cancel`), so that it can never
// print later (a drawer opening by itself, a receipt long after the guest has gone), and counts
// as not printed.
class CupsRawSpooler final : public RawSpooler {
public:
    explicit CupsRawSpooler(ProcessRunner &runner) : _runner(runner) {}

    QCoro::Task<bool> printRaw(QString printerName, QByteArray bytes, QString jobFile,
                               std::shared_ptr<SpoolerWait> wait) override;

    // How often a followed job's queue is read.
    void setPollInterval(std::chrono::milliseconds interval) { _pollInterval = interval; }

private:
    ProcessRunner &_runner;
    std::chrono::milliseconds _pollInterval{150};
};
