/*
 * Keeps one monotonic count of microseconds and derives the wall time from it, so both move
 * together unless the wall base itself is changed. Sleeps, waits and forward advances work out a
 * target under the lock, release it, and let moveTo walk there from deadline to deadline, firing
 * timers on the way. The lock is not recursive, so it must be free before moveTo is called.
 */
#include "ManualClock.h"

#include "platform/BusyTimers.h"
#include "platform/SeamJournal.h"

#include <QCoreApplication>
#include <QThread>

namespace {
void recordWait(const char *what, qint64 ms)
{
    if (SeamJournal::isEnabled())
        SeamJournal::record(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(ms));
}
} // namespace

ManualClock::ManualClock(const QDateTime &start) : m_wallBase(start) {}

ManualClock::~ManualClock()
{
    QMutexLocker l(&m_lock);
    for (const VirtualTimer &v : std::as_const(m_timers))
        forget(v.timer);
}

QDateTime ManualClock::now() const
{
    QMutexLocker l(&m_lock);
    return m_wallBase.addMSecs(m_monoUs / 1000);
}

qint64 ManualClock::monotonicMs() const
{
    QMutexLocker l(&m_lock);
    return m_monoUs / 1000;
}

qint64 ManualClock::monotonicUs() const
{
    QMutexLocker l(&m_lock);
    return m_monoUs;
}

void ManualClock::shiftWall(qint64 ms)
{
    QMutexLocker l(&m_lock);
    m_wallBase = m_wallBase.addMSecs(ms);
}

void ManualClock::sleepMs(qint64 ms)
{
    recordWait("sleep", ms);
    if (ms <= 0)
        return;
    qint64 target;
    {
        QMutexLocker l(&m_lock);
        m_slept += ms;
        target = m_monoUs + ms * 1000;
    }
    moveTo(target);
}

void ManualClock::waitProcessingEvents(qint64 ms)
{
    recordWait("wait", ms);
    if (ms > 0) {
        qint64 target;
        {
            QMutexLocker l(&m_lock);
            m_slept += ms;
            target = m_monoUs + ms * 1000;
        }
        moveTo(target);
    }
    // Runs even for a zero or negative wait, and after the time has moved, so pending events see
    // the new time.
    QCoreApplication::processEvents();
}

void ManualClock::setNow(const QDateTime &wall)
{
    QMutexLocker l(&m_lock);
    // now() adds the monotonic time back: with 5000 ms gone, setting 12:00:00 stores 11:59:55.
    m_wallBase = wall.addMSecs(-(m_monoUs / 1000));
}

void ManualClock::advance(qint64 ms)
{
    qint64 target;
    {
        QMutexLocker l(&m_lock);
        if (ms < 0) { // a test may wind the clock back; no timer fires on the way
            m_monoUs += ms * 1000;
            return;
        }
        target = m_monoUs + ms * 1000;
    }
    moveTo(target);
}

qint64 ManualClock::sleptMs() const
{
    QMutexLocker l(&m_lock);
    return m_slept;
}

void ManualClock::moveTo(qint64 targetUs)
{
    for (;;) {
        QMutexLocker l(&m_lock);
        const int due = VirtualTimer::firstDue(m_timers, targetUs);
        if (due < 0) {
            // A handler may have slept past the target: in a sleep from 0 to 100 ms, one fired at
            // 40 that sleeps 200 leaves 240, which must not fall back to 100.
            m_monoUs = qMax(m_monoUs, targetUs);
            return;
        }
        ClockTimer *timer = m_timers[size_t(due)].timer;
        m_monoUs = qMax(m_monoUs, m_timers[size_t(due)].deadlineUs);
        VirtualTimer::fired(m_timers, due);
        const quint64 generation = generationOf(timer);
        const bool here = timer->thread() == QThread::currentThread();
        if (!here) {
            l.unlock();
            postDelivery(timer, generation, 0);
            continue;
        }
        BusyTimers::enter(timer);
        // The handler may read the clock, sleep or restart timers, all of which take the lock.
        l.unlock();
        emitTimeout(timer, generation);
        l.relock();
        BusyTimers::leave(m_timers, timer, m_monoUs);
    }
}

void ManualClock::timerStart(ClockTimer *timer, qint64 intervalMs)
{
    QMutexLocker l(&m_lock);
    VirtualTimer::remove(m_timers, timer);
    // Counted from the current time, which inside moveTo is the deadline being fired: a 50 ms
    // timer started by a handler at 40 is due at 90, still within a sleep to 100.
    m_timers.push_back(VirtualTimer::started(timer, m_monoUs, intervalMs, ++m_order));
    setActive(timer, true);
}

void ManualClock::timerStop(ClockTimer *timer)
{
    QMutexLocker l(&m_lock);
    VirtualTimer::remove(m_timers, timer);
    setActive(timer, false);
}
