#pragma once

// The arithmetic of the six temperature readers: pure functions of an ADC code (as the temperature read returns
// it) or of a resistance, so the maths can be checked without the converter. Special results: 20001.0 for code
// 0 (all six), 120.0 for a Steinhart-Hart ratio outside its curve, 0.0 below the KS103J2 table.
namespace ThermistorConversions {

constexpr double FailedReading = 20001.0;
constexpr double SteinhartHartOutOfRange = 120.0;
constexpr double BelowTable = 0.0;

// The thermistor's resistance in a divider with the given pull-up, from the code of its share.
double resistance(double pullUp, double code);

// Steinhart-Hart on r = R / reference resistance, with the four coefficient sets of each block sensor.
double sc30FromRatio(double ratio);
double sc30fFromRatio(double ratio);
// The first row of the KS103J2 table whose resistance is at most r, or 0.0.
double ks103j2FromResistance(double ohm);

double sc30(int code);
double sc30f(int code);
double ks103j2(int code);
double ncu18xh103(int code);
double ncu18xh103New(int code);
double ntcalvg03(int code);

// The block sensors ("SensorVer/Ver": 0, 1, any other) and the lid sensors ("LidSensorVer/Ver": 0, any other).
enum class Sensor { Sc30, Sc30f, Ks103j2, Ncu18xh103, Ncu18xh103New };
Sensor blockSensor(int sensorVer);
Sensor lidSensor(int lidSensorVer);

// The lid thermistors' measurable range, deg C: beyond anything the lid heater reaches or the parts are made for.
constexpr double LidColdest = -40.0;
constexpr double LidHottest = 150.0;

// True for a reading that no connected thermistor in its range gives, which is what an open or shorted sensor of
// the kind reads through its conversion: the failure value (code 0) and not-a-number (a negative code of the
// heat sink's kind); for the Steinhart-Hart kinds the out-of-range value 120.0 (an open sensor's over-range code
// and a shorted one's near-zero code both leave the coefficient ranges); for the KS103J2 the 0.0 below the
// table (likewise); for the beta kinds anything outside LidColdest..LidHottest (an open sensor reads about
// 2,700 deg C, a negative code 344 or 386 deg C, a shorted one thousands of degrees either way).
bool outsideMeasurableRange(Sensor sensor, double celsius);

} // namespace ThermistorConversions
