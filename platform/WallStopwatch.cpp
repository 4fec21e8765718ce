#include "WallStopwatch.h"

#include "SteppedClock.h"

qint64 WallStopwatch::nowMs()
{
    const Clock *clock = Clock::instance();
    // The paced clock's monotonic time is event time: real time is the host's.
    if (const auto *paced = dynamic_cast<const PacedClock *>(clock))
        return paced->wallMonotonicMs();
    return clock->monotonicMs();
}
