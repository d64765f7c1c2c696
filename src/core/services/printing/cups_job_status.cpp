/*
 * Turns the text answers of `lp`, `lpstat` and `cancel` into values and into German sentences for
 * staff. readQueue comes first: it parses one `lpstat` output into a QueueReading, which reachOf
 * and paperOf then judge for one job and cutOffJobOf searches for a job left behind. The functions
 * run no tool and remember nothing between calls, so what earlier readings showed has to come in
 * as an argument such as `reachedBefore`. Matching is on literal English phrases, which holds only
 * while the tools run in the C locale.
 */
#include "core/services/printing/cups_job_status.h"

#include <QRegularExpression>
#include <QStringList>

namespace CupsJobStatus {
namespace {

// What a backend says before it has reached the printer (the socket and usb backends' words, in
// the C locale): it is connecting, or it cannot connect and will try again.
bool beforeConnecting(const QString &said) {
    static const QStringList connecting = {
        QStringLiteral("Connecting to printer."),
        QStringLiteral("The printer is in use."),
        QStringLiteral("The printer is unreachable at this time."),
        QStringLiteral("The printer may not exist or is unavailable at this time."),
        QStringLiteral("The printer is not responding."),
        QStringLiteral("Waiting for printer to become available."),
    };
    // The lists need the whole message to match; this one is a prefix test, so whatever follows
    // these words is accepted.
    return connecting.contains(said) || said.startsWith(QLatin1String("Unable to locate printer"));
}

// What a backend says once it has reached the printer: connected, the data on its way or sent.
bool afterConnecting(const QString &said) {
    static const QStringList connected = {
        QStringLiteral("Connected to printer."),
        QStringLiteral("Sending data to printer."),
        QStringLiteral("Print file sent."),
        QStringLiteral("Waiting for printer to finish."),
    };
    // readQueue joins several message lines with a space, and such a joined text equals no entry
    // here. reachOf then falls through to its later tests.
    return connected.contains(said);
}

bool connecting(const PrinterListing &printer) {
    return printer.alerts.contains(QLatin1String("connecting-to-device")) || beforeConnecting(printer.message.trimmed());
}

// The pointer leads into `reading.jobs`, so it holds only while that reading lives unchanged.
const ListedJob *jobOf(const QueueReading &reading, const QString &jobId) {
    for (const ListedJob &job : reading.jobs) {
        if (job.id == jobId)
            return &job;
    }
    return nullptr;
}

bool printingThis(const QueueReading &reading, const QString &jobId) {
    return reading.printer && reading.printer->state == PrinterListing::State::printing &&
           reading.printer->printingJob == jobId;
}

bool held(const ListedJob &job) {
    return job.alerts.contains(QLatin1String("job-hold-until")) || job.alerts.contains(QLatin1String("job-held"));
}

// A substring test, so a reason with a severity suffix such as "media-empty-error" counts too.
bool mediaEmpty(const QString &alerts) {
    return alerts.contains(QLatin1String("media-empty")) || alerts.contains(QLatin1String("media-needed"));
}

// "printer Bon now printing Bon-7.  enabled since …", "printer Bon is idle.  enabled since …",
// "printer Bon disabled since … -".
PrinterListing printerLine(const QString &line) {
    // The id ends at the first dot followed by white space or the line's end, so a dot inside a
    // queue name survives: "now printing Bon.2-7.  enabled" gives "Bon.2-7".
    static const QRegularExpression printing(QStringLiteral("^printer \\S+ now printing (\\S+?)\\.(\\s|$)"));
    PrinterListing printer;
    const QRegularExpressionMatch match = printing.match(line);
    // A line that is neither disabled nor printing keeps the default state, idle, and an empty
    // `printingJob`.
    if (line.contains(QLatin1String(" disabled since"))) {
        printer.state = PrinterListing::State::stopped;
    } else if (match.hasMatch()) {
        printer.state = PrinterListing::State::printing;
        printer.printingJob = match.captured(1);
    }
    return printer;
}

} // namespace

QString jobIdOfLpOutput(const QString &output) {
    static const QRegularExpression requestId(QStringLiteral("request id is (\\S+)"));
    const QRegularExpressionMatch match = requestId.match(output);
    return match.hasMatch() ? match.captured(1) : QString();
}

// followCupsJob takes a job's absence here as printed, so an entry that readQueue failed to list
// would be reported as printed.
bool lists(const QList<ListedJob> &jobs, const QString &jobId) {
    for (const ListedJob &job : jobs) {
        if (job.id == jobId)
            return true;
    }
    return false;
}

QueueReading readQueue(const QString &lpstatOutput) {
    QueueReading reading;
    // Says which entry the indented lines belong to. Details before the first entry are dropped,
    // and the details branch touches `jobs.last()` or `*printer` only after that entry was
    // created.
    enum class In { nothing, job, printer } in = In::nothing;
    // The printer's message is what stands between its line and "Form mounted:", the first of
    // the details `-l` adds.
    bool printerDetails = false;
    const QStringList lines = lpstatOutput.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // An entry's own line starts at the margin; what CUPS says about it is indented below it.
        if (!line.front().isSpace()) {
            // The trailing space matters: a job of a queue called "printer" starts with
            // "printer-3" and must be read as a job.
            if (line.startsWith(QLatin1String("printer "))) {
                reading.printer = printerLine(line);
                in = In::printer;
                printerDetails = false;
            } else {
                // "Bon-7  kasse  1024  Thu Dec 17 20:08:19 2026": id, owner, size, time.
                reading.jobs.append(ListedJob{line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty),
                                              line.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty), {}, {}});
                in = In::job;
            }
            continue;
        }
        const QString detail = line.trimmed();
        if (in == In::job) {
            if (detail.startsWith(QLatin1String("Status:")))
                reading.jobs.last().status = detail.mid(7).trimmed();
            else if (detail.startsWith(QLatin1String("Alerts:")))
                reading.jobs.last().alerts = detail.mid(7).trimmed();
        } else if (in == In::printer) {
            // Set before the message test below, so the "Form mounted:" line itself stays out of
            // the message. "Alerts:" is read whether or not the flag is set.
            if (detail.startsWith(QLatin1String("Form mounted:")))
                printerDetails = true;
            if (detail.startsWith(QLatin1String("Alerts:")))
                reading.printer->alerts = detail.mid(7).trimmed();
            else if (!printerDetails)
                reading.printer->message += (reading.printer->message.isEmpty() ? QString() : QStringLiteral(" ")) + detail;
        }
    }
    return reading;
}

Reach reachOf(const QueueReading &reading, const QString &jobId) {
    if (!jobOf(reading, jobId) || !printingThis(reading, jobId))
        return Reach::notPrinting;
    const PrinterListing &printer = *reading.printer;
    const QString said = printer.message.trimmed();
    // The message is asked before the alerts: with "Sending data to printer." and
    // `connecting-to-device` both present, the job counts as reached.
    if (afterConnecting(said))
        return Reach::reached;
    if (connecting(printer))
        return Reach::notReached;
    return Reach::unknown;
}

// The order of the tests decides the answer. Whatever may have put data at the printer comes
// before the reasons for not printing: a job with `reachedBefore` set on a queue now stopped gives
// maybePrinted, not `stopped`. A missing job or printer also counts as maybe printed, since
// nothing then proves the opposite.
Paper paperOf(const QueueReading &last, const QString &jobId, bool reachedBefore) {
    const ListedJob *job = jobOf(last, jobId);
    if (!job || !last.printer)
        return Paper{true, NotReady::notStarted};
    const Reach reach = reachOf(last, jobId);
    // Seen to reach the printer: its data may be there, also when its queue was stopped since.
    if (reachedBefore || reach == Reach::reached)
        return Paper{true, NotReady::notStarted};
    if (held(*job))
        return Paper{false, NotReady::held};
    if (reach == Reach::notReached)
        return Paper{false, NotReady::unreachable};
    // Its backend runs and has said nothing the till knows: nobody can tell.
    if (reach == Reach::unknown)
        return Paper{true, NotReady::notStarted};
    // From here on the reach is notPrinting: the printer is stopped, idle, or printing a job other
    // than this one.
    const PrinterListing &printer = *last.printer;
    if (printer.state == PrinterListing::State::stopped)
        return Paper{false, NotReady::stopped};
    if (mediaEmpty(printer.alerts))
        return Paper{false, NotReady::noPaper};
    // The message and alerts now belong to the other job. If that one is still connecting, this
    // job is waiting for an unreachable printer, not for a busy one.
    if (printer.state == PrinterListing::State::printing)
        return Paper{false, connecting(printer) ? NotReady::unreachable : NotReady::busy};
    return Paper{false, NotReady::notStarted};
}

std::optional<QString> cutOffJobOf(const QueueReading &listing, const QString &owner, const QSet<QString> &known) {
    std::optional<QString> newest;
    // Below any number toInt can yield for an id here: an id whose last part is no number counts
    // as 0 and can still be chosen when nothing better is listed.
    int newestNumber = -1;
    for (const ListedJob &job : listing.jobs) {
        if (owner.isEmpty() || job.owner != owner || known.contains(job.id))
            continue;
        // CUPS numbers its jobs in the order it takes them: the cut-off `lp`'s came last.
        const int number = job.id.section(QLatin1Char('-'), -1).toInt();
        // Compared as numbers, so "Bon-10" beats "Bon-9", which a text comparison would reverse.
        // Only the part after the last "-" counts, so "Bon-Theke-12" is 12.
        if (number > newestNumber) {
            newestNumber = number;
            newest = job.id;
        }
    }
    return newest;
}

QString notReadyText(const QString &printerName, NotReady reason) {
    QString what;
    switch (reason) {
    case NotReady::stopped:
        what = QStringLiteral("angehalten");
        break;
    case NotReady::held:
        what = QStringLiteral("Auftrag angehalten");
        break;
    case NotReady::unreachable:
        what = QStringLiteral("nicht erreichbar");
        break;
    case NotReady::noPaper:
        what = QStringLiteral("kein Papier");
        break;
    case NotReady::busy:
        what = QStringLiteral("belegt");
        break;
    case NotReady::notStarted:
        // Returns its own sentence, because the shared ending "ist nicht bereit" does not fit a
        // job that was merely never begun.
        return printerName + QStringLiteral(" hat den Druck nicht begonnen");
    }
    return printerName + QStringLiteral(" ist nicht bereit: ") + what;
}

Ended endedOfCancelAnswer(const QString &cancelError) {
    if (cancelError.contains(QLatin1String("already completed")))
        return Ended::completed;
    if (cancelError.contains(QLatin1String("already canceled")) || cancelError.contains(QLatin1String("already aborted")))
        return Ended::canceledOrAborted;
    // Every other answer lands here, including "does not exist", which withdrawCupsJob tests for
    // itself.
    return Ended::no;
}

// The scheduler's answer is looked at first, as a stopped scheduler explains the failure whatever
// `lp` wrote. It may be empty when `lpstat -r` gave no answer; then `lpError` alone decides, with
// a general sentence as the last resort.
QString lpRefusalText(const QString &printerName, const QString &lpError, const QString &schedulerAnswer) {
    if (schedulerAnswer.contains(QLatin1String("scheduler is not running"), Qt::CaseInsensitive))
        return QStringLiteral("CUPS läuft nicht");
    if (lpError.contains(QLatin1String("does not exist")))
        return printerName + QStringLiteral(" ist in CUPS nicht eingerichtet");
    return QStringLiteral("CUPS hat den Druck nicht angenommen");
}

QString missingToolText(const QString &tool) {
    return QStringLiteral("CUPS-Programme fehlen (") + tool + QStringLiteral(") – bitte cups-client installieren");
}

QString notAnsweringText() { return QStringLiteral("CUPS antwortet nicht"); }

} // namespace CupsJobStatus
