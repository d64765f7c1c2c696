#include "fake_raw_spooler.h"

#include <QCoroTimer>
#include <QFile>
#include <QTimer>

QCoro::Task<bool> FakeRawSpooler::printRaw(QString printerName, QByteArray bytes, QString jobFile,
                                           std::shared_ptr<SpoolerWait> wait) {
    _waits.append(wait);
    Job job{printerName, bytes, jobFile, false, {}};
    QFile file(jobFile);
    if (file.open(QIODevice::ReadOnly)) {
        job.jobFileExisted = true;
        job.jobFileContent = file.readAll();
    }
    _jobs.append(job);
    const bool accepts = _accepts;
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(_delay);
    co_await delay;
    co_return accepts;
}
