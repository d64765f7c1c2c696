#pragma once

#include "core/platform/process_runner.h"

#include <chrono>

// The real runner: QProcess, awaited on the event loop. A process still running after `limit`
// is killed, so a hanging system tool cannot hold a print job for ever.
class QtProcessRunner final : public ProcessRunner {
public:
    explicit QtProcessRunner(std::chrono::milliseconds limit = std::chrono::seconds(30));

    QCoro::Task<ProcessResult> run(ProcessRequest request) override;

private:
    std::chrono::milliseconds _limit;
};
