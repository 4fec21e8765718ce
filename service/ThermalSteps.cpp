/*
 * Turns PID outputs into direction lines and PWM duties, and sensor samples into the figures a
 * service screen shows. The first half is arithmetic alone: outputs, gains and samples go in, and
 * duties, box values, steps and rates come out. The second half works on the GPIO, PID and ADC
 * objects it is handed and keeps no state of its own. There lidStep and heatSinkStep run a loop
 * and write its duty, while driveBlock writes a BlockDrive worked out beforehand.
 */
#include "ThermalSteps.h"

#include "instrument/GpioController.h"
#include "instrument/PidController.h"
#include "instrument/TemperatureController.h"
#include "platform/Sysfs.h"
#include "service/Logging.h"

#include <QDebug>
#include <cmath>
#include <cstdio>

namespace ThermalSteps {

namespace {
// Drops the sign, which the callers have already turned into a direction: -0.5 gives 20000 x 0.5 =
// 10000. The product is not clamped to the period.
unsigned int blockDuty(double share) { return static_cast<unsigned int>(double(BlockPeriod) * std::fabs(share)); }

bool gainInRange(int box)
{
    const double gain = boxToGain(box);
    return gain >= 0.0 && gain <= 100.0;
}
} // namespace

BlockDrive tuningBlockStep(double u)
{
    if (u < 0)
        return {0, 1, blockDuty(u)};
    return {1, 0, blockDuty(u)};
}

BlockDrive checkBlockStep(double error, double c)
{
    // The error alone picks the side, so an output of the other sign cannot reverse the bridge:
    // error 2 with c = -0.3 gives the heating lines and duty 0.
    if (error > 0)
        return {1, 0, c < 0 ? 0u : blockDuty(c)};
    return {0, 1, blockDuty(c)};
}

int lidDuty(double v)
{
    // Written as a negation so that NaN, which fails the comparison, also switches the heater off;
    // 0.25 gives 2500000 of 10000000.
    if (!(v > 0))
        return 0;
    return static_cast<int>(v * double(LidPeriod));
}

unsigned int fanDuty(double w, bool oldFan)
{
    // The new fan gets two duties, 0 or the full period. The old one gets 36000 at w = 0 and less
    // as w falls: w = -0.5 gives 36000 - 16000 = 20000.
    if (!oldFan)
        return w > 0 ? 0u : FanPeriod;
    if (w > 0)
        return 36000u;
    // 36000 - 32000 x |w| rather than (0.9 - 0.8 x |w|) x 40000: the latter rounds to 3999 at w = -1.
    return static_cast<unsigned int>(36000.0 - 32000.0 * std::fabs(w));
}

// Rounding matters here: 0.29 x 100 is 28.999... in binary, which a plain cast would cut to 28.
int gainToBox(double gain) { return static_cast<int>(std::lround(gain * 100.0)); }

double boxToGain(int box) { return double(box) / 100.0; }

bool gainsStorable(int blockP, int blockI, int blockD, int lidP, int lidI, int lidD)
{
    for (int box : {blockP, blockI, blockD, lidP, lidI, lidD})
        if (!gainInRange(box))
            return false;
    return blockI != 0 && lidI != 0;
}

bool sensorFailed(double celsius) { return std::isnan(celsius) || celsius == FailedReading; }

double largestStep(const QList<double> &samples)
{
    double largest = 0;
    for (int i = 1; i < samples.size(); ++i) {
        const double step = std::fabs(samples[i] - samples[i - 1]);
        if (step > largest)
            largest = step;
    }
    return largest;
}

double largestRate(const QList<double> &samples, const QList<qint64> &ticks)
{
    double largest = 0;
    for (int i = 1; i < samples.size() && i < ticks.size(); ++i) {
        // Two samples on the same tick count as one second apart, which keeps the division
        // defined; 20 to 26 over ticks 3 to 5 is 3.0 per second.
        const qint64 apart = qMax<qint64>(1, ticks[i] - ticks[i - 1]);
        const double rate = std::fabs(samples[i] - samples[i - 1]) / double(apart);
        if (rate > largest)
            largest = rate;
    }
    return largest;
}

QString formatRate(double rate) { return QStringLiteral("%1 C/S").arg(rate, 0, 'f', 1); }

void driveBlock(GpioController &gpio, unsigned int period, const BlockDrive &drive)
{
    // The line that goes low is written first, so that both H-bridge inputs never stand high together (which
    // would short the bridge) when the direction changes.
    if (drive.line41) {
        gpio.ProcGpio(40, drive.line40);
        gpio.ProcGpio(41, drive.line41);
    } else {
        gpio.ProcGpio(41, drive.line41);
        gpio.ProcGpio(40, drive.line40);
    }
    gpio.procPWM(period, drive.duty);
}

void exportDirectionLines(GpioController &gpio)
{
    for (unsigned char line : {40, 41}) {
        if (Sysfs::exists(QStringLiteral("/sys/class/gpio/gpio%1").arg(int(line))))
            continue;
        std::printf("creatr gpio%d\n", int(line));
        std::fflush(stdout);
        gpio.StartGpio(line);
    }
}

void outputsOff(GpioController &gpio)
{
    // With both inputs low the bridge has no direction, so the block stops being driven before its
    // PWM is shut down.
    gpio.ProcGpio(41, 0);
    gpio.ProcGpio(40, 0);
    gpio.StopProcPWM();
    gpio.StopLidPWM();
    gpio.StopProcFunPWM();
}

double readLid(TemperatureController &adc, bool oldLidSensor)
{
    return oldLidSensor ? adc.currentTemperatureNCU18XH103() : adc.currentTemperatureNCU18XH103_new();
}

void lidStep(PidController &pid, GpioController &gpio, double setPoint, double celsius)
{
    const double v = pid.computelid(setPoint, celsius);
    std::printf("f_duty_clcle_lid is %.2f\n", v);
    gpio.procLidPWM(LidPeriod, lidDuty(v));
}

void heatSinkStep(TemperatureController &adc, PidController &pid, GpioController &gpio, double setPoint, bool oldFan)
{
    const double celsius = adc.currentTemperatureNTCALVG03();
    qCDebug(lcService) << "Heat Sink tempera is ~~~~~~~~~~~~~~~~~~" << celsius;
    const double w = pid.compuHeatSink(setPoint, celsius);
    std::printf("f_duty_clcle_HeatSin is %.2f\n", w);
    gpio.procFunPWM(FanPeriod, fanDuty(w, oldFan));
}

} // namespace ThermalSteps
