#include "fake_raw_spooler.h"

#include <QCoroTimer>
#include <QFile>
#include <QTimer>

QCoro::Task<SpoolerVerdict> FakeRawSpooler::printRaw(QString printerName, QByteArray bytes, QString jobFile,
                                                     std::shared_ptr<SpoolerWait> job) {
    _waits.append(job);
    Job recorded{printerName, bytes, jobFile, false, {}};
    QFile file(jobFile);
    if (file.open(QIODevice::ReadOnly)) {
        recorded.jobFileExisted = true;
        recorded.jobFileContent = file.readAll();
    }
    _jobs.append(recorded);
    // Taken at once, as `lp` takes a job: the output's next document may go while this one runs.
    job->endHandOver();
    const SpoolerVerdict verdict = _verdict;
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(_delay);
    co_await delay;
    co_return verdict;
}
