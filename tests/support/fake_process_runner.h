#pragma once

#include "core/platform/process_runner.h"

#include <QHash>
#include <QList>
#include <chrono>
#include <functional>

class TimerSource;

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
    // The program never answers: like the real runner, this one gives up on it once its
    // request's limit has passed on `useTimers`' timers ("did not finish within …").
    void hang(const QString &program) { _delays.insert(program, std::chrono::milliseconds::max()); }
    // The program takes this long to answer on `useTimers`' timers; past its request's limit it
    // is given up on as a hanging one.
    void delay(const QString &program, std::chrono::milliseconds taking) { _delays.insert(program, taking); }
    void answerAgain(const QString &program) { _delays.remove(program); }
    void useTimers(TimerSource &timers) { _timers = &timers; }

    QList<ProcessRequest> requests() const { return _requests; }
    QList<ProcessRequest> requestsOf(const QString &program) const;

    QCoro::Task<ProcessResult> run(ProcessRequest request) override;

private:
    QHash<QString, Handler> _handlers;
    QHash<QString, std::chrono::milliseconds> _delays;
    TimerSource *_timers = nullptr;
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
