#pragma once

#include "Pcrlist.h"

#include <functional>

// The corrections of one curve that the analysis and the per-cycle collection apply. Curve values are 32-bit
// integers; integer steps wrap as the board's 32-bit arithmetic does, and every value computed in double
// precision is written back truncated toward zero (truncatedToInt).

namespace CurveCorrection {

constexpr int Cycles = 40;

// Two's-complement 32-bit sum and difference, defined for every input.
int wrappingAdd(int a, int b);
int wrappingSub(int a, int b);

// Drop filter of one curve at position a (a >= 2): the working curve holds where the raw curve fell over the
// last two steps, else it follows the raw increments. Positions outside either list change nothing.
void dealDropData(Pcrlist &lists, List *work, List *raw, int a);

// Subtracts the smallest of v[0] and v[10..39] from positions 0..39; the early cycles 1..9 may dip below it.
void subtractMinimum(int v[Cycles]);
// The same on the first 40 positions of a list; a list shorter than 40 is left alone.
void findmin(Pcrlist &lists, List *work);

// Crosstalk: when the other curve rises by more than 500 from position 8 to 39, positions 10..39 of v lose
// k x (o[l] - o[9]). Returns whether it corrected; `readCoefficient` is only asked when it does.
// Kept out of line so that its arithmetic is always compiled with this library's strict floating-point flags.
bool correctCrosstalk(int v[Cycles], const int o[Cycles], const std::function<double()> &readCoefficient,
                      const char *traceLine, const char *levelLine);

// Gain: every position becomes v x g.
void correctGain(int v[Cycles], double g);

// Reads positions 0..39 of a list of at least 40 values into v, or writes them back.
void readCurve(Pcrlist &lists, List *list, int v[Cycles]);
void writeCurve(Pcrlist &lists, List *list, const int v[Cycles]);

} // namespace CurveCorrection
