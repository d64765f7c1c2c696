#include "test_registry.h"

#include <QFileInfo>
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
