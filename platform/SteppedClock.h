#pragma once

#include "Clock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sched.h>
#include <unordered_map>
#include <vector>

// One wait of a thread on the stepped clock: a sleep, a clock lock or a join.
struct SteppedWait
{
    enum Kind { Sleep, Lock, Join };
    Kind kind = Sleep;
    qint64 deadlineUs = -1;   // -1: none
    QThread *joinTarget = nullptr;
    struct SteppedParticipant *participant = nullptr; // nullptr: the driving thread
    bool granted = false;
    bool timedOut = false;
};

// A clock for tests with several threads. Virtual time moves only while the test drives it (advance(),
// runUntil()), and never while a thread that takes part can still run.
//
// Threads and locks. Everything below is kept under one lock (m_lock). A thread takes part from startThread()
// (registered by the starting thread, so time cannot move before the new thread first runs) until its run()
// ends or it calls leave(). A thread taking part counts as waiting only inside a clock sleep, a clock lock
// wait or a join made through the clock; its own clock timers fire inside those waits. A thread that does
// not take part (one idling in its event loop) has its clock timers posted to it, and time waits until the
// posted timeout has been handled; a clock wait inside that handler counts like a participant's. A thread that
// left is joined only after it has been told to quit, so while a join on it is pending, time waits for it to end.
//
// The driving thread is the one that made the clock (the test's thread). Its own timers fire directly inside
// advance()/runUntil() and inside its own clock waits; between steps it handles the events posted to it, so
// work that threads queue to it (a queued call that starts a timer) is done before time moves on. Timer
// starts and stops from any thread are applied at once, under the clock's lock.
//
// One processor. A stepped run is a chain of hand-overs: a thread works, waits, and the driving thread moves time
// and wakes the next. Spread over several processors, each hand-over wakes an idle one, which costs more than
// the work between them (on a virtual machine, a trip through the hypervisor). So once the driving thread first
// moves time, the clock keeps it, and every thread at its first wait on the clock, on the processor the driving
// thread was on; threads they start inherit it. The driving thread gets its processors back with the clock.
//
// Paced (PacedClock below): the same clock without a test to drive it. A thread of the clock's own moves time, by
// the same rule, whenever no thread that takes part can run, and never faster than the speed times wall time.
class SteppedClock : public Clock
{
public:
    explicit SteppedClock(const QDateTime &start = QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)));
    ~SteppedClock() override;

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    qint64 monotonicUs() const override;
    void shiftWall(qint64 ms) override;
    void sleepMs(qint64 ms) override;
    void waitProcessingEvents(qint64 ms) override;

    void startThread(QThread *thread, QThread::Priority priority = QThread::InheritPriority) override;
    void leave() override;
    bool join(QThread *thread, qint64 timeoutMs = -1) override;

    void setNow(const QDateTime &wall);  // moves the wall clock only
    // Driving thread only. Moves time by ms, through every deadline on the way.
    void advance(qint64 ms);
    // Driving thread only. Moves time until done() holds (asked whenever no thread can run) or limitMs passed;
    // returns done()'s last answer.
    bool runUntil(const std::function<bool()> &done, qint64 limitMs);

protected:
    // Makes this a paced clock: a thread of its own drives time from now on. Called once, by the constructor of
    // PacedClock, before any other thread uses the clock.
    void startPacing(double speed);
    void stopPacing();
    bool isPaced() const { return m_speed > 0; }
    // The calling thread takes part in the clock's time (started through it and not left).
    bool callerTakesPart() const;
    double pacedSpeed() const { return m_speed; }
    // Wall seconds in which time could not keep its pace, because a thread that takes part was still running
    // or a posted timeout was still being handled when time was due to move.
    double heldWallSeconds() const;

    void timerStart(ClockTimer *timer, qint64 intervalMs) override;
    void timerStop(ClockTimer *timer) override;
    void mutexLock(ClockMutex *mutex) override;
    bool mutexTryLock(ClockMutex *mutex) override;
    void mutexUnlock(ClockMutex *mutex) override;
    void deliverPosted(ClockTimer *timer, quint64 generation, quint64 ticket) override;

private:
    // The clock's lock, with the wake-ups its holder owes. A thread whose wait was granted, and the driving thread,
    // are woken only once the lock is let go: woken while it is held, they would only block on it at once, and
    // each hand-over would cost two more context switches (on a single processor, every time).
    struct StateLock
    {
        std::mutex mutex;
        std::vector<std::shared_ptr<SteppedParticipant>> wakes;
        bool wakeDriver = false;
        std::condition_variable *driverCv = nullptr;
    };
    class Lock
    {
    public:
        explicit Lock(StateLock &state) : m_state(state), m_lock(state.mutex) {}
        ~Lock()
        {
            if (m_lock.owns_lock())
                unlock();
        }
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;
        void lock() { m_lock.lock(); }
        void unlock();
        template <typename Ready>
        void wait(std::condition_variable &cv, Ready ready)
        {
            flush();
            cv.wait(m_lock, ready);
        }
        template <typename Duration, typename Ready>
        bool waitFor(std::condition_variable &cv, Duration d, Ready ready)
        {
            flush();
            return cv.wait_for(m_lock, d, ready);
        }
        template <typename TimePoint, typename Ready>
        bool waitUntil(std::condition_variable &cv, TimePoint t, Ready ready)
        {
            flush();
            return cv.wait_until(m_lock, t, ready);
        }

    private:
        void flush()
        {
            if (!m_state.wakes.empty() || m_state.wakeDriver) {
                unlock();
                lock();
            }
        }
        StateLock &m_state;
        std::unique_lock<std::mutex> m_lock;
    };
    struct Goal
    {
        qint64 limitUs = -1;                          // -1: none
        const std::function<bool()> *done = nullptr;  // asked between steps, without the lock
        SteppedWait *wait = nullptr;                  // granted: reached
    };
    using WallClock = std::chrono::steady_clock;
    struct Posted
    {
        quint64 ticket;
        ClockTimer *timer;
        WallClock::time_point at;
    };

    bool isDriver() const;
    bool drive(Goal &goal, bool handleEvents);
    void keepOnOneProcessor();
    void keepWithDriverLocked();
    bool busyLocked() const;
    void waitQuietLocked(Lock &l, const Goal &goal);
    bool paceLocked(Lock &l, qint64 targetUs);
    void pacer();
    qint64 nextDeadlineLocked() const;
    void fireDueLocked(Lock &l);
    SteppedParticipant *enterLocked();
    void exitLocked(SteppedParticipant *p);
    void waitLocked(Lock &l, SteppedParticipant *p, SteppedWait *w);
    void grantLocked(SteppedWait *w);
    void dropTimerLocked(ClockTimer *timer);
    void threadFinished(QThread *thread);
    void block(SteppedWait *w);
    void changedLocked();

    mutable StateLock m_lock;
    std::condition_variable m_driverCv;
    QThread *m_driver;
    QObject *m_context;  // ends the finished() hooks with the clock
    QDateTime m_wallBase;
    // Written under m_lock; read without it by monotonicMs()/monotonicUs(), which every control pass asks often.
    std::atomic<qint64> m_nowUs{0};
    std::atomic<quint64> m_epoch{0};   // moves on at every change a step must look at again
    quint64 m_order = 0;
    quint64 m_ticket = 0;
    std::unordered_map<QThread *, std::shared_ptr<SteppedParticipant>> m_threads;
    std::vector<VirtualTimer> m_timers;
    std::vector<Posted> m_posted;
    std::vector<SteppedWait *> m_joins;

    // One processor (stepped clock only): -1 until the driving thread first moves time.
    const quint64 m_id;
    int m_cpu = -1;            // written under m_lock, by the driving thread
    bool m_keepTried = false;  // driving thread only
    cpu_set_t m_driverProcessors;

    // Pacing; m_speed 0 on the stepped clock.
    double m_speed = 0;
    QThread *m_pacer = nullptr;
    bool m_closing = false;
    WallClock::time_point m_anchorWall;  // time may reach m_anchorUs + speed x (wall - m_anchorWall)
    qint64 m_anchorUs = 0;
    WallClock::time_point m_heldSince;   // while time is held up (a zero time point: it is not)
    WallClock::duration m_held{0};
};

// The instrument's clock on a host: event time paced to the wall. Time moves to the next due timer or wait only
// when every thread that takes part waits (as on the stepped clock), and no faster than `speed` times wall time;
// a slow host makes the run slower, never lets a thread see time pass that its own work did not let pass. At
// speed 1 it keeps real time. now() stays real wall time, for stamps; monotonic and control time are event time.
//
// A thread that does not take part (the GUI thread) gets its clock timers through its event queue, and time waits
// for it to handle them, but no longer than PostedGrace of wall time: a thread blocked outside the clock cannot
// stop the instrument.
class PacedClock : public SteppedClock
{
public:
    static constexpr std::chrono::milliseconds PostedGrace{1000};
    // How far behind its pace time may fall and still catch up; beyond this, the lost time stays lost.
    static constexpr std::chrono::milliseconds CatchUp{10};

    explicit PacedClock(double speed);
    ~PacedClock() override;

    QDateTime now() const override;
    QDateTime controlNow() const override;
    void shiftWall(qint64 ms) override;
    double speed() const override { return pacedSpeed(); }
    // The host's steady clock in ms: real time, whatever pace event time keeps.
    qint64 wallMonotonicMs() const;
    void waitProcessingEvents(qint64 ms) override;
    using SteppedClock::heldWallSeconds;

private:
    QDateTime m_origin;  // wall time when the clock was made: control time starts there
    std::atomic<qint64> m_shiftMs{0};
};
