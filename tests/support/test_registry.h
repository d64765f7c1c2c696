#pragma once

// Every test source is linked into one program, so that the tests can be compiled together in
// units (most of a test's build time went into generating the same Qt, QCoro and JSON template
// code as every other test). Included in the tests' precompiled header, right after <QTest>.
#include <QTest>

namespace TestRegistry {

using Entry = int (*)(int argc, char *argv[]);

// Records a test class's main() under its source's name ("tst_json" for ".../tst_json.cpp").
bool add(const char *sourceFile, Entry entry);

// Runs the test that argv[1] names with the remaining arguments, as its own program would; lists
// the names when none or an unknown one is given.
int run(int argc, char *argv[]);

// After a test class has ended, before its application object does: runs what its objects queued
// as they went (deleteLater, queued calls, zero timers), so that the leak check at the end of the
// process sees only what was really lost.
void finish();

} // namespace TestRegistry

// QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN all expand this into main(); here it
// becomes the test's entry in the registry instead, with the same body. (A test's class sits in a
// namespace named after its file, so the entry is named by a counter, not after the class.)
#define KPOS_TEST_CONCAT_(a, b) a##b
#define KPOS_TEST_CONCAT(a, b) KPOS_TEST_CONCAT_(a, b)
#define KPOS_TEST_ENTRY(entry, TestObject, ...)                                                    \
    static int entry(int argc, char *argv[]) {                                                     \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        int result = 0;                                                                            \
        {                                                                                          \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = QTest::qExec(&tc, argc, argv);                                                \
        }                                                                                          \
        TestRegistry::finish();                                                                    \
        return result;                                                                             \
    }                                                                                              \
    static const bool KPOS_TEST_CONCAT(entry, Registered) = TestRegistry::add(__FILE__, &entry);
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    KPOS_TEST_ENTRY(KPOS_TEST_CONCAT(kposTestMain, __COUNTER__), TestObject, __VA_ARGS__)
