#pragma once

#include <QtGlobal>

// The duration of something outside the program (a filter, an archiver, a script, a device write) in real time,
// also while the instrument's paced clock runs event time faster or slower than the wall. On the board that is the
// clock's monotonic time, which a set wall clock does not move; on the test clocks it is their own time, so a test
// moves it without waiting.
class WallStopwatch
{
public:
    WallStopwatch() : m_startMs(nowMs()) {}

    qint64 elapsedMs() const { return nowMs() - m_startMs; }

private:
    static qint64 nowMs();

    qint64 m_startMs;
};
