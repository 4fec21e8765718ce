/*
 * Turns the forty readings of each used curve into a result row. run() visits the indices one by
 * one, and analyseIndex corrects, fits and judges a curve, working on a local array between reads
 * and writes of the lists. The lists are shared between the two indices of a well, i and i + 8:
 * the copy list keeps a curve as it was before correction, while the working list is overwritten
 * first with the gain-corrected and then with the analysed values. What one index reads from its
 * partner therefore depends on which was visited first.
 */
#include "CurveAnalysis.h"

#include "core/Common.h"
#include "core/SaturatingCast.h"
#include "measure/Logging.h"

#include <QDebug>
#include <cmath>
#include <cstring>

using namespace CurveCorrection;

// Index i + 8 comes directly before i. Reordering changes results, because a visit rewrites the
// working list that the partner index may read.
const int CurveAnalysis::VisitOrder[Curves] = {15, 7, 14, 6, 13, 5, 12, 4, 11, 3, 10, 2, 9, 1, 8, 0};

CurveAnalysis::CurveAnalysis(Pcrlist &lists, List *workLists, List *copyLists, const int *panels,
                             const AnalysisCoefficients &coefficients)
    : m_lists(lists), m_work(workLists), m_copy(copyLists), m_panels(panels), m_coefficients(coefficients)
{
}

std::vector<CurveRow> CurveAnalysis::run()
{
    std::vector<CurveRow> rows;
    for (int i : VisitOrder) {
        CurveRow row;
        // A curve without a row is left out of both the vector and the callback; the remaining
        // curves still run.
        if (!analyseIndex(i, row))
            continue;
        rows.push_back(row);
        if (onRowReady)
            onRowReady(row);
    }
    return rows;
}

bool CurveAnalysis::givesRow(int index, int panel, int *rowPanel)
{
    // 705 also stands in the dual-panel table (its closing row), so it is tested first.
    const PanelType well = static_cast<PanelType>(panel);
    if (well == PANEL_NONE)
        return false;
    PanelType fam;
    PanelType hex;
    const bool fam0 = index < 8;
    int own = well;
    // With a dual panel, index 3 takes the FAM component and index 11 the HEX one. With a single
    // panel, index 3 takes the well's panel and index 11 gives no row.
    if (Common::isTwoChannelPanel(well, fam, hex))
        own = fam0 ? fam : hex;
    else if (!fam0)
        return false;
    if (rowPanel)
        *rowPanel = own;
    return true;
}

int CurveAnalysis::rowsOf(const int *panels)
{
    int rows = 0;
    for (int i = 0; i < Curves; ++i)
        rows += givesRow(i, panels[i]) ? 1 : 0;
    return rows;
}

bool CurveAnalysis::analyseIndex(int i, CurveRow &row)
{
    auto longEnough = [this, i](List *list) {
        if (m_lists.list_size(list) >= Cycles)
            return true;
        qCCritical(lcMeasure) << "ERR: curve" << i << "has" << m_lists.list_size(list) << "values, fewer than" << Cycles
                    << "; no row";
        return false;
    };
    if (!longEnough(&m_work[i]) || !longEnough(&m_copy[i]))
        return false;

    int v[Cycles];
    readCurve(m_lists, &m_work[i], v);
    // The copy is filled before givesRow can reject the curve, since the partner index may need
    // these uncorrected values even when this one gives no row.
    writeCurve(m_lists, &m_copy[i], v);

    if (!givesRow(i, m_panels[i], &row.panel))
        return false;
    const bool fam0 = i < 8;
    row.index = i;
    row.channel = fam0 ? CurveRow::CHANNEL_FAM : CurveRow::CHANNEL_HEX;
    std::memcpy(row.before, v, sizeof v);

    // The other channel of the well; a FAM-component check needs a HEX partner, which only indices 0..7 have.
    const bool hexCheck = Common::isHexChannelPanel(static_cast<PanelType>(row.panel));
    const bool famCheck = fam0 && Common::isFamChannelPanel(static_cast<PanelType>(row.panel));
    // Index 11 reads working list 3, still uncorrected because 3 is visited later; index 3 reads
    // copy 11, because working list 11 may already hold the analysed curve.
    List *hexOther = hexCheck ? (fam0 ? &m_copy[i + 8] : &m_work[i - 8]) : nullptr;
    List *famOther = famCheck ? &m_work[i + 8] : nullptr;
    // A partner that is too short drops the whole row rather than just the correction. The working
    // list has not been changed at this point.
    if ((hexOther && !longEnough(hexOther)) || (famOther && !longEnough(famOther)))
        return false;

    int other[Cycles];
    if (hexOther) {
        readCurve(m_lists, hexOther, other);
        correctCrosstalk(v, other, [this, i] { return m_coefficients.crosstalk[i]; }, "delete cross2", "level 2 is");
    }
    if (famOther) {
        readCurve(m_lists, famOther, other);
        correctCrosstalk(v, other, [this, i] { return m_coefficients.crosstalk[i]; }, "delete cross1", "level 1 is");
    }
    const double g = m_coefficients.testMode != 0 ? 1.0 : m_coefficients.gain[i];
    correctGain(v, g);
    // The list must be written before the callback, whose handler is promised the corrected values
    // there.
    writeCurve(m_lists, &m_work[i], v);
    if (onGainCorrected)
        onGainCorrected(i);

    Auxiliary_analysis_t aux;
    double ct = analyseCurve(v, aux);
    // The acceptance rules judge the uncorrected readings, as analyseCurve has overwritten v by
    // now.
    double m[Cycles];
    for (int j = 0; j < Cycles; ++j)
        m[j] = row.before[j];
    row.P = aux.peakCurvature;
    row.L = aux.r2Logistic;
    row.S = aux.r2Segment1 + aux.r2Segment2;
    ct = acceptCt(ct, row.P, row.L, row.S, m);

    row.result = verdict(ct);
    // A withdrawn Ct also clears the curve, so the row shows a flat line of zeros.
    if (ct < 0.1) {
        std::memset(v, 0, sizeof v);
        ct = 0;
    }
    row.ct = ct;
    subtractMinimum(v);
    std::memcpy(row.analysed, v, sizeof v);
    writeCurve(m_lists, &m_work[i], v);
    return true;
}

double CurveAnalysis::analyseCurve(int v[Cycles], Auxiliary_analysis_t &aux)
{
    double x[Cycles];
    double y[Cycles];
    fitterInput(v, x, y);
    ScurveFitter fitter(x, y);
    double out[Cycles] = {};
    double ct;
    bool fitted = false;
    // The screening tests run in this order after fix_abnorm, and the first that applies decides:
    // 0 for no usable Ct, 41 for no amplification. Only a curve that passes them all is fitted.
    fitter.fix_abnorm();
    if (fitter.if_sudden_change())
        ct = 0;
    else if (fitter.if_negative())
        ct = 41;
    else if (fitter.if_below3_diff_y())
        ct = 0;
    else if (fitter.if_below2_diff2_y())
        ct = 0;
    else if (fitter.two_linear_regression())
        ct = 41;
    else {
        // Taken only here, after two_linear_regression has run on this curve.
        aux.r2Segment1 = fitter.m_r2Segment1;
        aux.r2Segment2 = fitter.m_r2Segment2;
        ct = runFits(fitter, out, aux);
        fitted = ct != 0;
    }
    for (int j = 0; j < Cycles; ++j)
        v[j] = fitted ? truncatedToInt(out[j]) : 0;
    return refineCt(out, ct);
}

void CurveAnalysis::fitterInput(const int v[Cycles], double x[Cycles], double y[Cycles])
{
    // Only the fitter sees the flattened start; the working curve keeps its first ten cycles.
    for (int j = 0; j < Cycles; ++j) {
        x[j] = j + 1.0;
        y[j] = j < 10 ? v[10] : v[j];
    }
}

double CurveAnalysis::refineCt(const double out[Cycles], double ct)
{
    if (ct > 0 && ct <= 40)
        return Common::getCtVaule(out, ct, 40);
    return ct;
}

// The rules either keep the Ct or withdraw it to 0; they never move it. A 41 can be withdrawn too.
double CurveAnalysis::acceptCt(double ct, double P, double L, double S, const double m[Cycles])
{
    const double amp = m[39] - m[0];
    if (P < 10)
        return 0;
    if (P < 17 && ct < 10)
        return 0;
    if (amp < 120)
        ct = 0;
    // The smaller the rise, the later the Ct must be to escape suspicion. A rise of 600 with Ct 24
    // is suspect (below 650 and 25) and needs L of at least 0.993; with Ct 26 it is not.
    const bool suspect = (amp < 350 && ct < 32) || (amp < 500 && ct < 29) || (amp < 650 && ct < 25)
                         || (amp < 800 && ct < 15) || (amp < 1000 && ct < 10);
    if (suspect && (L < 0.993 || (S > 1.9 && P < 17)))
        return 0;
    // Beyond this point amp is at least 120, so the division by m[39] - m[0] below cannot be by
    // zero.
    if (ct == 0 || ct == 41)
        return ct;

    // Shape of the raw curve from cycle 10 on: long flat stretches and plateaus mid-rise are not amplification.
    double prev = m[0];
    int nFlat = 0;
    int nMid = 0;
    int nPlateau = 0;
    for (int j = 9; j <= 37; ++j) {
        if (!(std::fabs(m[j] - m[j + 1]) < 1.0e-8))
            continue;
        ++nFlat;
        const double r = (m[j + 1] - m[0]) / (m[39] - m[0]);
        // prev is the level of the last counted plateau. If m runs from 1000 to 2000 and stays at
        // 1500 for five readings, the first flat step counts a plateau and the next three raise
        // nMid to 3, which withdraws the Ct.
        if (std::fabs(prev - m[j + 1]) < 1.0e-8) {
            if (0.3 < r && r < 0.7)
                ++nMid;
        } else if ((0.2 < r && r < 0.8) || r == 1.0) {
            prev = m[j + 1];
            ++nPlateau;
        }
    }
    // The loop covers 29 steps and stops before the last one, from 38 to 39, which is tested here.
    if (nFlat > 24 && std::fabs(m[39] - m[38]) < 1.0e-8)
        return 0;
    if (nMid > 2)
        return 0;
    if (nPlateau > 0) {
        if (L < 0.9945)
            return 0;
    } else if (S > 1.9 && P < 17) {
        return 0;
    }
    return ct;
}

int CurveAnalysis::verdict(double ct)
{
    // Both limits are exclusive, so 5 and 35 are negative, as are 0 and 41.
    return (ct > 5 && ct < 35) ? CurveRow::RESULT_POSITIVE : CurveRow::RESULT_NEGATIVE;
}
