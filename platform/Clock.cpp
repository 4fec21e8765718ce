/*
 * Gives the program its time: it holds the installed clock, the real clock built on Qt, and the
 * timer and lock objects that pass their work to a clock. A ClockTimer remembers the clock that
 * started it and raises its generation at each start and stop, so a timeout that was posted
 * earlier can be recognised as stale and dropped. The real clock drives the QTimer inside the
 * timer, while the virtual clocks share the deadline list and the busy registry kept here. A
 * virtual clock posts a timeout as an event, which passes through ClockTimer::event, deliverPosted
 * and emitTimeout in the timer's thread.
 */
#include "Clock.h"

#include "BusyTimers.h"
#include "SeamJournal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
std::atomic<Clock *> g_clock{nullptr};

// The process's own start, the origin of the scaled clocks.
struct ProcessStart
{
    QElapsedTimer elapsed;
    QDateTime wall;
    ProcessStart()
    {
        wall = QDateTime::currentDateTime();
        elapsed.start();
    }
};
ProcessStart &processStart()
{
    // Built on first use, so static code that asks for the time before g_touchStart is initialised
    // gets the same origin.
    static ProcessStart start;
    return start;
}
// Taken when the library is loaded, so "from process start" means just that.
const ProcessStart &g_touchStart = processStart();

const QEvent::Type DeliveryEventType = QEvent::Type(QEvent::registerEventType());

// A timeout on its way to the timer's thread. The clock pointer is only compared until it proves
// to be the timer's current owner; the generation tells emitTimeout whether the timer was
// restarted or stopped since the post. The ticket is for clocks that override deliverPosted; the
// base ignores it.
struct DeliveryEvent : QEvent
{
    DeliveryEvent(Clock *c, quint64 g, quint64 t) : QEvent(DeliveryEventType), clock(c), generation(g), ticket(t) {}
    Clock *clock;
    quint64 generation;
    quint64 ticket;
};

void recordWait(const char *what, qint64 ms)
{
    // Asked first so that no text is built for each wait while the journal is off.
    if (SeamJournal::isEnabled())
        SeamJournal::record(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(ms));
}
} // namespace

Clock *Clock::instance()
{
    static SystemClock system;
    Clock *c = g_clock.load();
    return c ? c : &system;
}

void Clock::setInstance(Clock *clock) { g_clock = clock; }

void Clock::startThread(QThread *thread, QThread::Priority priority) { thread->start(priority); }

bool Clock::join(QThread *thread, qint64 timeoutMs)
{
    // A negative limit waits without end; 0 only asks whether the thread has ended.
    if (timeoutMs < 0)
        return thread->wait();
    return thread->wait(QDeadlineTimer(timeoutMs));
}

void Clock::mutexLock(ClockMutex *mutex)
{
    mutex->m_plain.lock();
    // Written once the plain lock is held, so the lock itself guards the field. ClockMutex::unlock
    // reads it to release through the same clock even if another was installed in between.
    mutex->m_lockedBy = this;
}

bool Clock::mutexTryLock(ClockMutex *mutex)
{
    if (!mutex->m_plain.tryLock())
        return false;
    mutex->m_lockedBy = this;
    return true;
}

void Clock::mutexUnlock(ClockMutex *mutex) { mutex->m_plain.unlock(); }

QTimer *Clock::qtimerOf(ClockTimer *timer) { return timer->m_qtimer; }
quint64 Clock::generationOf(const ClockTimer *timer) { return timer->m_generation.load(); }
void Clock::setActive(ClockTimer *timer, bool active) { timer->m_active = active; }

void Clock::emitTimeout(ClockTimer *timer, quint64 generation)
{
    // A timeout posted at generation 5 is dropped once stop() has moved the timer on to 6.
    if (timer->m_generation.load() == generation)
        Q_EMIT timer->timeout();
}

void Clock::forget(ClockTimer *timer)
{
    Clock *self = this;
    // Clears the owner only while it is still this clock; a timer that another clock has started
    // meanwhile keeps its new owner.
    timer->m_clock.compare_exchange_strong(self, nullptr);
    timer->m_active = false;
}

void Clock::postDelivery(ClockTimer *timer, quint64 generation, quint64 ticket)
{
    // The event queue owns the event, and Qt discards it if the timer is destroyed before
    // delivery.
    QCoreApplication::postEvent(timer, new DeliveryEvent(this, generation, ticket));
}

void Clock::deliverPosted(ClockTimer *timer, quint64 generation, quint64) { emitTimeout(timer, generation); }

// ---------------------------------------------------------------------------------------------------------------

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::monotonicMs() const { return monotonicUs() / 1000; }

qint64 SystemClock::monotonicUs() const { return processStart().elapsed.nsecsElapsed() / 1000; }

QDateTime SystemClock::controlNow() const { return QDateTime::currentDateTime().addMSecs(m_shiftMs.load()); }

// Shifts add up: 5000 and then -2000 leave control time 3 s ahead. now() and the monotonic time do
// not read the shift.
void SystemClock::shiftWall(qint64 ms) { m_shiftMs += ms; }

void SystemClock::sleepMs(qint64 ms)
{
    recordWait("sleep", ms);
    // A negative value cast to unsigned long would become an enormous sleep.
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void SystemClock::waitProcessingEvents(qint64 ms)
{
    recordWait("wait", ms);
    QDeadlineTimer deadline(qMax<qint64>(ms, 0));
    // With ms at 0 or below the deadline has already expired, so no event is handled. A slow
    // handler can carry the wait past its deadline, which is checked only between passes.
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        // processEvents returns at once when nothing is pending; without this pause the loop would
        // take a whole processor core.
        QThread::msleep(1);
    }
}

void SystemClock::timerStart(ClockTimer *timer, qint64 intervalMs)
{
    QTimer *q = qtimerOf(timer);
    // QTimer takes an int: -5 becomes 0, and 3000000000 becomes 2147483647 ms, about 24.8 days.
    const int real = int(qBound(qint64(0), intervalMs, qint64(std::numeric_limits<int>::max())));
    // Read here and carried by value, so a queued start uses the mode the timer had at the call,
    // even if setSingleShot follows.
    const bool single = timer->isSingleShot();
    setActive(timer, true);
    // A QTimer may be started only in its own thread. From another thread the start is queued
    // there, while isActive() already answers true.
    if (QThread::currentThread() == timer->thread()) {
        q->setSingleShot(single);
        q->start(real);
    } else {
        QMetaObject::invokeMethod(
            q,
            [q, real, single] {
                q->setSingleShot(single);
                q->start(real);
            },
            Qt::QueuedConnection);
    }
}

void SystemClock::timerStop(ClockTimer *timer)
{
    QTimer *q = qtimerOf(timer);
    setActive(timer, false);
    if (QThread::currentThread() == timer->thread())
        q->stop();
    else
        QMetaObject::invokeMethod(q, &QTimer::stop, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
// Shared by every virtual clock; a timer is busy only while its own handler runs, so the list stays tiny.
std::mutex g_busyLock;
std::vector<const ClockTimer *> g_busy;
} // namespace

void BusyTimers::enter(const ClockTimer *timer)
{
    std::lock_guard<std::mutex> l(g_busyLock);
    g_busy.push_back(timer);
}

// Takes out one entry for the timer, so enter and leave must come in pairs. A deadline that passed
// during the handler is then moved up to now: with 110 ms due and the handler back at 135 ms, the
// timer is due once at 135 instead of making up each missed period.
void BusyTimers::leave(std::vector<VirtualTimer> &timers, const ClockTimer *timer, qint64 nowUs)
{
    {
        std::lock_guard<std::mutex> l(g_busyLock);
        const auto it = std::find(g_busy.begin(), g_busy.end(), timer);
        if (it != g_busy.end())
            g_busy.erase(it);
    }
    for (VirtualTimer &v : timers)
        if (v.timer == timer)
            v.deadlineUs = qMax(v.deadlineUs, nowUs);
}

bool BusyTimers::contains(const ClockTimer *timer)
{
    std::lock_guard<std::mutex> l(g_busyLock);
    return std::find(g_busy.begin(), g_busy.end(), timer) != g_busy.end();
}

// With now at 2000 us, an interval of 5 ms gives a deadline of 7000 us and a period of 5000 us. An
// interval of 0 is due at once, with a period of 1000 us.
VirtualTimer VirtualTimer::started(ClockTimer *timer, qint64 nowUs, qint64 intervalMs, quint64 order)
{
    VirtualTimer v;
    v.timer = timer;
    v.singleShot = timer->isSingleShot();
    v.deadlineUs = nowUs + qMax<qint64>(intervalMs, 0) * 1000;
    // A periodic timer of no length would fire for ever at one instant.
    v.intervalUs = qMax<qint64>(intervalMs, 1) * 1000;
    v.order = order;
    return v;
}

// A busy timer is passed over, so a handler that waits on the clock is not entered again from its
// own wait. With deadlines 500 (order 7), 500 (order 3) and 900 and a limit of 800, the answer is
// index 1. The index holds only until the list changes.
int VirtualTimer::firstDue(const std::vector<VirtualTimer> &timers, qint64 limitUs)
{
    int due = -1;
    for (int i = 0; i < int(timers.size()); ++i) {
        const VirtualTimer &v = timers[size_t(i)];
        if (v.deadlineUs > limitUs || BusyTimers::contains(v.timer))
            continue;
        const VirtualTimer *d = due < 0 ? nullptr : &timers[size_t(due)];
        if (!d || v.deadlineUs < d->deadlineUs || (v.deadlineUs == d->deadlineUs && v.order < d->order))
            due = i;
    }
    return due;
}

void VirtualTimer::remove(std::vector<VirtualTimer> &timers, const ClockTimer *timer)
{
    timers.erase(std::remove_if(timers.begin(), timers.end(), [timer](const VirtualTimer &v) { return v.timer == timer; }),
                 timers.end());
}

void VirtualTimer::fired(std::vector<VirtualTimer> &timers, int index)
{
    VirtualTimer &v = timers[size_t(index)];
    if (v.singleShot) {
        // v refers into the list, so the flag must be cleared before the erase.
        Clock::setActive(v.timer, false);
        timers.erase(timers.begin() + index);
    } else {
        // Counted from the old deadline and not from now, so the periods do not drift.
        v.deadlineUs += v.intervalUs;
    }
}

// ---------------------------------------------------------------------------------------------------------------

ClockTimer::ClockTimer(QObject *parent) : QObject(parent), m_qtimer(new QTimer(this))
{
    // Qt's default coarse timers may be off by about 5 percent of the interval.
    m_qtimer->setTimerType(Qt::PreciseTimer);
    connect(m_qtimer, &QTimer::timeout, this, [this] {
        // Cleared before the signal, so a handler sees the timer as idle and can restart it
        // without this line undoing that.
        if (m_qtimer->isSingleShot())
            m_active = false;
        Q_EMIT timeout();
    });
}

// Makes the owning clock let go of the timer while the QTimer, a child deleted later by ~QObject,
// still exists.
ClockTimer::~ClockTimer() { stop(); }

void ClockTimer::start() { start(m_intervalMs); }

// Also keeps ms as the interval for a later start() without argument. The generation moves before
// timerStart, so a clock that notes it there gets the number of this run. A different former clock
// is told to stop the timer first; otherwise two clocks would drive it.
void ClockTimer::start(qint64 ms)
{
    m_intervalMs = ms;
    Clock *c = Clock::instance();
    Clock *old = m_clock.exchange(c);
    ++m_generation;
    if (old && old != c)
        old->timerStop(this);
    c->timerStart(this, ms);
}

void ClockTimer::stop()
{
    ++m_generation;
    m_active = false;
    // The exchange hands the owner to one caller only, so each start leads to at most one
    // timerStop from here.
    if (Clock *c = m_clock.exchange(nullptr))
        c->timerStop(this);
}

bool ClockTimer::event(QEvent *e)
{
    if (e->type() == DeliveryEventType) {
        auto *d = static_cast<DeliveryEvent *>(e);
        // The event's clock may be gone by now, so it is compared before it is used. A mismatch
        // drops the timeout, yet the event counts as handled.
        if (d->clock == m_clock.load())
            d->clock->deliverPosted(this, d->generation, d->ticket);
        return true;
    }
    return QObject::event(e);
}

// ---------------------------------------------------------------------------------------------------------------

void ClockMutex::lock() { Clock::instance()->mutexLock(this); }

bool ClockMutex::tryLock() { return Clock::instance()->mutexTryLock(this); }

void ClockMutex::unlock()
{
    Clock *c = m_lockedBy ? m_lockedBy : Clock::instance();
    c->mutexUnlock(this);
}
