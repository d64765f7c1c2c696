#pragma once

#include <QList>
#include <QString>

// What the CUPS client tools print about a job and its queue, read as they print it in the C
// locale. `lpstat` shows no single job's state; a job that has left the list of unfinished jobs
// (`lpstat -l -o <queue>`) has ended, and a job that CUPS ends on its own is printed (a printer
// that fails holds or stops its jobs under the default error policy; they stay listed).
namespace CupsJobStatus {

// The job id in `lp`'s answer ("request id is Theke-12 (1 file(s))": "Theke-12"); empty when
// the answer names none.
QString jobIdOfLpOutput(const QString &output);

// One unfinished job as `lpstat -l -o` lists it: its id and the lines CUPS adds under it (the
// backend's last message, the job's state reasons).
struct ListedJob {
    QString id;
    QString status;
    QString alerts;
};
QList<ListedJob> listedJobs(const QString &lpstatOutput);
bool lists(const QList<ListedJob> &jobs, const QString &jobId);

// Why a job still waits, from the queue as `lpstat -l -p <queue>` shows it and the job's own
// state reasons: the queue is stopped, the printer is out of paper, or else it cannot be reached.
enum class NotReady { stopped, unreachable, noPaper };
NotReady notReadyReason(const QString &printerListing, const QString &jobAlerts);

// "Bon ist nicht bereit: angehalten" / "… nicht erreichbar" / "… kein Papier".
QString notReadyText(const QString &printerName, NotReady reason);

} // namespace CupsJobStatus
