// A run without any screen: made from sixteen records, started on the simulated instrument and the stepped clock,
// or fed its readings as the engine sends them. What it reports comes through its typed signals; its rows are read
// back from the database.
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "instrument/Instrument.h"
#include "measure/CurveAnalysis.h"
#include "measure/Run.h"
#include "platform/Paths.h"
#include "platform/Sysfs.h"
#include "sim/SimInstrument.h"
#include "core/CommandEventTypes.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

SimScenario scenario(const QByteArray &json)
{
    QString error;
    const SimScenario s = SimScenario::fromJson(json, &error);
    if (!error.isEmpty())
        qFatal("scenario: %s", qPrintable(error));
    return s;
}

QStringList &criticalLines()
{
    static QStringList lines;
    return lines;
}

void keepCriticalLines(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtCriticalMsg)
        criticalLines() << msg;
}

int rising(int cycle, double ct)
{
    return 400 + int(3000 / (1 + std::exp(-(cycle + 1 - ct) / 1.5)));
}

// Well 1 dual (FAM Ct 18, HEX Ct 24), well 2 single (Ct 28), well 3 flat; every other curve flat.
int standardReading(int curve, int cycle)
{
    switch (curve) {
    case 0: return rising(cycle, 18);
    case 8: return rising(cycle, 24);
    case 1: return rising(cycle, 28);
    default: return 300 + curve;
    }
}

// Fresh app dir, sys root and database; the board tree and the simulated instrument; sixteen records.
struct RunBench
{
    explicit RunBench(const SimScenario &simScenario = SimScenario::builtIn(), int runMode = 40)
    {
        env = std::make_unique<TestEnv>();
        clock = &env->steppedClock();
        Sysfs::layBoardTree();
        Instrument::instance()->prepareOutputs();
        for (const char *dir : {"Rawdata", "debugLog"})
            QDir().mkpath(env->app(QString::fromLatin1(dir)));
        SystemConfig::GetInstance()->setRunMode(runMode);
        DbConnection::setDatabaseFile(env->app(QStringLiteral("AppDatabase.db")), QString());
        SampleInfoAccess::resetRowCount();
        SampleInfoAccess().createTable();
        sim = std::make_unique<SimInstrument>(simScenario);
        for (int i = 0; i < 16; ++i) {
            records << new SampleInfoModel;
            records.last()->initModel();
        }
    }
    ~RunBench()
    {
        if (run && run->machine() && run->machine()->isRunning())
            run->stop();
        if (run && run->stopThread()) {
            QThread *t = run->stopThread();
            clock->runUntil([t] { return t->isFinished() || !t->isRunning(); }, 120000);
        }
        run.reset();
        QCoreApplication::processEvents();
        sim.reset();
        qDeleteAll(records);
        env.reset();
    }
    // A well's two records, as the screen fills them at the start.
    void well(int w, const QString &id, int panel)
    {
        for (int r : {w - 1, w - 1 + 8}) {
            records[r]->m_sampleId = id;
            records[r]->m_panelType = panel;
        }
    }
    Run *make(PCR_ARG_t program = PCR_ARG_DNA)
    {
        run = std::make_unique<Run>(program, records, *Instrument::instance());
        return run.get();
    }
    void finishStop()
    {
        QThread *t = run->stopThread();
        QVERIFY(clock->runUntil([t] { return t->isFinished() || !t->isRunning(); }, 120000));
        QVERIFY(clock->join(t, 10000));
    }
    void checkOutputsOff()
    {
        QCOMPARE(board("/sys/class/gpio/gpio41/value"), QByteArray("0"));
        QCOMPARE(board("/sys/class/gpio/gpio40/value"), QByteArray("0"));
        QCOMPARE(board("/sys/class/pwm/pwmchip5/pwm0/enable"), QByteArray("0"));
        QCOMPARE(board("/sys/class/pwm/pwmchip6/pwm0/enable"), QByteArray("0"));
        QCOMPARE(sim->state().led, -1);
    }
    static QByteArray board(const QString &path) { return TestEnv::readFile(Paths::sys(path)).trimmed(); }

    std::unique_ptr<TestEnv> env;
    SteppedClock *clock = nullptr;
    std::unique_ptr<SimInstrument> sim;
    QList<SampleInfoModel *> records;
    std::unique_ptr<Run> run;
};

QVariant cycleOf(int cycle)
{
    QVector<int> v(16);
    for (int k = 0; k < 16; ++k)
        v[k] = standardReading(k, cycle);
    return QVariant::fromValue(v);
}

} // namespace

class TestRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { criticalLines().clear(); }

    // Twelve cycles with a dual panel in well 3 and a FAM panel in well 1, while wells 1 (HEX) and 2 amplify too:
    // the engine reads exactly the mask's curves, the others keep their fixed values, every cycle is reported as a
    // typed value in order, and the run ends normally with every output off.
    void shortRunReadsItsMask()
    {
        RunBench b(scenario(R"({"noise": false, "wells": [
                {"well": 1, "hex": {"ct": 11}}, {"well": 2, "fam": {"ct": 11}},
                {"well": 3, "fam": {"ct": 11}, "hex": {"ct": 11}}]})"),
                   12);
        b.well(1, QStringLiteral("A"), 1);
        b.well(3, QStringLiteral("B"), 83);
        Run *run = b.make();
        QList<CycleReadings> cycles;
        connect(run, &Run::cycleRead, this, [&cycles](const CycleReadings &r) { cycles << r; });
        QSignalSpy finished(run, &Run::finished);
        QSignalSpy faults(run, &Run::fault);
        run->start(0x0405);
        QCOMPARE(int(run->channelMask()), 0x0405);
        QVERIFY2(b.clock->runUntil([&] { return !finished.isEmpty(); }, 60 * 60 * 1000),
                 qPrintable(QString::number(cycles.size())));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(faults.isEmpty());
        QCOMPARE(cycles.size(), 12);
        QCOMPARE(run->cyclesReceived(), 12);

        const QVector<int> fixed = {102, 100, 112, 114, 104, 106, 108, 110, 118, 122, 130, 128, 116, 120, 124, 126};
        for (int c = 0; c < cycles.size(); ++c) {
            QCOMPARE(cycles[c].cycle, c + 1);
            for (int curve = 0; curve < 16; ++curve) {
                QCOMPARE(run->curveValues(2, curve).value(c), cycles[c].values[curve]);
                if (!(0x0405 & (1 << curve)))
                    QCOMPARE(cycles[c].values[curve], fixed[curve]);
            }
        }
        for (int curve : {2, 10})
            QVERIFY2(cycles.last().values[curve] > fixed[curve] + 50,
                     qPrintable(QString::number(cycles.last().values[curve])));
        QVERIFY(!run->stopThread()->isRunning());
        QVERIFY(b.clock->join(run->machine()->heatThread(), 10000));
        b.checkOutputsOff();
    }

    // The lid never heats: the run reports the lid's fault code within the preheat; the stop it is then sent ends
    // the engine's threads and leaves every output off.
    void deadLidHeater()
    {
        RunBench b(scenario(
            TestEnv::readFile(QStringLiteral(VETPCR_SOURCE_DIR "/tests/instrument/scenarios/lid-dead.json"))));
        b.well(1, QStringLiteral("S"), 1);
        Run *run = b.make();
        QSignalSpy faults(run, &Run::fault);
        run->start(0x0001);
        QVERIFY(b.clock->runUntil([&] { return !faults.isEmpty(); }, 200000));
        QCOMPARE(faults.first().first().toInt(), 3);
        run->stop();
        b.finishStop();
        QVERIFY(run->machine()->lidThread()->isFinished());
        QVERIFY(!run->machine()->heatThread()->isRunning());
        b.checkOutputsOff();
    }

    // Forty readings: the rows are made at the last one and only then, stored, written into the records, each
    // uploaded as it is made, and one commit asked for after them all.
    void fortyReadingsStoreTheRunOnce()
    {
        RunBench b;
        b.well(1, QStringLiteral("A"), 13);
        b.well(2, QStringLiteral("B"), 1);
        b.well(3, QStringLiteral("C"), 3);
        Run *run = b.make();
        QList<int> commands;
        QList<CurveRow> stored;
        QList<CurveRow> reported;
        QStringList failed{QStringLiteral("not reported")};
        connect(run, &Run::sendCmd, this, [&](int cmd, const QVariant &value) {
            commands << cmd;
            if (cmd == Cmd_singleSampleUpload)
                delete value.value<SampleInfoModel *>();
        });
        connect(run, &Run::rowStored, this, [&](const CurveRow &row, bool ok) {
            QVERIFY(ok);
            stored << row;
        });
        connect(run, &Run::rowsStored, this, [&](const QList<CurveRow> &rows, const QStringList &keys) {
            reported = rows;
            failed = keys;
        });
        for (int c = 0; c < 39; ++c)
            run->takeReadings(cycleOf(c));
        QVERIFY(commands.isEmpty());
        QVERIFY(reported.isEmpty());
        run->takeReadings(cycleOf(39));

        QCOMPARE(reported.size(), 4);
        QCOMPARE(stored.size(), 4);
        QVERIFY(failed.isEmpty());
        QList<int> indices;
        for (const CurveRow &r : reported)
            indices << r.index;
        QCOMPARE(indices, (QList<int>{2, 1, 8, 0}));
        QCOMPARE(commands, (QList<int>{Cmd_singleSampleUpload, Cmd_singleSampleUpload, Cmd_singleSampleUpload,
                                       Cmd_singleSampleUpload, Cmd_commitDatabase}));
        SampleInfoAccess access;
        QCOMPARE(access.getModel(0, 100), 4);
        for (const CurveRow &r : reported) {
            QCOMPARE(b.records[r.index]->m_ctValue, r.ct);
            QCOMPARE(int(b.records[r.index]->m_result), r.result);
        }
        QCOMPARE(int(b.records[0]->m_result), int(CurveRow::RESULT_POSITIVE));
        QCOMPARE(int(b.records[2]->m_result), int(CurveRow::RESULT_NEGATIVE));

        // Readings after the fortieth are collected but analysed no more.
        run->takeReadings(cycleOf(40));
        QCOMPARE(reported.size(), 4);
        QCOMPARE(commands.size(), 5);
        QCOMPARE(run->curveValues(2, 0).size(), 41);
    }

    void payloadRefused_data()
    {
        QTest::addColumn<QVariant>("payload");
        QTest::newRow("15 ints") << QVariant::fromValue(QVector<int>(15, 1));
        QTest::newRow("17 ints") << QVariant::fromValue(QVector<int>(17, 1));
        QTest::newRow("doubles") << QVariant::fromValue(QVector<double>(16, 1.0));
        QTest::newRow("a number") << QVariant(5);
        QTest::newRow("nothing") << QVariant();
    }
    // A payload that is not 16 ints is refused with a critical line: nothing is collected and nothing reported.
    void payloadRefused()
    {
        QFETCH(QVariant, payload);
        RunBench b;
        Run *run = b.make();
        QSignalSpy read(run, &Run::cycleRead);
        qInstallMessageHandler(keepCriticalLines);
        run->takeReadings(payload);
        qInstallMessageHandler(nullptr);
        QVERIFY(read.isEmpty());
        QCOMPARE(run->cyclesReceived(), 0);
        for (int list = 0; list < 3; ++list)
            QVERIFY(run->curveValues(list, 0).isEmpty());
        QCOMPARE(criticalLines().size(), 1);
        QVERIFY(criticalLines().first().startsWith(
            QStringLiteral("ERR: ReadFloureEventHandle: a cycle's values are 16 ints; refused")));
    }
};

VETPCR_TEST_MAIN(TestRun)
#include "tst_run.moc"
