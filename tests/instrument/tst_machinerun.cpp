// Whole runs of the engine on the simulated instrument, on the stepped clock: the 40-cycle DNA run of the default
// scenario judged on its vectors, signals, timing and end state, then short and whole runs on each hardware variant.
#include "RunFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

namespace {

// The cycle (1-based, interpolated) at which a curve first stands `rise` above its cycle-10 value, or -1.
double crossing(const QList<QVector<int>> &vectors, int curve, int rise)
{
    const double level = vectors[9][curve] + rise;
    for (int i = 10; i < vectors.size(); ++i) {
        const double prev = vectors[i - 1][curve], cur = vectors[i][curve];
        if (cur >= level)
            return i + (level - prev) / (cur - prev);
    }
    return -1;
}
} // namespace

class TestMachineRun : public QObject
{
    Q_OBJECT

private slots:
    void wholeRun()
    {
        RunFixture fx;
        fx.make(PCR_ARG_DNA);
        fx.start(0xFFFF);
        QVERIFY(fx.runToEnd());

        const QList<QVector<int>> v = fx.vectors();
        QCOMPARE(v.size(), 40);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(v[i].size(), 16);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(v[i], RunFixture::FixedVector);

        // Curve index w: FAM of well w + 1; w + 8: its HEX.
        const SimScenario &s = fx.sim->scenario();
        for (int curve = 0; curve < 16; ++curve) {
            const SimDye &dye = curve < 8 ? s.wells[curve].fam : s.wells[curve - 8].hex;
            if (dye.ct > 0) {
                const double c = crossing(v, curve, 40);
                QVERIFY2(qAbs(c - dye.ct) <= 1.0,
                         qPrintable(QStringLiteral("curve %1 crosses at %2, Ct %3").arg(curve).arg(c).arg(dye.ct)));
                continue;
            }
            const SimDye &fam = s.wells[curve - 8 < 0 ? curve : curve - 8].fam;
            if (curve >= 8 && fam.ct > 0) {
                // Bleed of the FAM dye into the HEX channel: it follows the FAM rise (tens of counts), so this
                // curve is judged by its share of that rise rather than as a flat negative.
                const double famRise = v[39][curve - 8] - v[9][curve - 8];
                const double hexRise = v[39][curve] - v[9][curve];
                QVERIFY2(qAbs(hexRise / famRise - 0.02) <= 0.01,
                         qPrintable(QStringLiteral("HEX of well %1 rises %2 for FAM %3").arg(curve - 7).arg(hexRise).arg(famRise)));
                continue;
            }
            for (int i = 10; i < 40; ++i)
                QVERIFY2(qAbs(v[i][curve] - v[9][curve]) <= 30,
                         qPrintable(QStringLiteral("curve %1 cycle %2: %3").arg(curve).arg(i + 1).arg(v[i][curve])));
        }

        // The end: 2 s pause and 5 s of MachineStop after the last vector.
        const QList<RunFixture::Event> stops = fx.events(QStringLiteral("stopMachine"));
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops[0].value.toBool(), true);
        const qint64 lastVector = fx.events(QStringLiteral("readFluoreSig")).last().ms;
        QVERIFY2(stops[0].ms - lastVector >= 7000 && stops[0].ms - lastVector <= 7600,
                 qPrintable(QString::number(stops[0].ms - lastVector)));
        QVERIFY(fx.threadsFinished());
        QVERIFY(fx.engine->lidThread()->isFinished() && fx.engine->heatThread()->isFinished());

        fx.checkOutputsOff();
        if (QTest::currentTestFailed())
            return;

        const QStringList raw = QDir(fx.env->app(QStringLiteral("Rawdata"))).entryList({QStringLiteral("RawData_*.txt")});
        QCOMPARE(raw.size(), 1);
        const QByteArray rawText = TestEnv::readFile(fx.env->app(QStringLiteral("Rawdata/") + raw[0]));
        QCOMPARE(rawText.count('\n'), 640);

        // Lid temperatures every 500 ms from the start until MachineStop begins (2 s after the last vector).
        const QList<RunFixture::Event> lid = fx.events(QStringLiteral("sendLidTemp"));
        const qint64 stopBegins = lastVector + 2000;
        QVERIFY(!lid.isEmpty());
        QCOMPARE(lid.first().ms - fx.startMs, qint64(500));
        for (int i = 1; i < lid.size(); ++i)
            QCOMPARE(lid[i].ms - lid[i - 1].ms, qint64(500));
        QVERIFY(lid.last().ms <= stopBegins && lid.last().ms > stopBegins - 500);

        // Block temperatures only once the heat thread runs its steps.
        const QList<RunFixture::Event> heat = fx.events(QStringLiteral("sendHeatTemp"));
        QVERIFY(!heat.isEmpty());
        QCOMPARE(fx.count(QStringLiteral("sendLidSig")), 1);
        QVERIFY(heat.first().ms >= fx.events(QStringLiteral("sendLidSig")).first().ms);
        QCOMPARE(fx.count(QStringLiteral("sendTestState")), 0);
        QCOMPARE(fx.bridgeBothHigh.load(), 0);
        // The fan turns from the first run after start-up on and keeps the heat sink below its 40 deg C target
        // (a fan that never turned let it reach 67 to 70 deg C).
        QVERIFY2(fx.sinkMax < 40.0, qPrintable(QString::number(fx.sinkMax)));

        const double minutes = (stops[0].ms - fx.startMs) / 60000.0;
        QVERIFY2(minutes >= 45 && minutes <= 65, qPrintable(QString::number(minutes)));
        qInfo("run: %.1f virtual minutes, %lld debug lines", minutes, RunFixture::debugLines());
    }

    // The whole run on the instrument's paced clock, with a thread that keeps instrument time waiting in wall time
    // now and then (as a busy host would): no fault, every hold as long as the program says, no overshoot.
    void wholeRunOnThePacedClock()
    {
        RunSettings settings;
        settings.speed = 1000;
        RunFixture fx(settings);
        std::atomic_bool stop{false};
        std::unique_ptr<QThread> slow(QThread::create([&] {
            while (!stop) {
                Clock::instance()->sleepMs(1000);
                QElapsedTimer burn;
                burn.start();
                while (burn.elapsed() < 5) {
                }
            }
        }));
        slow->setObjectName(QStringLiteral("slow"));
        Clock::instance()->startThread(slow.get());
        fx.make(PCR_ARG_DNA);
        fx.start(0xFFFF);
        QVERIFY(fx.runToEnd());
        stop = true;
        QVERIFY(Clock::instance()->join(slow.get(), 10000));

        QCOMPARE(fx.vectors().size(), 40);
        QCOMPARE(fx.count(QStringLiteral("sendTestState")), 0);
        double hottest = 0;
        for (const RunFixture::Event &e : fx.events(QStringLiteral("sendHeatTemp")))
            hottest = qMax(hottest, e.value.toDouble());
        // The highest temperature the program asks of the block is its regular heating threshold.
        QVERIFY2(hottest <= 107.0 + 1.0, qPrintable(QString::number(hottest)));

        // Holds, from the crossing of the threshold to the step's end: 195 and 40 s in the first cycle, then 15
        // and 35 s.
        const QList<qint64> starts = fx.linesAt(QStringLiteral("MachineHeat"));
        const QStringList lines = RunFixture::keptLines().filter(QRegularExpression(QStringLiteral(
            "^MachineHeat(Up|Down) (QTime start|TEST_ERR: heat_(up|down)_temp_detection)")));
        QList<qint64> begun, holds;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(QLatin1String("QTime start")))
                begun << starts[i];
            else if (begun.size() > holds.size())
                holds << starts[i] - begun.last();
        }
        QCOMPARE(holds.size(), 80);
        for (int i = 0; i < holds.size(); ++i) {
            const qint64 expected = i == 0 ? 195000 : i == 1 ? 40000 : i % 2 == 0 ? 15000 : 35000;
            QVERIFY2(qAbs(holds[i] - expected) <= 100,
                     qPrintable(QStringLiteral("hold %1: %2 ms for %3").arg(i).arg(holds[i]).arg(expected)));
        }
    }

    // The simulated instrument starts each run with a new plate: a second run in the same application amplifies
    // like the first, at the same cycles.
    void secondRunAmplifiesLikeTheFirst()
    {
        SimScenario scenario = SimScenario::builtIn();
        scenario.wells[0].fam.ct = 13;
        scenario.wells[1].fam.ct = 15;
        RunSettings settings;
        settings.runMode = 20;
        RunFixture fx(settings, scenario);
        QList<double> crossings[2];
        for (int run = 0; run < 2; ++run) {
            fx.forgetEvents();
            fx.make(PCR_ARG_DNA);
            fx.start(0xFFFF);
            QVERIFY(fx.runToEnd(60 * 60 * 1000));
            const QList<QVector<int>> v = fx.vectors();
            QCOMPARE(v.size(), 20);
            for (int curve : {0, 1})
                crossings[run] << crossing(v, curve, 40);
        }
        for (int curve : {0, 1}) {
            QVERIFY2(crossings[0][curve] > 0 && qAbs(crossings[1][curve] - crossings[0][curve]) <= 0.5,
                     qPrintable(QStringLiteral("curve %1 crosses at %2, then at %3")
                                    .arg(curve).arg(crossings[0][curve]).arg(crossings[1][curve])));
        }
    }

    // Short runs on each hardware variant end normally.
    void variants_data() { addVariants(true); }
    void variants() { playVariant(3); }

    // The whole run on each further hardware variant sends no code either: the heat sink warms over the cycles,
    // and each variant reads and drives the block, lid and fan its own way (the default variant's is wholeRun).
    // Each row takes minutes, so each is a CTest entry of its own ("tst_machinerun_<row>", where they run side by
    // side) and the rows are skipped when the whole executable runs.
    void wholeRunOnVariant_data() { addVariants(false); }
    void wholeRunOnVariant()
    {
        if (!qEnvironmentVariableIsSet("VETPCR_WHOLE_RUN_VARIANT"))
            QSKIP("run by its own CTest entry");
        playVariant(40);
    }

private:
    static void addVariants(bool withDefault)
    {
        QTest::addColumn<int>("sensorVer");
        QTest::addColumn<int>("lidSensorVer");
        QTest::addColumn<int>("funVer");
        if (withDefault)
            QTest::newRow("SC30") << 0 << 0 << 0;
        QTest::newRow("SC30F") << 1 << 0 << 0;
        QTest::newRow("KS103J2") << 2 << 0 << 0;
        QTest::newRow("new lid sensor") << 0 << 1 << 0;
        QTest::newRow("new fan") << 0 << 0 << 1;
    }
    static void playVariant(int cycles)
    {
        QFETCH(int, sensorVer);
        QFETCH(int, lidSensorVer);
        QFETCH(int, funVer);
        RunFixture::Settings settings;
        settings.runMode = cycles;
        settings.sensorVer = sensorVer;
        settings.lidSensorVer = lidSensorVer;
        settings.funVer = funVer;
        RunFixture fx(settings);
        fx.make(PCR_ARG_DNA);
        fx.start(0xFFFF);
        QVERIFY(fx.runToEnd(qMax(30, 2 * cycles + 10) * 60 * 1000));
        QCOMPARE(fx.vectors().size(), cycles);
        QCOMPARE(fx.count(QStringLiteral("stopMachine")), 1);
        QCOMPARE(fx.count(QStringLiteral("sendTestState")), 0);
        QCOMPARE(fx.bridgeBothHigh.load(), 0);
        QCOMPARE(RunFixture::board("/sys/class/pwm/pwmchip7/pwm0/duty_cycle"), QByteArray(funVer == 0 ? "30600" : "40000"));
        // The lid settles at its own target: 103.0 for the older sensor, 106.0 for the newer.
        const double lid = fx.events(QStringLiteral("sendLidTemp")).last().value.toDouble();
        const double target = lidSensorVer == 0 ? 103.0 : 106.0;
        QVERIFY2(qAbs(lid - target) < 3.0, qPrintable(QString::number(lid)));
    }
};

VETPCR_TEST_MAIN(TestMachineRun)
#include "tst_machinerun.moc"
