// A run that did not end, on a host (VETPCR_HW=sim), each program in a process of its own (startup_child) and
// watched from outside through the simulated board's files and the child's lines: a run killed (SIGKILL) at
// several points and the application started again on the same board; a fatal signal in a run.
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "platform/Paths.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <csignal>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VETPCR_TEST_TIME_FACTOR
#define VETPCR_TEST_TIME_FACTOR 1 // the board build under qemu sets how much slower its tests run
#endif

namespace {

// The heaters' files and what each holds once every heater is off.
const char *const HeaterFiles[] = {"/sys/class/gpio/gpio41/value",        "/sys/class/gpio/gpio40/value",
                                   "/sys/class/pwm/pwmchip5/pwm0/enable", "/sys/class/pwm/pwmchip5/pwm0/duty_cycle",
                                   "/sys/class/pwm/pwmchip6/pwm0/enable", "/sys/class/pwm/pwmchip6/pwm0/duty_cycle"};

QByteArray board(const char *path) { return TestEnv::readFile(Paths::sys(QLatin1String(path))).trimmed(); }

// The heater outputs the files show on, by name; empty when every heater is off.
QStringList heatersOn()
{
    QStringList on;
    if (board(HeaterFiles[0]) == "1")
        on << QStringLiteral("gpio41");
    if (board(HeaterFiles[1]) == "1")
        on << QStringLiteral("gpio40");
    if (board(HeaterFiles[2]) == "1" && board(HeaterFiles[3]).toLongLong() > 0)
        on << QStringLiteral("pwmchip5");
    if (board(HeaterFiles[4]) == "1" && board(HeaterFiles[5]).toLongLong() > 0)
        on << QStringLiteral("pwmchip6");
    return on;
}

// Reads the child's lines until one equals `line`; false when the child ends or says nothing for a minute.
bool waitForLine(QProcess &child, const QByteArray &line, QByteArray *seen)
{
    for (;;) {
        while (child.canReadLine()) {
            const QByteArray l = child.readLine();
            *seen += l;
            if (l == line + '\n')
                return true;
        }
        if (!child.waitForReadyRead(60000))
            return false;
    }
}

// The heaters on, as a run that was killed while heating leaves them: line 41 high, the Peltier and the lid heater
// driven at half duty.
void leaveHeatersOn()
{
    const auto put = [](const char *path, const QByteArray &text) {
        const QString file = Paths::sys(QLatin1String(path));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    };
    put("/sys/class/gpio/gpio41/direction", "out");
    put(HeaterFiles[0], "1");
    put("/sys/class/gpio/gpio40/direction", "out");
    put(HeaterFiles[1], "0");
    put("/sys/class/pwm/pwmchip5/pwm0/period", "20000");
    put(HeaterFiles[2], "1");
    put(HeaterFiles[3], "10000");
    put("/sys/class/pwm/pwmchip6/pwm0/period", "10000000");
    put(HeaterFiles[4], "1");
    put(HeaterFiles[5], "5000000");
}

struct SimState
{
    double block = 0, lid = 0, ambient = 0, peltier = 0, lidDuty = 0;
};

} // namespace

class TestSimRestart : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    QProcessEnvironment environment(int speed) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("VETPCR_APP_DIR"), env->appDir());
        e.insert(QStringLiteral("VETPCR_SYS_ROOT"), env->sysRoot());
        e.insert(QStringLiteral("VETPCR_HW"), QStringLiteral("sim"));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("VETPCR_SIM_SPEED"), QString::number(speed));
        e.remove(QStringLiteral("VETPCR_SIM_SCENARIO"));
        e.remove(QStringLiteral("VETPCR_SIM_TRACE"));
        return e;
    }

    // The application with a run going, up to the run's line `until` (the run's threads drive the heaters then).
    void startRun(QProcess &child, const QByteArray &until)
    {
        child.setProcessEnvironment(environment(200));
        child.start(QStringLiteral(STARTUP_CHILD), {QStringLiteral("run")});
        QByteArray seen;
        QVERIFY2(waitForLine(child, until, &seen), seen.constData());
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QDir().mkpath(DebugLog::logFolder());
        QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
        QDir().mkpath(Paths::sys(QStringLiteral("/sys/class/backlight/backlight.9")));
    }
    void cleanup() { env.reset(); }

    // A run killed where it drives its heaters leaves them on. The next start turns every heater output off within
    // its first second, says so once in the debug log, and the model, which felt the outputs left on until then,
    // goes back toward room temperature.
    void killedRunThenStart_data()
    {
        QTest::addColumn<QByteArray>("until");
        QTest::newRow("killed in the lid preheat") << QByteArray("lid on");
        QTest::newRow("killed in a heating step") << QByteArray("heating");
        QTest::newRow("killed in a cooling step") << QByteArray("cooling");
    }
    void killedRunThenStart()
    {
        QFETCH(QByteArray, until);
        {
            QProcess run;
            startRun(run, until);
            if (QTest::currentTestFailed())
                return;
            run.kill();
            QVERIFY(run.waitForFinished(30000));
            QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        }
        const QStringList left = heatersOn();
        QVERIFY2(!left.isEmpty(), "the killed run left no heater on");

        QProcess start;
        start.setProcessEnvironment(environment(10));
        start.start(QStringLiteral(STARTUP_CHILD), {QStringLiteral("watch")});
        QVERIFY(start.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(start.readAllStandardOutput());
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("left on 1\n")), qPrintable(out));
        const QRegularExpressionMatch off = QRegularExpression(QStringLiteral("off after (-?\\d+)\n")).match(out);
        QVERIFY2(off.hasMatch(), qPrintable(out));
        const int offMs = off.captured(1).toInt();
        std::fprintf(stderr, "left on: %s; every heater off %d ms after main()\n", qPrintable(left.join(u' ')), offMs);
        QVERIFY2(offMs >= 0 && offMs < 1000 * VETPCR_TEST_TIME_FACTOR, qPrintable(out));
        QCOMPARE(heatersOn(), QStringList());
        for (const char *file : HeaterFiles)
            QVERIFY2(board(file) == "0", file);

        QList<SimState> states;
        static const QRegularExpression sim(QStringLiteral(
            "sim \\S+ block (\\S+) lid (\\S+) ambient (\\S+) peltier (\\S+) lidDuty (\\S+)\n"));
        for (auto it = sim.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            states << SimState{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                               m.captured(4).toDouble(), m.captured(5).toDouble()};
        }
        QCOMPARE(states.size(), 2);
        // The model, which takes the outputs from the files as it is made, is driven no more from the first paint
        // on, and its block and lid go back toward the room (or stay there, when the start turned the outputs off
        // before the model's time moved).
        const SimState &first = states[0], &later = states[1];
        const double a = first.ambient;
        for (const SimState &s : states) {
            QCOMPARE(s.peltier, 0.0);
            QCOMPARE(s.lidDuty, 0.0);
        }
        QVERIFY2(std::abs(later.block - a) <= std::abs(first.block - a), qPrintable(out));
        QVERIFY2(std::abs(later.lid - a) <= std::abs(first.lid - a), qPrintable(out));

        const QString log = TestEnv::debugLogText();
        QCOMPARE(log.count(QStringLiteral("outputs left on by a run that did not end, turned off:")), 1);
    }

    // A fatal signal in a run turns the heaters off before the process ends, and the report is written as before.
    // While a read pass has an LED lit, the signal path also stops the LED blanking, so every LED is dark when the
    // process has ended, whatever the driver was left holding.
    void fatalSignalInARun_data()
    {
        QTest::addColumn<int>("sig");
        QTest::addColumn<QByteArray>("stage");   // where the run is when the signal comes
        QTest::newRow("terminate") << int(SIGTERM) << QByteArray("heating");
        QTest::newRow("segmentation fault") << int(SIGSEGV) << QByteArray("heating");
        QTest::newRow("abort") << int(SIGABRT) << QByteArray("heating");
        QTest::newRow("hang-up") << int(SIGHUP) << QByteArray("heating");
        QTest::newRow("quit") << int(SIGQUIT) << QByteArray("heating");
        QTest::newRow("terminate, an LED lit") << int(SIGTERM) << QByteArray("led on");
        QTest::newRow("segmentation fault, an LED lit") << int(SIGSEGV) << QByteArray("led on");
    }
    void fatalSignalInARun()
    {
        QFETCH(int, sig);
        QFETCH(QByteArray, stage);
        QProcess run;
        startRun(run, stage);
        if (QTest::currentTestFailed())
            return;
        ::kill(pid_t(run.processId()), sig);
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(heatersOn(), QStringList());
        for (const char *file : HeaterFiles)
            QVERIFY2(board(file) == "0", file);
        if (stage == "led on")
            QCOMPARE(board("/sys/class/pwm/pwmchip1/pwm0/enable"), QByteArray("0"));
        QVERIFY(TestEnv::debugLogText().contains(QStringLiteral("sigid:%1").arg(sig)));
    }

    // Something other than a plain file at today's debug-log name (a FIFO nobody reads, one that somebody reads, a
    // link to a file elsewhere) holds neither the start nor the end: the heaters left on go off within the start's
    // first second, the first screen comes, and a terminate signal ends the program with its status. Nothing is
    // written into it or through it.
    void startWithTodaysLogNameTaken_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO without a reader") << "fifo";
        QTest::newRow("FIFO with a reader") << "read fifo";
        QTest::newRow("link") << "link";
    }
    void startWithTodaysLogNameTaken()
    {
        QFETCH(QString, kind);
        leaveHeatersOn();
        if (QTest::currentTestFailed())
            return;
        const QString outside = env->app(QStringLiteral("outside.txt"));
        env->writeFile(QStringLiteral("outside.txt"), "outside\n");
        const QString today = DebugLog::logFilePath(QDate::currentDate());
        int reader = -1;
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(outside, today));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(today).constData(), 0600), 0);
            if (kind == QLatin1String("read fifo"))
                QVERIFY((reader = ::open(QFile::encodeName(today).constData(), O_RDONLY | O_NONBLOCK)) >= 0);
        }

        QProcess start;
        start.setProcessEnvironment(environment(10));
        start.start(QStringLiteral(STARTUP_CHILD), {QStringLiteral("watch"), QStringLiteral("stay")});
        QByteArray seen;
        QVERIFY2(waitForLine(start, "ready", &seen), seen.constData());
        const QString out = QString::fromLocal8Bit(seen);
        QVERIFY2(out.contains(QStringLiteral("left on 1\n")), qPrintable(out));
        const QRegularExpressionMatch off = QRegularExpression(QStringLiteral("off after (-?\\d+)\n")).match(out);
        QVERIFY2(off.hasMatch(), qPrintable(out));
        const int offMs = off.captured(1).toInt();
        std::fprintf(stderr, "%s at today's log name: every heater off %d ms after main()\n", qPrintable(kind), offMs);
        QVERIFY2(offMs >= 0 && offMs < 1000 * VETPCR_TEST_TIME_FACTOR, qPrintable(out));
        QCOMPARE(heatersOn(), QStringList());

        ::kill(pid_t(start.processId()), SIGTERM);
        QVERIFY(start.waitForFinished(30000));
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 0);
        QCOMPARE(TestEnv::readFile(outside), QByteArray("outside\n"));
        if (reader >= 0) {
            char byte;
            QVERIFY(::read(reader, &byte, 1) <= 0); // nothing in it
            ::close(reader);
        }
        QCOMPARE(QFileInfo(today).isSymLink(), kind == QLatin1String("link"));
    }
};

VETPCR_TEST_MAIN(TestSimRestart)
#include "tst_simrestart.moc"
