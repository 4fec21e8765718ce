#pragma once

#include "CurveCorrection.h"
#include "Pcrlist.h"
#include "ScurveFitter.h"

#include <functional>
#include <vector>

// The analysis of one run at its fortieth reading: per used curve the crosstalk and gain corrections, the
// screening tests and fits of ScurveFitter, the Ct refinement, the acceptance rules and the verdict. It knows
// nothing of widgets, settings or the database: the run hands it the lists, records and coefficients and stores
// the rows it reports. Runs synchronously in the caller's thread.

// The coefficients the analysis corrects with, handed to it before its first curve: it reads no settings of its
// own while it runs.
struct AnalysisCoefficients
{
    double crosstalk[16];   // coefficient of curve index 0..15
    double gain[16];        // gain factor of curve index 0..15
    int testMode = 0;       // non-zero: crosstalk test mode, gain 1
    AnalysisCoefficients()
    {
        for (double &k : crosstalk)
            k = 0.02;
        for (double &g : gain)
            g = 1.0;
    }
    // The instrument's stored coefficients, read once (a getter may store a missing key's default).
    static AnalysisCoefficients stored();
};

// What the analysis found for one curve index: the row's content apart from the record's own fields.
struct CurveRow
{
    // Kept inside the row so that they cannot clash with the sample records' own names.
    enum Channel { CHANNEL_FAM = 1, CHANNEL_HEX = 2 };
    enum Verdict { RESULT_POSITIVE = 0, RESULT_NEGATIVE = 1 };

    int index = 0;         // curve index 0..15
    int channel = 0;       // CHANNEL_FAM or CHANNEL_HEX
    int panel = 0;         // the row's panel: a dual panel's component, else the well's panel
    int before[CurveCorrection::Cycles] = {};    // the working curve before any correction
    double ct = 0;         // 0 withdrawn or none, 41 not amplified, else the Ct
    int result = RESULT_NEGATIVE;
    int analysed[CurveCorrection::Cycles] = {};  // after the fit and the minimum subtraction
    double P = 0;          // peak curvature of the last fit
    double L = 0;          // R² of the logistic of the last fit
    double S = 0;          // sum of the two segment R² of the two-line test
};

class CurveAnalysis
{
public:
    static constexpr int Curves = 16;
    // Curve indices in the order of analysis: each well from 8 down to 1, HEX before FAM.
    static const int VisitOrder[Curves];

    // workLists, copyLists: 16 lists each, read and changed in place; panels: the panel of each record.
    CurveAnalysis(Pcrlist &lists, List *workLists, List *copyLists, const int *panels,
                  const AnalysisCoefficients &coefficients);

    // Called after the gain correction of a curve, with the working lists holding the corrected values.
    std::function<void(int index)> onGainCorrected;
    // Called when a curve's row is ready, in the order of analysis.
    std::function<void(const CurveRow &row)> onRowReady;

    // Whether the curve index gives a row when its record holds the panel, and the row's panel (a dual panel's
    // component) when it does; how many rows the records' panels give at the most (a curve cut short gives none).
    static bool givesRow(int index, int panel, int *rowPanel = nullptr);
    static int rowsOf(const int *panels);

    // Analyses every used curve; returns the rows in the order of analysis.
    std::vector<CurveRow> run();

    // The steps after the corrections, each on its own inputs. analyseCurve fills v with the fitted curve (or
    // zeros) and returns the Ct after refinement; aux receives P, L and the segment R² values.
    static double analyseCurve(int v[CurveCorrection::Cycles], Auxiliary_analysis_t &aux);
    // The fit chain of mode 0 and, after a Ct of 0, mode 1; works on any fitter with LM, m_bestR2 and
    // m_peakCurvature.
    template <class Fitter>
    static double runFits(Fitter &fitter, double *out, Auxiliary_analysis_t &aux);
    // The fitter's input: cycle numbers 1..40 and the curve with its first ten values set to v[10].
    static void fitterInput(const int v[CurveCorrection::Cycles], double x[CurveCorrection::Cycles],
                            double y[CurveCorrection::Cycles]);
    // A fitted Ct moves to where the fitted curve out first rises 40 above its first value; without such a
    // point, and for 0 and 41, it stays.
    static double refineCt(const double out[CurveCorrection::Cycles], double ct);
    // The acceptance rules on a refined Ct; m is the curve before correction.
    static double acceptCt(double ct, double P, double L, double S, const double m[CurveCorrection::Cycles]);
    static int verdict(double ct);

private:
    bool analyseIndex(int i, CurveRow &row);

    Pcrlist &m_lists;
    List *m_work;
    List *m_copy;
    const int *m_panels;
    const AnalysisCoefficients m_coefficients;
};

template <class Fitter>
double CurveAnalysis::runFits(Fitter &fitter, double *out, Auxiliary_analysis_t &aux)
{
    double last = 0;
    double ct = 0;
    for (int mode = 0; mode < 2; ++mode) {
        fitter.LM(mode, 1, out, &last, aux);
        const double p1 = fitter.m_peakCurvature;
        const double r1 = fitter.m_bestR2;
        ct = fitter.LM(mode, 10, out, &last, aux);
        // The fit from index 10 stands only when it beats the one from index 1 in both figures.
        if (fitter.m_bestR2 <= r1 || fitter.m_peakCurvature <= p1)
            ct = fitter.LM(mode, 1, out, &last, aux);
        if (ct != 0)
            break;
    }
    return ct;
}
