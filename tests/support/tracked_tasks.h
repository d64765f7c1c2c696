#pragma once

#include <chrono>

// A screen's tasks outlive the screen on purpose (a haptic signal's pause, a reply on its way):
// a test that drops its screens and ends at once would leave their frames suspended, and the
// leak check at the process's end reports them. The kit's teardown (TestEnv, ScreenshotApp,
// the end of each test class) runs the event loop until every counted task in the process has
// ended, or until `bound` has passed; then it names how many still run and returns false.
bool settleTrackedTasks(std::chrono::milliseconds bound = std::chrono::seconds(5));
