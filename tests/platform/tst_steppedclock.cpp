// The stepped clock with threads: sleeps end at their deadlines, timers fire at exact times in their own
// threads, clock locks and joins count as waiting, work queued to the driving thread is done before time moves,
// and a stepped run keeps its threads on one processor.
#include "TestEnv.h"

#include "platform/SteppedClock.h"

#include <QMutex>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <sched.h>

namespace {
// Values written by several threads and read by the test after they ended.
template <typename T>
class Shared
{
public:
    // Called from worker threads; the lock keeps simultaneous appends from corrupting the list.
    void add(const T &v)
    {
        QMutexLocker l(&m_lock);
        m_values << v;
    }
    // Returns a copy taken under the lock, so the caller can walk it without holding anything.
    QList<T> values() const
    {
        QMutexLocker l(&m_lock);
        return m_values;
    }

private:
    // Mutable, because the const values() has to lock it.
    mutable QMutex m_lock;
    QList<T> m_values;
};

using Thread = std::unique_ptr<QThread>;

// Makes a named thread that is not yet running; the test hands it to clock->startThread() when it
// should begin. The caller owns it and must join it before the pointer goes, since destroying a
// QThread that still runs aborts the program.
template <typename F>
Thread makeThread(F f, const char *name)
{
    Thread t(QThread::create(std::move(f)));
    t->setObjectName(QLatin1String(name));
    return t;
}
} // namespace

// init() and cleanup() give each test and each data row a new environment, so the virtual times in
// the checks count from 0.
class TestSteppedClock : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Borrowed from env, which owns the clock; valid between init() and cleanup().
    SteppedClock *clock = nullptr;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        clock = &env->steppedClock();
    }
    void cleanup()
    {
        // Dropped before env goes, so the pointer does not dangle.
        clock = nullptr;
        env.reset();
    }

    // Two sleeping loops with periods of 6 and 5 ms run beside a 500 ms timer over 10 s of virtual
    // time. Their wake-ups often fall on the same millisecond, for example at 30, and still no
    // sleep may end late.
    void sleepingLoopsAndAPeriodicTimerKeepExactTime()
    {
        struct Loop
        {
            qint64 ms;
            Shared<qint64> overshoot; // time a sleep ended minus its deadline
            std::atomic_int sleeps{0};
        };
        Loop six, five;
        six.ms = 6;
        five.ms = 5;
        // The returned function keeps a pointer to its Loop, so six and five must stay alive until
        // both threads are joined.
        const auto body = [this](Loop *loop) {
            return [this, loop] {
                while (clock->monotonicMs() < 10000) {
                    const qint64 before = clock->monotonicMs();
                    clock->sleepMs(loop->ms);
                    // Time now, minus the start, minus the wanted length: 0 means that the sleep
                    // ended exactly at its deadline.
                    loop->overshoot.add(clock->monotonicMs() - before - loop->ms);
                    ++loop->sleeps;
                }
            };
        };
        Thread a = makeThread(body(&six), "six");
        Thread b = makeThread(body(&five), "five");
        QList<qint64> fired;
        ClockTimer timer;
        // With this test object as context the slot runs in the test's own thread, so a plain list
        // without a lock is enough.
        connect(&timer, &ClockTimer::timeout, this, [&] { fired << clock->monotonicMs(); });
        timer.start(500);
        clock->startThread(a.get());
        clock->startThread(b.get());

        clock->advance(10000);
        QCOMPARE(clock->monotonicMs(), 10000);
        // At 10000 the 6 ms loop is still asleep, so the join itself has to move time on to 10002.
        QVERIFY(clock->join(a.get()));
        QVERIFY(clock->join(b.get()));
        QCOMPARE(clock->monotonicMs(), 10002); // the 6 ms loop's last sleep began at 9996

        // Sleeps begin at 0, 6, ... 9996, which makes 1667. The 5 ms loop begins its sleeps at 0,
        // 5, ... 9995, which makes 2000, and it ends at 10000.
        QCOMPARE(six.sleeps.load(), 1667);
        QCOMPARE(five.sleeps.load(), 2000);
        for (Loop *loop : {&six, &five})
            for (qint64 late : loop->overshoot.values())
                QCOMPARE(late, 0);
        QList<qint64> expected;
        // The timeouts are 500, 1000, ... 10000. The last one falls exactly on the end of
        // advance() and must still be delivered.
        for (int k = 1; k <= 20; ++k)
            expected << 500 * k;
        QCOMPARE(fired, expected);
    }

    // Both kinds of waiter are tried, since the driving thread is also the one that moves time on:
    // blocked in lock(), it must still let the holder's sleep end.
    void lockHeldBySleepingThreadIsHandedOver_data()
    {
        QTest::addColumn<bool>("driverWaits");
        QTest::newRow("a thread waits") << false;
        QTest::newRow("the driving thread waits") << true;
    }
    void lockHeldBySleepingThreadIsHandedOver()
    {
        QFETCH(bool, driverWaits);
        ClockMutex mutex;
        // -1 stands for "has not happened", as 0 is a valid virtual time.
        std::atomic<qint64> releasedAt{-1}, acquiredAt{-1};
        Thread holder = makeThread(
            [&] {
                mutex.lock();
                clock->sleepMs(10);
                releasedAt = clock->monotonicMs();
                mutex.unlock();
            },
            "holder");
        Thread waiter = makeThread(
            [&] {
                // The 2 ms pause lets the holder take the lock at 0; the waiter then asks for it
                // at 2 and gets it at 10.
                clock->sleepMs(2);
                ClockMutexLocker l(&mutex);
                acquiredAt = clock->monotonicMs();
                clock->sleepMs(1);
            },
            "waiter");
        clock->startThread(holder.get());
        if (driverWaits) {
            // Gives the holder time to start and take the lock before the driving thread asks for
            // it at 2.
            clock->advance(2);
            mutex.lock();
            acquiredAt = clock->monotonicMs();
            mutex.unlock();
        } else {
            clock->startThread(waiter.get());
            // Far enough for both: the holder lets go at 10 and the waiter finishes at 11.
            clock->advance(20);
        }
        QVERIFY(clock->join(holder.get()));
        // In the other row the waiter was never started, so there is nothing to join.
        if (!driverWaits)
            QVERIFY(clock->join(waiter.get()));
        QCOMPARE(releasedAt.load(), 10);
        QCOMPARE(acquiredAt.load(), 10);
        // The lock must be free at the end. A successful tryLock() takes it, hence the unlock that
        // follows.
        QVERIFY(mutex.tryLock());
        mutex.unlock();
    }

    void threadsTakingTurnsOnALockNeverOverlapInTime()
    {
        // Three threads hold one lock for 3 ms each time, with different pauses between: in virtual time the
        // holds never overlap, each lasts exactly its sleep, and no hold waits while the lock is free.
        ClockMutex mutex;
        Shared<QPair<qint64, qint64>> holds;
        QList<std::shared_ptr<QThread>> threads;
        for (int pause = 1; pause <= 3; ++pause)
            threads << std::shared_ptr<QThread>(QThread::create([&, pause] {
                for (int i = 0; i < 50; ++i) {
                    mutex.lock();
                    const qint64 from = clock->monotonicMs();
                    // The sleep happens with the lock held, so time passes while the other two
                    // threads may be queued on it.
                    clock->sleepMs(3);
                    holds.add({from, clock->monotonicMs()});
                    mutex.unlock();
                    clock->sleepMs(pause);
                }
            }));
        for (const auto &t : threads)
            clock->startThread(t.get());
        // There is no advance() here: time moves on while the driving thread waits in join().
        for (const auto &t : threads)
            QVERIFY(clock->join(t.get()));
        QList<QPair<qint64, qint64>> h = holds.values();
        // Holds are recorded in whichever order the threads append them; sorting the pairs puts
        // them in order of start time.
        std::sort(h.begin(), h.end());
        QCOMPARE(h.size(), 150);
        for (int i = 0; i < h.size(); ++i) {
            // Three threads with 50 holds give 150 of 3 ms. Without gaps, hold i runs from 3i to
            // 3i + 3, so the last one ends at 450.
            QCOMPARE(h[i].second - h[i].first, 3);
            if (i > 0)
                QCOMPARE(h[i].first, h[i - 1].second); // handed over at once: someone always waits
        }
        QCOMPARE(h.first().first, 0);
    }

    void threadStartedFromASlotSleepsFromItsStart()
    {
        std::atomic<qint64> began{-1}, woke{-1};
        Thread worker = makeThread(
            [&] {
                began = clock->monotonicMs();
                clock->sleepMs(6);
                woke = clock->monotonicMs();
            },
            "worker");
        ClockTimer timer;
        timer.setSingleShot(true);
        // The worker is started from inside a timeout, while advance(200) is under way. It must
        // begin at that moment, 100, and not at the 200 that advance() is heading for; its 6 ms
        // sleep then ends at 106.
        connect(&timer, &ClockTimer::timeout, this, [&] { clock->startThread(worker.get()); });
        timer.start(100);
        clock->advance(200);
        QVERIFY(clock->join(worker.get()));
        QCOMPARE(began.load(), 100);
        QCOMPARE(woke.load(), 106);
    }

    // A limit of -1 means none. The sleeper starts at 7, so it ends at 5007, and a 1000 ms limit
    // runs out at 1007 with join() returning false.
    void joinReturnsWhenTheThreadEnds_data()
    {
        QTest::addColumn<bool>("driverJoins");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<qint64>("returnedAt");
        QTest::newRow("driver, no limit") << true << qint64(-1) << true << qint64(5007);
        QTest::newRow("driver, limit first") << true << qint64(1000) << false << qint64(1007);
        QTest::newRow("thread, no limit") << false << qint64(-1) << true << qint64(5007);
        QTest::newRow("thread, limit first") << false << qint64(1000) << false << qint64(1007);
    }
    void joinReturnsWhenTheThreadEnds()
    {
        QFETCH(bool, driverJoins);
        QFETCH(qint64, limit);
        QFETCH(bool, ended);
        QFETCH(qint64, returnedAt);
        Thread sleeper = makeThread([&] { clock->sleepMs(5000); }, "sleeper");
        std::atomic_bool joined{false};
        std::atomic<qint64> joinedAt{-1};
        Thread joiner = makeThread(
            [&] {
                joined = clock->join(sleeper.get(), limit);
                joinedAt = clock->monotonicMs();
            },
            "joiner");
        // Starting at 7 instead of 0 tells a limit counted from the call apart from one taken as
        // an absolute time.
        clock->advance(7);
        clock->startThread(sleeper.get()); // sleeps from 7 to 5007
        if (driverJoins) {
            joined = clock->join(sleeper.get(), limit);
            joinedAt = clock->monotonicMs();
        } else {
            clock->startThread(joiner.get());
            // The driving thread moves time on until the joiner has stored its time. joinedAt is
            // written after joined, so once it is set the result is there too.
            QVERIFY(clock->runUntil([&] { return joinedAt >= 0; }, 10000));
            QVERIFY(clock->join(joiner.get()));
        }
        QCOMPARE(joined.load(), ended);
        QCOMPARE(joinedAt.load(), returnedAt);
        // Where the limit ran out first, this join waits for the sleeper to finish. In the other
        // rows the thread has ended already and the call must still return true.
        QVERIFY(clock->join(sleeper.get()));
        QCOMPARE(clock->monotonicMs(), qMax<qint64>(5007, returnedAt));
    }

    void workersOwnTimerFiresWhileItSleeps()
    {
        Shared<qint64> fired;
        std::atomic_bool inWorker{true};
        std::atomic<qint64> woke{-1};
        Thread worker = makeThread(
            [&] {
                // Created inside the worker, so the timer belongs to that thread, and it is
                // destroyed there when the function returns.
                ClockTimer timer;
                QObject::connect(&timer, &ClockTimer::timeout, [&] {
                    fired.add(clock->monotonicMs());
                    // Safe to read here, because worker was assigned before the thread was
                    // started.
                    if (QThread::currentThread() != worker.get())
                        inWorker = false;
                });
                timer.start(25);
                // The worker runs no event loop of its own; the clock's sleep has to deliver the
                // four timeouts.
                clock->sleepMs(100);
                woke = clock->monotonicMs();
            },
            "worker");
        clock->startThread(worker.get());
        clock->advance(200);
        QVERIFY(clock->join(worker.get()));
        QCOMPARE(fired.values(), (QList<qint64>{25, 50, 75, 100})); // the last one before the sleep ends
        QVERIFY(inWorker);
        QCOMPARE(woke.load(), 100);
    }

    void timersOfAThreadInItsEventLoopFireOnTime()
    {
        // The thread does not take part; each timeout is posted to it and time waits until it is handled,
        // including a clock sleep inside the handler.
        QThread loop;
        loop.setObjectName(QStringLiteral("loop"));
        ClockTimer timer;
        // The timer now belongs to the loop thread, and as it is also the context of the
        // connection, the handler runs there.
        timer.moveToThread(&loop);
        Shared<QPair<qint64, qint64>> handled;
        connect(&timer, &ClockTimer::timeout, &timer, [&] {
            const qint64 at = clock->monotonicMs();
            // The handler takes 20 ms of virtual time, yet the next timeout stays on the 100 ms
            // grid: 200, not 220.
            clock->sleepMs(20);
            handled.add({at, clock->monotonicMs()});
        });
        loop.start();
        timer.start(100); // from the test's thread
        // Stops between the end of the third handler at 320 and the fourth timeout at 400.
        clock->advance(350);
        timer.stop();
        loop.quit();
        loop.wait();
        QCOMPARE(handled.values(), (QList<QPair<qint64, qint64>>{{100, 120}, {200, 220}, {300, 320}}));
        timer.moveToThread(QThread::currentThread());
    }

    void workQueuedByThreadsIsDoneBeforeTimeMoves()
    {
        QList<QPair<QString, qint64>> fired;
        ClockTimer direct, queued, stopped;
        for (ClockTimer *t : {&direct, &queued, &stopped}) {
            t->setSingleShot(true);
            connect(t, &ClockTimer::timeout, this,
                    [&, t] { fired << qMakePair(t == &direct ? QStringLiteral("direct") : t == &queued ? QStringLiteral("queued") : QStringLiteral("stopped"), clock->monotonicMs()); });
        }
        // Lives in the test's thread, so a call queued to it runs there and not in the worker.
        QObject guiSide;
        Thread worker = makeThread(
            [&] {
                clock->sleepMs(10);
                direct.start(50); // started from this thread, fires in the test's
                // Posted at 10. The driving thread has to run it before time moves, so the timer
                // starts at 10 and fires at 50; had time moved to 20 first, it would fire at 60.
                QMetaObject::invokeMethod(&guiSide, [&] { queued.start(40); }, Qt::QueuedConnection);
                // Due at 25 but stopped at 20, so it must not show up in the list.
                stopped.start(15);
                clock->sleepMs(10);
                stopped.stop();
            },
            "worker");
        clock->startThread(worker.get());
        clock->advance(100);
        QVERIFY(clock->join(worker.get()));
        // The order is by due time, not by start: 10 + 40 comes before 10 + 50.
        QCOMPARE(fired, (QList<QPair<QString, qint64>>{{QStringLiteral("queued"), 50}, {QStringLiteral("direct"), 60}}));
        QVERIFY(!direct.isActive());
    }

    void runUntilStopsAtItsConditionOrItsLimit()
    {
        std::atomic_bool flag{false};
        Thread worker = makeThread(
            [&] {
                clock->sleepMs(70);
                flag = true;
                clock->sleepMs(1000);
            },
            "worker");
        clock->startThread(worker.get());
        // The flag is set at 70, so the limit of 50 runs out first and the call returns false with
        // the clock at 50.
        QVERIFY(!clock->runUntil([&] { return flag.load(); }, 50));
        QCOMPARE(clock->monotonicMs(), 50);
        // The limit counts from the call: it would allow up to 150, but the run stops at 70, when
        // the condition turns true.
        QVERIFY(clock->runUntil([&] { return flag.load(); }, 100));
        QCOMPARE(clock->monotonicMs(), 70);
        // A condition that already holds returns true even with a limit of 0, and time stays where
        // it is.
        QVERIFY(clock->runUntil([] { return true; }, 0));
        QCOMPARE(clock->monotonicMs(), 70);
        QVERIFY(clock->join(worker.get()));
        QCOMPARE(clock->monotonicMs(), 1070);
    }

    void aThreadThatLeavesNoLongerHoldsTimeUp()
    {
        std::atomic_bool go{false};
        Thread worker = makeThread(
            [&] {
                clock->sleepMs(5);
                // From here on the clock no longer waits for this thread, which goes on spinning
                // without sleeping on the clock.
                clock->leave();
                while (!go)
                    QThread::yieldCurrentThread();
            },
            "worker");
        clock->startThread(worker.get());
        clock->advance(1000); // would wait for ever if the spinning thread still took part
        QCOMPARE(clock->monotonicMs(), 1000);
        // Must come before the join, as the worker does not end until it sees the flag.
        go = true;
        QVERIFY(clock->join(worker.get()));
    }
    void aSteppedRunKeepsItsThreadsOnTheDriversProcessor()
    {
        cpu_set_t before;
        // Process id 0 means the calling thread, here the driving one. Its mask is saved to
        // compare with at the end.
        QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
        if (CPU_COUNT(&before) < 2)
            QSKIP("one processor only: there is nothing to keep together");
        cpu_set_t driverDuring, workerDuring;
        // Cleared first, so that a worker which failed to fill it in could not match the driver's
        // mask by chance.
        CPU_ZERO(&workerDuring);
        Thread worker = makeThread(
            [&] {
                clock->sleepMs(5);
                sched_getaffinity(0, sizeof workerDuring, &workerDuring);
            },
            "worker");
        clock->startThread(worker.get());
        clock->advance(10);
        QVERIFY(clock->join(worker.get()));
        QCOMPARE(sched_getaffinity(0, sizeof driverDuring, &driverDuring), 0);
        QCOMPARE(CPU_COUNT(&driverDuring), 1);
        // A count of one would not be enough: both masks must name the same processor.
        QVERIFY(CPU_EQUAL(&workerDuring, &driverDuring));

        // With the clock gone, the driving thread may run anywhere it could before.
        cleanup();
        // The framework calls cleanup() once more after this test; with the pointers already empty
        // it then has nothing left to free.
        cpu_set_t after;
        QCOMPARE(sched_getaffinity(0, sizeof after, &after), 0);
        QVERIFY(CPU_EQUAL(&after, &before));
    }
};

VETPCR_TEST_MAIN(TestSteppedClock)
#include "tst_steppedclock.moc"
