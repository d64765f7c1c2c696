#include "fake_raw_spooler.h"

#include <QCoroTimer>
#include <QFile>
#include <QTimer>

QCoro::Task<bool> FakeRawSpooler::printRaw(QString printerName, QByteArray bytes, QString jobFile) {
    Job job{printerName, bytes, jobFile, false, {}};
    QFile file(jobFile);
    if (file.open(QIODevice::ReadOnly)) {
        job.jobFileExisted = true;
        job.jobFileContent = file.readAll();
    }
    _jobs.append(job);
    const bool accepts = _accepts;
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(_delay);
    co_await wait;
    co_return accepts;
}
