// A run without any screen: made from sixteen records, started on the simulated instrument and the stepped clock,
// or fed its readings, temperatures and fault codes as the engine sends them. What it reports comes through its
// typed signals (its state among them); its rows are read back from the database.
#include "../instrument/FaultAtRead.h"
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
#include <type_traits>

namespace {

SimScenario scenario(const QByteArray &json)
{
    QString error;
    const SimScenario s = SimScenario::fromJson(json, &error);
    if (!error.isEmpty())
        qFatal("scenario: %s", qPrintable(error));
    return s;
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
        if (run)
            run->stopIfRunning();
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
        // The LED blanking stopped (or its chip gone with the fault that ended the run).
        const QString blanking = QStringLiteral("/sys/class/pwm/pwmchip1/pwm0/enable");
        if (QFile::exists(Paths::sys(blanking)))
            QCOMPARE(board(blanking), QByteArray("0"));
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

CycleReadings cycleOf(int cycle)
{
    CycleReadings r;
    r.cycle = cycle + 1;
    for (int k = 0; k < 16; ++k)
        r.values[k] = standardReading(k, cycle);
    return r;
}

using States = QList<Run::State>;

} // namespace

class TestRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        States states;
        connect(run, &Run::stateChanged, this, [&states](Run::State s) { states << s; });
        QSignalSpy faults(run, &Run::fault);
        QCOMPARE(run->state(), Run::State::Idle);
        run->start(0x0405);
        QCOMPARE(int(run->channelMask()), 0x0405);
        QVERIFY2(b.clock->runUntil([&] { return run->state() == Run::State::Finished; }, 60 * 60 * 1000),
                 qPrintable(QString::number(cycles.size())));
        // Twelve cycles: no analysis, which comes at the fortieth reading.
        QCOMPARE(states, (States{Run::State::Heating, Run::State::Cycling, Run::State::Finished}));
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

    void endsItselfAtTheFirstFault_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");  // the engine's first fault code, or -1 when a temperature rule comes first
        QTest::addColumn<Run::Cause>("cause");
        QTest::addColumn<Run::State>("before");  // the state the fault ends
        QTest::newRow("dead lid heater") << "lid-dead.json" << 3 << Run::Cause::LidHeating << Run::State::Heating;
        QTest::newRow("block sensor pinned in a cooling ramp")
            << "block-pinned-cooling-ramp.json" << 2 << Run::Cause::BlockCooling << Run::State::Cycling;
        // Pinned 17 deg C below the hold's reading: the seventh such reading ends the run before any code.
        QTest::newRow("block sensor pinned in a heating hold")
            << "block-pinned-heating-hold.json" << -1 << Run::Cause::BlockSensor << Run::State::Cycling;
    }
    // Driven without any screen, the run ends itself at the first fault: it fails, reports the rule, and its stop
    // thread ends the engine's threads and leaves every output off. After that the engine reports no more codes,
    // however long the instrument stays on.
    void endsItselfAtTheFirstFault()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        QFETCH(Run::Cause, cause);
        QFETCH(Run::State, before);
        RunBench b(scenario(TestEnv::readFile(QStringLiteral(VETPCR_SOURCE_DIR "/tests/instrument/scenarios/") + file)));
        b.well(1, QStringLiteral("S"), 1);
        Run *run = b.make();
        States states;
        connect(run, &Run::stateChanged, this, [&states](Run::State s) { states << s; });
        QSignalSpy faults(run, &Run::fault);
        QList<Run::Cause> halts;
        bool stoppingAtFirst = false;
        connect(run, &Run::halted, this, [&](Run::Cause c) {
            if (halts.isEmpty())
                stoppingAtFirst = run->stopThread()->isRunning();
            halts << c;
        });
        run->start(0x0001);
        QVERIFY(b.clock->runUntil([&] { return !halts.isEmpty(); }, 60 * 60 * 1000));
        QVERIFY(stoppingAtFirst);
        QCOMPARE(halts.first(), cause);
        if (code < 0) {
            QVERIFY(faults.isEmpty());
        } else {
            QCOMPARE(faults.size(), 1);
            QCOMPARE(faults.first().first().toInt(), code);
        }
        QCOMPARE(run->state(), Run::State::Failed);
        QCOMPARE(states.mid(states.size() - 2), (States{before, Run::State::Failed}));
        b.finishStop();
        QVERIFY(!run->machine()->isRunning());
        QVERIFY(run->machine()->lidThread()->isFinished());
        QVERIFY(!run->machine()->heatThread()->isRunning());
        b.checkOutputsOff();
        // The engine went on finding its fault until its stop had ended it; the run told its end once.
        QCOMPARE(halts.size(), 1);
        const qsizetype after = faults.size();
        b.clock->advance(10 * 60 * 1000);
        QCOMPARE(faults.size(), after);
        QCOMPARE(run->state(), Run::State::Failed);
        b.checkOutputsOff();
    }

    void readPassLostAtTheEleventhCycle_data()
    {
        QTest::addColumn<QString>("fault");    // the scenario's fault, from the eleventh cycle on
        QTest::addColumn<Run::Cause>("cause");
        QTest::addColumn<QString>("rawEntry");  // what the raw log holds for each conversion of the failed read
        QTest::newRow("LED driver gone")
            << R"({"kind": "spi-missing", "device": "/dev/spidev2.0"})" << Run::Cause::LightSource << "";
        QTest::newRow("LED current's potentiometer gone")
            << R"({"kind": "spi-missing", "device": "/dev/spidev3.0"})" << Run::Cause::LightSource << "";
        QTest::newRow("LED blanking output gone")
            << R"({"kind": "pwm-missing", "chip": "pwmchip1"})" << Run::Cause::LightSource << "";
        QTest::newRow("fluorescence input over range")
            << R"({"kind": "adc-over", "input": 1})" << Run::Cause::FluorescenceReading << "-1";
        QTest::newRow("fluorescence input under range")
            << R"({"kind": "adc-under", "input": 1})" << Run::Cause::FluorescenceReading << "0";
        QTest::newRow("LED driver's transfers fail")
            << R"({"kind": "spi-transfer-fails", "device": "/dev/spidev2.0"})" << Run::Cause::LightSource << "";
        // Each read's first transfer still brings a word, the conversion the read before left running (the well
        // before's): taken for this read's, it would give every well its neighbour's value.
        QTest::newRow("fluorescence transfers fail after each read's first")
            << R"({"kind": "spi-transfer-fails", "device": "/dev/spidev1.0", "input": 1, "after": 1})"
            << Run::Cause::FluorescenceReading << "0";
        // Likewise the block sensor's: its read would bring the lid's or the heat sink's conversion.
        QTest::newRow("block sensor's transfers fail after each read's first")
            << R"({"kind": "spi-transfer-fails", "device": "/dev/spidev1.0", "input": 2, "after": 1})"
            << Run::Cause::BlockHeating << "";
    }
    // The light goes, the fluorescence input leaves the converter's range, or the converter's transfers fail, at the
    // eleventh cycle of a run whose wells amplify: the run fails for it with every output off, has only the readings
    // of the cycles before, and stores, uploads and commits nothing; left alone, the wells would have read dark (or
    // 0, or a neighbour's value), as negatives. The raw log keeps what the converter gave ("0" for a failed
    // transfer).
    void readPassLostAtTheEleventhCycle()
    {
        QFETCH(QString, fault);
        QFETCH(Run::Cause, cause);
        QFETCH(QString, rawEntry);
        QString json = fault;
        json.insert(json.size() - 1, QStringLiteral(R"(, "trigger": {"cycles": 11})"));
        RunBench b(scenario(QStringLiteral(R"({"noise": false, "wells": [
                {"well": 1, "fam": {"ct": 16}, "hex": {"ct": 22}}, {"well": 2, "fam": {"ct": 27}}],
                "faults": [%1]})")
                                .arg(json).toUtf8()));
        b.well(1, QStringLiteral("D"), 13);
        b.well(2, QStringLiteral("P"), 1);
        Run *run = b.make();
        QList<int> commands;  // the uploads and the commit among them
        connect(run, &Run::sendCmd, this, [&commands](int cmd, const QVariant &) { commands << cmd; });
        QSignalSpy made(run, &Run::rowStored);
        QList<Run::Cause> halts;
        connect(run, &Run::halted, this, [&halts](Run::Cause c) { halts << c; });
        run->start(0x0103);
        QVERIFY(b.clock->runUntil([&] { return !halts.isEmpty(); }, 60 * 60 * 1000));
        QCOMPARE(run->state(), Run::State::Failed);
        QCOMPARE(halts, QList<Run::Cause>{cause});
        QVERIFY(run->stopThread()->isRunning());
        b.finishStop();
        b.clock->advance(10 * 60 * 1000);
        QCOMPARE(halts.size(), 1);
        QCOMPARE(run->state(), Run::State::Failed);
        QVERIFY(run->machine()->lidThread()->isFinished());
        QVERIFY(!run->machine()->heatThread()->isRunning());
        b.checkOutputsOff();
        QCOMPARE(run->cyclesReceived(), 10);
        QCOMPARE(made.size(), 0);
        QCOMPARE(commands, QList<int>{});
        QCOMPARE(SampleInfoAccess().getModel(0, 100), 0);
        QCOMPARE(b.records[0]->m_ctValue, 0.0);
        if (rawEntry.isEmpty())
            return;
        // Ten passes of the three curves read, then the first read of the eleventh (LED 1): every conversion out of
        // range but the first, which brings the conversion the read before it left running.
        const QList<QByteArray> lines =
            TestEnv::readFile(run->machine()->temperatureController()->rawFileName()).split('\n');
        QCOMPARE(lines.size(), 10 * 3 + 1 + 1);
        const QList<QByteArray> entries = lines[30].split('\t');
        QCOMPARE(entries.size(), 41);
        QCOMPARE(entries.mid(1, 39), QList<QByteArray>(39, rawEntry.toLatin1()));
        QCOMPARE(entries.last(), QByteArray("============================11"));
    }

    void driverLostWithAnLedLitAtTheEleventhCycle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("driver's transfers fail") << int(SimFault::SpiTransferFails);
        QTest::newRow("driver gone") << int(SimFault::SpiMissing);
    }
    // The LED driver is lost while the eleventh cycle's pass has an LED lit: the run fails for its light, once, with
    // nothing stored, and every LED is dark when it halts, after its stop and ten minutes later, the driver lost.
    void driverLostWithAnLedLitAtTheEleventhCycle()
    {
        QFETCH(int, kind);
        RunBench b(scenario(R"({"noise": false, "wells": [{"well": 1, "fam": {"ct": 16}, "hex": {"ct": 22}}]})"));
        b.well(1, QStringLiteral("D"), 13);
        Run *run = b.make();
        QSignalSpy made(run, &Run::rowStored);
        QList<Run::Cause> halts;
        QList<int> ledsAtHalt;
        connect(run, &Run::halted, this, [&](Run::Cause c) {
            halts << c;
            ledsAtHalt << b.sim->state().led;
        });
        // Three curves a pass: the second read of the eleventh.
        FaultAtRead lose(b.sim.get(), 10 * 3 + 2, ledDriverLost(SimFault::Kind(kind)));
        run->start(0x0103);
        QVERIFY(b.clock->runUntil([&] { return !halts.isEmpty(); }, 60 * 60 * 1000));
        QVERIFY(lose.litLed >= 0);
        QCOMPARE(halts, QList<Run::Cause>{Run::Cause::LightSource});
        QCOMPARE(ledsAtHalt, QList<int>{-1});
        QCOMPARE(RunBench::board("/sys/class/pwm/pwmchip1/pwm0/enable"), QByteArray("0"));
        b.finishStop();
        b.checkOutputsOff();
        b.clock->advance(10 * 60 * 1000);
        b.checkOutputsOff();
        QCOMPARE(halts.size(), 1);
        QCOMPARE(run->state(), Run::State::Failed);
        QCOMPARE(run->cyclesReceived(), 10);
        QCOMPARE(made.size(), 0);
        QCOMPARE(SampleInfoAccess().getModel(0, 100), 0);
    }

    void endingRules_data()
    {
        QTest::addColumn<bool>("lid");
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<QList<Run::Cause>>("halts");
        QTest::addColumn<QList<double>>("references");  // what the run reports as taken
        auto times = [](QList<double> first, double value, int n) {
            for (int i = 0; i < n; ++i)
                first << value;
            return first;
        };
        using Causes = QList<Run::Cause>;
        using Temps = QList<double>;
        QTest::newRow("first block 8.0") << false << Temps{8.0} << Causes{Run::Cause::RoomTooCold} << Temps{8.0};
        QTest::newRow("first block 12.0, then 20.0") << false << Temps{12.0, 20.0} << Causes{} << Temps{12.0, 20.0};
        QTest::newRow("seventh block jump") << false << times({30.0}, 50.0, 7) << Causes{Run::Cause::BlockSensor}
                                            << Temps{30.0};
        QTest::newRow("block above 125, seven times") << false << times({120.0}, 126.0, 7)
                                                      << Causes{Run::Cause::BlockTooHot} << Temps{120.0};
        // The count starts again and fires once more at the twelfth, but the run has told its end already.
        QTest::newRow("sixth lid jump, twice") << true << times({40.0}, 71.0, 12) << Causes{Run::Cause::LidSensor}
                                               << Temps{40.0};
        QTest::newRow("lid above 125, 21 times") << true << times({110.0}, 126.0, 21) << Causes{Run::Cause::LidTooHot}
                                                 << Temps{110.0};
    }
    // The ending rules of the temperatures, without a screen: the count that ends the run fails it and starts its
    // stop, counted readings are never taken, and the count starts again once the rule is reported; the run
    // reports its end once.
    void endingRules()
    {
        QFETCH(bool, lid);
        QFETCH(QList<double>, readings);
        QFETCH(QList<Run::Cause>, halts);
        QFETCH(QList<double>, references);
        RunBench b;
        Run *run = b.make();
        QList<Run::Cause> got;
        QList<double> taken;
        connect(run, &Run::halted, this, [&got](Run::Cause c) { got << c; });
        connect(run, lid ? &Run::lidTemperature : &Run::blockTemperature, this, [&taken](double t) { taken << t; });
        for (double t : readings)
            lid ? run->takeLidTemperature(t) : run->takeBlockTemperature(t);
        QCOMPARE(got, halts);
        QCOMPARE(taken, references);
        QCOMPARE(run->state(), halts.isEmpty() ? Run::State::Idle : Run::State::Failed);
        QCOMPARE(run->stopThread()->isRunning(), !halts.isEmpty());
        if (!halts.isEmpty())
            b.finishStop();
    }

    void faultCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<Run::Cause>("cause");
        QTest::newRow("0: heat-sink sensor") << 0 << false << Run::Cause{};
        QTest::newRow("1") << 1 << true << Run::Cause::BlockHeating;
        QTest::newRow("2") << 2 << true << Run::Cause::BlockCooling;
        QTest::newRow("3") << 3 << true << Run::Cause::LidHeating;
        QTest::newRow("4") << 4 << true << Run::Cause::LidOutOfBand;
        QTest::newRow("5: unknown") << 5 << false << Run::Cause{};
    }
    // Codes 1 to 4 end the run with their rule; every code is reported and logged.
    void faultCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, ends);
        QFETCH(Run::Cause, cause);
        RunBench b;
        Run *run = b.make();
        QSignalSpy faults(run, &Run::fault);
        QSignalSpy halts(run, &Run::halted);
        run->takeFault(MachineFault(code));
        QCOMPARE(faults.size(), 1);
        QCOMPARE(faults.first().first().toInt(), code);
        QCOMPARE(halts.size(), ends ? 1 : 0);
        QCOMPARE(run->state(), ends ? Run::State::Failed : Run::State::Idle);
        if (!ends)
            return;
        QCOMPARE(halts.first().first().value<Run::Cause>(), cause);
        b.finishStop();
    }

    void anEndedRunStaysEnded_data()
    {
        QTest::addColumn<QString>("ending");  // "fault", "light", "reading" or "stop"
        QTest::addColumn<int>("readings");    // taken before the end
        QTest::addColumn<Run::State>("state");  // after the engine's end
        QTest::addColumn<int>("rows");        // stored in all
        QTest::newRow("failed, then the 40th reading") << "fault" << 39 << Run::State::Failed << 0;
        QTest::newRow("light lost, then the 40th reading") << "light" << 39 << Run::State::Failed << 0;
        QTest::newRow("a read measured nothing, then the 40th reading") << "reading" << 39 << Run::State::Failed << 0;
        QTest::newRow("stopped, then the 40th reading") << "stop" << 39 << Run::State::Stopped << 0;
        QTest::newRow("stopped before any reading") << "stop" << 0 << Run::State::Stopped << 0;
        // A stop at the very end of a run, once its rows are made: they stay, and the engine's end finishes it.
        QTest::newRow("stopped after the analysis") << "stop" << 40 << Run::State::Finished << 4;
        QTest::newRow("failed after the analysis") << "fault" << 40 << Run::State::Failed << 4;
    }
    // Once a run has failed or been stopped, a reading still queued from its engine reaches no curve and no row (no
    // store, no upload, no commit), and the engine's end does not make a failed run, or one stopped before its
    // analysis, finished. A fault after a stop is still the run's first rule and is reported, and starts the
    // finished stop thread again, but the run stays Stopped.
    void anEndedRunStaysEnded()
    {
        QFETCH(QString, ending);
        QFETCH(int, readings);
        QFETCH(Run::State, state);
        QFETCH(int, rows);
        RunBench b;
        b.well(1, QStringLiteral("A"), 13);
        b.well(2, QStringLiteral("B"), 1);
        b.well(3, QStringLiteral("C"), 3);
        Run *run = b.make();
        connect(run, &Run::sendCmd, this, [](int cmd, const QVariant &value) {
            if (cmd == Cmd_singleSampleUpload)
                delete value.value<SampleInfoModel *>();
        });
        for (int c = 0; c < readings; ++c)
            run->takeReadings(cycleOf(c));
        const double ct = b.records[0]->m_ctValue;
        if (ending == QLatin1String("fault"))
            run->takeFault(MachineFault::BlockHeating);
        else if (ending == QLatin1String("light"))
            run->takeLightFailure();
        else if (ending == QLatin1String("reading"))
            run->takeReadingFailure();
        else
            run->stop();
        const Run::State ended = run->state();
        QCOMPARE(ended, ending == QLatin1String("stop") ? Run::State::Stopped : Run::State::Failed);
        b.finishStop();

        QSignalSpy commands(run, &Run::sendCmd);
        QSignalSpy made(run, &Run::rowStored);
        QSignalSpy reported(run, &Run::rowsStored);
        QSignalSpy read(run, &Run::cycleRead);
        QSignalSpy halts(run, &Run::halted);
        for (int c = readings; c < 41; ++c)
            run->takeReadings(cycleOf(c));
        QCOMPARE(run->state(), ended);
        run->takeFault(MachineFault::BlockCooling);
        QCOMPARE(halts.size(), ending == QLatin1String("stop") ? 1 : 0);
        QVERIFY(run->stopThread()->isRunning());
        b.finishStop();
        run->takeEnd(false);
        QCOMPARE(run->state(), ended);
        run->takeEnd(true);
        QCOMPARE(run->state(), state);

        QCOMPARE(commands.size(), 0);
        QCOMPARE(made.size(), 0);
        QCOMPARE(reported.size(), 0);
        QCOMPARE(read.size(), 0);
        QCOMPARE(run->cyclesReceived(), readings);
        QCOMPARE(run->curveValues(2, 0).size(), readings);
        QCOMPARE(SampleInfoAccess().getModel(0, 100), rows);
        QCOMPARE(b.records[0]->m_ctValue, ct);
    }

    // The run tells its end once, for the first rule that fires: the engine's second code for the same finding, a
    // light that fails too, a read that measures nothing and a temperature rule that counts to its end later add no
    // message.
    void oneHaltPerRun()
    {
        RunBench b;
        Run *run = b.make();
        QSignalSpy faults(run, &Run::fault);
        QList<Run::Cause> halts;
        connect(run, &Run::halted, this, [&halts](Run::Cause c) { halts << c; });
        run->takeFault(MachineFault::LidHeating);
        run->takeFault(MachineFault::LidHeating);
        run->takeLightFailure();
        run->takeReadingFailure();
        run->takeBlockTemperature(30.0);
        for (int i = 0; i < 7; ++i)
            run->takeBlockTemperature(60.0);
        QCOMPARE(halts, QList<Run::Cause>{Run::Cause::LidHeating});
        QCOMPARE(faults.size(), 2);
        QCOMPARE(run->state(), Run::State::Failed);
        b.finishStop();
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

    void coefficientsReadAtTheStart_data()
    {
        QTest::addColumn<bool>("beforeTheStart");
        QTest::addColumn<bool>("changes");
        QTest::newRow("written before the start") << true << true;
        QTest::newRow("written before the fortieth reading") << false << false;
    }
    // The run reads the crosstalk and gain coefficients when it is made, at its start: a calibration written before
    // the start changes its analysed curves, one written while it goes on (before its fortieth reading) does not.
    void coefficientsReadAtTheStart()
    {
        QFETCH(bool, beforeTheStart);
        QFETCH(bool, changes);
        auto analysed = [](int calibrate) {  // 0 never, 1 before the run is made, 2 before its fortieth reading
            RunBench b;
            b.well(1, QStringLiteral("A"), 13);
            auto write = [] {
                for (unsigned char i = 0; i < 16; ++i) {
                    SystemConfig::GetInstance()->setFamHexCrosstalk(i, 0.1);
                    SystemConfig::GetInstance()->setFamHexCorrectiontalk(i, 3.0);
                }
            };
            if (calibrate == 1)
                write();
            Run *run = b.make();
            for (int c = 0; c < 39; ++c)
                run->takeReadings(cycleOf(c));
            if (calibrate == 2)
                write();
            QList<double> values;
            connect(run, &Run::rowsStored, run, [&values](const QList<CurveRow> &rows, const QStringList &) {
                for (const CurveRow &r : rows)
                    for (double v : r.analysed)
                        values << v;
            });
            connect(run, &Run::sendCmd, run, [](int cmd, const QVariant &value) {
                if (cmd == Cmd_singleSampleUpload)
                    delete value.value<SampleInfoModel *>();
            });
            run->takeReadings(cycleOf(39));
            return values;
        };
        const QList<double> plain = analysed(0);
        QVERIFY(!plain.isEmpty());
        QCOMPARE(analysed(beforeTheStart ? 1 : 2) != plain, changes);
    }

    // A cycle's readings come from the engine as a typed value: neither the engine's signal nor the run takes a
    // variant, a vector of any length, doubles or a number, so no payload of the wrong kind can reach the curves.
    void readingsAreTyped()
    {
        static_assert(std::is_same_v<QtPrivate::FunctionPointer<decltype(&MachineControl::readFluoreSig)>::Arguments,
                                     QtPrivate::List<const CycleReadings &>>);
        static_assert(std::is_invocable_v<decltype(&Run::takeReadings), Run &, CycleReadings>);
        static_assert(!std::is_invocable_v<decltype(&Run::takeReadings), Run &, QVariant>);
        static_assert(!std::is_invocable_v<decltype(&Run::takeReadings), Run &, QVector<int>>);
        static_assert(!std::is_invocable_v<decltype(&Run::takeReadings), Run &, QVector<double>>);
        static_assert(!std::is_invocable_v<decltype(&Run::takeReadings), Run &, QVariantList>);
        static_assert(!std::is_invocable_v<decltype(&Run::takeReadings), Run &, int>);
        static_assert(std::tuple_size_v<decltype(CycleReadings::values)> == 16);
        RunBench b;
        Run *run = b.make();
        QSignalSpy read(run, &Run::cycleRead);
        run->takeReadings(cycleOf(0));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().first().value<CycleReadings>().values, cycleOf(0).values);
    }
};

VETPCR_TEST_MAIN(TestRun)
#include "tst_run.moc"
