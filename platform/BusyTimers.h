#pragma once

#include "Clock.h"

#include <vector>

// The clock timers whose timeout is being handled on one of the virtual clocks (for those clocks only). A handler
// that waits on the clock past its timer's next deadline must not see that timer fire inside it; once it returns,
// the timer fires once, at once, and keeps its period from there, rather than once per missed period (as QTimer
// does when its slot overruns). A busy timer is never due and offers no deadline.
namespace BusyTimers {

void enter(const ClockTimer *timer);
// The handler returned: the timer may fire again, a deadline it missed meanwhile being due now.
void leave(std::vector<VirtualTimer> &timers, const ClockTimer *timer, qint64 nowUs);
bool contains(const ClockTimer *timer);

} // namespace BusyTimers
