#include "SimSensors.h"

#include "instrument/KS103J2_info.h"
#include "instrument/ThermistorConversions.h"

#include <cmath>

namespace SimSensors {
namespace {
constexpr double FullScale = 16777216.0;
constexpr int LargestCode = 8388607;

// The ratio at which a Steinhart-Hart curve gives the temperature. The curve falls with the ratio over the whole
// range the readers accept, so bisection on ln r finds it; the ends of the range stand for colder or warmer.
double solveRatio(double (*fromRatio)(double), double low, double high, double celsius)
{
    double a = std::log(low), b = std::log(high);
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (a + b);
        if (fromRatio(std::exp(mid)) > celsius)
            a = mid;
        else
            b = mid;
    }
    return std::exp(0.5 * (a + b));
}

// The table's resistance at a temperature, interpolated on ln R between its rows; outside the table the nearest
// row's slope carries on.
double tableResistance(double celsius)
{
    double pos = (celsius - KS103J2_info[0][0]) / 0.05;
    int row = int(std::floor(pos));
    row = row < 0 ? 0 : (row > KS103J2_rows - 2 ? KS103J2_rows - 2 : row);
    const double f = pos - row;
    const double a = std::log(KS103J2_info[row][1]), b = std::log(KS103J2_info[row + 1][1]);
    return std::exp(a + (b - a) * f);
}

double betaResistance(double reference, double beta, double celsius)
{
    return reference * std::exp(beta * (1.0 / (celsius + 273.15) - 1.0 / 298.15));
}

double pullUp(Sensor sensor)
{
    switch (sensor) {
    case BlockSc30:
    case LidNcu18xh103New:
    case SinkNtcalvg03:
        return 100000.0;
    case BlockSc30F:
    case BlockKs103j2:
        return 56000.0;
    case LidNcu18xh103:
        return 53000.0;
    }
    return 100000.0;
}
} // namespace

Sensor blockSensor(int sensorVer)
{
    return sensorVer == 0 ? BlockSc30 : sensorVer == 1 ? BlockSc30F : BlockKs103j2;
}

Sensor lidSensor(int lidSensorVer) { return lidSensorVer == 0 ? LidNcu18xh103 : LidNcu18xh103New; }

int inputOf(Sensor sensor)
{
    switch (sensor) {
    case BlockSc30:
    case BlockSc30F:
    case BlockKs103j2:
        return 2;
    case LidNcu18xh103:
        return 5;
    case LidNcu18xh103New:
        return 4;
    case SinkNtcalvg03:
        return 3;
    }
    return 2;
}

double resistance(Sensor sensor, double celsius)
{
    switch (sensor) {
    case BlockSc30:
        return 50000.0 * solveRatio(ThermistorConversions::sc30FromRatio, 0.01381, 85.73, celsius);
    case BlockSc30F:
        return 10000.0 * solveRatio(ThermistorConversions::sc30fFromRatio, 0.01872, 68.6, celsius);
    case BlockKs103j2:
        return tableResistance(celsius);
    case LidNcu18xh103:
        return betaResistance(10000.0, 3434.0, celsius);
    case LidNcu18xh103New:
    case SinkNtcalvg03:
        return betaResistance(47000.0, 3740.0, celsius);
    }
    return 0;
}

SimulatedAdc::Reading reading(Sensor sensor, double celsius)
{
    const double r = resistance(sensor, celsius);
    if (!(r < pullUp(sensor)))
        return SimulatedAdc::Reading::over();
    // The reader computes R = pull-up / (2^24 / code - 1).
    const double code = FullScale / (pullUp(sensor) / r + 1.0);
    const long long rounded = std::llround(code);
    if (rounded > LargestCode)
        return SimulatedAdc::Reading::over();
    return SimulatedAdc::Reading::of(rounded < 1 ? 1 : int(rounded));
}
} // namespace SimSensors
