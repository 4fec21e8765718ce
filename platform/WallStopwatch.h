#pragma once

#include "Clock.h"

// The duration of something outside the program (a filter, an archiver, a script, a device write) in wall time.
// The clock's monotonic time runs N times faster in a sped-up demo, so it is scaled back by the clock's speed;
// on the board and on the test clocks the speed is 1 and this is the monotonic time itself, which a set wall clock
// does not move.
class WallStopwatch
{
public:
    WallStopwatch() : m_startMs(Clock::instance()->monotonicMs()) {}

    qint64 elapsedMs() const
    {
        const Clock *clock = Clock::instance();
        const double speed = clock->speed() > 0 ? clock->speed() : 1.0;
        return qint64(double(clock->monotonicMs() - m_startMs) / speed);
    }

private:
    qint64 m_startMs;
};
