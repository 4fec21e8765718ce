// The application started on a host (VETPCR_HW=sim), in a process of its own: the board tree, the clock speed from
// VETPCR_SIM_SPEED and the scenario from VETPCR_SIM_SCENARIO, each refused value with its line, and a clean first
// screen and end.
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "platform/Paths.h"
#include "ui/IFunWidget.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

// Starts the child program once per data row, waits for it to end and judges it by its exit
// status, its standard output and the files it left. Parent and child share the application folder
// and system root held by env, handed over in environment variables, so env must exist before the
// child starts and outlive the reading of its files. Each row pairs a speed and a scenario value
// with lines that must turn up in the debug log.
class TestSimStart : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    // Qt Test calls this before every data row, so each start gets an environment of its own.
    void init()
    {
        env = std::make_unique<TestEnv>();
        QDir().mkpath(DebugLog::logFolder());
        QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
        QDir().mkpath(Paths::sys(QStringLiteral("/sys/class/backlight/backlight.9")));
        // Well 12 lies outside 1 to 8. The file is there for every row, but only the "bad
        // scenario" row passes its name on.
        env->writeFile(QStringLiteral("scenario-bad.json"), R"({"wells": [{"well": 12}]})");
    }
    void cleanup() { env.reset(); }

    void start_data()
    {
        // An empty speed or scenario means that its variable stays unset in the child.
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("speed 20") << "20" << "" << QStringList{QStringLiteral("sim: clock speed 20")};
        QTest::newRow("speed not a number") << "fast" << ""
                                            << QStringList{QStringLiteral("sim: VETPCR_SIM_SPEED fast is not a number from 1 to 1000; speed 1"),
                                                           QStringLiteral("sim: clock speed 1")};
        // 5000 is above the limit of 1000, so the speed falls back to 1, just as it does for
        // "fast".
        QTest::newRow("speed too high") << "5000" << "" << QStringList{QStringLiteral("sim: clock speed 1")};
        QTest::newRow("bad scenario") << "" << "scenario-bad.json"
                                      << QStringList{QStringLiteral("refused: wells[0]: \"well\" must be a number from 1 to 8"),
                                                     QStringLiteral("the built-in scenario runs")};
    }
    void start()
    {
        QFETCH(QString, speed);
        QFETCH(QString, scenario);
        QFETCH(QStringList, lines);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("VETPCR_APP_DIR"), env->appDir());
        e.insert(QStringLiteral("VETPCR_SYS_ROOT"), env->sysRoot());
        e.insert(QStringLiteral("VETPCR_HW"), QStringLiteral("sim"));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("VETPCR_SIM_TRACE"), env->app(QStringLiteral("trace.csv")));
        // The copied environment may carry these two from the calling shell, which would change
        // what a row with an empty value tests.
        e.remove(QStringLiteral("VETPCR_SIM_SPEED"));
        e.remove(QStringLiteral("VETPCR_SIM_SCENARIO"));
        if (!speed.isEmpty())
            e.insert(QStringLiteral("VETPCR_SIM_SPEED"), speed);
        if (!scenario.isEmpty())
            e.insert(QStringLiteral("VETPCR_SIM_SCENARIO"), env->app(scenario));

        QProcess child;
        child.setProcessEnvironment(e);
        child.start(QStringLiteral(STARTUP_CHILD), {QStringLiteral("start")});
        QVERIFY(child.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("shown %1\n").arg(int(IFunWidget::WGT_MEASURE))), qPrintable(out));

        const QString log = TestEnv::debugLogText();
        // A substring search, so other log lines may stand between these. A failure prints the
        // last 3000 characters of the log.
        for (const QString &line : lines)
            QVERIFY2(log.contains(line), qPrintable(line + QStringLiteral("\n---\n") + log.right(3000)));
        // The simulated board is a tree of files under the shared root, so it can still be checked
        // after the child has ended.
        for (const char *file : {"/sys/class/gpio/export", "/sys/class/pwm/pwmchip5/pwm0/period",
                                 "/sys/class/pwm/pwmchip6/pwm0/enable", "/sys/class/pwm/pwmchip7/export",
                                 // exported by the start-up, so that the first run's fan turns
                                 "/sys/class/pwm/pwmchip7/pwm0/period"})
            QVERIFY2(QFileInfo::exists(Paths::sys(QLatin1String(file))), file);
        QVERIFY(TestEnv::readFile(env->app(QStringLiteral("trace.csv"))).startsWith("seconds,block,lid"));
    }
};

VETPCR_TEST_MAIN(TestSimStart)
#include "tst_simstart.moc"
