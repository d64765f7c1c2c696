#include "core/services/printing/cups_job_status.h"

#include <QRegularExpression>
#include <QStringList>

namespace CupsJobStatus {
namespace {

// What a backend says before it has reached the printer (the socket backend's words, in the C
// locale): it is connecting, or it cannot connect and will try again.
bool beforeConnecting(const QString &message) {
    static const QStringList connecting = {
        QStringLiteral("Connecting to printer."),
        QStringLiteral("The printer is in use."),
        QStringLiteral("The printer is unreachable at this time."),
        QStringLiteral("The printer may not exist or is unavailable at this time."),
        QStringLiteral("The printer is not responding."),
    };
    const QString said = message.trimmed();
    return connecting.contains(said) || said.startsWith(QLatin1String("Unable to locate printer"));
}

bool connecting(const PrinterListing &printer) {
    return printer.alerts.contains(QLatin1String("connecting-to-device")) || beforeConnecting(printer.message);
}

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

bool mediaEmpty(const QString &alerts) {
    return alerts.contains(QLatin1String("media-empty")) || alerts.contains(QLatin1String("media-needed"));
}

// "printer Bon now printing Bon-7.  enabled since …", "printer Bon is idle.  enabled since …",
// "printer Bon disabled since … -".
PrinterListing printerLine(const QString &line) {
    static const QRegularExpression printing(QStringLiteral("^printer \\S+ now printing (\\S+?)\\.(\\s|$)"));
    PrinterListing printer;
    const QRegularExpressionMatch match = printing.match(line);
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

bool lists(const QList<ListedJob> &jobs, const QString &jobId) {
    for (const ListedJob &job : jobs) {
        if (job.id == jobId)
            return true;
    }
    return false;
}

QueueReading readQueue(const QString &lpstatOutput) {
    QueueReading reading;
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
            if (line.startsWith(QLatin1String("printer "))) {
                reading.printer = printerLine(line);
                in = In::printer;
                printerDetails = false;
            } else {
                reading.jobs.append(ListedJob{line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty), {}, {}});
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

Progress progressOf(const QueueReading &reading, const QString &jobId) {
    Progress progress;
    const ListedJob *job = jobOf(reading, jobId);
    if (!job)
        return progress;
    const bool now = printingThis(reading, jobId);
    progress.begun = now || !job->status.isEmpty() || job->alerts.contains(QLatin1String("job-printing"));
    progress.reachedPrinter = now && !connecting(*reading.printer);
    return progress;
}

Paper paperOf(const QueueReading &last, const QString &jobId, Progress earlier) {
    const ListedJob *job = jobOf(last, jobId);
    if (!job || !last.printer)
        return Paper{true, NotReady::notStarted};
    const PrinterListing &printer = *last.printer;
    if (held(*job))
        return Paper{false, NotReady::held};
    if (printingThis(last, jobId)) {
        // Its backend works on it: still connecting, nothing has gone to the printer yet.
        if (connecting(printer) && !earlier.reachedPrinter)
            return Paper{false, NotReady::unreachable};
        return Paper{true, NotReady::notStarted};
    }
    // A job a backend has worked on may be at the printer, also when its queue was stopped since.
    if (earlier.begun || progressOf(last, jobId).begun)
        return Paper{true, NotReady::notStarted};
    if (printer.state == PrinterListing::State::stopped)
        return Paper{false, NotReady::stopped};
    if (mediaEmpty(printer.alerts))
        return Paper{false, NotReady::noPaper};
    if (printer.state == PrinterListing::State::printing)
        return Paper{false, connecting(printer) ? NotReady::unreachable : NotReady::busy};
    return Paper{false, NotReady::notStarted};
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
        return printerName + QStringLiteral(" hat den Druck nicht begonnen");
    }
    return printerName + QStringLiteral(" ist nicht bereit: ") + what;
}

Ended endedOfCancelAnswer(const QString &cancelError) {
    if (cancelError.contains(QLatin1String("already completed")))
        return Ended::completed;
    if (cancelError.contains(QLatin1String("already canceled")) || cancelError.contains(QLatin1String("already aborted")))
        return Ended::canceledOrAborted;
    return Ended::no;
}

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
