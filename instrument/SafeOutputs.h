#pragma once

class GpioController;
class LEDController;

// The board's outputs in their safe state, for a program that may have ended without turning them off (killed, or
// crashed, in a run). Its outputs then stay as the run left them, the Peltier and the lid heater driven with no
// loop behind them, until somebody turns them off.
namespace SafeOutputs {

// At start-up, before anything else drives the board: both H-bridge lines low (exported first when missing), the
// Peltier's and the lid heater's PWM disabled with duty 0, and the LEDs off: the LED blanking channel disabled
// (exported first when missing, so that the signal path has its file), which darkens every LED whatever the driver
// holds, and the driver given empty frames when its lines are there (when something has lit it since the board
// started). The fan is left as it is: it only cools, and a heat sink left warm by the Peltier is better cooled
// than not. When it found a heater output on, one debug line names them once they are off. Then prepares the
// fatal-signal path (prepareForSignal()). GUI thread.
void atStart(GpioController &gpio, LEDController &leds);

// Opens the files of the outputs the signal path turns off (the two H-bridge lines' values, the Peltier's and the
// lid heater's enable and duty, the LED blanking's enable) and keeps them open for outputsOffFromSignal(); files
// that cannot be opened are skipped. May run again. False when none of the heaters' could be opened.
bool prepareForSignal();

// Turns the heaters and the LEDs off through the prepared files: both H-bridge lines low, the Peltier and the lid
// heater disabled with duty 0, the LED blanking disabled (every LED dark, the driver not needed). Async-signal-safe:
// no lock, no allocation, only write calls on descriptors opened before; a file that refuses the write is skipped.
// Nothing happens before prepareForSignal().
void outputsOffFromSignal();

} // namespace SafeOutputs
