#pragma once

#include "core/services/printing/raw_spooler.h"

#include <QList>
#include <chrono>

// A spooler that records each job, with what its job file held when the job arrived, and
// answers each with the verdict set (printed unless told otherwise). Like `lp`, it has handed
// each job over as soon as it arrives (SpoolerWait::endHandOver); its answer comes after the
// delay.
class FakeRawSpooler final : public RawSpooler {
public:
    struct Job {
        QString printerName;
        QByteArray bytes;
        QString jobFile;
        bool jobFileExisted = false;
        QByteArray jobFileContent;
    };

    void setAccepts(bool accepts) { _verdict = accepts ? SpoolerVerdict::printed() : SpoolerVerdict::notPrinted({}); }
    void setVerdict(SpoolerVerdict verdict) { _verdict = std::move(verdict); }
    // How long each job takes, so that jobs can overlap.
    void setDelay(std::chrono::milliseconds delay) { _delay = delay; }

    QList<Job> jobs() const { return _jobs; }

    QCoro::Task<SpoolerVerdict> printRaw(QString printerName, QByteArray bytes, QString jobFile,
                                         std::shared_ptr<SpoolerWait> job) override;
    // The handle each job was given, in the order of the jobs.
    QList<std::shared_ptr<SpoolerWait>> waits() const { return _waits; }

private:
    SpoolerVerdict _verdict = SpoolerVerdict::printed();
    std::chrono::milliseconds _delay{0};
    QList<Job> _jobs;
    QList<std::shared_ptr<SpoolerWait>> _waits;
};
