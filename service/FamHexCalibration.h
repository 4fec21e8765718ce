#pragma once

#include <QDate>
#include <QList>
#include <QTime>
#include <QVector>

// The gain calibration of the sixteen optical curves from a stored run, and the rescaling of stored analysed curves
// by the gain factors, apart from the screen that starts them. The database parts run on the calling thread's
// connection under the process-wide database lock (DbConnection); the arithmetic touches nothing.
namespace FamHexCalibration {

constexpr int CurveCount = 16;
// An analysed curve takes part only when its 40th value lies above this: below it there is no amplification
// worth matching.
constexpr double EndThreshold = 100;

// One finished row of a run: its curve index (-1 when the column holds no number) and the 40th value of its
// analysed curve.
struct CurveEnd
{
    int index = -1;
    double value = 0;
};

// The rows of the run stored at date and time whose isDone is not 0, in ascending key order. *ok is false when the
// selection failed (no rows then).
QList<CurveEnd> runEnds(const QDate &date, const QTime &time, bool *ok);

struct Calculation
{
    int taken = 0;            // rows that took part
    double mean = 0;          // their mean end value, FAM and HEX together
    QList<CurveEnd> factors;  // per row taken, in row order: the curve index and mean / end value
};

// Takes every row that ends above the threshold and whose curve index is 0..15 (a row naming another index would
// make the caller write a setting of a curve that does not exist; it is left out, with a debug line). A later row
// of the same index comes later in the list, so applying the list in order lets it win.
Calculation computeFactors(const QList<CurveEnd> &ends);

// Multiplies the 40 analysed values of every finished row by the gain factor of its curve index (factors holds
// the sixteen), each product kept to six significant digits; the curve before analysis, the Ct and the result stay.
// All rows are rewritten in one transaction: when one update fails, every row keeps its old values and the result is
// false. Not idempotent: a second call multiplies again. Rows whose curve index is not 0..15 are left as they are.
bool rescaleStoredCurves(const QVector<double> &factors);

} // namespace FamHexCalibration
