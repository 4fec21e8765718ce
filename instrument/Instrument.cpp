#include "Instrument.h"


Instrument *Instrument::instance()
{
    // Deliberately never destroyed: threads of a stopping program may still read the drivers.
    static Instrument *instrument = new Instrument;
    return instrument;
}

Instrument::Instrument() = default;

void Instrument::prepareOutputs() { m_gpio.exportFunPWM(); }

void Instrument::adoptSimulation(QObject *simulation) { m_simulation = simulation; }

void Instrument::beginRun() { emit runBegins(); }
