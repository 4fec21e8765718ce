#pragma once

#include <QString>

// What the process's environment asks of the instrument, read here and nowhere else, once (at the first question):
// - VETPCR_HW: "sim" runs on the simulated instrument (a host or a test); anything else is the board.
// - VETPCR_SIM_SPEED: how many times faster than real time the simulated instrument's clock may run, a number
//   from 1 to 1000; unset means 1, and any other value is refused with a debug line and means 1.
// - VETPCR_SIM_SCENARIO: the simulated instrument's scenario file; empty for the built-in one.
// - VETPCR_SIM_TRACE: a file for the simulated instrument's trace; empty for none.
// The application's and system's folders (VETPCR_APP_DIR, VETPCR_SYS_ROOT) belong to Paths.
namespace HostEnvironment {

bool simulated();
double simSpeed();
QString simScenarioFile();
QString simTraceFile();

// The refusal of a VETPCR_SIM_SPEED value, or an empty text when it was taken.
QString speedRefusal();

} // namespace HostEnvironment
