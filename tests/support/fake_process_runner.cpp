/*
 * Plays external programs from scripts. run() records the request, waits out any delay set for the
 * program on the test's timers, yields one event-loop turn and then calls the program's handler,
 * whose result or exception becomes the outcome. respond() and fail() are shorthands that install
 * such handlers.
 */
#include "fake_process_runner.h"

#include "core/utils/timer_pause.h"

#include <QCoroTimer>
#include <QTimer>
#include <stdexcept>

void FakeProcessRunner::respond(const QString &program, int exitCode, const QByteArray &standardOutput,
                                const QByteArray &standardError) {
    setHandler(program, [=](const ProcessRequest &) { return processResult(exitCode, standardOutput, standardError); });
}

void FakeProcessRunner::fail(const QString &program, const QString &message) {
    setHandler(program, [message](const ProcessRequest &) -> ProcessResult {
        throw ProcessError(message.toStdString());
    });
}

QList<ProcessRequest> FakeProcessRunner::requestsOf(const QString &program) const {
    QList<ProcessRequest> matching;
    for (const ProcessRequest &request : _requests) {
        if (request.program == program)
            matching.append(request);
    }
    return matching;
}

QCoro::Task<ProcessResult> FakeProcessRunner::run(ProcessRequest request) {
    _requests.append(request);
    if (_delays.contains(request.program)) {
        if (!_timers)
            throw std::logic_error("a slow program needs the test's timers");
        // A request without a positive limit gets 30 seconds.
        const std::chrono::milliseconds limit =
            request.limit > std::chrono::milliseconds(0) ? request.limit : std::chrono::milliseconds(30000);
        const std::chrono::milliseconds taking = _delays.value(request.program);
        // Waits no longer than the limit: a delay of 5000 ms under a limit of 2000 pauses 2000 and
        // then throws, while a delay equal to the limit still answers.
        co_await pauseOn(*_timers, std::min(taking, limit));
        if (taking > limit)
            throw ProcessError(QStringLiteral("%1 did not finish within %2 ms")
                                   .arg(request.program, QString::number(limit.count()))
                                   .toStdString());
    }
    // Looked up after the pause, so a handler replaced meanwhile takes effect; an unknown program
    // gives an empty one.
    const Handler handler = _handlers.value(request.program);
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    if (!handler)
        throw ProcessNotStarted(QStringLiteral("%1 is not installed").arg(request.program).toStdString());
    co_return handler(request);
}
