#include "core/services/printing/cups_job_status.h"

#include <QRegularExpression>
#include <QStringList>

namespace CupsJobStatus {

QString jobIdOfLpOutput(const QString &output) {
    static const QRegularExpression requestId(QStringLiteral("request id is (\\S+)"));
    const QRegularExpressionMatch match = requestId.match(output);
    return match.hasMatch() ? match.captured(1) : QString();
}

QList<ListedJob> listedJobs(const QString &lpstatOutput) {
    QList<ListedJob> jobs;
    const QStringList lines = lpstatOutput.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // A job's own line starts at the margin; what CUPS says about it is indented below it.
        if (!line.front().isSpace()) {
            jobs.append(ListedJob{line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty), {}, {}});
            continue;
        }
        if (jobs.isEmpty())
            continue;
        const QString detail = line.trimmed();
        if (detail.startsWith(QLatin1String("Status:")))
            jobs.last().status = detail.mid(7).trimmed();
        else if (detail.startsWith(QLatin1String("Alerts:")))
            jobs.last().alerts = detail.mid(7).trimmed();
    }
    return jobs;
}

bool lists(const QList<ListedJob> &jobs, const QString &jobId) {
    for (const ListedJob &job : jobs) {
        if (job.id == jobId)
            return true;
    }
    return false;
}

NotReady notReadyReason(const QString &printerListing, const QString &jobAlerts) {
    QString printerAlerts;
    bool disabled = false;
    const QStringList lines = printerListing.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // "printer Bon disabled since …": the queue was stopped (cupsdisable, or by CUPS after a
        // backend failure).
        if (line.startsWith(QLatin1String("printer ")) && line.contains(QLatin1String(" disabled")))
            disabled = true;
        const QString detail = line.trimmed();
        if (detail.startsWith(QLatin1String("Alerts:")))
            printerAlerts += detail.mid(7) + QLatin1Char(' ');
    }
    const QString reasons = printerAlerts + QLatin1Char(' ') + jobAlerts;
    if (reasons.contains(QLatin1String("media-empty")) || reasons.contains(QLatin1String("media-needed")))
        return NotReady::noPaper;
    if (disabled || reasons.contains(QLatin1String("printer-stopped")) || reasons.contains(QLatin1String("paused")))
        return NotReady::stopped;
    return NotReady::unreachable;
}

QString notReadyText(const QString &printerName, NotReady reason) {
    QString what = QStringLiteral("nicht erreichbar");
    if (reason == NotReady::stopped)
        what = QStringLiteral("angehalten");
    else if (reason == NotReady::noPaper)
        what = QStringLiteral("kein Papier");
    return printerName + QStringLiteral(" ist nicht bereit: ") + what;
}

} // namespace CupsJobStatus
