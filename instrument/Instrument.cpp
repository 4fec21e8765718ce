#include "Instrument.h"

#include "SafeOutputs.h"

#include "serialPortProc/SerialPortProc.h"


Instrument *Instrument::instance()
{
    // Deliberately never destroyed: threads of a stopping program may still read the drivers.
    static Instrument *instrument = new Instrument;
    return instrument;
}

Instrument::Instrument() = default;

SerialPortProc *Instrument::controller() { return SerialPortProc::GetInstance(); }

void Instrument::makeOutputsSafe() { SafeOutputs::atStart(m_gpio, m_led); }

void Instrument::prepareOutputs() { m_gpio.exportFunPWM(); }

void Instrument::adoptSimulation(QObject *simulation) { m_simulation = simulation; }

void Instrument::beginRun() { emit runBegins(); }
