#pragma once

#include <QDateTime>
#include <QMutex>

// Wall time, monotonic time and every wait of the program. The board uses the real clock; tests install a
// ManualClock whose time only moves when the test (or a sleep on it) moves it, so nothing waits in real time.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;         // local wall time
    virtual qint64 monotonicMs() const = 0;    // never goes back, not tied to the wall clock
    virtual void sleepMs(qint64 ms) = 0;       // blocks the calling thread
    // Waits while the calling thread keeps handling its events (the GUI stays alive during the wait).
    virtual void waitProcessingEvents(qint64 ms) = 0;

    static Clock *instance();
    static void setInstance(Clock *clock); // not owned; nullptr restores the system clock
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    void sleepMs(qint64 ms) override;
    void waitProcessingEvents(qint64 ms) override;
};

// A clock stepped by the test. Sleeps and waits return at once, having moved both times forward by their length
// (a wait also handles pending events once). Meant for one thread; it is locked all the same so that a stray
// reader on another thread sees a whole value.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)));

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    void sleepMs(qint64 ms) override;
    void waitProcessingEvents(qint64 ms) override;

    void setNow(const QDateTime &wall);   // moves the wall clock only (as a "date" command would)
    void advance(qint64 ms);              // moves both clocks
    qint64 sleptMs() const;               // total of every sleep and wait so far

private:
    mutable QMutex m_lock;
    QDateTime m_wall;
    qint64 m_mono = 0;
    qint64 m_slept = 0;
};
