#pragma once

// Included ahead of every test file. QTEST_MAIN and QTEST_GUILESS_MAIN keep their meaning (the
// application object, the test object, qExec), but instead of defining main() they register the
// test class with the program's runner under the test file's path, so that several test files
// can share one program.
#include "support/network_end.h"
#include "support/test_registry.h"

#include <QtTest>

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    static int runTestClass_##TestObject(int argc, char* argv[]) {                                 \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int failures = QTest::qExec(&tc, argc, argv);                                        \
        test_support::endNetworkWork();                                                            \
        return failures;                                                                           \
    }                                                                                              \
    static const bool testClassRegistered_##TestObject =                                           \
        TestRegistry::add(__FILE__, &runTestClass_##TestObject);
