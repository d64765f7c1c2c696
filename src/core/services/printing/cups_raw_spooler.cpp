#include "core/services/printing/cups_raw_spooler.h"

#include "core/platform/console_text.h"
#include "core/platform/process_runner.h"
#include "core/services/printing/cups_job_status.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QCoroTimer>
#include <QTimer>
#include <algorithm>

namespace {

using namespace std::chrono_literals;

const QString cupsRawSpoolerComponent = QStringLiteral("UsbPrinter");

// Limits of the single tools. A reading of the queue may outlast the output's wait by at most
// its own limit; `lp` and `cancel` must run to their end, but never for ever.
constexpr std::chrono::milliseconds cupsSubmitLimit = 10s;
constexpr std::chrono::milliseconds cupsReadLimit = 2s;
constexpr std::chrono::milliseconds cupsCancelLimit = 5s;

void cupsLog(const QString &line) { Log::line(cupsRawSpoolerComponent, line); }

void logMissingCupsTool(const QString &program) {
    cupsLog(QStringLiteral("❌ CUPS client tool missing: %1 could not be started. Printing on a CUPS queue needs "
                           "lp, lpstat and cancel (Debian package cups-client).")
                .arg(program));
}

// Every tool in the C locale, so that its answer reads the same on every till.
ProcessRequest cupsRequest(const QString &program, QStringList arguments, std::chrono::milliseconds limit) {
    ProcessRequest request;
    request.program = program;
    request.arguments = std::move(arguments);
    request.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    request.limit = limit;
    return request;
}

QString oneLine(const QByteArray &output) {
    return decodeConsoleText(output).trimmed().replace(QLatin1Char('\n'), QStringLiteral(" / "));
}

struct CupsQueueReading {
    bool read = false;    // the unfinished jobs below are the queue's
    bool missing = false; // lpstat is not installed: the queue cannot be read at all
    QList<CupsJobStatus::ListedJob> jobs;
    QString failure;
};

// The queue's unfinished jobs. "-o" and the queue name are one argument, so that no queue name
// can be read as an option.
QCoro::Task<CupsQueueReading> readCupsQueue(ProcessRunner &runner, QString queue) {
    const ProcessRequest request =
        cupsRequest(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-o") + queue}, cupsReadLimit);
    CupsQueueReading reading;
    try {
        const ProcessResult result = co_await runner.run(request);
        if (result.exitCode != 0) {
            reading.failure = oneLine(result.standardError);
            co_return reading;
        }
        reading.read = true;
        reading.jobs = CupsJobStatus::listedJobs(decodeConsoleText(result.standardOutput));
    } catch (const ProcessNotStarted &) {
        reading.missing = true;
    } catch (const std::exception &error) {
        reading.failure = exceptionText(error);
    }
    co_return reading;
}

// The queue's state in CUPS's words; the failure's text when it cannot be read.
QCoro::Task<QString> readCupsPrinter(ProcessRunner &runner, QString queue) {
    const ProcessRequest request =
        cupsRequest(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-p") + queue}, cupsReadLimit);
    try {
        const ProcessResult result = co_await runner.run(request);
        co_return decodeConsoleText(result.exitCode == 0 ? result.standardOutput : result.standardError);
    } catch (const std::exception &error) {
        co_return exceptionText(error);
    }
}

QCoro::Task<> pauseCupsFollowUp(std::chrono::milliseconds delay) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

CupsJobStatus::ListedJob listingOf(const CupsQueueReading &reading, const QString &jobId) {
    for (const CupsJobStatus::ListedJob &job : reading.jobs) {
        if (job.id == jobId)
            return job;
    }
    return CupsJobStatus::ListedJob{jobId, reading.failure, {}};
}

// Withdraws the job; true when it was withdrawn or had ended (printed) just before. `cancel`
// gets the job's number alone: it names the job on the server, and no queue name can turn it
// into an option.
QCoro::Task<bool> withdrawCupsJob(ProcessRunner &runner, QString queue, QString jobId, bool *printedMeanwhile) {
    const QString number = jobId.section(QLatin1Char('-'), -1);
    const ProcessRequest request = cupsRequest(QStringLiteral("cancel"), {number}, cupsCancelLimit);
    QString failure;
    try {
        const ProcessResult result = co_await runner.run(request);
        if (result.exitCode == 0) {
            cupsLog(QStringLiteral("CUPS job %1 withdrawn: it will not print later").arg(jobId));
            co_return true;
        }
        failure = oneLine(result.standardError);
    } catch (const ProcessNotStarted &) {
        logMissingCupsTool(QStringLiteral("cancel"));
        failure = QStringLiteral("cancel is not installed");
    } catch (const std::exception &error) {
        failure = exceptionText(error);
    }
    // A job that ended between the last reading and the withdrawal has printed.
    QCoro::Task<CupsQueueReading> again = readCupsQueue(runner, queue);
    const CupsQueueReading reading = co_await std::move(again);
    if (reading.read && !CupsJobStatus::lists(reading.jobs, jobId)) {
        *printedMeanwhile = true;
        co_return true;
    }
    cupsLog(QStringLiteral("❌ CUPS job %1 could not be withdrawn (%2): it may still print later").arg(jobId, failure));
    co_return false;
}

QCoro::Task<bool> followCupsJob(ProcessRunner &runner, QString queue, QString jobId, std::shared_ptr<SpoolerWait> wait,
                                std::chrono::milliseconds pollInterval) {
    CupsQueueReading last;
    {
        const SpoolerWait::Following following(*wait);
        for (;;) {
            QCoro::Task<CupsQueueReading> reading = readCupsQueue(runner, queue);
            last = co_await std::move(reading);
            if (last.missing) {
                logMissingCupsTool(QStringLiteral("lpstat"));
                break;
            }
            if (last.read && !CupsJobStatus::lists(last.jobs, jobId)) {
                cupsLog(QStringLiteral("CUPS job %1 printed").arg(jobId));
                co_return true;
            }
            const std::chrono::milliseconds remaining = wait->remaining();
            if (remaining <= 0ms)
                break;
            co_await pauseCupsFollowUp(std::min(pollInterval, remaining));
        }
    }
    const CupsJobStatus::ListedJob job = listingOf(last, jobId);
    QCoro::Task<QString> printerReading = readCupsPrinter(runner, queue);
    const QString printer = co_await std::move(printerReading);
    const QString notReady = CupsJobStatus::notReadyText(queue, CupsJobStatus::notReadyReason(printer, job.alerts));
    // CUPS's own words stay in the log; staff get the short German reason.
    cupsLog(QStringLiteral("⚠️ CUPS job %1 has not printed: %2 (job: %3; alerts: %4; queue: %5)")
                .arg(jobId, notReady, job.status.isEmpty() ? QStringLiteral("-") : job.status,
                     job.alerts.isEmpty() ? QStringLiteral("-") : job.alerts,
                     printer.trimmed().replace(QLatin1Char('\n'), QStringLiteral(" / "))));
    bool printedMeanwhile = false;
    QCoro::Task<bool> withdrawal = withdrawCupsJob(runner, queue, jobId, &printedMeanwhile);
    co_await std::move(withdrawal);
    if (printedMeanwhile) {
        cupsLog(QStringLiteral("CUPS job %1 printed just before it was withdrawn").arg(jobId));
        co_return true;
    }
    wait->noteNotReady(notReady);
    co_return false;
}

} // namespace

QCoro::Task<bool> CupsRawSpooler::printRaw(QString printerName, QByteArray bytes, QString jobFile,
                                           std::shared_ptr<SpoolerWait> wait) {
    Q_UNUSED(bytes); // lp reads the job file
    if (!wait)
        wait = SpoolerWait::create();
    // "-d" takes the next argument as the queue name whatever it looks like; the job file is
    // an absolute path, so it can never be read as an option.
    const ProcessRequest request = cupsRequest(
        QStringLiteral("lp"), {QStringLiteral("-d"), printerName, QStringLiteral("-o"), QStringLiteral("raw"), jobFile},
        cupsSubmitLimit);
    ProcessRunner &runner = _runner;
    const std::chrono::milliseconds pollInterval = _pollInterval;
    QString jobId;
    try {
        const ProcessResult result = co_await runner.run(request);
        if (result.exitCode != 0) {
            cupsLog(QStringLiteral("❌ lp failed: %1").arg(decodeConsoleText(result.standardError).trimmed()));
            co_return false;
        }
        jobId = CupsJobStatus::jobIdOfLpOutput(decodeConsoleText(result.standardOutput));
    } catch (const ProcessNotStarted &) {
        logMissingCupsTool(QStringLiteral("lp"));
        co_return false;
    } catch (const std::exception &error) {
        cupsLog(QStringLiteral("❌ Native RAW print error: %1").arg(exceptionText(error)));
        co_return false;
    }
    if (jobId.isEmpty()) {
        cupsLog(QStringLiteral("❌ lp named no job id: the job cannot be followed and counts as not printed"));
        co_return false;
    }
    cupsLog(QStringLiteral("CUPS job %1 queued on %2").arg(jobId, printerName));
    QCoro::Task<bool> following = followCupsJob(runner, printerName, jobId, std::move(wait), pollInterval);
    co_return co_await std::move(following);
}
