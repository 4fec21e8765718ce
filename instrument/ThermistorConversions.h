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

} // namespace ThermistorConversions
