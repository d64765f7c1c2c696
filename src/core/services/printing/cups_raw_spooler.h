#pragma once

#include "core/services/printing/raw_spooler.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class Clock;
class CupsJobsInHand;
class ProcessRunner;
class TimerSource;

// A CUPS queue as the system spooler: the job file goes to `lp` with the raw option, so the
// queue's driver passes the ESC/POS bytes through unchanged. `lp` answers as soon as CUPS has
// queued the job, so the job is followed by its id (`lpstat`) until it has left the queue, within
// its output's bound (SpoolerWait). One still listed when the wait is over is withdrawn
// (`cancel`), so that it can never print later (a drawer opening by itself, a receipt long after
// the guest has gone). The withdrawal decides nothing about the paper: what the till last read
// does. A job never seen to reach the printer did not print when the last reading shows it not
// reached, held, its queue stopped or not begun; a job seen to reach it, one whose backend has
// said nothing the till knows, and one whose queue could not be read may be at the printer and
// are told so. Once a call on a queue has run past its limit, the output's further jobs there
// are not tried; the killed `lp`'s job is looked up among the queue's jobs (CupsJobsInHand).
//
// The queue is read every `pollInterval` on the app's timers, and the bound is measured on its
// clock, like every other wait of the till.
class CupsRawSpooler final : public RawSpooler {
public:
    CupsRawSpooler(ProcessRunner &runner, std::function<TimerSource &()> timers, const Clock &clock);

    QCoro::Task<SpoolerVerdict> printRaw(QString printerName, QByteArray bytes, QString jobFile,
                                         std::shared_ptr<SpoolerWait> job) override;

    void setPollInterval(std::chrono::milliseconds interval) { _pollInterval = interval; }

private:
    ProcessRunner &_runner;
    std::function<TimerSource &()> _timers;
    const Clock &_clock;
    std::chrono::milliseconds _pollInterval{150};
    std::shared_ptr<CupsJobsInHand> _jobsInHand;
    QString _tillUser; // who CUPS names as the owner of the till's jobs
};
