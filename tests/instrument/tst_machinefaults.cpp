// Faults of the simulated instrument during a run, each from a scenario file in the tests' data (the whole-run
// benchmark plays the same files): the first code, when it comes on the run's virtual time, and the debug lines
// before it. The code reaches the GUI thread as an int in a QVariant and the engine goes on with its passes.
#include "RunFixture.h"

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
    void init() { MachineControl::resetSupervisionForTests(); }

    void faults_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("from");  // the kept line the window is measured from; empty: MachineStart
        QTest::addColumn<int>("earliestMs");
        QTest::addColumn<int>("latestMs");
        QTest::addColumn<QString>("line");  // written before the code; the window is measured on its first time
        QTest::newRow("dead lid heater") << "lid-dead.json" << 3 << QString() << 101000 << 108000
                                         << "change temp err!";
        QTest::newRow("lid heater weak") << "lid-weak.json" << 3 << QString() << 144000 << 147000
                                         << "MachineLidControl Timeout ---";
        QTest::newRow("lid capped at 95") << "lid-capped.json" << 3 << QStringLiteral("switchLidSlot") << 74000
                                          << 90000 << "MachineLidControl lidstep2Time ---";
        QTest::newRow("Peltier heating weak") << "peltier-heat-weak.json" << 1 << QStringLiteral("switchLidSlot")
                                              << 29000 << 40000 << "MachineHeatUp Timeout ---";
        QTest::newRow("block pinned in a heating hold")
            << "block-pinned-heating-hold.json" << 1 << QStringLiteral("MachineHeatUp QTime start") << 10000 << 20000
            << "heatUpStep2Time err---";
        QTest::newRow("Peltier dead in the preheat") << "peltier-dead-preheat.json" << 1
                                                     << QStringLiteral("Machine_cold_ctl") << 27000 << 37000
                                                     << "should err!";
        QTest::newRow("heat-sink sensor shorted") << "sink-shorted.json" << 0 << QString() << 0 << 300000 << QString();
        QTest::newRow("lid heater dies after cycle 2")
            << "lid-dies-after-cycle-2.json" << 4 << QStringLiteral("MachineLidControl lidstep3Time out zone---")
            << 43000 << 46000 << "MachineLidControl lidstep3Time ---";
        QTest::newRow("Peltier heating below 1 deg C/s") << "peltier-heat-slow.json" << 1 << QStringLiteral("switchLidSlot")
                                                          << 0 << 600000 << "change temp err!";
        QTest::newRow("Peltier cooling weak") << "peltier-cool-weak.json" << 2 << QStringLiteral("headHandleTimeout")
                                              << 83000 << 95000 << "MachineHeatDown Timeout ---";
        QTest::newRow("block pinned in a cooling ramp") << "block-pinned-cooling-ramp.json" << 2
                                                        << QStringLiteral("headHandleTimeout") << 0 << 600000
                                                        << "change temp err!";
        QTest::newRow("heat-sink sensor reading negative") << "sink-negative.json" << 0 << QString() << 0 << 300000
                                                           << QString();
        QTest::newRow("clock set back in a heating ramp") << "clock-back-heating-ramp.json" << 1 << QString() << 0
                                                          << 600000 << "MachineHeatUp Timeout ---";
        QTest::newRow("clock set forward in a cooling ramp") << "clock-forward-cooling-ramp.json" << 2 << QString()
                                                             << 0 << 600000 << "MachineHeatDown Timeout ---";
        QTest::newRow("clock set back in the preheat") << "clock-back-preheat.json" << 3 << QString() << 30000
                                                       << 33000 << "MachineLidControl Timeout ---";
    }
    void faults()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        QFETCH(QString, from);
        QFETCH(int, earliestMs);
        QFETCH(int, latestMs);
        QFETCH(QString, line);
        RunFixture fx(RunSettings(), scenario(file));
        QStringList keep;
        if (!from.isEmpty())
            keep << QRegularExpression::escape(from);
        if (!line.isEmpty())
            keep << QRegularExpression::escape(line);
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
        qint64 origin = fx.startMs;
        if (!from.isEmpty()) {
            const RunDebugLog &log = RunDebugLog::instance();
            const qsizetype i = log.kept.indexOf(QRegularExpression(QStringLiteral(".*") + QRegularExpression::escape(from) + QStringLiteral(".*")));
            QVERIFY2(i >= 0, qPrintable(from));
            origin = log.keptMs[i] - fx.t0;
            // A hold's beginning or a step's end comes once a step: the one before the row's line.
            if (from.contains(QLatin1String("QTime start")) || from == QLatin1String("headHandleTimeout")) {
                for (qsizetype k = i; k < log.kept.size() && !log.kept[k].contains(line); ++k)
                    if (log.kept[k].contains(from))
                        origin = log.keptMs[k] - fx.t0;
            }
            // Lines written on every lid pass while a fault lasts: the window starts where their last stretch began.
            if (from.endsWith(QLatin1String("out zone---"))) {
                qint64 prev = -1;
                for (qsizetype k = i; k < log.kept.size(); ++k) {
                    if (!log.kept[k].contains(from))
                        continue;
                    if (prev < 0 || log.keptMs[k] - prev > 15000)  // read passes pause the lid passes
                        origin = log.keptMs[k] - fx.t0;
                    prev = log.keptMs[k];
                    if (log.kept[k].contains(line))
                        break;
                }
            }
        }
        qint64 first = codes.first().ms - origin;
        if (!line.isEmpty()) {
            const RunDebugLog &log = RunDebugLog::instance();
            const qint64 at = log.keptMs.value(log.kept.indexOf(QRegularExpression(
                QStringLiteral(".*") + QRegularExpression::escape(line) + QStringLiteral(".*"))), -1);
            QVERIFY2(at >= 0, qPrintable(line));
            first = at - fx.t0 - origin;
        }
        std::fprintf(stderr, "first code %d after %lld ms, %lld codes\n", code, first, qint64(codes.size()));
        QVERIFY2(first >= earliestMs && first <= latestMs, qPrintable(QString::number(first)));
    }
};

QTEST_GUILESS_MAIN(TestMachineFaults)
#include "tst_machinefaults.moc"
