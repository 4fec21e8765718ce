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
        QTest::addColumn<QString>("line");
        QTest::newRow("dead lid heater") << "lid-dead.json" << 3 << QString() << 101000 << 108000
                                         << "change temp err!";
        QTest::newRow("Peltier dead in the preheat") << "peltier-dead-preheat.json" << 1
                                                     << QStringLiteral("Machine_cold_ctl") << 27000 << 37000
                                                     << "should err!";
        QTest::newRow("heat-sink sensor shorted") << "sink-shorted.json" << 0 << QString() << 0 << 300000 << QString();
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
            keep << QStringLiteral("^") + QRegularExpression::escape(from);
        if (!line.isEmpty())
            keep << QRegularExpression::escape(line);
        RunDebugLog::instance().keep = QRegularExpression(keep.isEmpty() ? QStringLiteral("^$x") : keep.join(u'|'));
        fx.make();
        fx.start();
        const QString state = QStringLiteral("sendTestState");
        // The first code, then a second one: a code stops nothing in the engine.
        QVERIFY(fx.runUntil([&] { return fx.count(state) >= 2; }, latestMs + 60000));
        fx.stopFromThread();
        QVERIFY(fx.runUntil([&] { return fx.stopReturnedMs >= 0; }, 60000));
        QVERIFY(fx.joinThreads());

        const QList<RunFixture::Event> codes = fx.events(state);
        for (const RunFixture::Event &ev : codes) {
            QCOMPARE(ev.value.typeId(), int(QMetaType::Int));
            QCOMPARE(ev.value.toInt(), code);
        }
        qint64 origin = fx.startMs;
        if (!from.isEmpty()) {
            const QList<qint64> at = fx.linesAt(from);
            QVERIFY(!at.isEmpty());
            origin = at.first();
        }
        const qint64 first = codes.first().ms - origin;
        std::fprintf(stderr, "first code %d after %lld ms, %lld codes\n", code, first, qint64(codes.size()));
        QVERIFY2(first >= earliestMs && first <= latestMs, qPrintable(QString::number(first)));
        if (!line.isEmpty()) {
            bool before = false;
            const QStringList lines = RunFixture::keptLines();
            for (const QString &l : lines)
                before = before || l.contains(line);
            QVERIFY2(before, qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TestMachineFaults)
#include "tst_machinefaults.moc"
