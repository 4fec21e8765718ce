#pragma once

#include <QList>
#include <QString>

class GpioController;
class PidController;
class TemperatureController;

// The output laws of the two thermal service screens (the tuning screen and the Peltier rate check): how a PID
// output becomes the Peltier's direction lines and duty, the lid heater's duty and the fan's duty, and how a gain
// becomes the integer of its box. No widget and no hardware: the screens read the sensors, call these and write
// the outputs.
//
// These laws belong to the service screens alone. The run engine maps its outputs in its own way; neither is
// meant to follow the other.
namespace ThermalSteps {

constexpr unsigned int BlockPeriod = 20000;     // ns
constexpr int LidPeriod = 10000000;             // ns
constexpr unsigned int FanPeriod = 40000;       // ns
constexpr double BlockShare = 0.8;              // the block never gets more than this share of the period
constexpr double SinkTarget = 40.0;             // deg C
constexpr double FailedReading = 20001.0;       // a conversion that returned 0

// Line 41 high and 40 low heats, 41 low and 40 high cools.
struct BlockDrive
{
    unsigned char line41;
    unsigned char line40;
    unsigned int duty;  // of BlockPeriod
    bool operator==(const BlockDrive &o) const { return line41 == o.line41 && line40 == o.line40 && duty == o.duty; }
};

// Tuning screen: u is the block loop's output already scaled by BlockShare. The direction follows the sign of u
// on every tick, 0 counting as heating; the duty is |u| of the period.
BlockDrive tuningBlockStep(double u);
// Rate check: the direction follows the sign of the error (set point minus reading), 0 counting as cooling;
// c is the scaled output. A heating tick whose output is negative drives nothing.
BlockDrive checkBlockStep(double error, double c);
// Lid heater duty of LidPeriod: it only heats, so an output of 0 or below switches it off.
int lidDuty(double v);
// Fan duty of FanPeriod for the heat-sink loop's output w (w <= 0: the sink is at or above its set point).
unsigned int fanDuty(double w, bool oldFan);

// A gain as its box shows it (x 100, to the nearest integer, so that a stored 0.29 shows and saves as 0.29),
// and back.
int gainToBox(double gain);
double boxToGain(int box);
// The gains a save may store: each within 0 to 100 once divided, and no integral time of 0 (the integral term
// divides by it).
bool gainsStorable(int blockP, int blockI, int blockD, int lidP, int lidI, int lidD);

// A block or lid reading that cannot be a temperature: a failed conversion, or not a number.
bool sensorFailed(double celsius);

// The largest change between consecutive samples (0 with fewer than two); ties keep the earlier value.
double largestStep(const QList<double> &samples);
// The largest rate between consecutive samples taken at the given ticks of a one-second timer: the change over
// the ticks between them (0 with fewer than two samples); ties keep the earlier value.
double largestRate(const QList<double> &samples, const QList<qint64> &ticks);
// A rate as the check's table shows it: "%1 C/S" with one decimal.
QString formatRate(double rate);

// The hardware side shared by both screens, in the order the board needs it.

// Line 41, then line 40, then the block PWM.
void driveBlock(GpioController &gpio, unsigned int period, const BlockDrive &drive);
// Exports the direction lines 40, then 41, where they are missing.
void exportDirectionLines(GpioController &gpio);
// Direction lines low, block and lid PWM disabled, fan back at its idle duty.
void outputsOff(GpioController &gpio);
double readLid(TemperatureController &adc, bool oldLidSensor);
// The lid step on a reading already taken: the loop, then the heater's duty.
void lidStep(PidController &pid, GpioController &gpio, double setPoint, double celsius);
// The heat-sink step: a fresh reading, the loop, then the fan's duty.
void heatSinkStep(TemperatureController &adc, PidController &pid, GpioController &gpio, double setPoint, bool oldFan);

} // namespace ThermalSteps
