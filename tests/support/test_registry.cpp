#include "test_registry.h"

#include "core/utils/queued_work.h"
#include "tracked_tasks.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, TestRegistry::Entry> &registeredTests() {
    static std::map<std::string, TestRegistry::Entry> registered;
    return registered;
}

} // namespace

bool TestRegistry::add(const char *sourceFile, Entry entry) {
    const std::string name = QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName().toStdString();
    return registeredTests().emplace(name, entry).second;
}

int TestRegistry::run(int argc, char *argv[]) {
    const auto found = argc >= 2 ? registeredTests().find(argv[1]) : registeredTests().end();
    if (found == registeredTests().end()) {
        std::fprintf(stderr, "[Tests] Usage: %s <test> [QtTest options]; the tests:\n", argv[0]);
        for (const auto &[name, entry] : registeredTests())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test sees the program's name and its own options, as if it were a program of its own.
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    const int count = int(arguments.size());
    arguments.push_back(nullptr);
    return found->second(count, arguments.data());
}

void TestRegistry::finish() {
    // What a test's screens started and the kit's teardown did not see end (a screen the test
    // made without TestEnv or ScreenshotApp) ends here, before the queued work runs.
    settleTrackedTasks();
    runQueuedWork();
    // Qt Quick's software renderer (the one the offscreen tests draw with) deletes the texture of
    // an image that is let go only in its next frame, and the last window's end purges the image
    // cache after that window's last frame: those textures would be left at the process's end.
    // One frame of a 1x1 window after the image cache is purged deletes them.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QQuickWindow last;
        last.resize(1, 1);
        last.releaseResources(); // purges the image cache: its textures are marked for deletion
        last.grabWindow();       // one frame, which deletes them
    }
    runQueuedWork();
}
