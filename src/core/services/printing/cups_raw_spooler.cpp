#include "core/services/printing/cups_raw_spooler.h"

#include "core/platform/console_text.h"
#include "core/platform/process_runner.h"
#include "core/platform/process_user.h"
#include "core/services/printing/cups_job_status.h"
#include "core/services/printing/cups_jobs_in_hand.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/utils/timer_pause.h"
#include "core/utils/timer_source.h"

#include <algorithm>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Budget = SpoolerWait::Budget;

const QString cupsRawSpoolerComponent = QStringLiteral("UsbPrinter");

// A reading of the queue may take at most this long, and never past the output's wait.
constexpr std::chrono::milliseconds cupsReadLimit = 2s;

void cupsLog(const QString &line) { Log::line(cupsRawSpoolerComponent, line); }

void logMissingCupsTool(const QString &program) {
    cupsLog(QStringLiteral("❌ CUPS client tool missing: %1 could not be started. Printing on a CUPS queue needs "
                           "lp, lpstat and cancel (Debian package cups-client).")
                .arg(program));
}

QString oneLine(const QString &text) { return text.trimmed().replace(QLatin1Char('\n'), QStringLiteral(" / ")); }

// What a job uses, copied at its start: the job never needs the spooler object again.
struct CupsTools {
    ProcessRunner *runner;
    TimerSource *timers;
    const Clock *clock;
    std::chrono::milliseconds pollInterval;
    std::shared_ptr<CupsJobsInHand> jobsInHand;
    QString tillUser;
};

// How one call of a client tool ended.
struct CupsCall {
    enum class End { answered, notStarted, cutOff };
    End end = End::answered;
    ProcessResult result;
    QString failure; // why it did not answer, for the log

    bool succeeded() const { return end == End::answered && result.exitCode == 0; }
    QString output() const { return decodeConsoleText(result.standardOutput); }
    QString error() const { return oneLine(decodeConsoleText(result.standardError)); }
};

// Every tool in the C locale, so that its answer reads the same on every till; killed by the
// runner when it runs past `limit`.
QCoro::Task<CupsCall> runCupsTool(ProcessRunner &runner, QString program, QStringList arguments,
                                  std::chrono::milliseconds limit) {
    ProcessRequest request;
    request.program = std::move(program);
    request.arguments = std::move(arguments);
    request.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    request.limit = limit;
    CupsCall call;
    try {
        call.result = co_await runner.run(request);
    } catch (const ProcessNotStarted &error) {
        call.end = CupsCall::End::notStarted;
        call.failure = exceptionText(error);
    } catch (const std::exception &error) {
        // Past its limit (killed) or crashed: either way it did not answer.
        call.end = CupsCall::End::cutOff;
        call.failure = exceptionText(error);
    }
    co_return call;
}

// Why `lp` would not take the job: the scheduler is asked whether it runs, within the wait.
QCoro::Task<QString> lpRefusal(CupsTools tools, QString queue, QString lpError, std::shared_ptr<SpoolerWait> wait) {
    QString scheduler;
    const std::chrono::milliseconds left = wait->remaining(Budget::follow, *tools.clock);
    if (left > 0ms) {
        const SpoolerWait::Spending reading(*wait, Budget::follow, *tools.clock);
        QCoro::Task<CupsCall> asking =
            runCupsTool(*tools.runner, QStringLiteral("lpstat"), {QStringLiteral("-r")}, std::min(cupsReadLimit, left));
        const CupsCall answer = co_await std::move(asking);
        if (answer.end == CupsCall::End::answered)
            scheduler = answer.output() + QLatin1Char(' ') + answer.error();
    }
    cupsLog(QStringLiteral("❌ lp failed: %1 (scheduler: %2)")
                .arg(lpError, scheduler.trimmed().isEmpty() ? QStringLiteral("-") : oneLine(scheduler)));
    co_return CupsJobStatus::lpRefusalText(queue, lpError, scheduler);
}

// The job's listing and its printer in one reading, for the log.
QString describe(const std::optional<CupsJobStatus::QueueReading> &reading, const QString &jobId) {
    if (!reading)
        return QStringLiteral("queue not readable");
    QString job = QStringLiteral("-");
    for (const CupsJobStatus::ListedJob &listed : reading->jobs) {
        if (listed.id == jobId)
            job = QStringLiteral("status: %1; alerts: %2")
                      .arg(listed.status.isEmpty() ? QStringLiteral("-") : listed.status,
                           listed.alerts.isEmpty() ? QStringLiteral("-") : listed.alerts);
    }
    const QString printer = reading->printer ? QStringLiteral("%1 / %2")
                                                   .arg(reading->printer->message.isEmpty() ? QStringLiteral("-")
                                                                                            : reading->printer->message,
                                                        reading->printer->alerts)
                                             : QStringLiteral("-");
    return QStringLiteral("job: %1; printer: %2").arg(job, printer);
}

// Withdraws a job still listed at the end of the wait, so that it never prints later. `cancel`'s
// answer decides without a further reading: a job it finds completed has printed; one it
// withdrew, or finds canceled or aborted, is what the last reading said (`afterReading`); one it
// could not withdraw may still print.
QCoro::Task<SpoolerVerdict> withdrawCupsJob(CupsTools tools, QString queue, QString jobId, SpoolerVerdict afterReading,
                                            std::shared_ptr<SpoolerWait> wait) {
    const std::chrono::milliseconds left = wait->remaining(Budget::withdraw, *tools.clock);
    if (left <= 0ms) {
        cupsLog(QStringLiteral("❌ CUPS job %1 could not be withdrawn (no time left): it may still print later").arg(jobId));
        co_return SpoolerVerdict::maybePrinted(afterReading.reason);
    }
    // The job's number alone: it names the job on the server, and no queue name can become an option.
    const QString number = jobId.section(QLatin1Char('-'), -1);
    CupsCall call;
    {
        const SpoolerWait::Spending withdrawing(*wait, Budget::withdraw, *tools.clock);
        QCoro::Task<CupsCall> cancelling = runCupsTool(*tools.runner, QStringLiteral("cancel"), {number}, left);
        call = co_await std::move(cancelling);
    }
    if (call.succeeded()) {
        tools.jobsInHand->forget(jobId);
        cupsLog(QStringLiteral("CUPS job %1 withdrawn: it will not print later").arg(jobId));
        co_return afterReading;
    }
    if (call.end == CupsCall::End::answered) {
        const CupsJobStatus::Ended ended = CupsJobStatus::endedOfCancelAnswer(call.error());
        // Ended, or no longer known to CUPS: it is no longer listed.
        const bool gone = ended != CupsJobStatus::Ended::no || call.error().contains(QLatin1String("does not exist"));
        if (gone)
            tools.jobsInHand->forget(jobId);
        if (ended == CupsJobStatus::Ended::completed) {
            cupsLog(QStringLiteral("CUPS job %1 printed just before it was withdrawn").arg(jobId));
            co_return SpoolerVerdict::printed();
        }
        if (gone) {
            cupsLog(QStringLiteral("CUPS job %1 had ended without printing first (%2)").arg(jobId, call.error()));
            co_return afterReading;
        }
        call.failure = call.error();
    } else if (call.end == CupsCall::End::notStarted) {
        logMissingCupsTool(QStringLiteral("cancel"));
    } else {
        wait->markStalled(queue, CupsJobStatus::notAnsweringText());
    }
    cupsLog(QStringLiteral("❌ CUPS job %1 could not be withdrawn (%2): it may still print later").arg(jobId, call.failure));
    co_return SpoolerVerdict::maybePrinted(afterReading.reason);
}

// Withdraws the output's jobs on `queue` once each has had its last reading, the latest first, one
// `cancel` each; a job waiting for the others is resumed with what its withdrawal decided.
QCoro::Task<> withdrawWhenAllReady(CupsTools tools, QString queue, std::shared_ptr<SpoolerWait> wait) {
    const QList<std::shared_ptr<SpoolerWait::Withdrawal>> jobs = wait->takeWhenAllReady(queue);
    for (const std::shared_ptr<SpoolerWait::Withdrawal> &job : jobs) {
        QCoro::Task<SpoolerVerdict> withdrawal = withdrawCupsJob(tools, queue, job->jobId, job->afterReading, wait);
        job->result = co_await std::move(withdrawal);
        job->withdrawn = true;
    }
    for (const std::shared_ptr<SpoolerWait::Withdrawal> &job : jobs)
        job->done.set();
}

// Reads the queue until the job has left it or the output's wait is over; then what the last
// reading showed decides, and the job is withdrawn.
QCoro::Task<SpoolerVerdict> followCupsJob(CupsTools tools, QString queue, QString jobId, std::shared_ptr<SpoolerWait> wait) {
    std::optional<CupsJobStatus::QueueReading> last; // none: the last reading failed
    bool reached = false; // a reading showed the job's backend at the printer
    bool toolMissing = false;
    bool lastNotStarted = false; // the last reading failed because lpstat could not be started
    QString unreadable;
    // The till's own from here on, however it was found (named by `lp`, or left by a killed one).
    tools.jobsInHand->note(jobId);
    const std::shared_ptr<SpoolerWait::Withdrawal> withdrawal = wait->follow(queue, jobId);
    {
        const SpoolerWait::Spending following(*wait, Budget::follow, *tools.clock);
        for (;;) {
            const std::chrono::milliseconds left = wait->remaining(Budget::follow, *tools.clock);
            if (left <= 0ms)
                break;
            const std::chrono::milliseconds limit = std::min(cupsReadLimit, left);
            // "-o" and "-p" with the queue's name in one argument each: no queue name can be read
            // as an option.
            QCoro::Task<CupsCall> reading =
                runCupsTool(*tools.runner, QStringLiteral("lpstat"),
                            {QStringLiteral("-l"), QStringLiteral("-o") + queue, QStringLiteral("-p") + queue}, limit);
            const CupsCall call = co_await std::move(reading);
            if (call.succeeded()) {
                CupsJobStatus::QueueReading read = CupsJobStatus::readQueue(call.output());
                lastNotStarted = false;
                if (!CupsJobStatus::lists(read.jobs, jobId)) {
                    tools.jobsInHand->forget(jobId);
                    cupsLog(QStringLiteral("CUPS job %1 printed").arg(jobId));
                    wait->unfollow(withdrawal);
                    // The jobs beside it may all be waiting for their withdrawal now.
                    QCoro::Task<> others = withdrawWhenAllReady(tools, queue, wait);
                    co_await std::move(others);
                    co_return SpoolerVerdict::printed();
                }
                reached = reached || CupsJobStatus::reachOf(read, jobId) == CupsJobStatus::Reach::reached;
                if (read.printer)
                    last = std::move(read);
                else
                    last.reset();
            } else if (call.end == CupsCall::End::cutOff && limit < cupsReadLimit) {
                // Cut off by the end of the wait: it read nothing, and the reading before it is
                // the last one.
                break;
            } else {
                last.reset();
                lastNotStarted = call.end == CupsCall::End::notStarted;
                if (call.end == CupsCall::End::notStarted) {
                    if (!toolMissing)
                        logMissingCupsTool(QStringLiteral("lpstat"));
                    toolMissing = true;
                } else if (call.end == CupsCall::End::cutOff) {
                    // Past its own limit: the queue hangs.
                    wait->markStalled(queue, CupsJobStatus::notAnsweringText());
                }
                unreadable = call.end == CupsCall::End::answered ? call.error() : call.failure;
            }
            const std::chrono::milliseconds pause = std::min(tools.pollInterval, wait->remaining(Budget::follow, *tools.clock));
            if (pause <= 0ms)
                break;
            co_await pauseOn(*tools.timers, pause);
        }
    }
    SpoolerVerdict verdict;
    if (!last) {
        // Without lpstat the tools must be installed; one that answers with an error cannot read the queue.
        verdict = SpoolerVerdict::maybePrinted(lastNotStarted ? CupsJobStatus::missingToolText(QStringLiteral("lpstat"))
                                                              : queue + QStringLiteral(": Druckerstatus nicht lesbar"));
        cupsLog(QStringLiteral("⚠️ CUPS job %1 still queued when the wait ended, the queue unreadable (%2): it may have printed")
                    .arg(jobId, unreadable.isEmpty() ? QStringLiteral("-") : unreadable));
    } else {
        const CupsJobStatus::Paper paper = CupsJobStatus::paperOf(*last, jobId, reached);
        // CUPS's own words stay in the log; staff get the short German reason.
        if (paper.maybePrinted) {
            verdict = SpoolerVerdict::maybePrinted({});
            cupsLog(QStringLiteral("⚠️ CUPS job %1 still queued when the wait ended, its data may be at the printer (%2)")
                        .arg(jobId, describe(last, jobId)));
        } else {
            verdict = SpoolerVerdict::notPrinted(CupsJobStatus::notReadyText(queue, paper.notReady));
            cupsLog(QStringLiteral("⚠️ CUPS job %1 has not printed: %2 (%3)").arg(jobId, verdict.reason, describe(last, jobId)));
        }
    }
    // What the output's further jobs on the queue are told once its wait is over: why this one
    // held it up, whatever the withdrawal finds.
    if (!verdict.reason.isEmpty())
        wait->noteNotReady(queue, verdict.reason);
    withdrawal->afterReading = verdict;
    withdrawal->ready = true;
    QCoro::Task<> withdrawing = withdrawWhenAllReady(tools, queue, wait);
    co_await std::move(withdrawing);
    if (!withdrawal->withdrawn)
        co_await withdrawal->done.wait();
    co_return withdrawal->result;
}

// A killed `lp` may have left its job in the queue, to print once CUPS answers again. One reading
// of the queue's jobs decides: the newest job of the till's user that no output of the till
// knows is that job, followed and withdrawn as any other; none: the job never reached CUPS. A
// queue that cannot be read, or another `lp` of the till running on it (its job may be listed
// before `lp` names it), leaves it unknown.
QCoro::Task<SpoolerVerdict> followCutOffLpJob(CupsTools tools, QString queue, std::shared_ptr<SpoolerWait> wait) {
    const SpoolerVerdict unknown = SpoolerVerdict::maybePrinted(CupsJobStatus::notAnsweringText());
    const std::chrono::milliseconds left = wait->remaining(Budget::follow, *tools.clock);
    if (left <= 0ms || tools.tillUser.isEmpty()) {
        cupsLog(QStringLiteral("❌ lp did not answer and its job cannot be looked up on %1: it may still be in the queue")
                    .arg(queue));
        co_return unknown;
    }
    CupsCall call;
    {
        const SpoolerWait::Spending reading(*wait, Budget::follow, *tools.clock);
        // "-o" with the queue's name in one argument: no queue name can be read as an option.
        QCoro::Task<CupsCall> listing =
            runCupsTool(*tools.runner, QStringLiteral("lpstat"), {QStringLiteral("-o") + queue}, std::min(cupsReadLimit, left));
        call = co_await std::move(listing);
    }
    if (!call.succeeded()) {
        cupsLog(QStringLiteral("❌ lp did not answer and %1's jobs could not be read (%2): its job may still be in the queue")
                    .arg(queue, call.end == CupsCall::End::answered ? call.error() : call.failure));
        co_return unknown;
    }
    if (tools.jobsInHand->handingOver(queue)) {
        cupsLog(QStringLiteral("❌ lp did not answer while another lp ran on %1: its job cannot be told apart, it may "
                               "still be in the queue")
                    .arg(queue));
        co_return unknown;
    }
    const std::optional<QString> jobId =
        CupsJobStatus::cutOffJobOf(CupsJobStatus::readQueue(call.output()), tools.tillUser, tools.jobsInHand->named());
    if (!jobId) {
        cupsLog(QStringLiteral("❌ lp did not answer and left no job of %1 in %2: not printed").arg(tools.tillUser, queue));
        co_return SpoolerVerdict::notPrinted(CupsJobStatus::notAnsweringText());
    }
    cupsLog(QStringLiteral("lp did not answer; CUPS job %1 of %2 is the job it left: followed").arg(*jobId, tools.tillUser));
    QCoro::Task<SpoolerVerdict> following = followCupsJob(tools, queue, *jobId, std::move(wait));
    co_return co_await std::move(following);
}

QCoro::Task<SpoolerVerdict> printOnCupsQueue(CupsTools tools, QString queue, QString jobFile,
                                             std::shared_ptr<SpoolerWait> wait) {
    if (const std::optional<QString> stalled = wait->stalled(queue)) {
        cupsLog(QStringLiteral("❌ Not handed to %1: CUPS did not answer this output before").arg(queue));
        co_return SpoolerVerdict::notPrinted(*stalled);
    }
    if (wait->remaining(Budget::follow, *tools.clock) <= 0ms) {
        // Without time to follow it, a job could only be withdrawn unseen.
        const QString lastReason = wait->lastNotReady(queue);
        cupsLog(QStringLiteral("❌ Not handed to %1: the output's wait is over").arg(queue));
        co_return SpoolerVerdict::notPrinted(lastReason.isEmpty()
                                                 ? CupsJobStatus::notReadyText(queue, CupsJobStatus::NotReady::busy)
                                                 : lastReason);
    }
    const std::chrono::milliseconds left = wait->remaining(Budget::submit, *tools.clock);
    if (left <= 0ms) {
        wait->markStalled(queue, CupsJobStatus::notAnsweringText());
        co_return SpoolerVerdict::notPrinted(CupsJobStatus::notAnsweringText());
    }
    CupsCall call;
    {
        const SpoolerWait::Spending submitting(*wait, Budget::submit, *tools.clock);
        const CupsJobsInHand::HandingOver handingOver(tools.jobsInHand, queue);
        // "-d" takes the next argument as the queue name whatever it looks like; the job file is
        // an absolute path, so it can never be read as an option.
        QCoro::Task<CupsCall> handing = runCupsTool(
            *tools.runner, QStringLiteral("lp"),
            {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw"), jobFile}, left);
        call = co_await std::move(handing);
    }
    // Handed over (or refused): the output's next document may go to `lp` while this one is
    // followed.
    wait->endHandOver();
    if (call.end == CupsCall::End::notStarted) {
        logMissingCupsTool(QStringLiteral("lp"));
        co_return SpoolerVerdict::notPrinted(CupsJobStatus::missingToolText(QStringLiteral("lp")));
    }
    if (call.end == CupsCall::End::cutOff) {
        wait->markStalled(queue, CupsJobStatus::notAnsweringText());
        cupsLog(QStringLiteral("❌ lp did not answer (%1): looking for the job it may have left").arg(call.failure));
        QCoro::Task<SpoolerVerdict> lookingUp = followCutOffLpJob(tools, queue, std::move(wait));
        co_return co_await std::move(lookingUp);
    }
    if (call.result.exitCode != 0) {
        QCoro::Task<QString> asking = lpRefusal(tools, queue, call.error(), wait);
        const QString refusal = co_await std::move(asking);
        co_return SpoolerVerdict::notPrinted(refusal);
    }
    const QString jobId = CupsJobStatus::jobIdOfLpOutput(call.output());
    if (jobId.isEmpty()) {
        cupsLog(QStringLiteral("❌ lp queued a job without naming it (%1): it cannot be followed").arg(oneLine(call.output())));
        co_return SpoolerVerdict::maybePrinted({});
    }
    cupsLog(QStringLiteral("CUPS job %1 queued on %2").arg(jobId, queue));
    QCoro::Task<SpoolerVerdict> following = followCupsJob(tools, queue, jobId, std::move(wait));
    co_return co_await std::move(following);
}

} // namespace

CupsRawSpooler::CupsRawSpooler(ProcessRunner &runner, std::function<TimerSource &()> timers, const Clock &clock)
    : _runner(runner), _timers(std::move(timers)), _clock(clock), _jobsInHand(std::make_shared<CupsJobsInHand>()),
      _tillUser(processUserName()) {}

QCoro::Task<SpoolerVerdict> CupsRawSpooler::printRaw(QString printerName, QByteArray bytes, QString jobFile,
                                                     std::shared_ptr<SpoolerWait> job) {
    Q_UNUSED(bytes); // lp reads the job file
    const CupsTools tools{&_runner, &_timers(), &_clock, _pollInterval, _jobsInHand, _tillUser};
    return printOnCupsQueue(tools, std::move(printerName), std::move(jobFile), std::move(job));
}
