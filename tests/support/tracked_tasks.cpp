#include "tracked_tasks.h"

#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/utils/job_runner.h"
#include "core/utils/task_tracker.h"

#include <QCoreApplication>
#include <QTest>
#include <cstdio>

bool settleTrackedTasks(std::chrono::milliseconds bound) {
    if (!QCoreApplication::instance())
        return TaskTracker::runningInProcess() == 0; // without an event loop nothing could end
    if (QTest::qWaitFor([] { return TaskTracker::runningInProcess() == 0; }, int(bound.count())))
        return true;
    // Not a test failure of its own: what is left shows in the leak check, with its frames.
    std::fprintf(stderr, "[Tests] %d screen task(s) still running after %lld ms of teardown\n",
                 TaskTracker::runningInProcess(), static_cast<long long>(bound.count()));
    return false;
}

void settleScreens(AppServices &services) {
    services.close();
    // A dismissed dialog's caller may open the next one at once: a few rounds.
    for (int round = 0; round < 3 && services.dialogs().top(); ++round) {
        const QList<DialogState *> open = services.dialogs().openDialogs();
        for (DialogState *dialog : open)
            dialog->dismiss();
    }
    // Jobs run past their screens on purpose (a slip on its way to a printer): let them end.
    if (!QTest::qWaitFor([&services] { return services.jobs().pending() == 0; }, 5000))
        std::fprintf(stderr, "[Tests] %d job(s) still running after 5000 ms of teardown\n", services.jobs().pending());
    settleTrackedTasks();
}
