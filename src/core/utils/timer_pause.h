#pragma once

#include "core/utils/timer_source.h"

#include <QCoroTask>
#include <chrono>

// Resumes after `delay` on `timers` (the app's, or a test's that moves time by hand). The
// coroutine resumes from the event loop, never inside the timer's own callback: it drops the
// timer as it goes on.
QCoro::Task<> pauseOn(TimerSource &timers, std::chrono::milliseconds delay);
