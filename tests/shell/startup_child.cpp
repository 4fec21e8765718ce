// A process for the start-up tests to start and watch from outside:
//   startup_child start          runs the application's start-up as the entry point does; once the first screen
//                                 has been painted it ends the event loop. Prints "shown <screen>" then and
//                                 "windows <n>" (top-level widgets left) at the end, and returns the start-up's
//                                 status.
//   startup_child signal <n>     installs the message hook and the fatal-signal report, logs one line, then takes
//                                 signal 11 from a fault of its own, or prints "ready" and waits for signal n.
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "ui/IFunWidget.h"

#include "TestEnv.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && qobject_cast<IFunWidget *>(watched)) {
            m_done = true;
            const MainWindow *window = MainWindow::GetInstance();
            std::printf("shown %d\n", window ? window->currentFunWidgetId() : -1);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    bool m_done = false;
};

// Kept out of line so that the fault happens a few frames down.
__attribute__((noinline)) void fault(volatile int *where) { *where = 11; }

int runStart(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaint probe;
    app.installEventFilter(&probe);
    int status;
    {
        Startup startup;
        status = startup.exec();
        std::printf("windows %d\n", int(QApplication::topLevelWidgets().size()));
        std::fflush(stdout);
    }
    return status;
}

int runSignal(int argc, char *argv[], int sig)
{
    QCoreApplication app(argc, argv);
    Startup::installMessageHandler();
    Startup::installFatalSignalReport();
    qDebug("child ready for signal %d", sig);
    if (sig == SIGSEGV) {
        volatile int *nowhere = nullptr;
        fault(nowhere);
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char *argv[])
{
    // Start-up asks the server for the newest package: the test's stand-in, never the built-in address.
    TestProcess::keepServersOnLoopback();
    if (argc >= 2 && std::strcmp(argv[1], "start") == 0)
        return runStart(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "signal") == 0)
        return runSignal(argc, argv, std::atoi(argv[2]));
    std::fprintf(stderr, "usage: startup_child start | signal <n>\n");
    return 2;
}
