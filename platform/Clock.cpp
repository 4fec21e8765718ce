#include "Clock.h"

#include "SeamJournal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <atomic>

namespace {
std::atomic<Clock *> g_clock{nullptr};
} // namespace

Clock *Clock::instance()
{
    static SystemClock system;
    Clock *c = g_clock.load();
    return c ? c : &system;
}

void Clock::setInstance(Clock *clock) { g_clock = clock; }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::monotonicMs() const
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

void SystemClock::sleepMs(qint64 ms)
{
    SeamJournal::record(QStringLiteral("sleep %1").arg(ms));
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void SystemClock::waitProcessingEvents(qint64 ms)
{
    SeamJournal::record(QStringLiteral("wait %1").arg(ms));
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(1);
    }
}

ManualClock::ManualClock(const QDateTime &start) : m_wall(start) {}

QDateTime ManualClock::now() const
{
    QMutexLocker l(&m_lock);
    return m_wall;
}

qint64 ManualClock::monotonicMs() const
{
    QMutexLocker l(&m_lock);
    return m_mono;
}

void ManualClock::sleepMs(qint64 ms)
{
    SeamJournal::record(QStringLiteral("sleep %1").arg(ms));
    QMutexLocker l(&m_lock);
    if (ms <= 0)
        return;
    m_slept += ms;
    m_mono += ms;
    m_wall = m_wall.addMSecs(ms);
}

void ManualClock::waitProcessingEvents(qint64 ms)
{
    SeamJournal::record(QStringLiteral("wait %1").arg(ms));
    {
        QMutexLocker l(&m_lock);
        if (ms > 0) {
            m_slept += ms;
            m_mono += ms;
            m_wall = m_wall.addMSecs(ms);
        }
    }
    QCoreApplication::processEvents();
}

void ManualClock::setNow(const QDateTime &wall)
{
    QMutexLocker l(&m_lock);
    m_wall = wall;
}

void ManualClock::advance(qint64 ms)
{
    QMutexLocker l(&m_lock);
    m_mono += ms;
    m_wall = m_wall.addMSecs(ms);
}

qint64 ManualClock::sleptMs() const
{
    QMutexLocker l(&m_lock);
    return m_slept;
}
