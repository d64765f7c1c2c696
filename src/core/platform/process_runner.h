#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <stdexcept>

// One child process to run. The program gets its arguments as a list, each handed over as one
// argument; nothing is ever joined into a shell command line. Values that must not be read as
// command syntax (printer names, for instance) travel in `environment`.
struct ProcessRequest {
    QString program;
    QStringList arguments;
    QHash<QString, QString> environment; // added to the inherited environment
    QString workingDirectory;            // empty: the caller's
    // Killed when still running after this long; zero: the runner's own limit. A runner never
    // waits longer than its own limit, whatever is asked here.
    std::chrono::milliseconds limit{0};
};

struct ProcessResult {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// The program could not be started, crashed or ran past its limit.
class ProcessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program could not be started at all: as a rule it is not installed.
class ProcessNotStarted : public ProcessError {
public:
    using ProcessError::ProcessError;
};

// Runs child processes without blocking the UI thread. A non-zero exit code is a normal result;
// only a process that never ran to its end raises ProcessError.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual QCoro::Task<ProcessResult> run(ProcessRequest request) = 0;
};
