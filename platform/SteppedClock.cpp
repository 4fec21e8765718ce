#include "SteppedClock.h"

#include "BusyTimers.h"

#include "SeamJournal.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <cmath>
#include <QStringList>
#include <chrono>
#include <deque>
#include <limits>
#include <sched.h>

// A thread the clock knows: one started through it, or one inside a clock wait or a posted timeout.
struct SteppedParticipant : std::enable_shared_from_this<SteppedParticipant>
{
    struct Delivery
    {
        ClockTimer *timer;
        quint64 generation;
    };

    QThread *thread = nullptr;
    bool started = false;    // through startThread(); forgotten when its run() ends
    bool takesPart = false;  // until run() ends or leave()
    int depth = 0;           // clock waits and posted timeouts in progress
    bool active = true;      // may run; time waits for it while it counts
    SteppedWait *wait = nullptr;  // innermost wait in progress
    std::deque<Delivery> deliveries;  // own timers that fell due while it waits
    std::condition_variable cv;
    std::atomic_bool signalled{false};  // set with a grant or a delivery, so a spinning wait sees it
    QMetaObject::Connection finishedHook;

    bool counts() const { return takesPart || depth > 0; }
};

namespace {
constexpr qint64 Never = std::numeric_limits<qint64>::max();
constexpr auto StallWarning = std::chrono::seconds(5);

// A hand-over between two threads is a few microseconds of work; blocking in the kernel and being woken costs
// more than that, so both sides spin for a few microseconds before they block, bounded in wall time rather than in
// rounds (a pause lasts from a few to over a hundred cycles, depending on the processor). Longer spins cost more
// than they save: the driving thread mostly waits for a thread's own work (a control pass, tens of microseconds),
// and on a busy host the awaited thread often does not get a processor at once. With a single processor to run
// on, the awaited thread cannot run while another spins, so nobody spins.
constexpr std::chrono::nanoseconds WaiterSpin = std::chrono::microseconds(3);
constexpr std::chrono::nanoseconds DriverSpin = std::chrono::microseconds(3);

bool spinningHelps()
{
    static const bool helps = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0)
            return true;
        return CPU_COUNT(&set) > 1;
    }();
    return helps;
}

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// Spins until ready() holds or the budget of wall time is spent; answers ready()'s last answer.
template <typename Ready>
bool spinUntil(std::chrono::nanoseconds budget, Ready ready)
{
    if (ready())
        return true;
    if (budget.count() <= 0 || !spinningHelps())
        return false;
    const auto end = std::chrono::steady_clock::now() + budget;
    for (;;) {
        for (int i = 0; i < 16; ++i) {
            relax();
            if (ready())
                return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return ready();
    }
}

// Which stepped clock the calling thread was last kept on one processor for (0: none).
std::atomic<quint64> g_lastClockId{0};
thread_local quint64 t_keptFor = 0;

bool keepCallerOn(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

void recordWait(const char *what, qint64 ms)
{
    if (SeamJournal::isEnabled())
        SeamJournal::record(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(ms));
}
} // namespace

SteppedClock::SteppedClock(const QDateTime &start)
    : m_driver(QThread::currentThread()), m_context(new QObject), m_wallBase(start), m_id(++g_lastClockId)
{
    m_lock.driverCv = &m_driverCv;
}

void SteppedClock::Lock::unlock()
{
    if (m_state.wakes.empty() && !m_state.wakeDriver) {
        m_lock.unlock();
        return;
    }
    // Kept per thread, so that a hand-over allocates nothing.
    thread_local std::vector<std::shared_ptr<SteppedParticipant>> woken;
    woken.swap(m_state.wakes);
    const bool driver = std::exchange(m_state.wakeDriver, false);
    std::condition_variable *driverCv = m_state.driverCv;
    m_lock.unlock();
    for (const auto &p : woken)
        p->cv.notify_one();
    woken.clear();
    if (driver)
        driverCv->notify_all();
}

SteppedClock::~SteppedClock()
{
    if (m_cpu >= 0 && isDriver())
        sched_setaffinity(0, sizeof m_driverProcessors, &m_driverProcessors);
    delete m_context;
    Lock l(m_lock);
    for (const VirtualTimer &v : m_timers)
        forget(v.timer);
}

QDateTime SteppedClock::now() const
{
    Lock l(m_lock);
    return m_wallBase.addMSecs(m_nowUs / 1000);
}

qint64 SteppedClock::monotonicMs() const { return m_nowUs.load(std::memory_order_acquire) / 1000; }

qint64 SteppedClock::monotonicUs() const { return m_nowUs.load(std::memory_order_acquire); }

void SteppedClock::shiftWall(qint64 ms)
{
    Lock l(m_lock);
    m_wallBase = m_wallBase.addMSecs(ms);
}

void SteppedClock::setNow(const QDateTime &wall)
{
    Lock l(m_lock);
    m_wallBase = wall.addMSecs(-(m_nowUs / 1000));
}

bool SteppedClock::isDriver() const { return QThread::currentThread() == m_driver; }

void SteppedClock::changedLocked()
{
    ++m_epoch;
    // The driving thread only cares once no thread can run any more (or when its own wait is granted, which
    // grantLocked() tells it directly).
    if (!busyLocked())
        m_lock.wakeDriver = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Threads

void SteppedClock::startThread(QThread *thread, QThread::Priority priority)
{
    // Connected before the start, so the hook cannot miss the end of a short run().
    const QMetaObject::Connection hook = QObject::connect(
        thread, &QThread::finished, m_context, [this, thread] { threadFinished(thread); }, Qt::DirectConnection);
    {
        Lock l(m_lock);
        auto &p = m_threads[thread];
        if (!p) {
            p = std::make_shared<SteppedParticipant>();
            p->thread = thread;
        } else {
            QObject::disconnect(p->finishedHook);
        }
        p->started = true;
        p->takesPart = true;
        p->active = true;
        p->finishedHook = hook;
        changedLocked();
    }
    thread->start(priority);
}

void SteppedClock::leave()
{
    Lock l(m_lock);
    auto it = m_threads.find(QThread::currentThread());
    if (it != m_threads.end() && it->second->takesPart) {
        it->second->takesPart = false;
        changedLocked();
    }
}

void SteppedClock::threadFinished(QThread *thread)
{
    Lock l(m_lock);
    auto it = m_threads.find(thread);
    if (it != m_threads.end()) {
        QObject::disconnect(it->second->finishedHook);
        m_threads.erase(it);
    }
    for (SteppedWait *w : m_joins)
        if (w->joinTarget == thread && !w->granted)
            grantLocked(w);
    changedLocked();
}

bool SteppedClock::join(QThread *thread, qint64 timeoutMs)
{
    {
        Lock l(m_lock);
        auto it = m_threads.find(thread);
        if (it == m_threads.end() || !it->second->started) {
            l.unlock();
            return Clock::join(thread, timeoutMs); // not started through the clock, or ended already
        }
        SteppedWait w;
        w.kind = SteppedWait::Join;
        w.joinTarget = thread;
        w.deadlineUs = timeoutMs >= 0 ? m_nowUs + timeoutMs * 1000 : -1;
        m_joins.push_back(&w);
        l.unlock();
        block(&w);
        l.lock();
        m_joins.erase(std::find(m_joins.begin(), m_joins.end(), &w));
        if (!w.granted || w.timedOut)
            return false;
    }
    // Its run() has ended; only Qt's own end of the thread remains.
    return thread->wait();
}

// ---------------------------------------------------------------------------------------------------------------
// Waits

SteppedParticipant *SteppedClock::enterLocked()
{
    auto &p = m_threads[QThread::currentThread()];
    if (!p) {
        p = std::make_shared<SteppedParticipant>();
        p->thread = QThread::currentThread();
    }
    ++p->depth;
    return p.get();
}

void SteppedClock::exitLocked(SteppedParticipant *p)
{
    if (--p->depth == 0 && !p->started)
        m_threads.erase(p->thread);
    changedLocked();
}

void SteppedClock::waitLocked(Lock &l, SteppedParticipant *p, SteppedWait *w)
{
    w->participant = p;
    SteppedWait *outer = p->wait;
    p->wait = w;
    for (;;) {
        // The thread's own timers due by now fire before its wait ends; not once a lock is handed to it, since
        // their slots would run as its holder.
        if (w->granted && w->kind == SteppedWait::Lock)
            break;
        if (!p->deliveries.empty()) {
            const SteppedParticipant::Delivery d = p->deliveries.front();
            p->deliveries.pop_front();
            p->active = true;
            BusyTimers::enter(d.timer);
            l.unlock();
            emitTimeout(d.timer, d.generation);
            l.lock();
            BusyTimers::leave(m_timers, d.timer, m_nowUs);
            continue;
        }
        if (w->granted)
            break;
        if (p->active) {
            p->active = false;
            changedLocked();
        }
        p->signalled = false;
        keepWithDriverLocked();
        l.unlock();
        spinUntil(m_cpu >= 0 ? std::chrono::nanoseconds(0) : WaiterSpin,
                  [p] { return p->signalled.load(std::memory_order_acquire); });
        l.lock();
        l.wait(p->cv, [p] { return p->signalled.load(); });
    }
    // A thread that began to wait before the driver chose its processor joins it on its way out.
    keepWithDriverLocked();
    p->active = true;
    p->wait = outer;
}

void SteppedClock::keepWithDriverLocked()
{
    if (m_cpu >= 0 && t_keptFor != m_id) {
        t_keptFor = m_id;
        keepCallerOn(m_cpu);
    }
}

void SteppedClock::grantLocked(SteppedWait *w)
{
    w->granted = true;
    if (SteppedParticipant *p = w->participant) {
        p->active = true;
        p->signalled = true;
        m_lock.wakes.push_back(p->shared_from_this());
        ++m_epoch;
    } else {
        ++m_epoch;
        m_lock.wakeDriver = true;
    }
}

// Blocks the calling thread until the wait is granted: the driving thread drives time meanwhile, any other
// thread waits as a participant.
void SteppedClock::block(SteppedWait *w)
{
    if (isDriver()) {
        Goal g;
        g.wait = w;
        g.limitUs = w->deadlineUs;
        if (!drive(g, false)) {
            Lock l(m_lock);
            if (!w->granted) {
                w->granted = true;
                w->timedOut = true;
            }
        }
        return;
    }
    Lock l(m_lock);
    SteppedParticipant *p = enterLocked();
    waitLocked(l, p, w);
    exitLocked(p);
}

void SteppedClock::sleepMs(qint64 ms)
{
    recordWait("sleep", ms);
    if (ms <= 0)
        return;
    SteppedWait w;
    w.deadlineUs = m_nowUs.load(std::memory_order_acquire) + ms * 1000;
    block(&w);
}

void SteppedClock::waitProcessingEvents(qint64 ms)
{
    recordWait("wait", ms);
    if (ms > 0) {
        if (isDriver()) {
            Goal g;
            {
                Lock l(m_lock);
                g.limitUs = m_nowUs + ms * 1000;
            }
            drive(g, true);
        } else {
            SteppedWait w;
            {
                Lock l(m_lock);
                w.deadlineUs = m_nowUs + ms * 1000;
            }
            block(&w);
        }
    }
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------------------------------------------
// Driving

void SteppedClock::advance(qint64 ms)
{
    Q_ASSERT(isDriver());
    Goal g;
    {
        Lock l(m_lock);
        g.limitUs = m_nowUs + qMax<qint64>(ms, 0) * 1000;
    }
    drive(g, true);
}

bool SteppedClock::runUntil(const std::function<bool()> &done, qint64 limitMs)
{
    Q_ASSERT(isDriver());
    Goal g;
    g.done = &done;
    {
        Lock l(m_lock);
        g.limitUs = m_nowUs + qMax<qint64>(limitMs, 0) * 1000;
    }
    return drive(g, true);
}

bool SteppedClock::busyLocked() const
{
    if (!m_posted.empty()) {
        if (!isPaced())
            return true;
        const WallClock::time_point now = WallClock::now();
        for (const Posted &p : m_posted)
            if (now - p.at < PacedClock::PostedGrace)
                return true;
    }
    for (const auto &entry : m_threads) {
        const SteppedParticipant &p = *entry.second;
        if (p.counts() && p.active)
            return true;
    }
    // A thread that left the clock (idling in its event loop) is joined only once it has been told to quit; it
    // then finishes outside the clock. Were time to move meanwhile, a wait with no deadline left would jump
    // straight to its limit, and the joiner would seem never to return.
    for (const SteppedWait *w : m_joins) {
        if (w->granted)
            continue;
        auto it = m_threads.find(w->joinTarget);
        if (it != m_threads.end() && it->second->started && !it->second->takesPart)
            return true;
    }
    return false;
}

void SteppedClock::waitQuietLocked(Lock &l, const Goal &goal)
{
    const auto quiet = [&] { return !busyLocked() || (goal.wait && goal.wait->granted) || m_closing; };
    const auto spinEnd = WallClock::now() + (m_cpu >= 0 ? std::chrono::nanoseconds(0) : DriverSpin);
    while (!quiet()) {
        const quint64 epoch = m_epoch;
        l.unlock();
        const bool changed = spinUntil(spinEnd - WallClock::now(),
                                       [&] { return m_epoch.load(std::memory_order_acquire) != epoch; });
        l.lock();
        if (!changed)
            break;
    }
    if (quiet())
        return;
    if (isPaced()) {
        // A thread may run as long as it likes; a posted timeout stops counting after its grace, which only a
        // look now and then can see.
        while (!l.waitFor(m_driverCv, std::chrono::milliseconds(50), quiet)) {
        }
        return;
    }
    if (l.waitFor(m_driverCv, StallWarning, quiet))
        return;
    // A thread that takes part has run for seconds of real time without waiting on the clock: say who, once.
    QStringList names;
    for (const auto &entry : m_threads)
        if (entry.second->counts() && entry.second->active)
            names << (entry.first->objectName().isEmpty() ? QStringLiteral("(unnamed thread)")
                                                          : entry.first->objectName());
    const qsizetype posted = qsizetype(m_posted.size());
    l.unlock();
    qCWarning(lcPlatform, "SteppedClock: time held up by %s; %lld posted timeouts unhandled",
             qPrintable(names.join(QStringLiteral(", "))), static_cast<long long>(posted));
    l.lock();
    l.wait(m_driverCv, quiet);
}

qint64 SteppedClock::nextDeadlineLocked() const
{
    qint64 next = Never;
    for (const auto &entry : m_threads) {
        const SteppedParticipant &p = *entry.second;
        if (p.wait && !p.active && !p.wait->granted && p.wait->deadlineUs >= 0)
            next = qMin(next, p.wait->deadlineUs);
    }
    for (const VirtualTimer &v : m_timers)
        if (!BusyTimers::contains(v.timer))
            next = qMin(next, v.deadlineUs);
    return next;
}

void SteppedClock::keepOnOneProcessor()
{
    if (isPaced() || m_cpu >= 0 || m_keepTried)
        return;
    m_keepTried = true;
    // Asked before the first confinement, so that it answers for the process as it was started.
    if (!spinningHelps())
        return;
    if (sched_getaffinity(0, sizeof m_driverProcessors, &m_driverProcessors) != 0)
        return;
    const int cpu = sched_getcpu();
    if (cpu < 0 || !keepCallerOn(cpu))
        return;
    t_keptFor = m_id;
    Lock l(m_lock);
    m_cpu = cpu;
}

bool SteppedClock::drive(Goal &g, bool handleEvents)
{
    keepOnOneProcessor();
    Lock l(m_lock);
    for (;;) {
        if (m_closing)
            return false;
        if (g.wait && g.wait->granted)
            return true;
        if (busyLocked()) {
            waitQuietLocked(l, g);
            continue;
        }
        if (handleEvents || g.done) {
            // Work other threads queued to this one (a queued call that starts a timer) is done before time
            // moves on; it may wake threads, so the step starts again when anything changed.
            const quint64 epoch = m_epoch;
            l.unlock();
            if (handleEvents)
                QCoreApplication::sendPostedEvents();
            const bool done = g.done && (*g.done)();
            l.lock();
            if (done)
                return true;
            if (epoch != m_epoch)
                continue;
        }
        const qint64 next = nextDeadlineLocked();
        if (g.limitUs >= 0 && next > g.limitUs) {
            if (m_nowUs >= g.limitUs)
                return false;
            m_nowUs = g.limitUs;
            ++m_epoch;
            continue;
        }
        if (next == Never) {
            // Nothing on the clock can end this wait; only a thread outside it can.
            const quint64 epoch = m_epoch;
            if (isPaced()) {
                l.wait(m_driverCv, [&] { return m_epoch != epoch || m_closing; });
                continue;
            }
            if (!l.waitFor(m_driverCv, StallWarning, [&] { return m_epoch != epoch; })) {
                l.unlock();
                qCWarning(lcPlatform, "SteppedClock: waiting for ever: no deadline is left and no thread can run");
                l.lock();
                l.wait(m_driverCv, [&] { return m_epoch != epoch; });
            }
            continue;
        }
        if (isPaced() && !paceLocked(l, next))
            continue;
        m_nowUs = qMax(m_nowUs.load(), next);
        fireDueLocked(l);
    }
}

// True when time may move to targetUs now; otherwise waits (in wall time) until it may or anything changed, and
// answers false so that the caller looks at everything again.
bool SteppedClock::paceLocked(Lock &l, qint64 targetUs)
{
    const WallClock::time_point now = WallClock::now();
    const double wallUs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_anchorWall).count()) / 1000.0;
    const double allowedUs = double(m_anchorUs) + m_speed * wallUs;
    if (double(targetUs) <= allowedUs) {
        // Behind the pace: a short way is caught up, a longer one is lost, so a slow spell never turns into a
        // burst of time afterwards.
        const double catchUpUs = m_speed * double(std::chrono::duration_cast<std::chrono::microseconds>(PacedClock::CatchUp).count());
        const double lagUs = allowedUs - double(targetUs);
        if (lagUs > catchUpUs) {
            m_held += std::chrono::duration_cast<WallClock::duration>(
                std::chrono::duration<double, std::micro>((lagUs - catchUpUs) / m_speed));
            m_anchorUs = targetUs;
            m_anchorWall = now - std::chrono::duration_cast<WallClock::duration>(PacedClock::CatchUp);
        }
        return true;
    }
    const WallClock::time_point due = m_anchorWall
        + std::chrono::duration_cast<WallClock::duration>(
              std::chrono::duration<double, std::micro>(double(targetUs - m_anchorUs) / m_speed));
    const quint64 epoch = m_epoch;
    l.waitUntil(m_driverCv, due, [&] { return m_epoch != epoch || m_closing; });
    return false;
}

bool SteppedClock::callerTakesPart() const
{
    Lock l(m_lock);
    const auto it = m_threads.find(QThread::currentThread());
    return it != m_threads.end() && it->second->takesPart;
}

double SteppedClock::heldWallSeconds() const
{
    Lock l(m_lock);
    return std::chrono::duration<double>(m_held).count();
}

void SteppedClock::startPacing(double speed)
{
    m_pacer = QThread::create([this] { pacer(); });
    m_pacer->setObjectName(QStringLiteral("instrumentClock"));
    {
        Lock l(m_lock);
        m_speed = speed;
        m_driver = m_pacer;
        m_anchorWall = WallClock::now();
        m_anchorUs = m_nowUs;
    }
    m_pacer->start();
}

void SteppedClock::stopPacing()
{
    if (!m_pacer)
        return;
    {
        Lock l(m_lock);
        m_closing = true;
        m_lock.wakeDriver = true;
    }
    m_pacer->wait();
    delete m_pacer;
    m_pacer = nullptr;
}

void SteppedClock::pacer()
{
    Goal unbounded;
    drive(unbounded, false);
}

void SteppedClock::fireDueLocked(Lock &l)
{
    for (auto &entry : m_threads) {
        SteppedParticipant &p = *entry.second;
        SteppedWait *w = p.wait;
        if (w && !p.active && !w->granted && w->deadlineUs >= 0 && w->deadlineUs <= m_nowUs) {
            w->timedOut = w->kind != SteppedWait::Sleep;
            grantLocked(w);
        }
    }
    for (;;) {
        const int due = VirtualTimer::firstDue(m_timers, m_nowUs);
        if (due < 0)
            break;
        ClockTimer *timer = m_timers[size_t(due)].timer;
        VirtualTimer::fired(m_timers, due);
        const quint64 generation = generationOf(timer);
        QThread *owner = timer->thread();
        if (owner == m_driver) {
            BusyTimers::enter(timer);
            l.unlock();
            emitTimeout(timer, generation);
            l.lock();
            BusyTimers::leave(m_timers, timer, m_nowUs);
            continue;
        }
        // A thread that takes part gets it inside its clock wait; one that was just woken and is on its way
        // out of the wait gets it at its next one, at this same instant, since time waits for it meanwhile.
        auto it = m_threads.find(owner);
        if (it != m_threads.end() && (it->second->wait || it->second->counts())) {
            SteppedParticipant &p = *it->second;
            p.deliveries.push_back({timer, generation});
            if (p.wait) {
                p.active = true;
                p.signalled = true;
                m_lock.wakes.push_back(p.shared_from_this());
            }
            continue;
        }
        // A thread in its event loop handles it there; time waits for that unless the thread cannot run.
        const bool counted = owner && owner->isRunning();
        const quint64 ticket = counted ? ++m_ticket : 0;
        if (counted)
            m_posted.push_back({ticket, timer, WallClock::now()});
        postDelivery(timer, generation, ticket);
    }
    changedLocked();
}

void SteppedClock::deliverPosted(ClockTimer *timer, quint64 generation, quint64 ticket)
{
    Lock l(m_lock);
    if (ticket) {
        auto it = std::find_if(m_posted.begin(), m_posted.end(), [ticket](const Posted &p) { return p.ticket == ticket; });
        if (it == m_posted.end())
            return; // stopped or restarted since
        m_posted.erase(it);
    }
    SteppedParticipant *p = enterLocked();
    p->active = true;
    BusyTimers::enter(timer);
    l.unlock();
    emitTimeout(timer, generation);
    l.lock();
    BusyTimers::leave(m_timers, timer, m_nowUs);
    exitLocked(p);
}

// ---------------------------------------------------------------------------------------------------------------
// Timers and locks

void SteppedClock::dropTimerLocked(ClockTimer *timer)
{
    VirtualTimer::remove(m_timers, timer);
    m_posted.erase(std::remove_if(m_posted.begin(), m_posted.end(),
                                  [timer](const Posted &p) { return p.timer == timer; }),
                   m_posted.end());
    for (auto &entry : m_threads) {
        auto &d = entry.second->deliveries;
        d.erase(std::remove_if(d.begin(), d.end(),
                               [timer](const SteppedParticipant::Delivery &x) { return x.timer == timer; }),
                d.end());
    }
}

void SteppedClock::timerStart(ClockTimer *timer, qint64 intervalMs)
{
    Lock l(m_lock);
    dropTimerLocked(timer);
    m_timers.push_back(VirtualTimer::started(timer, m_nowUs, intervalMs, ++m_order));
    setActive(timer, true);
    changedLocked();
}

void SteppedClock::timerStop(ClockTimer *timer)
{
    Lock l(m_lock);
    dropTimerLocked(timer);
    setActive(timer, false);
    changedLocked();
}

void SteppedClock::mutexLock(ClockMutex *mutex)
{
    SteppedWait w;
    {
        Lock l(m_lock);
        if (!mutex->m_held) {
            mutex->m_held = true;
            mutex->m_lockedBy = this;
            return;
        }
        w.kind = SteppedWait::Lock;
        mutex->m_waiters.append(&w);
    }
    block(&w);
    // The releasing thread handed the lock over: it stays held.
    mutex->m_lockedBy = this;
}

bool SteppedClock::mutexTryLock(ClockMutex *mutex)
{
    Lock l(m_lock);
    if (mutex->m_held)
        return false;
    mutex->m_held = true;
    mutex->m_lockedBy = this;
    return true;
}

void SteppedClock::mutexUnlock(ClockMutex *mutex)
{
    Lock l(m_lock);
    if (mutex->m_waiters.isEmpty()) {
        mutex->m_held = false;
        return;
    }
    grantLocked(mutex->m_waiters.takeFirst());
}

// ---------------------------------------------------------------------------------------------------------------
// Paced

PacedClock::PacedClock(double speed) : SteppedClock(QDateTime::currentDateTime()), m_origin(QDateTime::currentDateTime())
{
    startPacing(speed > 0 && std::isfinite(speed) ? speed : 1.0);
}

PacedClock::~PacedClock() { stopPacing(); }

QDateTime PacedClock::now() const { return QDateTime::currentDateTime(); }

QDateTime PacedClock::controlNow() const { return m_origin.addMSecs(monotonicMs() + m_shiftMs.load()); }

void PacedClock::shiftWall(qint64 ms) { m_shiftMs += ms; }

qint64 PacedClock::wallMonotonicMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PacedClock::waitProcessingEvents(qint64 ms)
{
    // A thread that takes part waits on the clock like any sleep; any other (the GUI thread) keeps handling its
    // events until a clock timer of its own ends the wait.
    if (callerTakesPart()) {
        SteppedClock::waitProcessingEvents(ms);
        return;
    }
    recordWait("wait", ms);
    if (ms > 0) {
        QEventLoop loop;
        ClockTimer end;
        end.setSingleShot(true);
        QObject::connect(&end, &ClockTimer::timeout, &loop, &QEventLoop::quit);
        end.start(ms);
        if (end.isActive())
            loop.exec();
    }
    QCoreApplication::processEvents();
}
