#include "ScurveFitter.h"

#include "core/SaturatingCast.h"

#include <sleef.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr int kMaxIterations = 500;
constexpr double kStartDamping = 1.0e9;
constexpr double kSingular = 1.0e-9;

// The fit's powers and logarithms. The C library's differ in their last bits from one processor to another (it
// picks a variant by the processor: with fused multiply-add or without, x86 or ARM), and P and L, which gate the
// verdict, inherit those bits. SLEEF's functions without fused multiply-add give the same bits everywhere, within
// 1 ulp of the true value: the plain C scalar ones here, and on x86-64 the SSE2 ones (which every x86-64 processor
// has; the same operations two values at a time, bit for bit the scalar results) for the fit's arrays.
inline double power(double x, double y) { return Sleef_powd1_u10purec(x, y); }
inline double logarithm(double x) { return Sleef_logd1_u10purec(x); }
inline double exponential(double x) { return Sleef_expd1_u10purec(x); }

// out[i] = logarithm(x[i]) for i from 0 to n - 1.
inline void logarithms(const double *x, double *out, int n)
{
    int i = 0;
#if defined(__x86_64__) && defined(__SSE2__)
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(out + i, Sleef_logd2_u10sse2(_mm_loadu_pd(x + i)));
#endif
    for (; i < n; ++i)
        out[i] = logarithm(x[i]);
}

// The powers of the model, (x / C)^y, are taken as exp(y · (log x − log C)): the logarithms of the cycle numbers and
// of the Ct grid are worked out once, so each power costs one exponential, a fraction of a general power's time.
// That is the same function within a few units of the last place, which moves the last bits of a fit's figures and
// none of its Ct, verdicts or curves. Only for a positive, finite C and a finite y: elsewhere the quotient's
// logarithm is no number while the power may be one (a negative quotient to a whole power, a power 0 of 0), and
// the general power is taken as before.
inline bool byLogarithms(double C, double y) { return C > 0 && std::isfinite(C) && std::isfinite(y); }

// out[i] = (x[i] / C)^y for i from 0 to n - 1, logX[i] being logarithm(x[i]).
inline void powers(const double *x, const double *logX, double C, double y, double *out, int n)
{
    if (!byLogarithms(C, y)) {
        for (int i = 0; i < n; ++i)
            out[i] = power(x[i] / C, y);
        return;
    }
    const double logC = logarithm(C);
    for (int i = 0; i < n; ++i)
        out[i] = y * (logX[i] - logC);
    int i = 0;
#if defined(__x86_64__) && defined(__SSE2__)
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(out + i, Sleef_expd2_u10sse2(_mm_loadu_pd(out + i)));
#endif
    for (; i < n; ++i)
        out[i] = exponential(out[i]);
}

// One such power for any x.
inline double powerOf(double x, double C, double y)
{
    double logX = logarithm(x), out;
    powers(&x, &logX, C, y, &out, 1);
    return out;
}

// out[i] = log(x[i] / C), as the powers take it.
inline void logQuotients(const double *x, const double *logX, double C, double *out, int n)
{
    if (byLogarithms(C, 0)) {
        const double logC = logarithm(C);
        for (int i = 0; i < n; ++i)
            out[i] = logX[i] - logC;
        return;
    }
    double u[ScurveFitter::GridPoints];
    for (int i = 0; i < n; ++i)
        u[i] = x[i] / C;
    logarithms(u, out, n);
}

// The logarithms of the cycle numbers 1 to 40 and of the Ct grid points, worked out once.
struct Logarithms
{
    double cycles[ScurveFitter::N];
    double grid[ScurveFitter::GridPoints];
    double gridPoints[ScurveFitter::GridPoints];
    Logarithms()
    {
        double x[ScurveFitter::N];
        for (int i = 0; i < ScurveFitter::N; ++i)
            x[i] = i + 1.0;
        logarithms(x, cycles, ScurveFitter::N);
        // Each grid point from its own product: adding 0.1 repeatedly would miss cycles.
        for (int n = 0; n < ScurveFitter::GridPoints; ++n)
            gridPoints[n] = 1.0 + 0.1 * n;
        logarithms(gridPoints, grid, ScurveFitter::GridPoints);
    }
};
const Logarithms &logs()
{
    static const Logarithms table;
    return table;
}

// The minor of an n x n matrix without the given row and column.
void minorOf(double (*a)[4], int n, int row, int column, double (*out)[4])
{
    for (int i = 0, oi = 0; i < n; ++i) {
        if (i == row)
            continue;
        for (int j = 0, oj = 0; j < n; ++j) {
            if (j == column)
                continue;
            out[oi][oj++] = a[i][j];
        }
        ++oi;
    }
}

// The 4 x 4 case of the cofactor expansion, unrolled: the same products and sums in the same order as the
// general recursion (including its start from 0.0, which decides the sign of a zero result), without copying
// minors. The fit inverts one such matrix per iteration, so this is where its time goes.
inline double det2(double (*a)[4], int r0, int r1, int c0, int c1)
{
    double sum = 0;
    sum += a[r0][c0] * a[r1][c1];
    sum += -a[r0][c1] * a[r1][c0];
    return sum;
}

inline double det3(double (*a)[4], const int r[3], const int c[3])
{
    double sum = 0;
    sum += a[r[0]][c[0]] * det2(a, r[1], r[2], c[1], c[2]);
    sum += -a[r[0]][c[1]] * det2(a, r[1], r[2], c[0], c[2]);
    sum += a[r[0]][c[2]] * det2(a, r[1], r[2], c[0], c[1]);
    return sum;
}

// The three indices of 0..3 other than `skip`, in order.
constexpr int kOthers[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};

inline double det4(double (*a)[4])
{
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
        const double signedEntry = (j % 2 == 0) ? a[0][j] : -a[0][j];
        sum += signedEntry * det3(a, kOthers[0], kOthers[j]);
    }
    return sum;
}

// The determinant as det4 gives it, from the minors of the first row already at hand.
inline double det4FromFirstRowMinors(double (*a)[4], const double minors[4])
{
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
        const double signedEntry = (j % 2 == 0) ? a[0][j] : -a[0][j];
        sum += signedEntry * minors[j];
    }
    return sum;
}
} // namespace

ScurveFitter::ScurveFitter(double *x, double *y)
{
    std::memcpy(m_x, x, sizeof m_x);
    for (int i = 0; i < N; ++i)
        m_x[i] = i + 1.0;
    std::memcpy(m_y, y, sizeof m_y);
}

bool ScurveFitter::beats(double candidate, double best)
{
    if (std::isnan(candidate))
        return false;
    return std::isnan(best) || candidate > best;
}

void ScurveFitter::fix_abnorm()
{
    if (m_y[38] == 0)
        m_y[38] = m_y[37];
    if (m_y[39] == 0)
        m_y[39] = m_y[38];
}

bool ScurveFitter::if_sudden_change()
{
    long long largest = 0;
    for (int i = 0; i < N - 1; ++i) {
        const long long step = std::llabs(static_cast<long long>(truncatedToInt(m_y[i + 1] - m_y[i])));
        if (i == 0 || step > largest)
            largest = step;
    }
    return largest > 10000;
}

int ScurveFitter::if_negative()
{
    const double lowest = Min(m_y, N);
    linear_regression(m_x, m_y, N);
    if (m_y[39] - lowest < 100)
        return 1;
    const double mean = Mean(m_y, N);
    double sse = 0;
    double sst = 0;
    for (int i = 0; i < N; ++i) {
        const double e = m_slope * m_x[i] + m_intercept - m_y[i];
        sse += e * e;
        const double d = m_y[i] - mean;
        sst += d * d;
    }
    const double r2 = 1.0 - sse / sst;
    return ((r2 > 0.95 && m_slope < 10) || r2 > 0.999) ? 1 : 0;
}

int ScurveFitter::if_below3_diff_y()
{
    for (int i = 0; i < 39; ++i) {
        m_diff[i] = m_y[i + 1] - m_y[i];
        m_diffFlag[i] = 0;
    }
    for (int j = 4; j <= 36; ++j) {
        if (m_diff[j] > 0 && m_diff[j + 1] > 0 && m_diff[j + 2] > 0)
            m_diffFlag[j] = m_diffFlag[j + 1] = m_diffFlag[j + 2] = 1;
    }
    auto count = [this] {
        int sum = 0;
        for (int flag : m_diffFlag)
            sum += flag;
        return sum;
    };
    m_diffFlagSum = count();
    if (m_diffFlagSum == 0 && m_diff[37] > 0 && m_diff[38] > 0) {
        m_diffFlag[37] = m_diffFlag[38] = 1;
        m_diffFlagSum = count();
    }
    return m_diffFlagSum == 0 ? 1 : 0;
}

int ScurveFitter::if_below2_diff2_y()
{
    for (int i = 0; i < 38; ++i) {
        m_diff2[i] = m_y[i + 2] - 2 * m_y[i + 1] + m_y[i];
        m_diff2Flag[i] = 0;
    }
    const bool endsFlat = m_diff[37] <= 20 && m_diff[38] <= 20;
    auto above = [this](int j) { return j <= 37 && m_diff2[j] > 0; };
    for (int j = 4; j <= 36; ++j) {
        if (endsFlat) {
            if (above(j))
                m_diff2Flag[j] = 1;
            continue;
        }
        if (above(j) && above(j + 1))
            m_diff2Flag[j] = m_diff2Flag[j + 1] = 1;
        if (above(j) && !above(j + 1) && above(j + 2) && m_diff[j + 2] > m_diff[j])
            m_diff2Flag[j] = m_diff2Flag[j + 2] = 1;
    }
    m_diff2FlagSum = 0;
    for (int flag : m_diff2Flag)
        m_diff2FlagSum += flag;
    bool anySet = m_diff2FlagSum > 0;
    if (m_diff2FlagSum == 0 && m_diff2[37] > 0) {
        m_diff2Flag[37] = 1;
        anySet = true;
    }
    return anySet ? 0 : 1;
}

int ScurveFitter::two_linear_regression()
{
    double bestR2 = 0;
    double bestR1 = 0;
    double bestR2Second = 0;
    double bestSlope2 = 0;
    for (int k = 1; k <= 38; ++k) {
        double sse[2];
        double sst[2];
        double slope2 = 0;
        for (int segment = 0; segment < 2; ++segment) {
            const int from = segment == 0 ? 0 : k;
            const int count = segment == 0 ? k + 1 : N - k;
            linear_regression(m_x + from, m_y + from, count);
            const double mean = Mean(m_y + from, count);
            sse[segment] = 0;
            sst[segment] = 0;
            for (int i = from; i < from + count; ++i) {
                const double e = m_slope * m_x[i] + m_intercept - m_y[i];
                sse[segment] += e * e;
                const double d = m_y[i] - mean;
                sst[segment] += d * d;
            }
            if (segment == 1)
                slope2 = m_slope;
        }
        const double r2 = 1.0 - (sse[0] + sse[1]) / (sst[0] + sst[1]);
        if (k == 1 || beats(r2, bestR2)) {
            bestR2 = r2;
            bestR1 = 1.0 - sse[0] / sst[0];
            bestR2Second = 1.0 - sse[1] / sst[1];
            bestSlope2 = slope2;
        }
    }
    m_r2Segment1 = bestR1;
    m_r2Segment2 = bestR2Second;
    return ((bestR2 > 0.95 && bestSlope2 < 10) || bestR2 > 0.999) ? 1 : 0;
}

double ScurveFitter::model(double x, double A, double B, double C, double D)
{
    return A + B / (1.0 + powerOf(x, C, D));
}

void ScurveFitter::jacobianRow(double x, double B, double C, double D, double row[4])
{
    const double logX = logarithm(x);
    double logU;
    logQuotients(&x, &logX, C, &logU, 1);
    const double uD = powerOf(x, C, D);
    const double den = 1.0 + uD;
    row[0] = 1.0;
    row[1] = 1.0 / den;
    row[2] = B * D * x * powerOf(x, C, D - 1.0) / (C * C * (den * den));
    row[3] = -B * logU * uD / (den * den);
}

double ScurveFitter::curvature(double t, double B, double C, double D)
{
    const double den = 1.0 + powerOf(t, C, D);
    return 2.0 * B * (D * D) * powerOf(t, C, 2.0 * D - 2.0) / (C * C * (den * den * den))
           - B * D * (D - 1.0) * powerOf(t, C, D - 2.0) / (C * C * (den * den));
}

const ScurveFitter::StartFit &ScurveFitter::fitStartIndex(int mode, int s)
{
    StartFit &fit = m_fits[mode][s];
    if (m_fitDone[mode][s])
        return fit;
    m_fitDone[mode][s] = true;

    double *w = m_targets[mode][s];
    for (int i = 0; i < N; ++i)
        w[i] = i > s ? m_y[i] : (mode == 0 ? m_y[s] : m_y[s + 1]);
    // The fit depends on nothing but its target. Held readings and the flattened first cycles make many start
    // indices share one target bit for bit (and mode 1 at s is mode 0 at s + 1), so such a fit is taken over.
    for (int otherMode = 0; otherMode < 2; ++otherMode) {
        for (int other = 0; other < 38; ++other) {
            if (m_fitDone[otherMode][other] && (otherMode != mode || other != s)
                && std::memcmp(m_targets[otherMode][other], w, sizeof(double) * N) == 0) {
                fit = m_fits[otherMode][other];
                return fit;
            }
        }
    }

    double A = w[0];
    double B = 2.0 * (w[39] - w[0]);
    double C = 40.0;
    double D = 1.0;
    double lambda = kStartDamping;
    double inverse[4][4] = {};
    double jt[4][40];
    double r[N];
    double h[4][4];
    double g[4];
    double e = 0;
    bool changed = true;
    // u^D, the model's values and the residuals of the last trial: when it is accepted they are exactly what the
    // Jacobian of the new parameters needs, and the values what LM needs of the fit, so they are kept instead of
    // computed again.
    const double *const logX = logs().cycles;
    double trialUD[N];
    double trialValues[N];
    double trialR[N];
    bool haveTrial = false;
    int iteration = 0;
    for (; iteration < kMaxIterations; ++iteration) {
        if (changed) {
            // The library calls first, each into its own array, then the arithmetic over whole arrays: the same
            // operations on the same numbers per element, but the divisions no longer wait behind each call
            // and the processor can do them several at a time.
            double uD[N];
            double powD1[N];
            double logU[N];
            if (haveTrial)
                std::memcpy(uD, trialUD, sizeof uD);
            else
                powers(m_x, logX, C, D, uD, N);
            powers(m_x, logX, C, D - 1.0, powD1, N);
            logQuotients(m_x, logX, C, logU, N);
            for (int i = 0; i < N; ++i) {
                const double x = m_x[i];
                const double den = 1.0 + uD[i];
                if (!haveTrial) {
                    fit.values[i] = A + B / den;
                    r[i] = w[i] - fit.values[i];
                } else {
                    r[i] = trialR[i];
                }
                jt[0][i] = 1.0;
                jt[1][i] = 1.0 / den;
                jt[2][i] = B * D * x * powD1[i] / (C * C * (den * den));
                jt[3][i] = -B * logU[i] * uD[i] / (den * den);
            }
            // H = JᵀJ as matrix_mut forms it and g = Jᵀr as dot does, products and sums in the same order; the
            // products of H[p][q] and H[q][p] are the same numbers, so each pair is summed once. The fifteen sums
            // (with e = rᵀr) run side by side in one pass: each is still added up from l = 0 to 39 alone, but
            // the processor need not wait for one addition before the next sum's.
            double hs[10] = {};
            double gs[4] = {};
            double es = 0;
            for (int l = 0; l < N; ++l) {
                const double j0 = jt[0][l], j1 = jt[1][l], j2 = jt[2][l], j3 = jt[3][l], rl = r[l];
                hs[0] += j0 * j0;
                hs[1] += j0 * j1;
                hs[2] += j0 * j2;
                hs[3] += j0 * j3;
                hs[4] += j1 * j1;
                hs[5] += j1 * j2;
                hs[6] += j1 * j3;
                hs[7] += j2 * j2;
                hs[8] += j2 * j3;
                hs[9] += j3 * j3;
                gs[0] += j0 * rl;
                gs[1] += j1 * rl;
                gs[2] += j2 * rl;
                gs[3] += j3 * rl;
                es += rl * rl;
            }
            for (int p = 0, k = 0; p < 4; ++p) {
                for (int q = p; q < 4; ++q, ++k)
                    h[p][q] = h[q][p] = hs[k];
                g[p] = gs[p];
            }
            if (iteration == 0)
                e = es;
            changed = false;
            // A NaN in H or g (a power that overflowed in the Jacobian) reaches the determinant and every entry
            // of the inverse whatever the damping, so every later step is NaN and rejected: the parameters stay
            // as they are until the last iteration. That end is taken at once, with the same outcome.
            bool nan = false;
            for (int p = 0; p < 4; ++p) {
                nan = nan || std::isnan(g[p]);
                for (int q = p; q < 4; ++q)
                    nan = nan || std::isnan(h[p][q]);
            }
            if (nan) {
                iteration = kMaxIterations;
                break;
            }
        }
        double damped[4][4];
        for (int p = 0; p < 4; ++p)
            for (int q = 0; q < 4; ++q)
                damped[p][q] = p == q ? h[p][q] + lambda : h[p][q];
        inv(damped, inverse, 4);
        double delta[4];
        for (int p = 0; p < 4; ++p)
            delta[p] = dot(inverse[p], g, 4);
        const double tA = A + delta[0];
        const double tB = B + delta[1];
        const double tC = C + delta[2];
        const double tD = D + delta[3];
        // The model A + B / (1 + (x / C)^D), spelled out to keep its power: the powers, the values, the residuals,
        // then their squares summed from 0 to 39 as ever.
        powers(m_x, logX, tC, tD, trialUD, N);
        for (int i = 0; i < N; ++i) {
            trialValues[i] = tA + tB / (1.0 + trialUD[i]);
            trialR[i] = w[i] - trialValues[i];
        }
        double trial = 0;
        for (int i = 0; i < N; ++i)
            trial += trialR[i] * trialR[i];
        if (trial == e) {
            ++iteration;
            break;
        }
        if (trial < e) {
            A = tA;
            B = tB;
            C = tC;
            D = tD;
            e = trial;
            lambda = lambda / 10;
            changed = true;
            haveTrial = true;
            std::memcpy(fit.values, trialValues, sizeof fit.values);
        } else {
            lambda = lambda * 10;
        }
    }
    fit.A = A;
    fit.B = B;
    fit.C = C;
    fit.D = D;
    fit.error = e;
    fit.iterations = iteration;
    return fit;
}

double ScurveFitter::gridCt(double B, double C, double D, double *peak, double *atCt)
{
    // curvature() over the grid, its powers taken as arrays first: the same operations on the same numbers.
    const Logarithms &table = logs();
    double uD[GridPoints], u2D2[GridPoints], uD2[GridPoints];
    powers(table.gridPoints, table.grid, C, D, uD, GridPoints);
    powers(table.gridPoints, table.grid, C, 2.0 * D - 2.0, u2D2, GridPoints);
    powers(table.gridPoints, table.grid, C, D - 2.0, uD2, GridPoints);
    double curve[GridPoints];
    *peak = 0;
    for (int n = 0; n < GridPoints; ++n) {
        const double den = 1.0 + uD[n];
        curve[n] = 2.0 * B * (D * D) * u2D2[n] / (C * C * (den * den * den))
                   - B * D * (D - 1.0) * uD2[n] / (C * C * (den * den));
        if (curve[n] > *peak)
            *peak = curve[n];
    }
    const double threshold = 0.8 * *peak;
    if (!(threshold > 0))
        return 0;
    for (int n = 0; n < GridPoints; ++n) {
        if (curve[n] >= threshold) {
            *atCt = curve[n];
            return 1.0 + 0.1 * n;
        }
    }
    return 0;
}

ScurveFitter::FitOutcome ScurveFitter::acceptFit(double R, double L, double P, double ct, double B, bool f1, bool f2,
                                                 int diffFlagSum, double rise)
{
    if (R > 0.95 && L > 0.95 && P <= 1000) {
        if (!f1 || !f2)
            return ZerosNotAmplified;
        if (B < 0)
            return ZerosNotAmplified;
        if (ct > 0 && ct <= 5)
            return ZerosNotAmplified;
        if (ct <= 20 && diffFlagSum <= 5)
            return ZerosNoCt;
        if (ct > 5 && ct < 30 && (P < 5 || rise < 200))
            return ZerosNotAmplified;
        if (ct >= 30 && ct <= 40 && (P <= 0 || rise < 100))
            return ZerosNotAmplified;
        return KeepFit;
    }
    FitOutcome outcome = KeepFit;
    if (R <= 0.95 || L <= 0.95)
        outcome = CurveNoCt;
    if (P > 1000 && R < 0.99)
        outcome = CurveNoCt;
    return outcome;
}

double ScurveFitter::LM(int mode, int b, double *out, double *last, Auxiliary_analysis_t &aux)
{
    m_peakCurvature = 0;
    m_curvatureAtCt = 0;
    m_bestR2 = 0;
    if ((mode != 0 && mode != 1) || b < 1 || b > 37) {
        std::memcpy(out, m_y, sizeof m_y);
        *last = 40.0;
        return 0;
    }

    double r2Total[38];
    double r2Logistic[38];
    int best = b;
    for (int s = b; s <= 37; ++s) {
        linear_regression(m_x + b - 1, m_y + b - 1, s - b + 2);
        double sseLine = 0;
        for (int i = b - 1; i <= s; ++i) {
            const double d = m_slope * m_x[i] + m_intercept - m_y[i];
            sseLine += d * d;
        }
        const double meanAll = Mean(m_y + b - 1, N + 1 - b);
        double sstAll = 0;
        for (int i = b - 1; i < N; ++i) {
            const double d = m_y[i] - meanAll;
            sstAll += d * d;
        }
        // The fit's squared errors only add to the line's, so a start whose line alone leaves a total no better
        // than the best start so far can never be chosen, and nothing else of its fit is used: the fit, nearly all
        // of the analysis's time, is left out. Rounding keeps that order (a sum with a number not below zero is
        // not smaller, and dividing by a positive number and taking from one keep or turn the order), so the
        // chosen start and every figure of it are exactly what fitting every start gives.
        if (s > b && std::isfinite(sseLine) && std::isfinite(sstAll) && sstAll > 0
            && !beats(1.0 - sseLine / sstAll, r2Total[best])) {
            r2Total[s] = std::numeric_limits<double>::quiet_NaN(); // never beats
            r2Logistic[s] = r2Total[s];
            continue;
        }
        const StartFit &fit = fitStartIndex(mode, s);
        double sseFit = 0;
        for (int i = s + 1; i < N; ++i) {
            const double d = fit.values[i] - m_y[i]; // model(m_x[i], A, B, C, D), as the fit left it
            sseFit += d * d;
        }
        const double meanTail = Mean(m_y + s + 1, N - 1 - s);
        double sstTail = 0;
        for (int i = s + 1; i < N; ++i) {
            const double d = m_y[i] - meanTail;
            sstTail += d * d;
        }
        r2Total[s] = 1.0 - (sseLine + sseFit) / sstAll;
        r2Logistic[s] = 1.0 - sseFit / sstTail;
        if (s > b && beats(r2Total[s], r2Total[best]))
            best = s;
    }
    m_bestR2 = r2Total[best];
    StartFit &fit = m_fits[mode][best];
    std::memcpy(out, fit.values, sizeof fit.values); // cal_fun_val of the fit's parameters

    // The chain of fits chooses the same start more than once: its Ct is worked out once.
    if (!fit.gridDone) {
        fit.ct = gridCt(fit.B, fit.C, fit.D, &fit.peak, &fit.atCt);
        fit.gridDone = true;
    }
    const double ct = fit.ct;
    m_peakCurvature = fit.peak;
    m_curvatureAtCt = fit.atCt;

    if (ct <= 12.0) {
        for (int j = 4; j <= 37; ++j) {
            if (m_diff2[j] > 0)
                m_diff2Flag[j] = 1;
        }
    }

    const int whole = truncatedToInt(ct);
    int from;
    int to;
    if (whole <= 7) {
        from = 3;
        to = whole + 3;
    } else if (whole <= 33) {
        from = whole - 4;
        to = whole + 3;
    } else {
        from = whole - 4;
        to = 37;
    }
    bool f1 = false;
    bool f2 = false;
    for (int p = from < 0 ? 0 : from; p <= to && p <= 37; ++p) {
        f1 = f1 || m_diffFlag[p] == 1;
        f2 = f2 || m_diff2Flag[p] == 1;
    }

    aux.r2Total = r2Total[best];
    aux.r2Logistic = r2Logistic[best];
    aux.peakCurvature = m_peakCurvature;

    const FitOutcome outcome = acceptFit(aux.r2Total, aux.r2Logistic, m_peakCurvature, ct, fit.B, f1, f2,
                                         m_diffFlagSum, m_y[39] - m_y[best + mode]);
    double result = ct;
    switch (outcome) {
    case KeepFit:
        break;
    case ZerosNotAmplified:
    case ZerosNoCt:
        for (int i = 0; i < N; ++i)
            out[i] = 0;
        result = outcome == ZerosNotAmplified ? 41 : 0;
        break;
    case CurveNoCt:
        std::memcpy(out, m_y, sizeof m_y);
        result = 0;
        break;
    }
    *last = 40.0;
    return result;
}

void ScurveFitter::linear_regression(double *x, double *y, int n)
{
    const double meanX = Mean(x, n);
    const double meanY = Mean(y, n);
    double sxy = 0;
    double sxx = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = x[i] - meanX;
        sxy += dx * (y[i] - meanY);
        sxx += dx * dx;
    }
    m_slope = sxy / sxx;
    m_intercept = meanY - m_slope * meanX;
}

void ScurveFitter::cal_fun_val(double *out, double A, double B, double C, double D)
{
    for (int i = 0; i < N; ++i)
        out[i] = model(m_x[i], A, B, C, D);
}

void ScurveFitter::matrix_sub(double *a, double *b, double *out)
{
    for (int i = 0; i < N; ++i)
        out[i] = a[i] - b[i];
}

void ScurveFitter::tran_matrix(double (*in)[40], double (*out)[4], int rows, int columns)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            out[j][i] = in[i][j];
}

void ScurveFitter::matrix_mut(double (*a)[40], double (*b)[4], int n, int m, double (*out)[4], int k)
{
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < k; ++j) {
            double sum = 0;
            for (int l = 0; l < m; ++l)
                sum += a[i][l] * b[l][j];
            out[i][j] = sum;
        }
    }
}

double ScurveFitter::dot(double *a, double *b, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

void ScurveFitter::cost_mat_mul(double (*in)[4], double c, double (*out)[4], int rows, int columns)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            out[i][j] = c * in[i][j];
}

double ScurveFitter::calculate_A(double (*a)[4], int n)
{
    if (n < 1)
        return 0;
    if (n == 1)
        return a[0][0];
    if (n == 4)
        return det4(a);
    double sum = 0;
    double minor[4][4];
    for (int j = 0; j < n; ++j) {
        minorOf(a, n, 0, j, minor);
        const double signedEntry = (j % 2 == 0) ? a[0][j] : -a[0][j];
        sum += signedEntry * calculate_A(minor, n - 1);
    }
    return sum;
}

void ScurveFitter::calculate_A_adjoint(double (*a)[4], double (*out)[4], int n)
{
    if (n == 1) {
        out[0][0] = 1;
        return;
    }
    if (n == 4) {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                const double cofactor = det3(a, kOthers[i], kOthers[j]);
                out[j][i] = ((i + j) % 2 == 0) ? cofactor : -cofactor;
            }
        }
        return;
    }
    double minor[4][4];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            minorOf(a, n, i, j, minor);
            const double cofactor = calculate_A(minor, n - 1);
            out[j][i] = ((i + j) % 2 == 0) ? cofactor : -cofactor;
        }
    }
}

bool ScurveFitter::inv(double (*a)[4], double (*out)[4], int n)
{
    if (n == 4) {
        // The same numbers as calculate_A and calculate_A_adjoint give, each 3 x 3 minor worked out once: the
        // determinant's expansion along the first row uses the minors that the adjugate's first column needs.
        double minors[4][4];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                minors[i][j] = det3(a, kOthers[i], kOthers[j]);
        const double d = det4FromFirstRowMinors(a, minors[0]);
        if (std::fabs(d) <= kSingular)
            return false;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                out[j][i] = (((i + j) % 2 == 0) ? minors[i][j] : -minors[i][j]) / d;
        return true;
    }
    const double d = calculate_A(a, n);
    if (std::fabs(d) <= kSingular)
        return false;
    double adjugate[4][4];
    calculate_A_adjoint(a, adjugate, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            out[i][j] = adjugate[i][j] / d;
    return true;
}

double ScurveFitter::Max(double *a, int n)
{
    double best = a[0];
    for (int i = 1; i < n; ++i)
        if (a[i] > best)
            best = a[i];
    return best;
}

double ScurveFitter::Min(double *a, int n)
{
    double best = a[0];
    for (int i = 1; i < n; ++i)
        if (a[i] < best)
            best = a[i];
    return best;
}

double ScurveFitter::Sum(double *a, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += a[i];
    return sum;
}

double ScurveFitter::Mean(double *a, int n)
{
    return Sum(a, n) / n;
}
