// A process for the start-up tests to start and watch from outside:
//   startup_child start          runs the application's start-up as the entry point does; once the first screen
//                                 has been painted it ends the event loop. Prints "shown <screen>" then and
//                                 "windows <n>" (top-level widgets left) at the end, and returns the start-up's
//                                 status.
//   startup_child signal <n>     installs the message hook and the fatal-signal report, logs one line, then takes
//                                 signal 11 from a fault of its own, or prints "ready" and waits for signal n.
//   startup_child run            runs the start-up; once the first screen has been painted, starts a run of the
//                                 engine on the instrument and prints "lid on", "heating" and "cooling" the first
//                                 time the run drives the lid heater, the Peltier heating and the Peltier cooling,
//                                 and "led on" the first time the model shows an LED lit. Runs until it is ended from
//                                 outside.
//   startup_child watch          runs the start-up as `start` does, watching the heater outputs from the first
//                                 line of main(): prints "left on <0|1>" (a heater output on before the start),
//                                 "off after <ms>" (ms from main() to the write that left every heater off; -1:
//                                 never) and the model's "sim <seconds> block <b> lid <l> ambient <a> peltier <p>
//                                 lidDuty <d>" at the first paint and again 5 s of the instrument's time later,
//                                 then ends.
//   startup_child watch stay     the same, but prints "ready" instead of ending, and runs until it is ended from
//                                 outside.
#include "instrument/Instrument.h"
#include "instrument/MachineControl.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Sysfs.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "sim/SimInstrument.h"
#include "ui/IFunWidget.h"

#include "TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMutex>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

QElapsedTimer g_sinceMain;

// The heater outputs as the sysfs files say and as every write through the seam changes them.
struct Heaters
{
    std::atomic_bool line41{false}, line40{false}, enable5{false}, enable6{false};
    std::atomic<qint64> duty5{0}, duty6{0};

    bool lidOn() const { return enable6 && duty6 > 0; }
    bool peltierOn() const { return enable5 && duty5 > 0; }
    bool heating() const { return line41 && !line40 && peltierOn(); }
    bool cooling() const { return line40 && !line41 && peltierOn(); }
    bool anyOn() const { return line41 || line40 || peltierOn() || lidOn(); }

    // False when the path is none of the heaters' files.
    bool take(const QString &path, const QByteArray &text)
    {
        const QByteArray t = text.trimmed();
        if (path == QLatin1String("/sys/class/gpio/gpio41/value"))
            line41 = t == "1";
        else if (path == QLatin1String("/sys/class/gpio/gpio40/value"))
            line40 = t == "1";
        else if (path == QLatin1String("/sys/class/pwm/pwmchip5/pwm0/enable"))
            enable5 = t == "1";
        else if (path == QLatin1String("/sys/class/pwm/pwmchip6/pwm0/enable"))
            enable6 = t == "1";
        else if (path == QLatin1String("/sys/class/pwm/pwmchip5/pwm0/duty_cycle"))
            duty5 = t.toLongLong();
        else if (path == QLatin1String("/sys/class/pwm/pwmchip6/pwm0/duty_cycle"))
            duty6 = t.toLongLong();
        else
            return false;
        return true;
    }
    void readFiles()
    {
        for (const char *path : {"/sys/class/gpio/gpio41/value", "/sys/class/gpio/gpio40/value",
                                 "/sys/class/pwm/pwmchip5/pwm0/enable", "/sys/class/pwm/pwmchip6/pwm0/enable",
                                 "/sys/class/pwm/pwmchip5/pwm0/duty_cycle", "/sys/class/pwm/pwmchip6/pwm0/duty_cycle"}) {
            QFile f(Paths::sys(QLatin1String(path)));
            if (f.open(QIODevice::ReadOnly))
                take(QLatin1String(path), f.readAll());
        }
    }
};

void say(const char *line)
{
    static QMutex lock;
    QMutexLocker l(&lock);
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void saySim()
{
    auto *sim = qobject_cast<SimInstrument *>(Instrument::instance()->simulation());
    if (!sim)
        return say("sim none");
    const SimInstrument::State s = sim->state();
    say(qPrintable(QStringLiteral("sim %1 block %2 lid %3 ambient %4 peltier %5 lidDuty %6")
                       .arg(s.seconds, 0, 'f', 3).arg(s.block, 0, 'f', 4).arg(s.lid, 0, 'f', 4).arg(s.ambient, 0, 'f', 4)
                       .arg(s.peltier).arg(s.lidDuty)));
}

class FirstPaint : public QObject
{
public:
    // What follows the first paint; by default the event loop ends.
    std::function<void()> then = [] { QCoreApplication::exit(0); };

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && qobject_cast<IFunWidget *>(watched)) {
            m_done = true;
            const MainWindow *window = MainWindow::GetInstance();
            std::printf("shown %d\n", window ? window->currentFunWidgetId() : -1);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, then);
        }
        return false;
    }

private:
    bool m_done = false;
};

// Kept out of line so that the fault happens a few frames down. The store through null is the point: the undefined-
// behaviour sanitizer, which would end the child at it before the signal, leaves it alone.
__attribute__((noinline, no_sanitize("undefined"))) void fault(volatile int *where) { *where = 11; }

enum class Mode { Start, Run, Watch };

int runStart(int argc, char *argv[], Mode mode = Mode::Start, bool stay = false)
{
    FirstPaint probe;
    Heaters heaters;
    std::atomic<qint64> offAfterMs{-1};
    bool leftOn = false;
    std::unique_ptr<MachineControl> engine;
    int observer = -1;
    if (mode == Mode::Watch) {
        heaters.readFiles();
        leftOn = heaters.anyOn();
        observer = Sysfs::addObserver([&](const QString &path, const QByteArray &text) {
            if (heaters.take(path, text) && !heaters.anyOn() && offAfterMs < 0)
                offAfterMs = g_sinceMain.elapsed();
        });
        probe.then = [&] {
            say(qPrintable(QStringLiteral("left on %1").arg(int(leftOn))));
            say(qPrintable(QStringLiteral("off after %1").arg(offAfterMs.load())));
            saySim();
            auto *later = new ClockTimer(qApp);
            later->setSingleShot(true);
            QObject::connect(later, &ClockTimer::timeout, qApp, [stay] {
                saySim();
                if (stay)
                    say("ready");
                else
                    QCoreApplication::exit(0);
            });
            later->start(5000);
        };
    } else if (mode == Mode::Run) {
        observer = Sysfs::addObserver([&](const QString &path, const QByteArray &text) {
            static std::atomic_bool lid{false}, heating{false}, cooling{false};
            if (!heaters.take(path, text))
                return;
            if (heaters.lidOn() && !lid.exchange(true))
                say("lid on");
            if (heaters.heating() && !heating.exchange(true))
                say("heating");
            if (heaters.cooling() && !cooling.exchange(true))
                say("cooling");
        });
        probe.then = [&] {
            engine = std::make_unique<MachineControl>(PCR_ARG_DNA, *Instrument::instance());
            engine->MachineStart(0xFFFF);
            // The model's LEDs, looked at every 10 ms of the instrument's time.
            auto *sim = qobject_cast<SimInstrument *>(Instrument::instance()->simulation());
            auto *leds = new ClockTimer(qApp);
            QObject::connect(leds, &ClockTimer::timeout, qApp, [sim, leds] {
                if (sim && sim->state().led >= 0) {
                    leds->stop();
                    say("led on");
                }
            });
            leds->start(10);
        };
    }
    // As the entry point does: the board made safe, then the application object and the rest.
    Startup::secureBoard();
    QApplication app(argc, argv);
    app.installEventFilter(&probe);
    int status;
    {
        Startup startup;
        status = startup.exec();
        std::printf("windows %d\n", int(QApplication::topLevelWidgets().size()));
        std::fflush(stdout);
    }
    engine.reset(); // before the application object
    if (observer >= 0)
        Sysfs::removeObserver(observer);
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
    g_sinceMain.start();
    // Start-up asks the server for the newest package: the test's stand-in, never the built-in address.
    TestProcess::keepServersOnLoopback();
    if (argc >= 2 && std::strcmp(argv[1], "start") == 0)
        return runStart(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0)
        return runStart(argc, argv, Mode::Run);
    if (argc >= 2 && std::strcmp(argv[1], "watch") == 0)
        return runStart(argc, argv, Mode::Watch, argc >= 3 && std::strcmp(argv[2], "stay") == 0);
    if (argc >= 3 && std::strcmp(argv[1], "signal") == 0)
        return runSignal(argc, argv, std::atoi(argv[2]));
    std::fprintf(stderr, "usage: startup_child start | run | watch [stay] | signal <n>\n");
    return 2;
}
