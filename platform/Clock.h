#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVector>
#include <atomic>
#include <vector>

class ClockTimer;
class QTimer;
class ClockMutex;
struct SteppedWait;

// Wall time, monotonic time, control time and every wait of the program. The board uses the real clock; tests
// install a ManualClock (one thread: sleeps return at once, having moved time) or a SteppedClock (many threads:
// time moves only while the test drives it), so nothing waits in real time.
//
// Three times:
// - now(): wall time for stamps (debug log, title bar, file names, stored rows); real wall time on the board,
//   also when the demo runs faster.
// - monotonicMs()/monotonicUs(): durations; never goes back, not moved by a set wall clock.
// - controlNow(): the wall-shaped time that run timing reads. It equals now() on the real clock and on the test
//   clocks; on the instrument's paced clock (PacedClock) it is event time; it jumps with a wall shift.
//
// Waits that count on the stepped clock go through here: sleeps, clock timers (ClockTimer), clock locks
// (ClockMutex) and joins (join()). On the real clocks they are plain sleeps, QTimer, QMutex and QThread::wait.
// On the test clocks a thread's own clock timers fire inside its clock waits, at their deadlines.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;         // local wall time
    virtual qint64 monotonicMs() const = 0;    // never goes back, not tied to the wall clock
    virtual void sleepMs(qint64 ms) = 0;       // blocks the calling thread
    // Waits while the calling thread keeps handling its events (the GUI stays alive during the wait).
    virtual void waitProcessingEvents(qint64 ms) = 0;

    virtual qint64 monotonicUs() const { return monotonicMs() * 1000; }
    virtual QDateTime controlNow() const { return now(); }
    // A set clock, for fault injection: control time jumps by ms (on the test clocks now() with it); monotonic
    // time never moves.
    virtual void shiftWall(qint64 ms) = 0;
    // How many times faster than real time the control and monotonic clocks may run (1 but for the demo).
    virtual double speed() const { return 1.0; }

    // Starts a thread that takes part in the clock's time: on the stepped clock, time does not move while it can
    // still run, from this call until its run() ends or it calls leave(). Elsewhere a plain start().
    virtual void startThread(QThread *thread, QThread::Priority priority = QThread::InheritPriority);
    // The calling thread stops taking part (call it before idling in an event loop).
    virtual void leave() {}
    // Waits for the thread to end (a negative limit waits for ever); false when the limit passed first.
    virtual bool join(QThread *thread, qint64 timeoutMs = -1);

    static Clock *instance();
    static void setInstance(Clock *clock); // not owned; nullptr restores the system clock

protected:
    friend class ClockTimer;
    friend class ClockMutex;
    friend struct VirtualTimer;

    // Timers: started and stopped from any thread; the timeout is emitted in the timer's own thread.
    virtual void timerStart(ClockTimer *timer, qint64 intervalMs) = 0;
    virtual void timerStop(ClockTimer *timer) = 0;
    // Locks: plain QMutex on the real clocks.
    virtual void mutexLock(ClockMutex *mutex);
    virtual bool mutexTryLock(ClockMutex *mutex);
    virtual void mutexUnlock(ClockMutex *mutex);

    // For the clocks' own use of a timer's private parts.
    static QTimer *qtimerOf(ClockTimer *timer);
    static quint64 generationOf(const ClockTimer *timer);
    static void setActive(ClockTimer *timer, bool active);
    static void emitTimeout(ClockTimer *timer, quint64 generation);
    // The clock is going away: the timer no longer belongs to it.
    void forget(ClockTimer *timer);
    // Hands a timeout to the timer's own thread through its event queue; deliverPosted() runs there.
    void postDelivery(ClockTimer *timer, quint64 generation, quint64 ticket);
    virtual void deliverPosted(ClockTimer *timer, quint64 generation, quint64 ticket);
};

// The real clock of the board.
class SystemClock : public Clock
{
public:
    SystemClock() = default;

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    qint64 monotonicUs() const override;
    QDateTime controlNow() const override;
    void shiftWall(qint64 ms) override;
    void sleepMs(qint64 ms) override;
    void waitProcessingEvents(qint64 ms) override;

protected:
    void timerStart(ClockTimer *timer, qint64 intervalMs) override;
    void timerStop(ClockTimer *timer) override;

private:
    std::atomic<qint64> m_shiftMs{0};
};

// Registry of clock timers on a virtual clock, shared by the two test clocks.
struct VirtualTimer
{
    ClockTimer *timer = nullptr;
    qint64 deadlineUs = 0;
    qint64 intervalUs = 0;
    bool singleShot = false;
    quint64 order = 0; // start order: timers due at the same instant fire in it

    static VirtualTimer started(ClockTimer *timer, qint64 nowUs, qint64 intervalMs, quint64 order);
    // The timer due first at or before limitUs, or -1.
    static int firstDue(const std::vector<VirtualTimer> &timers, qint64 limitUs);
    // Takes the timer out of the list.
    static void remove(std::vector<VirtualTimer> &timers, const ClockTimer *timer);
    // After it fired: a single shot leaves the list, a periodic timer waits for its next period.
    static void fired(std::vector<VirtualTimer> &timers, int index);
};

// A timer of the clock: QTimer on the real clock, virtual on the test clocks. Started and stopped from any
// thread; timeout() is emitted in the thread the timer lives in.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    void setInterval(qint64 ms) { m_intervalMs = ms; }
    qint64 interval() const { return m_intervalMs; }
    void setSingleShot(bool single) { m_singleShot = single; }
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const { return m_active; }

    void start();
    void start(qint64 ms);
    void stop();

Q_SIGNALS:
    void timeout();

protected:
    bool event(QEvent *e) override;

private:
    friend class Clock;

    QTimer *m_qtimer = nullptr;
    std::atomic<Clock *> m_clock{nullptr}; // the clock that started it, which stops it
    std::atomic<qint64> m_intervalMs{0};
    std::atomic_bool m_singleShot{false};
    std::atomic_bool m_active{false};
    std::atomic<quint64> m_generation{0}; // moves on at every start and stop, so late deliveries are dropped
};

// A lock whose waits the stepped clock sees (a thread blocked on it counts as waiting, and a release hands it
// to the longest waiter). A plain QMutex on the real clocks. Not recursive.
class ClockMutex
{
public:
    ClockMutex() = default;
    ClockMutex(const ClockMutex &) = delete;
    ClockMutex &operator=(const ClockMutex &) = delete;

    void lock();
    bool tryLock();
    void unlock();

private:
    friend class Clock;
    friend class SteppedClock;

    QMutex m_plain;
    Clock *m_lockedBy = nullptr;  // the clock that granted the lock, which releases it
    // State kept by the stepped clock under its own lock.
    bool m_held = false;
    QVector<SteppedWait *> m_waiters;
};

class ClockMutexLocker
{
public:
    explicit ClockMutexLocker(ClockMutex *m) : m_mutex(m) { m_mutex->lock(); }
    ~ClockMutexLocker() { unlock(); }
    void unlock()
    {
        if (m_mutex)
            m_mutex->unlock();
        m_mutex = nullptr;
    }

private:
    ClockMutex *m_mutex;
};
