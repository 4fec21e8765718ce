/*
 * Turns ADC codes from thermistor dividers into degrees Celsius. Each sensor function screens its
 * code, resistance() recovers the ohms, and a Steinhart-Hart curve, a beta formula or a table
 * gives the temperature. Failures come back as special values, which outsideMeasurableRange()
 * recognises by sensor kind.
 */
#include "ThermistorConversions.h"

#include "KS103J2_info.h"
#include "instrument/Logging.h"

#include <QDebug>
#include <cmath>

namespace ThermistorConversions {
namespace {
constexpr double FullScale = 16777216.0;

struct CoefficientSet
{
    double low;        // exclusive, but for the coldest set
    double high;       // inclusive
    double a, b, c, d;
};

// Rows from the coldest range to the hottest; a ratio on a bound takes the warmer range.
const CoefficientSet Sc30Sets[4] = {
    {3.5223, 85.73, 0.003353795, 0.00024096581, 2.2453225e-06, 1.1817106e-07},
    {0.3362, 3.5223, 0.0033540142, 0.00024060636, 2.4402986e-06, 8.0075806e-08},
    {0.05619, 0.3362, 0.0033541651, 0.000240879966, 2.574249e-06, 8.874597e-08},
    {0.01381, 0.05619, 0.0033357228, 0.0002250294, -1.9455944e-06, -3.4181652e-07},
};

const CoefficientSet Sc30fSets[4] = {
    {3.274, 68.6, 0.0033538646, 0.0002565409, 1.9243889e-06, 1.0969244e-07},
    {0.36036, 3.274, 0.0033540154, 0.00025627725, 2.082921e-06, 7.3003206e-08},
    {0.06831, 0.36036, 0.0033539264, 0.00025609446, 1.9621987e-06, 4.604593e-08},
    {0.01872, 0.06831, 0.003336862, 0.00024057263, -2.6687093e-06, -4.0719355e-07},
};

double steinhartHart(const CoefficientSet (&sets)[4], double r)
{
    for (int i = 0; i < 4; ++i) {
        const CoefficientSet &s = sets[i];
        // Only the last row, the hottest, includes its low bound, since no warmer row follows to
        // take it. A negative or not-a-number ratio fits no row, so the logarithm below never sees
        // it.
        const bool inside = r <= s.high && (i == 3 ? r >= s.low : r > s.low);
        if (!inside)
            continue;
        const double x = std::log(r);
        // With the Sc30 rows a ratio of 1 falls in the second set; x is 0, so the result is 1 /
        // 0.0033540142 - 273.15, about 25 deg C.
        return 1.0 / (s.a + s.b * x + s.c * x * x + s.d * x * x * x) - 273.15;
    }
    qCDebug(lcInstrument, "abcd calculate error !\n");
    return SteinhartHartOutOfRange;
}

double beta(double ohm, double reference, double b)
{
    // At the reference resistance the logarithm is 0 and the result is 25 deg C (298.15 K).
    return 1.0 / (std::log(ohm / reference) / b + 1.0 / 298.15) - 273.15;
}

// The lid sensors read the code as unsigned, and a negative code (above 2^24 so read) as 8192.
double lidCode(int code)
{
    const quint32 u = quint32(code);
    return u > 16777216u ? 8192.0 : double(u);
}
} // namespace

// The code's share of full scale is R / (R + pullUp), solved here for R: half scale, 8388608,
// gives R = pullUp. Callers screen out code 0 first.
double resistance(double pullUp, double code) { return pullUp / (FullScale / code - 1.0); }

double sc30FromRatio(double ratio) { return steinhartHart(Sc30Sets, ratio); }

double sc30fFromRatio(double ratio) { return steinhartHart(Sc30fSets, ratio); }

double ks103j2FromResistance(double ohm)
{
    for (int i = 0; i < KS103J2_rows; ++i)
        if (KS103J2_info[i][1] <= ohm)
            return KS103J2_info[i][0];
    return BelowTable;
}

double sc30(int code)
{
    if (code == 0)
        return FailedReading;
    return sc30FromRatio(resistance(100000.0, code) / 50000.0);
}

double sc30f(int code)
{
    if (code == 0)
        return FailedReading;
    return sc30fFromRatio(resistance(56000.0, code) / 10000.0);
}

double ks103j2(int code)
{
    if (code == 0)
        return FailedReading;
    return ks103j2FromResistance(resistance(56000.0, code));
}

double ncu18xh103(int code)
{
    const double c = lidCode(code);
    if (c == 0)
        return FailedReading;
    return beta(resistance(53000.0, c), 10000.0, 3434.0);
}

double ncu18xh103New(int code)
{
    const double c = lidCode(code);
    if (c == 0)
        return FailedReading;
    return beta(resistance(100000.0, c), 47000.0, 3740.0);
}

double ntcalvg03(int code)
{
    if (code == 0)
        return FailedReading;
    // Without lidCode() a negative code becomes a share above 1, hence a negative resistance whose
    // logarithm is not a number.
    return beta(resistance(100000.0, double(quint32(code))), 47000.0, 3740.0);
}

Sensor blockSensor(int sensorVer)
{
    return sensorVer == 0 ? Sensor::Sc30 : sensorVer == 1 ? Sensor::Sc30f : Sensor::Ks103j2;
}

Sensor lidSensor(int lidSensorVer) { return lidSensorVer == 0 ? Sensor::Ncu18xh103 : Sensor::Ncu18xh103New; }

bool outsideMeasurableRange(Sensor sensor, double celsius)
{
    // Not-a-number must be tested first, because it compares false with every limit below; 20000
    // lies just under FailedReading.
    if (std::isnan(celsius) || celsius > 20000.0)
        return true;
    switch (sensor) {
    case Sensor::Sc30:
    case Sensor::Sc30f:
        return celsius == SteinhartHartOutOfRange;
    case Sensor::Ks103j2:
        return celsius == BelowTable;
    case Sensor::Ncu18xh103:
    case Sensor::Ncu18xh103New:
        break;
    }
    return celsius < LidColdest || celsius > LidHottest;
}

} // namespace ThermistorConversions
