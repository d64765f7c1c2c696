#pragma once

#include <chrono>

class AppServices;

// A screen's tasks outlive the screen on purpose (a haptic signal's pause, a reply on its way):
// a test that drops its screens and ends at once would leave their frames suspended, and the
// leak check at the process's end reports them. The kit's teardown (TestEnv, ScreenshotApp,
// the end of each test class) runs the event loop until every counted task in the process has
// ended, or until `bound` has passed; then it names how many still run and returns false.
bool settleTrackedTasks(std::chrono::milliseconds bound = std::chrono::seconds(5));

// The end of a test's services, in the app's order but while every service still exists: the
// running requests end (AppServices::close), the open dialogs end without a result as at the
// dialog service's end (nobody would answer them), the jobs end (bounded), then
// settleTrackedTasks.
void settleScreens(AppServices &services);
