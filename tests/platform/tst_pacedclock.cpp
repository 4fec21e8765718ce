// The instrument's paced clock: event time that never passes a due sleep or timer, whatever the threads do in wall
// time, and that keeps its pace (speed x wall time) while the host lets it.
#include "TestEnv.h"

#include "platform/SteppedClock.h"
#include "platform/WallStopwatch.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>

namespace {
// Values written by the clock's threads and read by the test once they ended.
class Record
{
public:
    void add(qint64 v)
    {
        QMutexLocker l(&m_lock);
        m_values << v;
    }
    QList<qint64> values() const
    {
        QMutexLocker l(&m_lock);
        return m_values;
    }

private:
    mutable QMutex m_lock;
    QList<qint64> m_values;
};

// Burns wall time without waiting on any clock.
void burnWallMs(qint64 ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
    }
}

// Sleeps of `ms` until the clock reaches `untilMs`, each one's lateness (end minus deadline) recorded.
void sleepLoop(Clock *clock, qint64 ms, qint64 untilMs, Record *late)
{
    while (clock->monotonicMs() < untilMs) {
        const qint64 deadline = clock->monotonicMs() + ms;
        clock->sleepMs(ms);
        late->add(clock->monotonicMs() - deadline);
    }
}
} // namespace

class TestPacedClock : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        Clock::setInstance(&env->clock());
        env.reset();
    }

    // Each schedule runs its threads on a clock a thousand times faster than real time, where time would race
    // past any deadline a thread is late for; every sleep must still end exactly at its deadline, every timer fire
    // exactly at its own, and no time may pass while a thread works.
    void timeNeverPassesADueDeadline_data()
    {
        QTest::addColumn<QString>("schedule");
        QTest::newRow("a thread burns wall time while it holds instrument time") << QStringLiteral("burn");
        QTest::newRow("two threads hand over in a tight loop") << QStringLiteral("handover");
        QTest::newRow("a timer falls due while every thread waits") << QStringLiteral("timer");
    }
    void timeNeverPassesADueDeadline()
    {
        QFETCH(QString, schedule);
        PacedClock clock(1000);
        Clock::setInstance(&clock);
        const qint64 start = clock.monotonicMs();
        Record late, heldWhileBusy, timerLate;
        QList<std::shared_ptr<QThread>> threads;
        const auto add = [&](const std::function<void()> &body) {
            threads << std::shared_ptr<QThread>(QThread::create(body));
        };

        if (schedule == QLatin1String("burn")) {
            add([&] {
                for (int i = 0; i < 20; ++i) {
                    const qint64 before = clock.monotonicMs();
                    burnWallMs(5);  // 5 s of instrument time at this speed, were time free to run
                    heldWhileBusy.add(clock.monotonicMs() - before);
                    clock.sleepMs(3);
                }
            });
            add([&] { sleepLoop(&clock, 1, start + 60, &late); });
        } else if (schedule == QLatin1String("handover")) {
            add([&] { sleepLoop(&clock, 1, start + 3000, &late); });
            add([&] { sleepLoop(&clock, 1, start + 3000, &late); });
        } else {
            add([&] {
                ClockTimer timer;  // this thread's own: it fires inside the thread's sleep
                timer.setSingleShot(true);
                qint64 startedAt = 0;
                QObject::connect(&timer, &ClockTimer::timeout, [&] { timerLate.add(clock.monotonicMs() - startedAt - 250); });
                startedAt = clock.monotonicMs();
                timer.start(250);
                const qint64 deadline = clock.monotonicMs() + 1000;
                clock.sleepMs(1000);
                late.add(clock.monotonicMs() - deadline);
            });
            add([&] { sleepLoop(&clock, 7, start + 1000, &late); });
        }
        for (const auto &t : threads)
            clock.startThread(t.get());
        for (const auto &t : threads)
            QVERIFY(clock.join(t.get(), 600000));

        QVERIFY(!late.values().isEmpty());
        for (qint64 v : late.values())
            QCOMPARE(v, qint64(0));
        for (qint64 v : heldWhileBusy.values())
            QCOMPARE(v, qint64(0));
        if (schedule == QLatin1String("timer"))
            QCOMPARE(timerLate.values(), QList<qint64>{0});
    }

    // A thread that sleeps in steps of 20 ms: over one second of wall time, instrument time moves by speed x wall
    // within 5 %. The clock never runs ahead of its pace (beyond the short catch-up it allows); it may fall behind
    // only by the wall time it reports as held up (a busy host that kept a thread or the clock's own thread from
    // running), which the lower bound leaves out, so a loaded machine cannot fail the test.
    void pacingHoldsSpeedTimesWall_data()
    {
        QTest::addColumn<double>("speed");
        QTest::newRow("real time") << 1.0;
        QTest::newRow("fifty times") << 50.0;
    }
    void pacingHoldsSpeedTimesWall()
    {
        QFETCH(double, speed);
        PacedClock clock(speed);
        Clock::setInstance(&clock);
        std::atomic_bool stop{false};
        std::unique_ptr<QThread> sleeper(QThread::create([&] {
            while (!stop)
                clock.sleepMs(20);
        }));
        clock.startThread(sleeper.get());

        const double catchUpS = std::chrono::duration<double>(PacedClock::CatchUp).count();
        const qint64 mono0 = clock.monotonicUs();
        const double held0 = clock.heldWallSeconds();
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < 1000)
            QThread::msleep(10);  // the window is wall time by its nature
        const double wallS = double(wall.nsecsElapsed()) / 1e9;
        const double instrumentS = double(clock.monotonicUs() - mono0) / 1e6;
        const double heldS = clock.heldWallSeconds() - held0;
        stop = true;
        QVERIFY(clock.join(sleeper.get(), 10000));

        const double slack = speed * catchUpS + 0.02 * speed;  // catch-up plus one sleep at each end
        const QString figures = QStringLiteral("speed %1: %2 s of instrument time in %3 s of wall time, %4 s held up")
                                    .arg(speed).arg(instrumentS).arg(wallS).arg(heldS);
        QVERIFY2(instrumentS <= 1.05 * speed * wallS + slack, qPrintable(figures));
        QVERIFY2(instrumentS >= 0.95 * speed * (wallS - heldS) - slack, qPrintable(figures));
    }

    // Stamps and stopwatches of outside work stay wall time; control time is event time, moved by a wall shift.
    void stampsStayWallTime()
    {
        PacedClock clock(1000);
        Clock::setInstance(&clock);
        const WallStopwatch took;
        QElapsedTimer wall;
        wall.start();
        const QDateTime control = clock.controlNow();
        std::unique_ptr<QThread> sleeper(QThread::create([&] { clock.sleepMs(120 * 1000); }));
        clock.startThread(sleeper.get());
        QVERIFY(clock.join(sleeper.get(), 600 * 1000));
        // Two minutes of instrument time in a fraction of a second: the stopwatch saw the fraction.
        QVERIFY2(took.elapsedMs() <= wall.elapsed() + 2, qPrintable(QString::number(took.elapsedMs())));
        QVERIFY(took.elapsedMs() < 60 * 1000);
        QVERIFY(qAbs(clock.now().msecsTo(QDateTime::currentDateTime())) < 1000);
        QVERIFY(control.secsTo(clock.controlNow()) >= 120);
        clock.shiftWall(-240 * 1000);
        QVERIFY(qAbs(control.secsTo(clock.controlNow()) + 120) < 5);
        QVERIFY(qAbs(clock.now().msecsTo(QDateTime::currentDateTime())) < 1000);
    }
};

VETPCR_TEST_MAIN(TestPacedClock)
#include "tst_pacedclock.moc"
