#pragma once

// The board's digital outputs: GPIO lines and the PWM channels of the Peltier block (pwmchip5), the lid heater
// (pwmchip6) and the heat-sink fan (pwmchip7), all through their sysfs files. Stateless and without a lock:
// every class that drives outputs holds one by value, and the callers arrange who writes which channel. A
// failed write is reported on the debug log and never stops an operation.
class GpioController
{
public:
    GpioController() = default;

    void StartGpio(unsigned char pin);
    // Sets the line as an output with the value; true when the line took both writes.
    bool ProcGpio(unsigned char pin, unsigned char value);
    // Selects photodiode channel 1..16 on the multiplexer (lines 27, 26, 30, 31 = bits 3..0 of channel - 1).
    void Controlchannel(unsigned char channel);

    void procPWM(unsigned int period, unsigned int duty);
    void procLidPWM(int period, int duty);
    void procFunPWM(unsigned int period, unsigned int duty);
    void StopProcPWM();
    void StopLidPWM();
    // Exports the fan channel and returns it to its idle duty.
    void StopProcFunPWM();
    // Exports the fan channel when its folder is missing, and changes nothing else: procFunPWM() writes into a
    // channel that must already exist.
    void exportFunPWM();
};
