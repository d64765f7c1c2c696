#pragma once

#include <QList>
#include <QSet>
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
// backend has connected and sent every byte; nor is its "job-printing", which CUPS sets the
// moment it starts a backend that may never reach the printer.
namespace CupsJobStatus {

// The job id in `lp`'s answer ("request id is Theke-12 (1 file(s))": "Theke-12"); empty when
// the answer names none.
QString jobIdOfLpOutput(const QString &output);

// One unfinished job as `lpstat -o` lists it: its id, the user who handed it over, and with `-l`
// the lines CUPS adds under it (the backend's message, the job's state reasons).
struct ListedJob {
    QString id;
    QString owner;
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
// (none when the output names no printer). `lpstat -o<queue>` alone lists the jobs only.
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

// How far one reading shows the job on its way, read from the printer's line that names it ("now
// printing <job>") and the message under it:
// - reached: one of the backends' words after connecting ("Connected to printer.", "Sending data
//   to printer.", "Print file sent.", "Waiting for printer to finish."): its data may be at the
//   printer;
// - notReached: one of their words before connecting ("Connecting to printer.", "The printer is
//   unreachable at this time.", the `usb` backend's "Waiting for printer to become available.",
//   ...) or `connecting-to-device` among the printer's alerts;
// - unknown: an empty message (a backend that has said nothing yet) or words of no list;
// - notPrinting: the printer does not name the job (not listed, pending, held, its queue stopped).
enum class Reach { notPrinting, notReached, unknown, reached };
Reach reachOf(const QueueReading &reading, const QString &jobId);

// What the last reading before the job is withdrawn says about its paper, `reachedBefore` telling
// whether an earlier reading showed it reached. A job seen to reach the printer may be there,
// whatever happened to it since (its queue stopped, its printer busy again). One never seen to
// reach it did not print when the last reading shows it not reached, held, its queue stopped or
// not begun; when that reading shows it printing with an empty or unknown message, nobody can
// tell. The job must be listed in `last`, whose printer must be known.
struct Paper {
    bool maybePrinted = false;
    NotReady notReady = NotReady::notStarted; // when not printed
};
Paper paperOf(const QueueReading &last, const QString &jobId, bool reachedBefore);

// The job a killed `lp` may have left: in `lpstat -o<queue>`'s listing, the newest job of
// `owner` (the till's user) that the till does not know as one of its own (`known`); none when
// there is no such job.
std::optional<QString> cutOffJobOf(const QueueReading &listing, const QString &owner, const QSet<QString> &known);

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
