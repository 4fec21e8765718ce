#pragma once

// The KS103J2 block thermistor's resistance table: row i holds {20.00 + 0.05 * i degrees Celsius, ohm}, from
// 20.00 to 135.00 degrees, resistances falling strictly from row to row.
constexpr int KS103J2_rows = 2301;
extern const double KS103J2_info[KS103J2_rows][2];
