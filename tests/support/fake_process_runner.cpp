#include "fake_process_runner.h"

#include <QCoroTimer>
#include <QTimer>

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
    const Handler handler = _handlers.value(request.program);
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    if (!handler)
        throw ProcessNotStarted(QStringLiteral("%1 is not installed").arg(request.program).toStdString());
    co_return handler(request);
}
