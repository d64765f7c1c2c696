#include "test_registry.h"

// `kpos_tests <test> [QtTest options]`: CTest starts one test per process this way.
int main(int argc, char *argv[]) { return TestRegistry::run(argc, argv); }
