#pragma once

#include "SimScenario.h"
#include "SimulatedAdc.h"

#include "platform/SpiDevice.h"

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <memory>
#include <random>

class ClockTimer;

// The simulated instrument: one model of the block, lid and heat sink, the sensors, the optics and the samples,
// behind the board's seams. It takes the outputs' state from the GPIO and PWM files when it is made (a program
// killed in a run leaves them on), then watches the files written through the sysfs seam, and installs itself
// as the process's SPI bus (the ADC on "/dev/spidev1.0", the LED driver on "/dev/spidev2.0", the current
// potentiometer on "/dev/spidev3.0"). Made by the start-up on a host (startOnHost()) or by a test; nothing makes one
// by itself.
//
// Time: the model keeps no thread or timer of its own for its physics. It integrates lazily on the clock's
// monotonic time: at every read and write it moves from its last update to now with the outputs then in force, in
// sub-steps of at most 10 ms, so it behaves alike in real, scaled and stepped time, and a long sleep of a caller is
// one jump integrated in small steps.
//
// Threads and locks: any thread may call in (the run's lid and heat threads, a stop thread, the GUI thread). One
// lock guards the whole model; it is never held across a clock wait or while calling out, but for the sysfs files
// that a PWM fault removes. The ADC's own lock is taken before it (the ADC asks the model for a reading while it
// holds its lock); the model never calls into the ADC.
class SimInstrument : public QObject
{
    Q_OBJECT
public:
    // One curve unit of the run engine: the fluorescence read returns a mean divided by 4, the engine divides by
    // 50.
    static constexpr double CodesPerUnit = 200.0;
    static constexpr double DarkCode = 20000.0;
    static constexpr double BleedFraction = 0.02;
    static constexpr double ReferenceCurrentMa = 80.0;
    static constexpr qint64 SubStepUs = 10000;

    struct State
    {
        double seconds = 0;      // virtual time since the instrument was made
        double block = 0, lid = 0, sink = 0, ambient = 0;  // deg C, true temperatures
        double peltier = 0;      // drive in force: + heating, - cooling, as a fraction of full duty
        double lidDuty = 0;      // fraction of full duty
        double fanSpeed = 0;     // 0..1
        int led = -1;            // the lowest LED that shines, -1 none
        int channel = 1;         // the photodiode multiplexer's channel, 1..16
        double currentMa = 0;    // the LED current the potentiometer sets
        bool blanking = false;   // the blanking PWM runs
        int cycles = 0;          // thermal cycles completed since the plate went in
        // The status lamps: red (GPIO 114), green (116) and blue (113) lit.
        bool lampRed = false, lampGreen = false, lampBlue = false;
    };

    explicit SimInstrument(const SimScenario &scenario = SimScenario::builtIn(), QObject *parent = nullptr);
    ~SimInstrument() override;

    // On a host: the instrument's paced clock at the speed the environment asks for, the board tree, the
    // scenario and the trace the environment names (HostEnvironment).
    static SimInstrument *startOnHost(QObject *parent);

    // The model's state now (it first catches up with the clock).
    State state();
    // A new plate goes into the block: its wells are unamplified, the cycle count starts again. The instrument
    // calls it at the beginning of every run and service test (Instrument::runBegins).
    void newPlate();
    // Sets the true temperatures at once (a test's or a service check's starting point).
    void setTemperatures(double block, double lid, double sink);
    // Injects a fault; its trigger is judged from now on, like the scenario's.
    void injectFault(const SimFault &fault);
    // The faults that have begun, by kind.
    QList<SimFault::Kind> activeFaults();
    void setNoise(bool on);
    // The signal of a well's dye (1..8) above dark at the reference current, in ADC codes: baseline plus
    // amplification at the cycles completed so far.
    double dyeSignal(int well, bool hex);

    // Appends a row every 100 ms of virtual time to a CSV file (header first when the file is new).
    bool startTrace(const QString &path);

    SimulatedAdc *adc() const { return m_adc.get(); }
    const SimScenario &scenario() const { return m_scenario; }

private:
    class Bus;
    struct Pwm
    {
        qint64 period = 0;
        qint64 duty = 0;
        bool enabled = false;
        double fraction() const { return enabled && period > 0 ? double(qMin(duty, period)) / double(period) : 0.0; }
    };
    struct PendingFault
    {
        SimFault fault;
        bool active = false;
    };

    void observe(const QString &path, const QByteArray &text);
    SimulatedAdc::Reading read(int input);
    void spiWrite(const QString &device, const QByteArray &bytes);
    bool deviceMissing(const QString &device);
    // The error a transfer on the device fails with now (0: it completes); for the converter, the input its command
    // selects and its number since the device was opened.
    int transferFault(const QString &device, int input, int nth);

    // Under the lock.
    void readOutputsLocked();
    void advanceLocked();
    void stepLocked(double dt);
    void judgeFaultsLocked(double previousBlock);
    void beginFaultLocked(SimFault &fault);
    bool faultLocked(SimFault::Kind kind, double *value = nullptr) const;
    bool sensorFaultLocked(SimFault::Sensor sensor, SimulatedAdc::Reading *reading);
    SimulatedAdc::Reading temperatureLocked(int input);
    SimulatedAdc::Reading fluorescenceLocked();
    double dyeLocked(int well, bool hex) const;
    double brightnessLocked(int led) const;
    double currentMaLocked() const;
    bool blankingLocked() const;
    double fanSpeedLocked() const;
    State stateLocked() const;
    double gauss(double sigma);
    void writeTraceRow();

    SimScenario m_scenario;
    int m_sensorVer = 0, m_lidSensorVer = 0, m_funVer = 0;
    std::unique_ptr<SimulatedAdc> m_adc;
    std::unique_ptr<Bus> m_bus;
    int m_observer = -1;

    mutable QMutex m_lock;
    qint64 m_startUs = 0, m_lastUs = 0;
    double m_block, m_lid, m_sink;
    bool m_noise;
    std::mt19937_64 m_rng;
    bool m_gpio[128] = {};
    Pwm m_pwm[8];
    QByteArray m_lastFrame;
    int m_dot[16] = {}, m_gray[16] = {};
    int m_potCode = -1;        // none written yet: no current
    int m_cycles = 0;
    bool m_denatured = false;  // above 90 deg C since the last completed cycle
    double m_coolSeconds = 0;  // below 65 deg C since
    QVector<PendingFault> m_faults;
    QSet<QString> m_missing;   // SPI devices that cannot be opened
    double m_amplificationMid[8][2] = {};  // the logistic's midpoint per well and dye

    ClockTimer *m_traceTimer = nullptr;
    QFile m_trace;
};
