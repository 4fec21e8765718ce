#pragma once

#include "ManualClock.h"
#include "RecordingCommandRunner.h"
#include "platform/SteppedClock.h"

#include <QApplication>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// A fresh app dir and sys root, a manual clock and a recording command runner for one test case. Making one
// points every seam at it; destroying it points them back (the paths to the test executable's own folders, see
// TestProcess); making and destroying one also resets every singleton (TestAccess::resetSingletons). Create one per
// test case (init()) so that no case sees another's files or another's singletons.
class TestEnv
{
public:
    explicit TestEnv(const QDateTime &start = QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)));
    ~TestEnv();

    QString appDir() const;
    QString sysRoot() const;
    QString app(const QString &relative) const;   // path under the app dir
    ManualClock &clock() { return m_clock; }
    // Installs a stepped clock in place of the manual one, for tests with threads (made on first call, by the
    // thread that will drive it).
    SteppedClock &steppedClock();
    RecordingCommandRunner &commands() { return m_commands; }

    // Writes a file under the app dir (folders made as needed).
    void writeFile(const QString &relative, const QByteArray &content) const;
    static QByteArray readFile(const QString &path);
    // Every day file of the debug log folder, in the order of their names, as one text.
    static QString debugLogText();

private:
    QTemporaryDir m_app;
    QTemporaryDir m_sys;
    ManualClock m_clock;
    RecordingCommandRunner m_commands;
    std::unique_ptr<SteppedClock> m_stepped;
};

// What VETPCR_TEST_MAIN sets up for a whole test executable. First, before anything else runs (the application
// object and a test's initMain() included): its own temporary app dir and sys root, put in the environment where the
// path seam and child processes find them, so that no test can reach the host's "/app" or "/", even one that makes
// no TestEnv. Likewise the server and the time server that stand in when the settings hold none: a port of
// 127.0.0.1 that this process holds without listening (every connection refused) and 127.0.0.1, so that a test
// that starts the shell or a network thread without choosing its own peer reaches nothing off the machine (child
// processes take them from the environment, see keepServersOnLoopback()). Then, once the application object
// exists: a modal box that opens while no answerer is installed fails the running test at once, naming the box's
// text, instead of waiting for a press that never comes.
class TestProcess
{
public:
    TestProcess();
    ~TestProcess();
    TestProcess(const TestProcess &) = delete;
    TestProcess &operator=(const TestProcess &) = delete;

    static void failUnexpectedBoxes();
    // Runs the test object's functions (those named on the command line, else all) one at a time, each through a
    // run of its own (initTestCase, every data row, cleanupTestCase), every singleton of the program reset before
    // each and after the last (TestAccess::resetSingletons). The number of failed cases.
    static int runEachFunction(QObject *test, int argc, char *argv[]);
    // In a child process that a test starts: the stand-in servers its parent put in the environment.
    static void keepServersOnLoopback();
    // The refused port of the stand-in server.
    static quint16 refusedPort();

private:
    QTemporaryDir m_app;
    QTemporaryDir m_sys;
    int m_heldSocket = -1;
};

// The rounds and the seed of a random test. VETPCR_FUZZ_ROUNDS asks for more rounds than the test's own (the
// sanitizer jobs do); VETPCR_FUZZ_SEED replays a run. Without it every run takes a new seed, so that the suite
// covers new input each time; the seed is printed either way, so that whatever a run finds can be replayed.
namespace Fuzz {
int rounds(int byDefault);
quint32 seed();
} // namespace Fuzz

// While one is alive, the settings fall back on the application's built-in server and time server (for the tests
// of those defaults, which reach no server).
class BuiltInServers
{
public:
    BuiltInServers();
    ~BuiltInServers();
};

// While one is alive, a box that opens with no answerer installed runs its own modal loop as in the program (for
// the tests of that loop, which end it themselves).
class OwnModalLoops
{
public:
    OwnModalLoops();
    ~OwnModalLoops();
};

// Every test executable runs in its own temporary folders, so ctest -j can run them side by side; each test function
// starts on fresh singletons.
#define VETPCR_TEST_MAIN(TestClass)                                                                                \
    int main(int argc, char *argv[])                                                                               \
    {                                                                                                              \
        const TestProcess vetpcrTestProcess;                                                                       \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestClass>();                                          \
        QApplication app(argc, argv);                                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                   \
        TestProcess::failUnexpectedBoxes();                                                                        \
        TestClass tc;                                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
        return TestProcess::runEachFunction(&tc, argc, argv);                                                      \
    }
