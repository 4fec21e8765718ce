#pragma once

#include "GpioController.h"
#include "LEDController.h"
#include "TemperatureController.h"

#include <QObject>
#include <QPointer>

class SerialPortProc;

// The instrument: one object for the life of the program, made at start-up, that owns the board drivers (outputs,
// LED driver, ADC with its averaging and the thermistor readers), gives out the link to the second controller and,
// on a host, holds the simulated instrument behind them. Whoever drives the board (the run engine, the service screens) borrows the drivers from it and never makes
// its own; the navigation lock of a run keeps two borrowers from driving the board at once.
//
// Threads: made in the GUI thread. The drivers are used as their own classes say (the ADC's lock serialises the
// run's two threads); beginRun() may be called from any thread and tells its listeners directly.
class Instrument : public QObject
{
    Q_OBJECT
public:
    // Made on first use; start-up asks first.
    static Instrument *instance();

    GpioController &gpio() { return m_gpio; }
    LEDController &led() { return m_led; }
    TemperatureController &temperatures() { return m_temperatures; }
    // The link to the second controller: made on first use, it lives in the thread the main window gives it.
    SerialPortProc *controller();

    // Every output in its safe state before anything drives the board, and the heaters' files kept open for the
    // fatal-signal path (SafeOutputs.h).
    void makeOutputsSafe();
    // The outputs the program exports itself (the fan's PWM channel), so that the first run drives them too.
    void prepareOutputs();

    // The simulated instrument behind the drivers (a host only); it stays a child of the application, which ends
    // it with the program.
    void adoptSimulation(QObject *simulation);
    QObject *simulation() const { return m_simulation; }

    // A run or a service test begins: a new plate in the block.
    void beginRun();

Q_SIGNALS:
    void runBegins();

private:
    Instrument();

    GpioController m_gpio;
    LEDController m_led;
    TemperatureController m_temperatures;
    QPointer<QObject> m_simulation;
};
