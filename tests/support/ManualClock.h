#pragma once

#include "platform/Clock.h"

#include <QMutex>
#include <vector>

// A clock stepped by the test. Sleeps and waits return at once, having moved both times forward by their length
// (a wait also handles pending events once). Clock timers fire when time moves past their deadline. Meant for
// one thread; it is locked all the same so that a stray reader on another thread sees a whole value.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)));
    ~ManualClock() override;

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    qint64 monotonicUs() const override;
    void shiftWall(qint64 ms) override;
    void sleepMs(qint64 ms) override;
    void waitProcessingEvents(qint64 ms) override;

    void setNow(const QDateTime &wall);   // moves the wall clock only (as a "date" command would)
    void advance(qint64 ms);              // moves both clocks
    qint64 sleptMs() const;               // total of every sleep and wait so far

protected:
    void timerStart(ClockTimer *timer, qint64 intervalMs) override;
    void timerStop(ClockTimer *timer) override;

private:
    void moveTo(qint64 targetUs);

    mutable QMutex m_lock;
    QDateTime m_wallBase;  // wall time at monotonic 0
    qint64 m_monoUs = 0;
    qint64 m_slept = 0;
    quint64 m_order = 0;
    std::vector<VirtualTimer> m_timers;
};
