/*
 * Runs one child process to its end while the event loop goes on, collecting its exit code and
 * both outputs. The request is turned into QProcess settings, then a loop waits for signals until
 * the process has stopped or the deadline has passed. Only after that are the outcomes told apart,
 * in a fixed order: timed out, not started, crashed, finished.
 */
#include "core/platform/qt_process_runner.h"

#include "core/utils/signal_wait.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>

QtProcessRunner::QtProcessRunner(std::chrono::milliseconds limit) : _limit(limit) {}

QCoro::Task<ProcessResult> QtProcessRunner::run(ProcessRequest request) {
    LaterDeleted<QProcess> process(new QProcess);
    if (!request.environment.isEmpty()) {
        // setProcessEnvironment() replaces the whole environment, so the inherited one is the
        // base; a requested value wins over an inherited one of the same name.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = request.environment.cbegin(); it != request.environment.cend(); ++it)
            environment.insert(it.key(), it.value());
        process->setProcessEnvironment(environment);
    }
    if (!request.workingDirectory.isEmpty())
        process->setWorkingDirectory(request.workingDirectory);
    process->setProgram(request.program);
    process->setArguments(request.arguments);

    // `this` is not touched after the first wait
    const std::chrono::milliseconds limit =
        request.limit > std::chrono::milliseconds(0) ? std::min(request.limit, _limit) : _limit;
    // With a runner limit of 30 s, a request for 5 s gets 5 s, 60 s gets 30 s, and zero gets 30 s.
    // One deadline covers start and run together.
    const QDeadlineTimer deadline(limit);
    process->start();
    if (process->state() != QProcess::NotRunning)
        process->closeWriteChannel(); // a tool that reads its input gets an empty one, never a hang
    // A missing program ends the wait as soon as its start fails (errorOccurred), not after a
    // wait for "started".
    while (process->state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // Each round waits just for the time left, and the loop condition looks at the state
        // again, since errorOccurred does not always mean that the process has ended.
        co_await nextSignal(process.get(), std::chrono::milliseconds(deadline.remainingTime()),
                            &QProcess::finished, &QProcess::errorOccurred);
    }

    if (process->state() != QProcess::NotRunning) {
        // Cuts the signal connections first, so that the kill below notifies nobody.
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
        throw ProcessError(
            QStringLiteral("%1 did not finish within %2 ms").arg(request.program, QString::number(limit.count()))
                .toStdString());
    }
    // Has to come before the exit status, which describes a process that did run.
    if (process->error() == QProcess::FailedToStart)
        throw ProcessNotStarted(QStringLiteral("%1 could not be started: %2")
                               .arg(request.program, process->errorString())
                               .toStdString());
    if (process->exitStatus() != QProcess::NormalExit)
        throw ProcessError(QStringLiteral("%1 crashed").arg(request.program).toStdString());

    ProcessResult result;
    result.exitCode = process->exitCode();
    result.standardOutput = process->readAllStandardOutput();
    result.standardError = process->readAllStandardError();
    co_return result;
}
