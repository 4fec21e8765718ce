// The real, manual and paced clocks: control time, the wall shift, the paced clock's speed and clock timers.
#include "TestEnv.h"

#include "platform/SeamJournal.h"
#include "platform/SteppedClock.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

// Checks that the system, manual, stepped and paced clocks agree on the contract of the shared
// Clock interface: how control time, wall stamps and monotonic time move, and when a ClockTimer
// fires. Each test reads a clock, lets time pass by a shift, sleep, advance or real wait, and
// compares the new readings. The manual and stepped clocks come from the TestEnv, while system and
// paced ones are made in the test itself. A test chooses the clock that timers and locks work with
// through Clock::setInstance, which is global state.
class TestClock : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    // Qt Test calls this before every data row too, so each row gets a manual clock at 0 ms; the
    // absolute times expected below, such as 300 or 7000, rely on that.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        // The clock instance and the journal are static and would otherwise carry over into the
        // next test.
        Clock::setInstance(nullptr);
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
        env.reset();
    }

    void wallShiftMovesControlTimeOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("system") << QStringLiteral("system");
        QTest::newRow("manual") << QStringLiteral("manual");
        QTest::newRow("stepped") << QStringLiteral("stepped");
    }
    void wallShiftMovesControlTimeOnly()
    {
        QFETCH(QString, kind);
        SystemClock system;
        Clock *clock = &system;
        if (kind == QLatin1String("manual"))
            clock = &env->clock();
        else if (kind == QLatin1String("stepped"))
            clock = &env->steppedClock();
        const bool test = kind != QLatin1String("system");

        const QDateTime wall = clock->now();
        const QDateTime control = clock->controlNow();
        const qint64 mono = clock->monotonicMs();
        QVERIFY(qAbs(control.msecsTo(wall)) < 1000); // equal on every clock at normal speed
        clock->shiftWall(-3600 * 1000);

        // The tolerance is for the system clock, which runs on between the two readings.
        QVERIFY(qAbs(clock->controlNow().msecsTo(control.addSecs(-3600))) < 1000);
        QVERIFY(clock->monotonicMs() - mono < 1000);
        QVERIFY(clock->monotonicMs() >= mono);
        // The manual and stepped clocks move their stamps by the exact shift, -3600000 ms, while
        // the system clock's stamps stay near 0 because only its control time is shifted.
        const qint64 wallMoved = wall.msecsTo(clock->now());
        if (test)
            QCOMPARE(wallMoved, -3600 * 1000);
        else
            QVERIFY(qAbs(wallMoved) < 1000);
    }

    void fiftyTimesFasterSleepsAFiftiethInRealTime()
    {
        PacedClock fast(50);
        Clock::setInstance(&fast);
        SeamJournal::setEnabled(true);
        const qint64 mono = fast.monotonicMs();
        const QDateTime control = fast.controlNow();
        QElapsedTimer real;
        real.start();
        fast.sleepMs(1000);
        const qint64 took = real.elapsed();
        // A fiftieth, but for the short way the paced clock may catch up when it fell behind.
        QVERIFY2(took >= 20 - PacedClock::CatchUp.count() && took < 500, qPrintable(QString::number(took)));
        QVERIFY(fast.monotonicMs() - mono >= 1000);
        QVERIFY(control.msecsTo(fast.controlNow()) >= 1000);
        QVERIFY(qAbs(fast.now().msecsTo(QDateTime::currentDateTime())) < 1000); // stamps stay real
        // The journal holds the requested length, not the roughly 20 ms really slept.
        QCOMPARE(SeamJournal::entries(), QStringList{QStringLiteral("sleep 1000")});

        ClockTimer timer;
        timer.setSingleShot(true);
        QSignalSpy spy(&timer, &ClockTimer::timeout);
        real.restart();
        timer.start(500);
        QVERIFY(spy.wait(2000));
        // 500 ms at fifty times the speed is about 10 ms, so a timer that ignored the clock's
        // speed would fail here.
        QVERIFY(real.elapsed() < 500);
        QVERIFY(!timer.isActive());
    }

    void systemTimerStartedFromAnotherThreadFiresInItsOwn()
    {
        ClockTimer timer;
        timer.setSingleShot(true);
        QThread *firedIn = nullptr;
        connect(&timer, &ClockTimer::timeout, this, [&] { firedIn = QThread::currentThread(); });
        std::unique_ptr<QThread> starter(QThread::create([&] { timer.start(1); }));
        Clock::setInstance(nullptr);
        starter->start();
        // The starter thread runs just the lambda, without an event loop, and has ended before the
        // wait below; the timeout can only come from the loop of the test's thread.
        starter->wait();
        QTRY_VERIFY_WITH_TIMEOUT(firedIn != nullptr, 2000);
        QCOMPARE(firedIn, QThread::currentThread());
    }

    void realClockLocksAndJoinsArePlain()
    {
        Clock::setInstance(nullptr);
        Clock *clock = Clock::instance();
        ClockMutex mutex;
        int counter = 0;
        QList<std::shared_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads << std::shared_ptr<QThread>(QThread::create([&] {
                for (int i = 0; i < 10000; ++i) {
                    // The counter is a plain int, so without this lock increments could be lost
                    // and the total fall short of 4 x 10000.
                    ClockMutexLocker l(&mutex);
                    ++counter;
                }
            }));
            clock->startThread(threads.last().get());
        }
        for (const auto &t : threads)
            QVERIFY(clock->join(t.get()));
        QCOMPARE(counter, 40000);

        QSemaphore go;
        std::unique_ptr<QThread> blocked(QThread::create([&] { go.acquire(); }));
        clock->startThread(blocked.get());
        // The thread still blocks on the semaphore, so the join gives up after 1 ms. It must be
        // released and joined before the test returns, as Qt aborts when a running QThread is
        // destroyed.
        QVERIFY(!clock->join(blocked.get(), 1));
        go.release();
        QVERIFY(clock->join(blocked.get(), -1));
    }

    void manualClockFiresTimersAsTimeMoves()
    {
        ManualClock &clock = env->clock();
        QList<QPair<char, qint64>> fired;
        ClockTimer periodic, single;
        single.setSingleShot(true);
        // Reading the clock inside the handler shows that it stands at the timer's deadline, not
        // at the end of the advance.
        connect(&periodic, &ClockTimer::timeout, this, [&] { fired << qMakePair('p', clock.monotonicMs()); });
        connect(&single, &ClockTimer::timeout, this, [&] { fired << qMakePair('s', clock.monotonicMs()); });
        periodic.start(400);
        single.start(300);
        clock.advance(1000);
        clock.sleepMs(200); // a wait of the timers' own thread lets them fire on time too
        QCOMPARE(fired, (QList<QPair<char, qint64>>{{'s', 300}, {'p', 400}, {'p', 800}, {'p', 1200}}));
        QCOMPARE(clock.monotonicMs(), 1200);
        QVERIFY(!single.isActive());
        periodic.stop();
        // Were the periodic timer still active, it would fire at 1600 and 2000 here.
        clock.advance(1000);
        QCOMPARE(fired.size(), 4);
        clock.setNow(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        // Setting the date leaves monotonic time alone: 1200 + 1000 = 2200.
        QCOMPARE(clock.monotonicMs(), 2200);
        QCOMPARE(clock.now(), QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    }

    // A periodic handler that sleeps on the clock past its next deadline (a control tick whose ADC reads outlast
    // it): its own timer never fires inside it, and afterwards it fires once, at once, then keeps its period from
    // there (as QTimer), rather than once per missed period.
    void overrunningHandlerFiresOnceAfterIt_data()
    {
        QTest::addColumn<bool>("stepped");
        QTest::newRow("manual") << false;
        QTest::newRow("stepped") << true;
    }
    void overrunningHandlerFiresOnceAfterIt()
    {
        QFETCH(bool, stepped);
        Clock *clock = stepped ? static_cast<Clock *>(&env->steppedClock()) : &env->clock();
        QList<qint64> fired;
        int depth = 0, deepest = 0;
        ClockTimer tick;
        connect(&tick, &ClockTimer::timeout, this, [&] {
            // A sleep fires due timers of its own thread, so a tick re-entered from the sleep
            // below would raise the depth to 2.
            deepest = qMax(deepest, ++depth);
            fired << clock->monotonicMs();
            if (fired.size() == 1)
                clock->sleepMs(35);
            --depth;
        });
        tick.start(10);
        if (stepped)
            env->steppedClock().advance(100);
        else
            env->clock().advance(100);
        QCOMPARE(deepest, 1);
        // The first tick sleeps from 10 to 45 and misses 20, 30 and 40; a single tick at 45 stands
        // for them, and the period runs on from there until 95, as 105 lies past the advance.
        QCOMPARE(fired, (QList<qint64>{10, 45, 55, 65, 75, 85, 95}));
    }

    void monotonicMicrosecondsFollowMilliseconds()
    {
        SystemClock system;
        const qint64 us = system.monotonicUs();
        const qint64 ms = system.monotonicMs();
        // The two readings are taken one after the other, so a millisecond may turn over between
        // them.
        QVERIFY(qAbs(us / 1000 - ms) <= 1);
        env->clock().advance(7);
        QCOMPARE(env->clock().monotonicUs(), 7000);
    }
};

VETPCR_TEST_MAIN(TestClock)
#include "tst_clock.moc"
