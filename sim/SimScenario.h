#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// What the simulated instrument is set up with: the room, the hardware variant, the samples in the wells, the
// noise and the faults to inject. Read from the JSON file named by "VETPCR_SIM_SCENARIO", or the built-in default.
//
// The file, every key optional:
//   {
//     "ambient": 22.0,                              room temperature, deg C
//     "sensor": 0, "lidSensor": 0, "fan": 0,        hardware variant ("SensorVer/Ver", "LidSensorVer/Ver",
//                                                   "FunVer/Ver"); the settings decide what is not named
//     "noise": true, "seed": 1,
//     "wells": [ {"well": 1, "fam": {"ct": 16, "amplitude": 3000, "steepness": 0.8, "baseline": 400},
//                 "hex": {"baseline": 400}} ],      a dye without "ct" stays flat; wells not named are negative
//     "faults": [ {"kind": "lid-weak", "factor": 0.5, "trigger": {"cross": 90, "direction": "up", "afterCycles": 3}} ]
//   }
// Fault kinds and their values: "lid-dead", "lid-weak" (factor), "lid-capped" (temperature), "peltier-heat-weak" /
// "peltier-cool-weak" (factor), "peltier-heat-dead", "peltier-cool-dead", "fan-dead", "sensor-short" /
// "sensor-open" / "sensor-negative" / "sensor-pinned" (sensor: "block", "lid" or "sink"; pinned: temperature),
// "adc-over" / "adc-under" (input), "spi-missing" (device: it cannot be opened), "spi-transfer-fails" (device: it
// opens, but its transfers fail with an I/O error and deliver nothing; for the converter, "/dev/spidev1.0",
// optionally only the transfers whose command selects "input", and from the transfer after the first "after" of
// each opening of the device on, so that a sequence's first transfer still brings a word), "pwm-missing" (chip,
// "pwmchip5"), "clock-shift" (seconds, negative sets the clock back). Triggers: none (from the start), {"time": s},
// {"cycles": n} (after n completed cycles), {"cross": t, "direction": "up"|"down", "afterCycles": n} (the block's
// next crossing of t).
struct SimDye
{
    double ct = 0;            // 0: negative, stays flat
    double amplitude = 3000;  // curve units
    double steepness = 0.8;   // per cycle
    double baseline = 400;    // curve units
};

struct SimWell
{
    SimDye fam;
    SimDye hex;
};

struct SimTrigger
{
    enum Kind { Start, AtTime, AfterCycles, Crossing };
    Kind kind = Start;
    double seconds = 0;      // AtTime: virtual seconds since the instrument was made
    int cycles = 0;          // AfterCycles, and the cycles a crossing waits for
    double temperature = 0;  // Crossing
    bool upward = true;
};

struct SimFault
{
    enum Kind {
        LidDead, LidWeak, LidCapped,
        PeltierHeatWeak, PeltierHeatDead, PeltierCoolWeak, PeltierCoolDead,
        FanDead,
        SensorShort, SensorOpen, SensorNegative, SensorPinned,
        AdcOver, AdcUnder,
        SpiMissing, PwmMissing,
        ClockShift,
        SpiTransferFails,
    };
    enum Sensor { Block, Lid, Sink };
    Kind kind = LidDead;
    double value = 0;        // factor, temperature, seconds of the clock shift, or the transfers that still
                             // complete after each opening of the converter (spi-transfer-fails)
    Sensor sensor = Block;
    int input = 0;           // ADC input (spi-transfer-fails: -1 every input)
    QString device;          // "/dev/spidev2.0" or "pwmchip5"
    SimTrigger trigger;

    // The name used in scenario files, and back (-1 when unknown).
    static QString kindName(Kind kind);
    static int kindFromName(const QString &name);
};

struct SimScenario
{
    double ambient = 22.0;
    int sensorVer = -1;      // -1: as the settings say
    int lidSensorVer = -1;
    int funVer = -1;
    bool noise = true;
    quint64 seed = 1;
    SimWell wells[8];
    QVector<SimFault> faults;

    // Wells 1 to 4 FAM positive with Ct 16, 20, 24 and 28; well 5 FAM 22 and HEX 26; wells 6 to 8 negative.
    static SimScenario builtIn();
    // A scenario from JSON text; on any fault the built-in one and *error naming what is wrong.
    static SimScenario fromJson(const QByteArray &json, QString *error);
    // The file named by VETPCR_SIM_SCENARIO, or the built-in scenario; a refused file writes a debug line.
    static SimScenario fromEnvironment();
};
