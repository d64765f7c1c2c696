#pragma once

#include "core/platform/process_runner.h"

#include <QHash>
#include <QList>
#include <functional>

// A process runner that starts nothing: each program answers from a script, and every request
// is recorded. Programs without a script "are not installed" (ProcessNotStarted). Answers come on a
// later event-loop turn, as a real process's would.
class FakeProcessRunner final : public ProcessRunner {
public:
    using Handler = std::function<ProcessResult(const ProcessRequest &)>;

    void setHandler(const QString &program, Handler handler) { _handlers.insert(program, std::move(handler)); }
    void respond(const QString &program, int exitCode, const QByteArray &standardOutput,
                 const QByteArray &standardError = {});
    // The program cannot be run at all.
    void fail(const QString &program, const QString &message);

    QList<ProcessRequest> requests() const { return _requests; }
    QList<ProcessRequest> requestsOf(const QString &program) const;

    QCoro::Task<ProcessResult> run(ProcessRequest request) override;

private:
    QHash<QString, Handler> _handlers;
    QList<ProcessRequest> _requests;
};

inline ProcessResult processResult(int exitCode, const QByteArray &standardOutput = {},
                                   const QByteArray &standardError = {}) {
    ProcessResult result;
    result.exitCode = exitCode;
    result.standardOutput = standardOutput;
    result.standardError = standardError;
    return result;
}
