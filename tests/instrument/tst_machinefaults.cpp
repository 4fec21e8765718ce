// Faults of the simulated instrument during a run, each from a scenario file in the tests' data (the whole-run
// benchmark plays the same files): the first code, when it comes on the run's virtual time, and the debug lines
// before it. The code reaches the GUI thread as an int in a QVariant and the engine goes on with its passes.
#include "TestEnv.h"

#include "RunFixture.h"
#include "TestAccess.h"

class TestMachineFaults : public QObject
{
    Q_OBJECT

    static SimScenario scenario(const QString &name)
    {
        const QString path = QStringLiteral(VETPCR_SOURCE_DIR "/tests/instrument/scenarios/") + name;
        QString error;
        const SimScenario s = SimScenario::fromJson(TestEnv::readFile(path), &error);
        if (!error.isEmpty())
            qFatal("scenario %s: %s", qPrintable(path), qPrintable(error));
        return s;
    }

private slots:
    void init() { TestAccess::reset<MachineControl>(); }

    void faults_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("from");  // the kept line the window is measured from; empty: MachineStart
        QTest::addColumn<int>("earliestMs");
        QTest::addColumn<int>("latestMs");
        QTest::addColumn<QString>("line");  // written before the code; the window is measured on its first time
        // Passes counted from the window's start to the row's first line, and from there to its second (when the
        // run got that far): lines matching `passes`, between fewest and most.
        QTest::addColumn<QString>("passes");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        const QString none;
        const QString fault = QStringLiteral("sim: fault");
        const QString lidPass = QStringLiteral("^currentTemperatureNCU18XH103(_new)?$");
        const QString fanPass = QStringLiteral("^currentTemperatureNTCALVG03$");
        QTest::newRow("dead lid heater") << "lid-dead.json" << 3 << none << 101000 << 108000 << "change temp err!"
                                         << none << 0 << 0;
        QTest::newRow("lid heater weak") << "lid-weak.json" << 3 << none << 144000 << 145000
                                         << "MachineLidControl Timeout ---" << none << 0 << 0;
        QTest::newRow("lid capped at 95") << "lid-capped.json" << 3 << QStringLiteral("switchLidSlot") << 74000
                                          << 77000 << "MachineLidControl lidstep2Time ---" << none << 0 << 0;
        QTest::newRow("Peltier heating weak") << "peltier-heat-weak.json" << 1 << QStringLiteral("switchLidSlot")
                                              << 29000 << 32000 << "MachineHeatUp Timeout ---" << none << 0 << 0;
        QTest::newRow("block pinned in a heating hold")
            << "block-pinned-heating-hold.json" << 1 << QStringLiteral("MachineHeatUp QTime start") << 9500 << 12500
            << "heatUpStep2Time err---" << none << 0 << 0;
        // 47.0 lies 11 below the first cycle's cooling hold (58.0) and below its threshold (50.0): the hold begins
        // as the sensor sticks.
        QTest::newRow("block pinned in a cooling hold")
            << "block-pinned-cooling-hold.json" << 2 << QStringLiteral("MachineHeatDown QTime start") << 9500
            << 12500 << "heatDownStep2Time err---" << none << 0 << 0;
        QTest::newRow("Peltier dead in the preheat") << "peltier-dead-preheat.json" << 1
                                                     << QStringLiteral("Machine_cold_ctl") << 27000 << 30000
                                                     << "should err!" << none << 0 << 0;
        QTest::newRow("heat-sink sensor shorted") << "sink-shorted.json" << 0 << none << 30000 << 35000
                                                  << "heat sink sensor err!" << fanPass << 7 << 7;
        QTest::newRow("lid heater dies after cycle 2")
            << "lid-dies-after-cycle-2.json" << 4 << QStringLiteral("MachineLidControl lidstep3Time out zone---")
            << 43000 << 46000 << "MachineLidControl lidstep3Time ---" << none << 0 << 0;
        // The rate watches fire after nine (heating) or eleven (cooling) failed checks, a second or more apart.
        QTest::newRow("Peltier heating below 1 deg C/s") << "peltier-heat-slow.json" << 1 << fault << 9000 << 13000
                                                          << "change temp err!" << none << 0 << 0;
        QTest::newRow("Peltier cooling weak") << "peltier-cool-weak.json" << 2 << QStringLiteral("headHandleTimeout")
                                              << 83000 << 86000 << "MachineHeatDown Timeout ---" << none << 0 << 0;
        QTest::newRow("block pinned in a cooling ramp") << "block-pinned-cooling-ramp.json" << 2 << fault << 11000
                                                        << 15000 << "change temp err!" << none << 0 << 0;
        QTest::newRow("heat-sink sensor reading negative") << "sink-negative.json" << 0 << none << 30000 << 35000
                                                           << "heat sink sensor err!" << fanPass << 7 << 7;
        // The time point follows the clock at every sixth lid pass: a ramp's check sees the shift in the pass of
        // that refresh, the preheat's in the lid pass after it.
        QTest::newRow("clock set back in a heating ramp") << "clock-back-heating-ramp.json" << 1 << fault << 0
                                                          << 1000 << "MachineHeatUp Timeout ---" << lidPass << 0 << 6;
        QTest::newRow("clock set forward in a cooling ramp") << "clock-forward-cooling-ramp.json" << 2 << fault << 0
                                                             << 1000 << "MachineHeatDown Timeout ---" << lidPass
                                                             << 0 << 6;
        QTest::newRow("clock set back in the preheat") << "clock-back-preheat.json" << 3 << fault << 0 << 1000
                                                       << "MachineLidControl Timeout ---" << lidPass << 1 << 6;
    }
    void faults()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        QFETCH(QString, from);
        QFETCH(int, earliestMs);
        QFETCH(int, latestMs);
        QFETCH(QString, line);
        QFETCH(QString, passes);
        QFETCH(int, fewest);
        QFETCH(int, most);
        RunFixture fx(RunSettings(), scenario(file));
        QStringList keep;
        if (!from.isEmpty())
            keep << QRegularExpression::escape(from);
        if (!line.isEmpty())
            keep << QRegularExpression::escape(line);
        if (!passes.isEmpty())
            keep << passes;
        RunDebugLog::instance().keep = QRegularExpression(keep.isEmpty() ? QStringLiteral("^$x") : keep.join(u'|'));
        fx.make();
        fx.start();
        const QString state = QStringLiteral("sendTestState");
        // The row's line and a second code: a code stops nothing in the engine. (A capped lid's rate watch may
        // send its 3 before the approach time-out does.)
        auto lineSeen = [&] {
            QMutexLocker l(&RunDebugLog::instance().lock);
            return line.isEmpty() || !RunDebugLog::instance().kept.filter(line).isEmpty();
        };
        const bool reached = fx.runUntil([&] { return fx.count(state) >= 2 && lineSeen(); }, 20 * 60 * 1000);
        fx.stopFromThread();
        QVERIFY(fx.runUntil([&] { return fx.stopReturnedMs >= 0; }, 60000));
        QVERIFY(fx.joinThreads());
        if (!reached)
            std::fprintf(stderr, "%d codes, line %s, %d vectors\n", fx.count(state), lineSeen() ? "seen" : "not seen",
                         fx.count(QStringLiteral("readFluoreSig")));
        QVERIFY(reached);

        const QList<RunFixture::Event> codes = fx.events(state);
        for (const RunFixture::Event &ev : codes) {
            QCOMPARE(ev.value.typeId(), int(QMetaType::Int));
            QVERIFY2(ev.value.toInt() == code, qPrintable(QStringLiteral("code %1 at %2 ms").arg(ev.value.toInt()).arg(ev.ms)));
        }
        const RunDebugLog &log = RunDebugLog::instance();
        auto has = [&](qsizetype k, const QString &text) { return log.kept[k].contains(text); };
        qint64 origin = fx.startMs;
        qsizetype originAt = -1;  // the kept line the window starts at; -1: MachineStart
        if (!from.isEmpty()) {
            const qsizetype i = log.kept.indexOf(QRegularExpression(QStringLiteral(".*") + QRegularExpression::escape(from) + QStringLiteral(".*")));
            QVERIFY2(i >= 0, qPrintable(from));
            originAt = i;
            // A hold's beginning or a step's end comes once a step: the one before the row's line.
            if (from.contains(QLatin1String("QTime start")) || from == QLatin1String("headHandleTimeout")) {
                for (qsizetype k = i; k < log.kept.size() && !has(k, line); ++k)
                    if (has(k, from))
                        originAt = k;
            }
            // Lines written on every lid pass while a fault lasts: the window starts where their last stretch began.
            if (from.endsWith(QLatin1String("out zone---"))) {
                qint64 prev = -1;
                for (qsizetype k = i; k < log.kept.size(); ++k) {
                    if (!has(k, from))
                        continue;
                    if (prev < 0 || log.keptMs[k] - prev > 15000)  // read passes pause the lid passes
                        originAt = k;
                    prev = log.keptMs[k];
                    if (has(k, line))
                        break;
                }
            }
            origin = log.keptMs[originAt] - fx.t0;
        }
        qint64 first = codes.first().ms - origin;
        qsizetype lineAt = -1;
        if (!line.isEmpty()) {
            for (qsizetype k = originAt + 1; k < log.kept.size() && lineAt < 0; ++k)
                if (has(k, line))
                    lineAt = k;
            QVERIFY2(lineAt >= 0, qPrintable(line));
            first = log.keptMs[lineAt] - fx.t0 - origin;
        }
        std::fprintf(stderr, "first code %d after %lld ms, %lld codes\n", code, first, qint64(codes.size()));
        QVERIFY2(first >= earliestMs && first <= latestMs, qPrintable(QString::number(first)));

        if (passes.isEmpty())
            return;
        const QRegularExpression pass(passes);
        auto passesBetween = [&](qsizetype a, qsizetype b) {
            int n = 0;
            for (qsizetype k = a + 1; k < b; ++k)
                n += pass.match(log.kept[k]).hasMatch();
            return n;
        };
        qsizetype secondAt = -1;
        for (qsizetype k = lineAt + 1; k < log.kept.size() && secondAt < 0; ++k)
            if (has(k, line))
                secondAt = k;
        const int before = passesBetween(originAt, lineAt);
        const int between = secondAt < 0 ? fewest : passesBetween(lineAt, secondAt);
        std::fprintf(stderr, "%d passes before the line, %d to its next\n", before, secondAt < 0 ? -1 : between);
        QVERIFY2(before >= fewest && before <= most, qPrintable(QString::number(before)));
        QVERIFY2(between >= fewest && between <= most, qPrintable(QString::number(between)));
    }

    // A thermistor that shorts (its reading fails as 20001.0) or opens (it reads over range, which each kind of
    // sensor turns into a value outside what it can measure: 120.0, 0.0 or about 2,700 deg C) leaves the loop
    // blind: by the third failed reading in a row its heater is off and the sensor's fault code goes out; the heater
    // stays off while the run goes on. Every kind of block and lid sensor, open and shorted.
    void lostSensorTurnsItsHeaterOff_data()
    {
        QTest::addColumn<int>("sensor");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");   // "SensorVer/Ver" for the block, "LidSensorVer/Ver" for the lid
        QTest::addColumn<int>("fault");
        const int shorted = SimFault::SensorShort, open = SimFault::SensorOpen;
        QTest::newRow("lid thermistor shorted in the preheat") << int(SimFault::Lid) << 3 << 0 << shorted;
        QTest::newRow("block thermistor shorted in the program") << int(SimFault::Block) << 1 << 0 << shorted;
        QTest::newRow("SC30 block sensor open") << int(SimFault::Block) << 1 << 0 << open;
        QTest::newRow("SC30F block sensor open") << int(SimFault::Block) << 1 << 1 << open;
        QTest::newRow("SC30F block sensor shorted") << int(SimFault::Block) << 1 << 1 << shorted;
        QTest::newRow("KS103J2 block sensor open") << int(SimFault::Block) << 1 << 2 << open;
        QTest::newRow("KS103J2 block sensor shorted") << int(SimFault::Block) << 1 << 2 << shorted;
        QTest::newRow("NCU18XH103 lid sensor open") << int(SimFault::Lid) << 3 << 0 << open;
        QTest::newRow("NCU18XH103_new lid sensor open") << int(SimFault::Lid) << 3 << 1 << open;
        QTest::newRow("NCU18XH103_new lid sensor shorted") << int(SimFault::Lid) << 3 << 1 << shorted;
    }
    void lostSensorTurnsItsHeaterOff()
    {
        QFETCH(int, sensor);
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(int, fault);
        const bool lid = sensor == SimFault::Lid;
        RunSettings settings;
        (lid ? settings.lidSensorVer : settings.sensorVer) = kind;
        RunFixture fx(settings);
        RunDebugLog::instance().keep = QRegularExpression(QStringLiteral("^=~=~=~=~"));
        fx.make();
        fx.start();
        // The block is read in every pass once the heat thread runs its steps.
        if (!lid)
            QVERIFY(fx.runUntil([&] { return fx.count(QStringLiteral("sendHeatTemp")) > 100; }, 10 * 60 * 1000));
        const double before = lid ? fx.sim->state().lid : fx.sim->state().block;
        SimFault failure;
        failure.kind = SimFault::Kind(fault);
        failure.sensor = SimFault::Sensor(sensor);
        fx.sim->injectFault(failure);
        const qsizetype failedBefore = RunFixture::keptLines().size();

        QVERIFY(fx.runUntil([&] { return fx.count(QStringLiteral("sendTestState")) > 0; }, 60000));
        const qsizetype failed = RunFixture::keptLines().size() - failedBefore;
        QVERIFY2(failed <= MachineControl::FailedReadingsInARow, qPrintable(QString::number(failed)));
        QCOMPARE(fx.events(QStringLiteral("sendTestState")).first().value.toInt(), code);
        const auto heaterOff = [&] {
            const SimInstrument::State s = fx.sim->state();
            return lid ? s.lidDuty == 0.0 : s.peltier == 0.0;
        };
        QVERIFY(heaterOff());

        // The run would stop itself now; the engine alone keeps its heater off and its code going.
        const int codes = fx.count(QStringLiteral("sendTestState"));
        fx.runUntil([] { return false; }, 20000);
        QVERIFY(heaterOff());
        QVERIFY(fx.count(QStringLiteral("sendTestState")) > codes);
        for (const RunFixture::Event &e : fx.events(QStringLiteral("sendTestState")))
            QCOMPARE(e.value.toInt(), code);
        const double after = lid ? fx.sim->state().lid : fx.sim->state().block;
        QVERIFY2(after <= before + 2.0, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));

        fx.stopFromThread();
        QVERIFY(fx.runUntil([&] { return fx.stopReturnedMs >= 0; }, 60000));
        QVERIFY(fx.joinThreads());
    }
};

VETPCR_TEST_MAIN(TestMachineFaults)
#include "tst_machinefaults.moc"
