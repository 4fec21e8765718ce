#pragma once

class GpioController;
class LEDController;

// The board's outputs in their safe state, for a program that may have ended without turning them off (killed, or
// crashed, in a run). Its outputs then stay as the run left them, the Peltier and the lid heater driven with no
// loop behind them, until somebody turns them off.
namespace SafeOutputs {

// At start-up, before anything else drives the board: both H-bridge lines low (exported first when missing), the
// Peltier's and the lid heater's PWM disabled with duty 0, and the LEDs off (the LED driver given empty frames
// when its lines are there, that is when something has lit it since the board started). The fan is left as it
// is. When it found a heater output on, one debug line names them once they are off. Then prepares the
// fatal-signal path (prepareForSignal()). GUI thread.
void atStart(GpioController &gpio, LEDController &leds);

// Opens the heaters' files (the two H-bridge lines' values, the Peltier's and the lid heater's enable and duty) and
// keeps them open for heatersOffFromSignal(); files that cannot be opened are skipped. May run again. False when
// none could be opened.
bool prepareForSignal();

// Turns the heaters off through the prepared files: both H-bridge lines low, the Peltier and the lid heater
// disabled with duty 0. Async-signal-safe: no lock, no allocation, only write calls on descriptors opened before;
// a file that refuses the write is skipped. Nothing happens before prepareForSignal().
void heatersOffFromSignal();

} // namespace SafeOutputs
