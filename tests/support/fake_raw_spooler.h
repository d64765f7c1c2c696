#pragma once

#include "core/services/printing/raw_spooler.h"

#include <QList>
#include <chrono>

// A spooler that records each job, with what its job file held when the job arrived.
class FakeRawSpooler final : public RawSpooler {
public:
    struct Job {
        QString printerName;
        QByteArray bytes;
        QString jobFile;
        bool jobFileExisted = false;
        QByteArray jobFileContent;
    };

    void setAccepts(bool accepts) { _accepts = accepts; }
    // How long each job takes, so that jobs can overlap.
    void setDelay(std::chrono::milliseconds delay) { _delay = delay; }

    QList<Job> jobs() const { return _jobs; }

    QCoro::Task<bool> printRaw(QString printerName, QByteArray bytes, QString jobFile,
                               std::shared_ptr<SpoolerWait> wait) override;
    // The wait each job was given, in the order of the jobs.
    QList<std::shared_ptr<SpoolerWait>> waits() const { return _waits; }

private:
    bool _accepts = true;
    std::chrono::milliseconds _delay{0};
    QList<Job> _jobs;
    QList<std::shared_ptr<SpoolerWait>> _waits;
};
