#pragma once

#include <QList>
#include <QString>
#include <optional>

// What the CUPS client tools print about a job and its queue, read as they print it in the C
// locale. `lpstat` shows no single job's state; a job that has left the list of unfinished jobs
// (`lpstat -l -o <queue>`) has ended, and a job that CUPS ends on its own is printed (a printer
// that fails holds or stops its jobs under the default error policy; they stay listed).
//
// While a job is listed, what its backend has done is read from the queue's printer (`lpstat -l
// -p <queue>`): the printer line names the job it is printing ("now printing Bon-7."), and the
// line under it is what the backend said last. The job's own "Status:" is no guide: CUPS keeps a
// backend's warning there ("The printer may not exist or is unavailable at this time.") after the
// backend has connected and sent every byte.
namespace CupsJobStatus {

// The job id in `lp`'s answer ("request id is Theke-12 (1 file(s))": "Theke-12"); empty when
// the answer names none.
QString jobIdOfLpOutput(const QString &output);

// One unfinished job as `lpstat -l -o` lists it: its id and the lines CUPS adds under it (the
// backend's message, the job's state reasons).
struct ListedJob {
    QString id;
    QString status;
    QString alerts;
};
bool lists(const QList<ListedJob> &jobs, const QString &jobId);

// The queue's printer as `lpstat -l -p` shows it.
struct PrinterListing {
    enum class State { idle, printing, stopped };
    State state = State::idle;
    QString printingJob; // the job named "now printing"
    QString message;     // what the printer or its backend said last ("Waiting for printer to finish.")
    QString alerts;      // the printer's state reasons ("cups-waiting-for-job-completed", "paused")
};

// One reading of `lpstat -l -o<queue> -p<queue>`: the queue's unfinished jobs and its printer
// (none when the output names no printer).
struct QueueReading {
    QList<ListedJob> jobs;
    std::optional<PrinterListing> printer;
};
QueueReading readQueue(const QString &lpstatOutput);

// Why a job that never reached the printer did not print.
enum class NotReady {
    stopped,     // the queue was stopped (cupsdisable, or CUPS after a backend failure)
    held,        // the job is held
    unreachable, // the backend is still connecting to the printer
    noPaper,     // the printer is out of paper
    busy,        // the printer is busy with another job
    notStarted,  // CUPS has not started the job
};

// What one reading says about the job: it has begun (a backend works on it or has worked on it)
// and its backend has reached the printer (connected, the data may be on its way or there).
struct Progress {
    bool begun = false;
    bool reachedPrinter = false;
};
Progress progressOf(const QueueReading &reading, const QString &jobId);

// What the last reading before the job is withdrawn says about its paper, `earlier` being what
// the readings before it showed: not printed only while the job's backend has not reached the
// printer (it has not begun, it is held, its queue was stopped before it began, or it is still
// connecting); the printer may hold it otherwise. The job must be listed in `last`, whose printer
// must be known.
struct Paper {
    bool maybePrinted = false;
    NotReady notReady = NotReady::notStarted; // when not printed
};
Paper paperOf(const QueueReading &last, const QString &jobId, Progress earlier);

// Staff's words for a job that did not print: "Bon ist nicht bereit: angehalten" and the like.
QString notReadyText(const QString &printerName, NotReady reason);

// `cancel`'s answer about a job that it could not withdraw because it had already ended.
enum class Ended { no, completed, canceledOrAborted };
Ended endedOfCancelAnswer(const QString &cancelError);

// The reason when `lp` would not take a job: "CUPS läuft nicht" when the scheduler is down (as
// `lpstat -r` tells it), "<queue> ist in CUPS nicht eingerichtet" when the queue does not exist.
QString lpRefusalText(const QString &printerName, const QString &lpError, const QString &schedulerAnswer);

// A client tool that could not be started: "CUPS-Programme fehlen (lpstat) – bitte cups-client installieren".
QString missingToolText(const QString &tool);
// A call on the queue ran past its limit.
QString notAnsweringText();

} // namespace CupsJobStatus
