#pragma once
// The tests of one folder (tests/<area>/tst_*.cpp) build as one program, tests_<area>. Each
// file holds one test class and ends with the macro that names it:
//   QUIB_TEST_MAIN(Class)          with a QApplication
//   QUIB_TEST_GUILESS_MAIN(Class)  with a QCoreApplication
//   QUIB_TEST_APPLESS_MAIN(Class)  with no application object
// The program runs the class of the file named by its first argument, in a process of its
// own as a program of that name would; the rest goes to Qt Test:
//   build/tests/tests_settings tst_settingsscreen [test functions] [Qt Test options]

#include <QApplication>
#include <QStringList>
#include <QTest>

namespace quib::tests {

enum class TestApp { Widgets, Core, None };

using TestRun = int (*)(int argc, char** argv, const char* file);

// Adds the test class of `file` to the program; called once per file, before main().
bool registerTest(const char* file, TestRun run);

// The program and arguments that run the current test again (a test that starts itself
// in a child process passes its own test functions after them).
QStringList ownCommand();

template <typename T> int execTest(int argc, char** argv, const char* file)
{
    T test;
    QTest::setMainSourcePath(file, QT_TESTCASE_BUILDDIR);
    return QTest::qExec(&test, argc, argv);
}

template <typename T, TestApp app> int runTest(int argc, char** argv, const char* file)
{
    QTest::Internal::callInitMain<T>();
    if constexpr (app == TestApp::Widgets) {
        QApplication application(argc, argv);
        application.setAttribute(Qt::AA_Use96Dpi, true);
        return execTest<T>(argc, argv, file);
    } else if constexpr (app == TestApp::Core) {
        QCoreApplication application(argc, argv);
        application.setAttribute(Qt::AA_Use96Dpi, true);
        return execTest<T>(argc, argv, file);
    } else {
        return execTest<T>(argc, argv, file);
    }
}

} // namespace quib::tests

#define QUIB_TEST_REGISTER(Class, app)                                                                       \
    namespace {                                                                                              \
    [[maybe_unused]] const bool quibTestRegistered##Class =                                                  \
        ::quib::tests::registerTest(__FILE__, &::quib::tests::runTest<Class, app>);                          \
    }

#define QUIB_TEST_MAIN(Class) QUIB_TEST_REGISTER(Class, ::quib::tests::TestApp::Widgets)
#define QUIB_TEST_GUILESS_MAIN(Class) QUIB_TEST_REGISTER(Class, ::quib::tests::TestApp::Core)
#define QUIB_TEST_APPLESS_MAIN(Class) QUIB_TEST_REGISTER(Class, ::quib::tests::TestApp::None)
