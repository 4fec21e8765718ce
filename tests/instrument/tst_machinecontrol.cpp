// The run engine's programs, passes and stops on the simulated instrument, on the stepped clock.
#include "FaultAtRead.h"
#include "RunFixture.h"

#include "instrument/GpioController.h"
#include "instrument/PidController.h"
#include "platform/SeamJournal.h"
#include "platform/SpiDevice.h"

#include <QMutex>
#include <cerrno>
#include <functional>
#include <utility>

#include <QtTest>

namespace {
struct Hold
{
    int seconds;
    double target;
    double threshold;
    bool heating() const { return threshold >= target; }
};
using Holds = QList<Hold>;

// The true block temperatures of a trace file, by virtual second.
struct Trace
{
    QList<double> seconds, block;
    static Trace read(const QString &path)
    {
        Trace t;
        const QList<QByteArray> rows = TestEnv::readFile(path).split('\n');
        for (int i = 1; i < rows.size(); ++i) {
            const QList<QByteArray> f = rows[i].split(',');
            if (f.size() < 2)
                continue;
            t.seconds << f[0].toDouble();
            t.block << f[1].toDouble();
        }
        return t;
    }
    // Largest deviation from the target between two moments.
    double deviation(double from, double to, double target) const
    {
        double worst = 0;
        for (int i = 0; i < seconds.size(); ++i)
            if (seconds[i] >= from && seconds[i] <= to)
                worst = qMax(worst, qAbs(block[i] - target));
        return worst;
    }
};
// The last value written to a board file in the journal, or a null array when it was not written.
QByteArray lastWrite(const QStringList &journal, const QString &file)
{
    const QString prefix = QStringLiteral("sysfs ") + file + QLatin1Char('=');
    QByteArray value;
    for (const QString &entry : journal)
        if (entry.startsWith(prefix))
            value = entry.mid(prefix.size()).toLatin1();
    return value;
}

SimFault sensorFault(SimFault::Kind kind, SimFault::Sensor sensor, double value = 0)
{
    SimFault f;
    f.kind = kind;
    f.sensor = sensor;
    f.value = value;
    return f;
}
// The Peltier writes of one thread, each with its direction lines as that thread last wrote them and the block
// temperature the pass had just read.
class PeltierRecorder
{
public:
    struct Write
    {
        qint64 ms;  // the clock's monotonic ms
        double block;
        QByteArray lines;  // GPIO 41 then 40
        int duty;
    };

    explicit PeltierRecorder(std::function<QThread *()> writer) : m_writer(std::move(writer))
    {
        m_id = Sysfs::addObserver([this](const QString &path, const QByteArray &text) {
            if (QThread::currentThread() != m_writer())
                return;
            QMutexLocker l(&m_lock);
            if (path == QLatin1String("/sys/class/gpio/gpio41/value"))
                m_g41 = text;
            else if (path == QLatin1String("/sys/class/gpio/gpio40/value"))
                m_g40 = text;
            else if (path == QLatin1String("/sys/class/pwm/pwmchip5/pwm0/duty_cycle"))
                m_writes << Write{Clock::instance()->monotonicMs(), MachineControl::tempnow, m_g41 + m_g40, text.toInt()};
        });
    }
    ~PeltierRecorder() { detach(); }
    void detach()
    {
        if (m_id >= 0)
            Sysfs::removeObserver(m_id);
        m_id = -1;
    }
    QList<Write> writes() const
    {
        QMutexLocker l(&m_lock);
        return m_writes;
    }

private:
    std::function<QThread *()> m_writer;
    int m_id = -1;
    mutable QMutex m_lock;
    QByteArray m_g41 = "0", m_g40 = "0";
    QList<Write> m_writes;
};

// Position of each read in the pass, and its LED and photodiode channel.
const int ReadLed[16] = {1, 0, 6, 7, 2, 3, 4, 5, 9, 11, 15, 14, 8, 10, 12, 13};
const int ReadChannel[16] = {16, 14, 12, 10, 1, 3, 5, 7, 15, 13, 11, 9, 2, 4, 6, 8};

// Passes every call on to the bus it replaces, noting the LED and channel the sim has set up at each ADC read and
// counting the LED current settings; the grayscale frames that would light darkLed fail as a broken transfer does.
class ReadRecorder : public SpiBus
{
public:
    explicit ReadRecorder(SimInstrument *sim) : m_sim(sim), m_inner(SpiBus::instance()) { SpiBus::setInstance(this); }
    ~ReadRecorder() override { SpiBus::setInstance(m_inner); }

    QList<QPair<int, int>> seen;  // (LED, channel)
    int currentSettings = 0;
    int darkLed = -1;

    int open(const QString &device, int *handle) override
    {
        if (device == QLatin1String("/dev/spidev1.0")) {
            const SimInstrument::State st = m_sim->state();
            seen << qMakePair(st.led, st.channel);
        } else if (device == QLatin1String("/dev/spidev3.0")) {
            ++currentSettings;
        }
        const int error = m_inner->open(device, handle);
        if (!error && device == QLatin1String("/dev/spidev2.0"))
            m_ledHandle = *handle;
        return error;
    }
    int setMode(int h, quint8 mode) override { return m_inner->setMode(h, mode); }
    int readMode(int h, quint8 *mode) override { return m_inner->readMode(h, mode); }
    int setMaxSpeed(int h, quint32 hz) override { return m_inner->setMaxSpeed(h, hz); }
    int readMaxSpeed(int h, quint32 *hz) override { return m_inner->readMaxSpeed(h, hz); }
    int transfer(int h, const char *tx, char *rx, quint32 len, quint32 hz, quint8 bits) override
    {
        // The LED's 12-bit grayscale field, LED 15 first; a lit LED's field is all ones.
        const int bit = (15 - darkLed) * 12;
        if (darkLed >= 0 && h == m_ledHandle && len == 24 && (quint8(tx[bit / 8]) >> (7 - bit % 8)) & 1)
            return EIO;
        return m_inner->transfer(h, tx, rx, len, hz, bits);
    }
    int close(int h) override { return m_inner->close(h); }

private:
    SimInstrument *m_sim;
    SpiBus *m_inner;
    int m_ledHandle = -1;
};
SimFault driverLost(bool transfersFail)
{
    return ledDriverLost(transfersFail ? SimFault::SpiTransferFails : SimFault::SpiMissing);
}
} // namespace

Q_DECLARE_METATYPE(Holds)

class TestMachineControl : public QObject
{
    Q_OBJECT

    static constexpr int LidPeriodTolerance = MachineControl::LidPeriod / 100;

    // An engine whose passes this thread calls itself, no thread started: outputs set up as MachineStart leaves
    // them, and the fan channel exported as a run's first stop does.
    static MachineControl *idleEngine(RunFixture &fx)
    {
        MachineControl *e = fx.make();
        e->MachineInit();
        GpioController().StopProcFunPWM();
        return e;
    }


private slots:
    // Each hold begins when the block passes its threshold and lasts exactly its seconds; in its second half the
    // block stands at the target.
    void programs_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("cycles");
        QTest::addColumn<Holds>("holds");
        const Holds dna = {{195, 94.0, 105.0}, {40, 58.0, 50.0}, {15, 94.0, 107.0}, {35, 59.0, 47.0}};
        QTest::newRow("DNA") << int(PCR_ARG_DNA) << 2 << dna;
        QTest::newRow("RNA") << int(PCR_ARG_RNA) << 2 << (Holds{{600, 47.0, 52.0}} + dna);
        QTest::newRow("RNA2") << int(PCR_ARG_RNA2) << 2
                              << Holds{{600, 47.0, 52.0}, {195, 94.0, 105.0}, {40, 58.0, 50.0}, {25, 94.0, 107.0},
                                       {35, 59.0, 47.0}};
        QTest::newRow("RNA3") << int(PCR_ARG_RNA3) << 3
                              << Holds{{900, 50.0, 55.0}, {900, 95.0, 107.0}, {15, 94.0, 94.0}, {45, 55.0, 43.0},
                                       {15, 94.0, 107.0}, {45, 55.0, 43.0}};
        QTest::newRow("other plays DNA") << 7 << 2 << dna;
    }
    void programs()
    {
        QFETCH(int, program);
        QFETCH(int, cycles);
        QFETCH(Holds, holds);
        RunFixture::Settings settings;
        settings.runMode = cycles;
        RunFixture fx(settings);
        const QString trace = fx.env->app(QStringLiteral("trace.csv"));
        QVERIFY(fx.sim->startTrace(trace));
        MachineControl *e = fx.make(PCR_ARG_t(program));
        PeltierRecorder peltier([e] { return e->heatThread(); });
        fx.start();
        QVERIFY(fx.runToEnd(60 * 60 * 1000));
        peltier.detach();
        QCOMPARE(fx.vectors().size(), cycles);

        QList<qint64> begins = fx.linesAt(QStringLiteral("MachineHeatUp QTime start"));
        begins += fx.linesAt(QStringLiteral("MachineHeatDown QTime start"));
        std::sort(begins.begin(), begins.end());
        const QList<qint64> ends = fx.linesAt(QStringLiteral("headHandleTimeout "));
        QCOMPARE(begins.size(), holds.size());
        QCOMPARE(ends.size(), holds.size());
        const Trace t = Trace::read(trace);
        const double simOffset = 0;  // the sim and the fixture are made at the same virtual moment
        for (int i = 0; i < holds.size(); ++i) {
            const qint64 length = ends[i] - begins[i];
            QVERIFY2(qAbs(length - holds[i].seconds * 1000) <= 100,
                     qPrintable(QStringLiteral("hold %1 lasted %2 ms").arg(i).arg(length)));
            const double mid = (begins[i] + ends[i]) / 2000.0 + simOffset, end = ends[i] / 1000.0 + simOffset;
            const double dev = t.deviation(mid, end, holds[i].target);
            QVERIFY2(dev <= 2.0, qPrintable(QStringLiteral("hold %1 off target by %2").arg(i).arg(dev)));
        }
        // Ramps: full duty in the step's direction until the block is within 1 deg C of the threshold. A ramp's
        // passes follow the off write that ends the step before it; its first pass is left out, as the block loop
        // has just been reset and its derivative sees the whole reading as a jump from 0.
        const QList<PeltierRecorder::Write> writes = peltier.writes();
        int from = 0;
        for (int i = 0; i < holds.size(); ++i) {
            if (i > 0) {
                while (from < writes.size() && (writes[from].ms - fx.t0 < ends[i - 1] || writes[from].lines != "00"))
                    ++from;
                ++from;
            }
            int judged = 0;
            bool first = true;
            for (; from < writes.size() && writes[from].ms - fx.t0 <= begins[i]; ++from) {
                const PeltierRecorder::Write &w = writes[from];
                const bool far = holds[i].heating() ? w.block < holds[i].threshold - 1.0 : w.block > holds[i].threshold + 1.0;
                if (w.lines == "00" || std::exchange(first, false) || !far)
                    continue;
                ++judged;
                QVERIFY2(w.lines == (holds[i].heating() ? "10" : "01") && w.duty == int(MachineControl::PeltierPeriod),
                         qPrintable(QStringLiteral("ramp %1 at %2 deg C: lines %3 duty %4")
                                        .arg(i).arg(w.block).arg(QString::fromLatin1(w.lines)).arg(w.duty)));
            }
            QVERIFY2(judged > 0, qPrintable(QStringLiteral("ramp %1 has no pass to judge").arg(i)));
        }

        // RNA3: the hold after the first read starts as soon as the block exceeds 94.0, later ones at 107.0.
        if (program == PCR_ARG_RNA3) {
            auto blockAt = [&](qint64 ms) {
                int best = 0;
                for (int i = 0; i < t.seconds.size(); ++i)
                    if (qAbs(t.seconds[i] - ms / 1000.0) < qAbs(t.seconds[best] - ms / 1000.0))
                        best = i;
                return t.block[best];
            };
            QVERIFY2(blockAt(begins[2]) < 100.0, qPrintable(QString::number(blockAt(begins[2]))));
            QVERIFY2(blockAt(begins[4]) > 105.0, qPrintable(QString::number(blockAt(begins[4]))));
        }
    }

    // The fan law: 36000 or 40000 x (0.9 - 0.8 out) for the older fan, 0 or 40000 for the newer.
    void fanLaw_data()
    {
        QTest::addColumn<int>("funVer");
        QTest::addColumn<double>("sinkAboveTarget");
        QTest::addColumn<int>("duty");
        QTest::newRow("older, hot sink") << 0 << 10.0 << 36000;
        QTest::newRow("newer, hot sink") << 1 << 10.0 << 0;
        QTest::newRow("newer, cool sink") << 1 << -10.0 << 40000;
    }
    void fanLaw()
    {
        QFETCH(int, funVer);
        QFETCH(double, sinkAboveTarget);
        QFETCH(int, duty);
        RunFixture::Settings settings;
        settings.funVer = funVer;
        RunFixture fx(settings);
        MachineControl *e = fx.make();
        GpioController().StopProcFunPWM();  // exports the fan channel, as a run's first stop does
        e->pid()->m_sinkParam = {40.0, 100.0, 0};
        fx.sim->setTemperatures(25, 25, 40.0 + sinkAboveTarget);
        e->MachineHeatSinkControl(40.0);
        QCOMPARE(RunFixture::board("/sys/class/pwm/pwmchip7/pwm0/duty_cycle").toInt(), duty);
    }

    // One lid pass of an engine that is not started, with the lid (and the block) pinned by the sim: the stages,
    // the waiting hold of the block and the lid duty. Peltier "-" means not written at all.
    void lidPass_data()
    {
        QTest::addColumn<int>("lidSensorVer");
        QTest::addColumn<double>("lid");       // pinned reading; 0: the lid sensor is shorted (a failed reading)
        QTest::addColumn<double>("block");     // pinned reading; 0: the block sensor is shorted
        QTest::addColumn<double>("lidIntegral");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("peltier");  // "-", "off", "heat" or "cool"
        QTest::addColumn<int>("peltierDuty");
        QTest::addColumn<int>("fan");          // -1: not written
        QTest::addColumn<int>("lidDuty");
        const int full = MachineControl::LidPeriod;
        QTest::newRow("lid below 20") << 0 << 15.0 << 40.0 << 0.0 << 0 << "off" << 0 << -1 << full;
        QTest::newRow("lid between 20 and 47") << 0 << 30.0 << 40.0 << 0.0 << 0 << "-" << 0 << -1 << full;
        QTest::newRow("lid just below 47") << 0 << 46.9 << 40.0 << 0.0 << 0 << "-" << 0 << -1 << full;
        // Block 7 below 47.0 heats at 0.05 x 7 of full duty; the sink 10 below its 60.0 target drives the older fan
        // at 40000 x (0.9 - 0.8 x 0.5).
        QTest::newRow("lid above 47, cool block") << 0 << 60.0 << 40.0 << 0.0 << 0 << "heat" << 7000 << 20000 << full;
        QTest::newRow("lid above 47, warm block") << 0 << 60.0 << 57.0 << 0.0 << 0 << "cool" << 10000 << 20000 << full;
        QTest::newRow("failed block reading used as read") << 0 << 60.0 << 0.0 << 0.0 << 0 << "cool" << 20000 << 20000 << full;
        QTest::newRow("failed lid reading keeps 19") << 0 << 0.0 << 40.0 << 0.0 << 0 << "off" << 0 << -1 << full;
        QTest::newRow("output 0 or less before full duty") << 0 << 30.0 << 40.0 << -10000.0 << 0 << "-" << 0 << -1 << 0;
        QTest::newRow("lid just below 90") << 0 << 89.9 << 40.0 << 0.0 << 0 << "heat" << 7000 << 20000 << full;
        QTest::newRow("lid above 90") << 0 << 95.0 << 40.0 << 0.0 << 1 << "-" << 0 << -1 << full;
        QTest::newRow("lid at target - 5") << 0 << 98.5 << 40.0 << 0.0 << 2 << "-" << 0 << -1 << full / 40 * 9;
        QTest::newRow("lid at 130") << 0 << 130.0 << 40.0 << 0.0 << 2 << "-" << 0 << -1 << 0;
        QTest::newRow("newer lid sensor, target 106") << 1 << 100.0 << 40.0 << 0.0 << 1 << "-" << 0 << -1 << full;
    }
    void lidPass()
    {
        QFETCH(int, lidSensorVer);
        QFETCH(double, lid);
        QFETCH(double, block);
        QFETCH(double, lidIntegral);
        QFETCH(int, stage);
        QFETCH(QString, peltier);
        QFETCH(int, peltierDuty);
        QFETCH(int, fan);
        QFETCH(int, lidDuty);
        RunFixture::Settings settings;
        settings.lidSensorVer = lidSensorVer;
        RunFixture fx(settings);
        MachineControl *e = idleEngine(fx);
        fx.sim->setNoise(false);
        fx.sim->setTemperatures(40, 25, 50);
        fx.sim->injectFault(lid > 0 ? sensorFault(SimFault::SensorPinned, SimFault::Lid, lid)
                                    : sensorFault(SimFault::SensorShort, SimFault::Lid));
        fx.sim->injectFault(block > 0 ? sensorFault(SimFault::SensorPinned, SimFault::Block, block)
                                      : sensorFault(SimFault::SensorShort, SimFault::Block));
        e->pid()->m_lidIntegral = lidIntegral;
        SeamJournal::setEnabled(true);
        SeamJournal::clear();
        e->MachineLidStart();
        const QStringList journal = SeamJournal::entries();
        SeamJournal::setEnabled(false);

        QCOMPARE(e->lidStage(), stage);
        QCOMPARE(fx.count(QStringLiteral("sendLidSig")), stage > 0 ? 1 : 0);
        QCOMPARE(fx.linesAt(QStringLiteral("=~=~=~=~")).size(), lid > 0 ? 0 : 1);
        QVERIFY(qAbs(MachineControl::tempnow1.load() - (lid > 0 ? lid : 19.0)) < 0.01);
        QCOMPARE(MachineControl::tempnow.load(), 19.0);  // the waiting hold never stores its reading

        const QByteArray g41 = lastWrite(journal, QStringLiteral("/sys/class/gpio/gpio41/value"));
        const QByteArray g40 = lastWrite(journal, QStringLiteral("/sys/class/gpio/gpio40/value"));
        const QByteArray duty = lastWrite(journal, QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/duty_cycle"));
        if (peltier == "-") {
            QVERIFY(g41.isNull() && g40.isNull() && duty.isNull());
        } else {
            const QByteArray lines = peltier == "off" ? "00" : peltier == "heat" ? "10" : "01";
            QCOMPARE(g41 + g40, lines);
            QVERIFY2(qAbs(duty.toInt() - peltierDuty) <= 50, duty.constData());
        }
        const QByteArray fanDuty = lastWrite(journal, QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/duty_cycle"));
        if (fan < 0)
            QVERIFY(fanDuty.isNull());
        else
            QVERIFY2(qAbs(fanDuty.toInt() - fan) <= 400, fanDuty.constData());
        const QByteArray lidOut = lastWrite(journal, QStringLiteral("/sys/class/pwm/pwmchip6/pwm0/duty_cycle"));
        QVERIFY2(qAbs(lidOut.toInt() - lidDuty) <= LidPeriodTolerance, lidOut.constData());
    }

    // One read pass of an engine that is not started, from this thread: what the sim sees, the dark pause, the
    // vector, and the counter against the run mode.
    void readPass_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("funVer");
        QTest::addColumn<int>("count");    // preset counter
        QTest::addColumn<int>("runMode");
        QTest::addColumn<bool>("ends");
        QTest::newRow("all curves") << 0xFFFF << 0 << 0 << 40 << false;
        QTest::newRow("no curve, newer fan") << 0x0000 << 1 << 0 << 40 << false;
        QTest::newRow("every other curve") << 0x5555 << 0 << 3 << 40 << false;
        QTest::newRow("mode 45 reached") << 0x0000 << 0 << 44 << 45 << true;
        QTest::newRow("mode 45 not yet") << 0x0000 << 0 << 43 << 45 << false;
        QTest::newRow("mode 0 after 255 wraps") << 0x0000 << 0 << 255 << 0 << true;
        QTest::newRow("mode 400 never") << 0x0000 << 0 << 255 << 400 << false;
    }
    void readPass()
    {
        QFETCH(int, mask);
        QFETCH(int, funVer);
        QFETCH(int, count);
        QFETCH(int, runMode);
        QFETCH(bool, ends);
        RunFixture::Settings settings;
        settings.funVer = funVer;
        settings.runMode = runMode;
        RunFixture fx(settings);
        MachineControl *e = idleEngine(fx);
        e->setChannelMask(quint16(mask));
        e->setCycleCount(quint8(count));
        ReadRecorder reads(fx.sim.get());
        SeamJournal::setEnabled(true);
        SeamJournal::clear();
        e->MachineReadFluoreStart();
        const QStringList journal = SeamJournal::entries();
        SeamJournal::setEnabled(false);

        QList<QPair<int, int>> expected;
        for (int i = 0; i < 16; ++i)
            if (mask & (1 << i))
                expected << qMakePair(ReadLed[i], ReadChannel[i]);
        QCOMPARE(reads.seen, expected);
        QCOMPARE(reads.currentSettings, 16);

        // The dark pause: lid heater, fan and Peltier direction off before the 5 s sleep; the Peltier duty as it was.
        const int pause = journal.indexOf(QStringLiteral("sleep 5000"));
        QVERIFY(pause > 0);
        const QStringList before = journal.mid(0, pause);
        QCOMPARE(lastWrite(before, QStringLiteral("/sys/class/pwm/pwmchip6/pwm0/duty_cycle")), QByteArray("0"));
        QCOMPARE(lastWrite(before, QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/duty_cycle")),
                 QByteArray(funVer == 0 ? "36000" : "0"));
        QCOMPARE(lastWrite(before, QStringLiteral("/sys/class/gpio/gpio41/value")), QByteArray("0"));
        QCOMPARE(lastWrite(before, QStringLiteral("/sys/class/gpio/gpio40/value")), QByteArray("0"));
        QVERIFY(lastWrite(journal, QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/duty_cycle")).isNull());

        QCOMPARE(int(e->cycleCount()), (count + 1) % 256);
        QCOMPARE(fx.count(QStringLiteral("stopMachine")), ends ? 1 : 0);
        QCOMPARE(fx.count(QStringLiteral("readFluoreSig")), 1);
        if (count < 9)
            QCOMPARE(fx.vectors().first(), RunFixture::FixedVector);
    }

    // A pass that cannot light its LEDs (the LED driver, the current's potentiometer, the blanking PWM or the driver's
    // latch line gone, or only the last LED failing to light), or one of whose reads measures nothing (the
    // photodiode's input over or under range all through, at every read or only at the last): it reports the light
    // or the reading once, sends no readings, not even those it made (a dark well reads negative), and leaves the
    // counter, so that it takes no normal end even at the last cycle.
    void readPassWithoutAReading_data()
    {
        QTest::addColumn<QString>("gone");      // from the start: an SPI device, a PWM chip, a GPIO line's folder,
                                                // or "adc-over" / "adc-under" on the photodiode's input
        QTest::addColumn<int>("darkLed");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("reported");
        QTest::newRow("LED driver gone") << "/dev/spidev2.0" << -1 << 0xFFFF << "lightFailed";
        QTest::newRow("LED driver gone, no curve read") << "/dev/spidev2.0" << -1 << 0x0000 << "lightFailed";
        QTest::newRow("current cannot be set") << "/dev/spidev3.0" << -1 << 0x0001 << "lightFailed";
        QTest::newRow("the last read's LED does not light") << "" << 13 << 0xFFFF << "lightFailed";
        QTest::newRow("blanking output gone") << "pwmchip1" << -1 << 0xFFFF << "lightFailed";
        QTest::newRow("blanking output gone, no curve read") << "pwmchip1" << -1 << 0x0000 << "lightFailed";
        QTest::newRow("LED driver's latch line gone") << "/sys/class/gpio/gpio20" << -1 << 0xFFFF << "lightFailed";
        QTest::newRow("photodiode input over range") << "adc-over" << -1 << 0xFFFF << "readingFailed";
        QTest::newRow("photodiode input under range") << "adc-under" << -1 << 0xFFFF << "readingFailed";
        QTest::newRow("only the last curve read, over range") << "adc-over" << -1 << 0x8000 << "readingFailed";
    }
    void readPassWithoutAReading()
    {
        QFETCH(QString, gone);
        QFETCH(int, darkLed);
        QFETCH(int, mask);
        QFETCH(QString, reported);
        RunFixture fx;
        MachineControl *e = idleEngine(fx);
        e->setChannelMask(quint16(mask));
        e->setCycleCount(39);
        if (gone.startsWith(QLatin1String("/sys/"))) {
            QVERIFY(Sysfs::removeSimulated(gone));
        } else if (!gone.isEmpty()) {
            SimFault fault;
            if (gone.startsWith(QLatin1String("/dev/")))
                fault.kind = SimFault::SpiMissing;
            else if (gone.startsWith(QLatin1String("pwmchip")))
                fault.kind = SimFault::PwmMissing;
            else
                fault.kind = SimFault::Kind(SimFault::kindFromName(gone));
            fault.device = gone;
            fault.input = 1;
            fx.sim->injectFault(fault);
        }
        ReadRecorder reads(fx.sim.get());
        reads.darkLed = darkLed;
        e->MachineReadFluoreStart();
        if (darkLed >= 0)
            QCOMPARE(reads.seen.size(), 15);
        // The pass ends at the read that measured nothing.
        if (reported == QLatin1String("readingFailed"))
            QCOMPARE(reads.seen.size(), 1);
        QCOMPARE(fx.count(QStringLiteral("lightFailed")), reported == QLatin1String("lightFailed") ? 1 : 0);
        QCOMPARE(fx.count(QStringLiteral("readingFailed")), reported == QLatin1String("readingFailed") ? 1 : 0);
        QCOMPARE(fx.count(QStringLiteral("readFluoreSig")), 0);
        QCOMPARE(fx.count(QStringLiteral("stopMachine")), 0);
        QCOMPARE(int(e->cycleCount()), 39);
        QVERIFY(e->isRunning());
    }

    void driverLostWithAnLedLit_data()
    {
        QTest::addColumn<bool>("transfersFail");  // the driver opens but takes no frame; else it cannot be opened
        QTest::newRow("driver's transfers fail") << true;
        QTest::newRow("driver gone") << false;
    }
    // The LED driver is lost while a pass has an LED lit: the pass fails for its light, and every LED is dark when it
    // reports it, after the engine's stop and long after, though the driver still holds the lit LED's frames: the
    // blanking, stopped, keeps it dark.
    void driverLostWithAnLedLit()
    {
        QFETCH(bool, transfersFail);
        RunFixture fx;
        MachineControl *e = idleEngine(fx);
        e->setChannelMask(0xFFFF);
        e->setCycleCount(39);
        FaultAtRead lose(fx.sim.get(), 5, driverLost(transfersFail));
        connect(e, &MachineControl::lightFailed, this, [&fx] { QCOMPARE(fx.sim->state().led, -1); }, Qt::DirectConnection);
        e->MachineReadFluoreStart();
        QVERIFY(lose.litLed >= 0);
        QCOMPARE(fx.count(QStringLiteral("lightFailed")), 1);
        QCOMPARE(fx.count(QStringLiteral("readFluoreSig")), 0);
        QCOMPARE(fx.sim->state().led, -1);
        QCOMPARE(RunFixture::board("/sys/class/pwm/pwmchip1/pwm0/enable"), QByteArray("0"));
        e->MachineStop();
        QCOMPARE(fx.sim->state().led, -1);
        fx.clock->advance(10 * 60 * 1000);
        QCOMPARE(fx.sim->state().led, -1);
        QCOMPARE(RunFixture::board("/sys/class/pwm/pwmchip1/pwm0/enable"), QByteArray("0"));
        // What the driver still holds: the blanking started again shows the LED lit when the driver was lost.
        QCOMPARE(Sysfs::write(QStringLiteral("/sys/class/pwm/pwmchip1/pwm0/enable"), "1"), 0);
        QCOMPARE(fx.sim->state().led, int(lose.litLed));
    }

    // The tenth pass takes each LED's baseline; later passes move a curve one unit per 50 counts of raw reading,
    // truncating toward zero.
    void readPassBaseline_data()
    {
        QTest::addColumn<int>("rise");   // raw counts above the tenth pass's reading
        QTest::addColumn<int>("led1");   // curve 0 (LED 1)
        QTest::addColumn<int>("led0");   // curve 1 (LED 0)
        QTest::newRow("49 above") << 49 << 102 << 100;
        QTest::newRow("50 above") << 50 << 103 << 101;
        QTest::newRow("5060 below") << -5060 << 0 << -1;
    }
    void readPassBaseline()
    {
        QFETCH(int, rise);
        QFETCH(int, led1);
        QFETCH(int, led0);
        RunFixture fx;
        MachineControl *e = idleEngine(fx);
        e->setChannelMask(0xFFFF);
        std::atomic<int> raw{30000};
        // A steady input reads back as its code / 4.
        fx.sim->adc()->setSource([&raw](int) { return SimulatedAdc::Reading::of(raw * 4); });
        e->setCycleCount(9);
        e->MachineReadFluoreStart();
        raw += rise;
        e->MachineReadFluoreStart();
        const QList<QVector<int>> v = fx.vectors();
        QCOMPARE(v.size(), 2);
        QCOMPARE(v[0], RunFixture::FixedVector);
        QCOMPARE(v[1][0], led1);
        QCOMPARE(v[1][1], led0);
    }

    // A heat-sink reading that is not a number leaves the fan as it was.
    void heatSinkNotANumber()
    {
        SimScenario s = SimScenario::builtIn();
        RunFixture fx(RunFixture::Settings(), s);
        MachineControl *e = fx.make();
        fx.sim->setTemperatures(25, 25, 50);
        e->MachineHeatSinkControl(40.0);
        const QByteArray before = RunFixture::board("/sys/class/pwm/pwmchip7/pwm0/duty_cycle");
        SimFault negative;
        negative.kind = SimFault::SensorNegative;
        negative.sensor = SimFault::Sink;
        fx.sim->injectFault(negative);
        fx.sim->setTemperatures(25, 25, 20);
        e->MachineHeatSinkControl(40.0);
        QCOMPARE(RunFixture::board("/sys/class/pwm/pwmchip7/pwm0/duty_cycle"), before);
        QVERIFY(!std::isnan(e->pid()->m_sinkIntegral));
    }

    // A stop in every phase ends with the same outputs, MachineStop takes at least 5 s, and only the normal end
    // emits stopMachine.
    void stops_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("vectors");
        QTest::addColumn<int>("stopMachine");
        QTest::newRow("preheat") << "preheat" << 0 << 0;
        QTest::newRow("ramp") << "ramp" << 0 << 0;
        QTest::newRow("hold") << "hold" << 0 << 0;
        QTest::newRow("read pass") << "read" << 0 << 0;
        QTest::newRow("last cycle's steps") << "last" << 1 << 0;
        QTest::newRow("during the normal end") << "end" << 2 << 1;
        QTest::newRow("after the end") << "after" << 2 << 1;
    }
    void stops()
    {
        QFETCH(QString, when);
        QFETCH(int, vectors);
        QFETCH(int, stopMachine);
        RunFixture::Settings settings;
        settings.runMode = 2;
        RunFixture fx(settings);
        fx.make();
        fx.start();
        const qint64 limit = 60 * 60 * 1000;
        auto lines = [&](const char *start) { return fx.linesAt(QString::fromLatin1(start)).size(); };
        if (when == "preheat") {
            fx.clock->advance(30000);
        } else if (when == "ramp") {
            QVERIFY(fx.runUntil([&] { return fx.count(QStringLiteral("sendHeatTemp")) > 0; }, limit));
            fx.clock->advance(2000);
        } else if (when == "hold") {
            QVERIFY(fx.runUntil([&] { return lines("MachineHeatUp QTime start") > 0; }, limit));
            fx.clock->advance(20000);
        } else if (when == "read") {
            QVERIFY(fx.runUntil([&] { return lines("headHandleTimeout ") >= 2; }, limit));
            fx.clock->advance(2000);
        } else if (when == "last") {
            QVERIFY(fx.runUntil([&] { return fx.count(QStringLiteral("readFluoreSig")) == 1; }, limit));
            fx.clock->advance(20000);
        } else if (when == "end") {
            QVERIFY(fx.runUntil([&] { return fx.count(QStringLiteral("readFluoreSig")) == 2; }, limit));
            fx.clock->advance(4000);  // the heat thread is inside its own MachineStop
        } else {
            QVERIFY(fx.runToEnd(limit));
        }
        const qint64 vectorsBefore = fx.count(QStringLiteral("readFluoreSig"));
        fx.stopFromThread();
        const bool stopped = fx.runUntil([&] { return fx.stopReturnedMs >= 0; }, 60000) && fx.joinThreads();
        if (!stopped) {
            for (const QString &l : fx.keptLines().mid(fx.keptLines().size() - 12))
                qInfo("%s", qPrintable(l));
            qInfo("lid %d heat %d stop %d returned %lld", fx.engine->lidThread()->isRunning(),
                  fx.engine->heatThread()->isRunning(), fx.run->stopThread()->isRunning(), qint64(fx.stopReturnedMs));
        }
        QVERIFY(stopped);
        fx.clock->advance(10000);
        QVERIFY(fx.threadsFinished());
        QVERIFY2(fx.stopReturnedMs - fx.stopCalledMs >= 5000, qPrintable(QString::number(fx.stopReturnedMs - fx.stopCalledMs)));
        QCOMPARE(fx.count(QStringLiteral("readFluoreSig")), vectors);
        QCOMPARE(fx.count(QStringLiteral("readFluoreSig")), vectorsBefore);
        QCOMPARE(fx.count(QStringLiteral("stopMachine")), stopMachine);
        if (when == "preheat")
            QVERIFY(!fx.engine->heatThread()->isRunning());
        fx.checkOutputsOff();
    }
};

VETPCR_TEST_MAIN(TestMachineControl)
#include "tst_machinecontrol.moc"
