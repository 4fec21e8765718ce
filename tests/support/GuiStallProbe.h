#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How long the GUI thread stopped answering while a test drove a screen: a timer of the GUI thread ticks every
// IntervalMs of real time, and the probe keeps the largest lateness of a tick (the gap between two ticks, or
// since the last tick, beyond the interval). It waits for nothing itself; the test's own waits let it tick.
class GuiStallProbe : public QObject
{
public:
    static constexpr qint64 IntervalMs = 20;
#ifndef VETPCR_TEST_TIME_FACTOR
#define VETPCR_TEST_TIME_FACTOR 1
#endif
    // The longest the GUI thread may stop answering: a quarter of a second on the processor the tests were built
    // for; emulated (the board build under qemu), every bound of real time grows as the tests' time limits do.
    static constexpr qint64 BoundMs = 250 * VETPCR_TEST_TIME_FACTOR;

    GuiStallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(int(IntervalMs));
        m_sinceTick.start();
    }

    // The largest lateness so far, in milliseconds.
    qint64 worstMs() const { return qMax(m_worst, m_sinceTick.elapsed() - IntervalMs); }

private:
    void tick()
    {
        m_worst = qMax(m_worst, m_sinceTick.elapsed() - IntervalMs);
        m_sinceTick.restart();
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_worst = 0;
};
