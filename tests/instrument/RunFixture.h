#pragma once

// One run of the engine on the simulated instrument, on the stepped clock (or, in wall time, on the instrument's
// paced clock at RunSettings::speed): fresh app dir and sys root with the board tree and the settings, the sim with
// a scenario, a Run made in this (GUI) thread, whose engine it starts and whose stop thread stops it, and a
// recorder of every signal of the engine with its virtual time. The run's own rules are parted from its engine
// (Run::detach()): these tests look at the engine alone, which reports its codes and goes on until it is stopped.
// Debug lines are counted, and only the few the tests look for are kept (a run writes hundreds of thousands, none of
// which may reach standard error); logToFile() sends them to the product's debug log in the app dir instead.
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "core/SystemConfig.h"
#include "datastore/SampleInfoModel.h"
#include "instrument/Instrument.h"
#include "instrument/MachineControl.h"
#include "measure/Run.h"
#include "platform/Paths.h"
#include "platform/Sysfs.h"
#include "sim/SimInstrument.h"

#include <QDir>
#include <QHash>
#include <QEventLoop>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

struct RunDebugLog
{
    static RunDebugLog &instance()
    {
        static RunDebugLog log;
        return log;
    }
    QMutex lock;
    std::atomic<qint64> lines{0};
    QStringList kept;
    QList<qint64> keptMs;  // virtual monotonic ms of each kept line
    QRegularExpression keep;
    bool toFile = false;

    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        RunDebugLog &log = instance();
        ++log.lines;
        if (log.toFile)
            debugMessageHandler(type, context, msg);
        if (log.keep.pattern().isEmpty() || !msg.contains(log.keep))
            return;
        QMutexLocker l(&log.lock);
        log.kept << msg;
        log.keptMs << Clock::instance()->monotonicMs();
    }
};

// Settings are written before the sim and the engine are made: both read them once, when made.
struct RunSettings
{
    int runMode = 40;
    int sensorVer = 0;
    int lidSensorVer = 0;
    int funVer = 0;
    double speed = 0;  // 0: the stepped clock; otherwise the instrument's paced clock at this speed
};

class RunFixture
{
public:
    // One recorded signal: what, when (virtual ms since the fixture was made) and its payload.
    struct Event
    {
        QString name;
        qint64 ms;
        QVariant value;
    };

    using Settings = RunSettings;

    explicit RunFixture(const RunSettings &settings = RunSettings(), const SimScenario &scenario = SimScenario::builtIn())
    {
        // The host's zone, named once: while TZ is unset, glibc looks at /etc/localtime again at every local-time
        // conversion, and a run stamps hundreds of thousands of lines.
        if (!qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
        env = std::make_unique<TestEnv>();
        if (settings.speed > 0) {
            pacedClock = std::make_unique<PacedClock>(settings.speed);
            Clock::setInstance(pacedClock.get());
        } else {
            clock = &env->steppedClock();
        }
        Sysfs::layBoardTree();
        // As start-up leaves the board: the outputs the program exports itself are there before the first run.
        Instrument::instance()->prepareOutputs();
        // The installed instrument has these folders; the engine and the debug log write into them, never make them.
        for (const char *dir : {"Rawdata", "debugLog"})
            QDir().mkpath(env->app(QString::fromLatin1(dir)));
        installLog();
        SystemConfig *config = SystemConfig::GetInstance();
        config->setSensorVer(settings.sensorVer);
        config->setLidSensorVer(settings.lidSensorVer);
        config->setFunVer(settings.funVer);
        config->setRunMode(settings.runMode);
        sim = std::make_unique<SimInstrument>(scenario);
        // The H-bridge's two inputs, looked at after every write of either: both high would short the bridge.
        bridgeObserver = Sysfs::addObserver([this](const QString &path, const QByteArray &text) {
            std::atomic_bool *line = path == QLatin1String("/sys/class/gpio/gpio40/value")   ? &line40
                                     : path == QLatin1String("/sys/class/gpio/gpio41/value") ? &line41
                                                                                              : nullptr;
            if (!line)
                return;
            *line = text.trimmed() == "1";
            if (line40 && line41)
                ++bridgeBothHigh;
        });
        t0 = Clock::instance()->monotonicMs();
    }

    ~RunFixture()
    {
        // The run waits for its stop thread, then its engine goes with it.
        run.reset();
        engine = nullptr;
        qDeleteAll(records);
        Sysfs::removeObserver(bridgeObserver);
        sim.reset();
        qInstallMessageHandler(nullptr);
        env.reset();
    }

    static void installLog()
    {
        RunDebugLog &log = RunDebugLog::instance();
        log.lines = 0;
        log.kept.clear();
        log.keptMs.clear();
        log.keep = QRegularExpression(QStringLiteral(
            "^(switchLidSlot|=~=~=~=~|headHandleTimeout|MachineStop|this ctsum is|MachineHeat(Up|Down) QTime start"
            "|MachineHeat(Up|Down) TEST_ERR: heat_(up|down)_temp_detection)"));
        log.toFile = false;
        qInstallMessageHandler(RunDebugLog::handler);
    }

    void logToFile() { RunDebugLog::instance().toFile = true; }

    // Makes the run, and with it its engine, recorded through automatic connections (the engine in this thread).
    // A second make() replaces the run and its engine.
    MachineControl *make(PCR_ARG_t program = PCR_ARG_DNA)
    {
        run.reset();
        if (records.isEmpty())
            for (int i = 0; i < Run::Curves; ++i) {
                records << new SampleInfoModel;
                records.last()->initModel();
            }
        run = std::make_unique<Run>(program, records, *Instrument::instance());
        run->detach();
        engine = run->machine();
        MachineControl *e = engine;
        QObject::connect(run->stopThread(), &QThread::finished, &context, [this] { stopReturnedMs = now(); },
                         Qt::DirectConnection);
        QObject::connect(e, &MachineControl::readFluoreSig, &context, [this](const CycleReadings &r) {
            record("readFluoreSig", QVariant::fromValue(QVector<int>(r.values.cbegin(), r.values.cend())));
        });
        QObject::connect(e, &MachineControl::stopMachine, &context, [this](bool b) { record("stopMachine", b); });
        QObject::connect(e, &MachineControl::sendHeatTemp, &context, [this](double t) { record("sendHeatTemp", t); });
        QObject::connect(e, &MachineControl::sendLidTemp, &context, [this](double t) {
            record("sendLidTemp", t);
            sinkMax = qMax(sinkMax, sim->state().sink);
        });
        QObject::connect(e, &MachineControl::sendTestState, &context,
                         [this](MachineFault code) { record("sendTestState", int(code)); });
        QObject::connect(e, &MachineControl::lightFailed, &context, [this] { record("lightFailed", QVariant()); });
        QObject::connect(e, &MachineControl::readingFailed, &context, [this] { record("readingFailed", QVariant()); });
        QObject::connect(e, &MachineControl::sendLidSig, &context, [this](bool b) { record("sendLidSig", b); });
        return e;
    }

    void start(unsigned short mask = 0xFFFF)
    {
        startMs = now();
        run->start(mask);
    }

    // The run's stop: its stop thread calls MachineStop(). stopReturnedMs is set when that thread ends.
    void stopFromThread()
    {
        stopCalledMs = now();
        run->stop();
    }

    // Joins the engine's threads and the stop thread through the clock (a thread's run() may have ended while Qt
    // still finishes it, so isRunning() alone would race with the clock).
    bool joinThreads(qint64 limitMs = 60000)
    {
        for (QThread *t : {static_cast<QThread *>(engine->lidThread()), static_cast<QThread *>(engine->heatThread()),
                           static_cast<QThread *>(run->stopThread())})
            if (t && !Clock::instance()->join(t, limitMs)) {
                std::fprintf(stderr, "RunFixture: %s did not end\n", qPrintable(t->objectName()));
                return false;
            }
        return true;
    }
    bool threadsFinished() const
    {
        auto done = [](QThread *t) { return !t || !t->isRunning(); };
        return engine && done(engine->lidThread()) && done(engine->heatThread()) && done(run->stopThread());
    }

    // Drives virtual time until done() holds or limitMs passed.
    bool runUntil(const std::function<bool()> &done, qint64 limitMs)
    {
        if (clock)
            return clock->runUntil(done, limitMs);
        // Real time: handle events, looking every 20 ms of wall time.
        const qint64 end = Clock::instance()->monotonicMs() + limitMs;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done() || Clock::instance()->monotonicMs() >= end)
                loop.quit();
        });
        poll.start(20);
        loop.exec();
        return done();
    }
    bool runToEnd(qint64 limitMs = 90 * 60 * 1000)
    {
        if (!runUntil([this] { return count("stopMachine") > 0; }, limitMs)) {
            std::fprintf(stderr, "RunFixture: no stopMachine after %lld ms, %d vectors\n", now(), count("readFluoreSig"));
            return false;
        }
        return joinThreads();
    }

    qint64 now() const { return Clock::instance()->monotonicMs() - t0; }

    // A further run in the same fixture starts with no events of the one before.
    void forgetEvents()
    {
        recorded.clear();
        counts.clear();
    }

    QList<Event> events(const QString &name) const
    {
        QList<Event> out;
        for (const Event &e : recorded)
            if (e.name == name)
                out << e;
        return out;
    }
    // Looked at after every step of time, over a list that grows by thousands of events a virtual hour.
    int count(const QString &name) const { return counts.value(name); }
    QList<QVector<int>> vectors() const
    {
        QList<QVector<int>> out;
        for (const Event &e : events(QStringLiteral("readFluoreSig")))
            out << e.value.value<QVector<int>>();
        return out;
    }
    static QStringList keptLines()
    {
        QMutexLocker l(&RunDebugLog::instance().lock);
        return RunDebugLog::instance().kept;
    }
    // Virtual times (ms since the fixture was made) of the kept lines that start with the text.
    QList<qint64> linesAt(const QString &start) const
    {
        QMutexLocker l(&RunDebugLog::instance().lock);
        const RunDebugLog &log = RunDebugLog::instance();
        QList<qint64> out;
        for (int i = 0; i < log.kept.size(); ++i)
            if (log.kept[i].startsWith(start))
                out << log.keptMs[i] - t0;
        return out;
    }
    static qint64 debugLines() { return RunDebugLog::instance().lines; }

    // Every curve while no baseline is taken, or never read: 100 + 2 x its LED index.
    static inline const QVector<int> FixedVector = {102, 100, 112, 114, 104, 106, 108, 110,
                                                     118, 122, 130, 128, 116, 120, 124, 126};

    // The outputs every stop leaves: Peltier direction and both heaters off, the older fan idling, LEDs dark with
    // their blanking stopped.
    void checkOutputsOff()
    {
        QCOMPARE(board("/sys/class/pwm/pwmchip1/pwm0/enable"), QByteArray("0"));
        QCOMPARE(board("/sys/class/gpio/gpio41/value"), QByteArray("0"));
        QCOMPARE(board("/sys/class/gpio/gpio40/value"), QByteArray("0"));
        QCOMPARE(board("/sys/class/pwm/pwmchip5/pwm0/enable"), QByteArray("0"));
        QCOMPARE(board("/sys/class/pwm/pwmchip6/pwm0/enable"), QByteArray("0"));
        QCOMPARE(board("/sys/class/pwm/pwmchip7/pwm0/duty_cycle"), QByteArray("30600"));
        QCOMPARE(board("/sys/class/pwm/pwmchip7/pwm0/enable"), QByteArray("1"));
        QCOMPARE(sim->state().led, -1);
    }

    // The text of a board file under the sys root, trimmed.
    static QByteArray board(const QString &path)
    {
        return TestEnv::readFile(Paths::sys(path)).trimmed();
    }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<PacedClock> pacedClock;    // the paced clock; it outlives the engine
    SteppedClock *clock = nullptr;             // the stepped clock, null on the real one
    std::unique_ptr<SimInstrument> sim;
    QList<SampleInfoModel *> records;  // the run's, untouched: its rules and analysis are parted from the engine
    std::unique_ptr<Run> run;
    MachineControl *engine = nullptr;  // the run's
    QObject context;
    QList<Event> recorded;
    qint64 t0 = 0;
    qint64 startMs = 0;
    double sinkMax = -273.0;  // the heat sink's warmest, looked at every 500 ms
    std::atomic_int bridgeBothHigh{0};  // writes after which both H-bridge inputs stood high
    std::atomic<qint64> stopCalledMs{-1}, stopReturnedMs{-1};

private:
    int bridgeObserver = -1;
    std::atomic_bool line40{false}, line41{false};

    void record(const char *name, const QVariant &value)
    {
        const QString n = QString::fromLatin1(name);
        recorded << Event{n, now(), value};
        ++counts[n];
    }
    QHash<QString, int> counts;
};
