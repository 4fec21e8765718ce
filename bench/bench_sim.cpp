// The simulated instrument: whether it keeps pace at 30 times real time while idle (only its trace calls in), and
// what one 10 ms integration sub-step and one simulated conversion cost.
#include "TestEnv.h"

#include "platform/Paths.h"
#include "platform/SteppedClock.h"
#include "platform/Sysfs.h"
#include "sim/SimInstrument.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>
#include <cstdio>

class BenchSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 10 s of wall time at 30 times: 300 s of instrument time within 5 %, traced every 100 ms.
    void idleAtThirty()
    {
        TestEnv env;
        Clock::setInstance(nullptr);
        PacedClock paced(30);
        Clock::setInstance(&paced);
        Sysfs::layBoardTree();
        double seconds = 0;
        int rows = 0;
        {
            SimInstrument sim;
            const QString trace = env.app(QStringLiteral("trace.csv"));
            QVERIFY(sim.startTrace(trace));
            const double start = sim.state().seconds;
            QEventLoop loop;
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
            seconds = sim.state().seconds - start;
            rows = int(TestEnv::readFile(trace).count('\n')) - 1;
        }
        Clock::setInstance(&env.clock());
        std::printf("idle at x30 for 10 s of wall time: %.1f s of instrument time, %d trace rows\n", seconds, rows);
        QVERIFY(std::abs(seconds - 300) <= 15);
    }

    void subStepAndConversion()
    {
        TestEnv env;
        Sysfs::layBoardTree();
        Sysfs::write(QStringLiteral("/sys/class/gpio/export"), "118");
        Sysfs::write(QStringLiteral("/sys/class/gpio/gpio118/value"), "0");
        SimInstrument sim;
        QElapsedTimer timer;
        timer.start();
        env.clock().advance(1000000);  // 100,000 sub-steps
        sim.state();
        const double stepNs = double(timer.nsecsElapsed()) / 100000;

        int handle = -1;
        QCOMPARE(sim.adc()->open(SimulatedAdc::Device, &handle), 0);
        const int n = 100000;
        quint32 command = 0xB0000000u | (1u << 24) | (4u << 20);  // input 2, the block's sensor
        quint32 reply = 0;
        timer.restart();
        for (int i = 0; i < n; ++i) {
            env.clock().advance(3);  // past the conversion time, one sub-step each
            sim.adc()->transfer(handle, reinterpret_cast<const char *>(&command), reinterpret_cast<char *>(&reply), 4,
                                1000000, 32);
        }
        const double conversionNs = double(timer.nsecsElapsed()) / n;
        std::printf("one 10 ms sub-step: %.0f ns; one simulated temperature conversion (with its sub-step): %.0f ns\n",
                    stepNs, conversionNs);
    }
};

VETPCR_TEST_MAIN(BenchSim)
#include "bench_sim.moc"
