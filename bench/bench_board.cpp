// Simulated sysfs writes per second (one and four threads, plain and ruled files) and stepped-clock sleep
// hand-overs per second (one and two threads): a whole run makes about two million writes and half a million
// hand-overs.
#include "TestEnv.h"

#include "platform/SteppedClock.h"
#include "platform/Sysfs.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <cstdio>

// Each helper runs a fixed amount of work per thread and returns the total over all threads per
// second of wall time; the slots print these rates, and only the clock's rates can fail the test.
class BenchBoard : public QObject
{
    Q_OBJECT

    static double writes(int threads, int perThread, bool ruled)
    {
        QList<QThread *> list;
        QElapsedTimer timer;
        timer.start();
        for (int t = 0; t < threads; ++t) {
            list << QThread::create([t, perThread, ruled] {
                // Plain writers each get a GPIO file of their own (thread 3 writes gpio103), while
                // ruled writers would all share the one duty file.
                const QString path = ruled ? QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/duty_cycle")
                                           : QStringLiteral("/sys/class/gpio/gpio%1/value").arg(100 + t);
                // Values alternate so that successive writes differ: even i writes 0, odd i writes
                // 1 or, for the ruled file, 15000.
                for (int i = 0; i < perThread; ++i)
                    Sysfs::write(path, i % 2 ? (ruled ? QByteArrayLiteral("15000") : QByteArrayLiteral("1")) : QByteArrayLiteral("0"));
            });
            list.last()->start();
        }
        for (QThread *t : list) {
            // The thread must have finished before its object is deleted; the wait also keeps the
            // timer running until the last write.
            t->wait();
            delete t;
        }
        return threads * perThread / (timer.nsecsElapsed() / 1e9);
    }

    static double handOvers(SteppedClock &clock, int threads, int sleeps)
    {
        QList<QThread *> list;
        for (int t = 0; t < threads; ++t)
            list << QThread::create([&clock, sleeps] {
                for (int i = 0; i < sleeps; ++i)
                    clock.sleepMs(1);
            });
        // Started after the threads are created, so unlike in writes() their creation is not
        // timed.
        QElapsedTimer timer;
        timer.start();
        for (QThread *t : list)
            clock.startThread(t);
        // Each thread sleeps 1 ms `sleeps` times, so advancing by `sleeps` covers them all: 200000
        // sleeps need an advance of 200000.
        clock.advance(sleeps);
        for (QThread *t : list) {
            clock.join(t);
            delete t;
        }
        return threads * sleeps / (timer.nsecsElapsed() / 1e9);
    }

private Q_SLOTS:
    void simSysfsWrites()
    {
        TestEnv env;
        Sysfs::layBoardTree();
        // The period comes first because a PWM duty may not exceed it: the 15000 written later
        // fits within 20000.
        Sysfs::write(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/period"), "20000");
        for (int line = 100; line < 104; ++line)
            Sysfs::write(QStringLiteral("/sys/class/gpio/export"), QByteArray::number(line));
        std::printf("sim sysfs, GPIO value, 1 thread:  %.0f writes/s\n", writes(1, 200000, false));
        std::printf("sim sysfs, GPIO value, 4 threads: %.0f writes/s\n", writes(4, 100000, false));
        std::printf("sim sysfs, PWM duty (ruled), 1 thread: %.0f writes/s\n", writes(1, 200000, true));
    }

    void steppedClockHandOvers()
    {
        TestEnv env;
        SteppedClock &clock = env.steppedClock();
        // Goal: at least 50,000 hand-overs a second with one thread and with two.
        const double one = handOvers(clock, 1, 200000);
        // Two threads with 100000 sleeps each make the same 200000 hand-overs as the single thread
        // above.
        const double two = handOvers(clock, 2, 100000);
        std::printf("stepped clock, 1 thread:  %.0f sleep hand-overs/s (goal 50000: %s)\n", one, one >= 50000 ? "met" : "MISSED");
        std::printf("stepped clock, 2 threads: %.0f sleep hand-overs/s (goal 50000: %s)\n", two, two >= 50000 ? "met" : "MISSED");
        // QVERIFY2 leaves the function on failure, so both figures are printed before either is
        // checked.
        QVERIFY2(one >= 50000, "one thread below 50,000 hand-overs a second");
        QVERIFY2(two >= 50000, "two threads below 50,000 hand-overs a second");
    }
};

QTEST_MAIN(BenchBoard)
#include "bench_board.moc"
