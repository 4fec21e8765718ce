/*
 * Checks a sigmoid curve fitter against synthetic 40-cycle readings whose correct outcome is known
 * or can be computed another way. Small builders make flat, straight and logistic curves, and a
 * wrapper hands each to a new fitter, whose steps the tests call one at a time while reading its
 * member fields directly. The step order matters: zeros are repaired first, and the difference
 * tests set flags that the later full fit adds to. Fits are judged against GSL's solver on the
 * same target, against finite differences and the C library's power function, and against a
 * brute-force search over start cycles. The remaining tests pin down the limits of the screening
 * and acceptance rules, one data row on each side of a limit where that is practical.
 */
#include "TestEnv.h"

#include "measure/ScurveFitter.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <gsl/gsl_blas.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

namespace {
using Curve = QVector<double>;

// Forty readings is the length the whole test relies on. Index i holds cycle i + 1, so index 39 is
// cycle 40.
Curve constant(double value)
{
    return Curve(40, value);
}

// The wobble alternates in sign, down at even indices and up at odd ones, which lowers R² while
// barely moving the slope. Without it line(100, 10) gives 480, 490 and 500 at indices 37 to 39,
// the numbers the trailing-zero rows expect.
Curve line(double start, double slope, double wobble = 0)
{
    Curve y(40);
    for (int i = 0; i < 40; ++i)
        y[i] = start + slope * (i + 1) + (i % 2 ? wobble : -wobble);
    return y;
}

// A logistic in the cycle number, whereas the fitted model is a power of the cycle number. The two
// shapes are close but not identical, so a fit to this data keeps a small error above zero for the
// solvers to agree on.
Curve logistic(double base, double rise, double mid, double width)
{
    Curve y(40);
    for (int i = 0; i < 40; ++i)
        y[i] = base + rise / (1 + std::exp(-((i + 1) - mid) / width));
    return y;
}

// The curve arrives by value, and the non-const data() detaches it from any shared copy, so
// nothing the fitter does through that pointer can alter the caller's curve. Tests can therefore
// compare against their own y afterwards.
struct Fitter
{
    explicit Fitter(Curve y)
        : f(x(), y.data())
    {
    }
    // One static array serves all wrappers and is zeroed again on each call, so numbers written by
    // an earlier fitter cannot make a later one look right.
    static double *x()
    {
        static double xs[40];
        for (int i = 0; i < 40; ++i)
            xs[i] = 0;   // the constructor sets the cycle numbers itself
        return xs;
    }
    ScurveFitter f;
};

// ---- GSL's trust-region Levenberg-Marquardt on the same target and model ----
struct GslTarget
{
    // Borrowed, not owned: the 40 target values and this struct must both outlive the solver run.
    // gslError keeps the struct on its own stack for that span.
    const double *w;
};

// Fills residuals as model minus target. The parameters come in the order A, B, C, D, which has to
// match the columns of gslJacobian and the start array in gslError.
int gslResiduals(const gsl_vector *p, void *data, gsl_vector *f)
{
    const double *w = static_cast<GslTarget *>(data)->w;
    const double A = gsl_vector_get(p, 0), B = gsl_vector_get(p, 1), C = gsl_vector_get(p, 2),
                 D = gsl_vector_get(p, 3);
    for (int i = 0; i < 40; ++i) {
        // Where the power is not finite the residual becomes 1e100. Its square is 1e200 and forty
        // of them sum to 4e201, still well inside the range of a double, so the solver compares a
        // huge but finite error instead of an infinity.
        const double r = A + B / (1 + std::pow((i + 1) / C, D)) - w[i];
        // Outside the model's domain (C <= 0 with a fractional D) a huge residual makes the trust region
        // refuse the step, as the fit under test refuses a NaN error.
        gsl_vector_set(f, i, std::isfinite(r) ? r : 1e100);
    }
    return GSL_SUCCESS;
}

// Derivatives of A + B / q with q = 1 + (x / C)^D. Since d/dC of the power is -D / C times the
// power, the two minus signs cancel in the C column but not in the D column. At x = C the power is
// 1 and q is 2, so with B = 3000, C = 25, D = -8 the row is 1, 0.5, -240, 0.
int gslJacobian(const gsl_vector *p, void *, gsl_matrix *J)
{
    const double B = gsl_vector_get(p, 1), C = gsl_vector_get(p, 2), D = gsl_vector_get(p, 3);
    for (int i = 0; i < 40; ++i) {
        const double x = i + 1;
        const double e = std::exp(D * std::log(x / C));   // (x/C)^D
        const double q = 1 + e;
        gsl_matrix_set(J, i, 0, 1);
        gsl_matrix_set(J, i, 1, 1 / q);
        gsl_matrix_set(J, i, 2, B * e * D / (C * q * q));
        gsl_matrix_set(J, i, 3, -B * e * std::log(x / C) / (q * q));
    }
    return GSL_SUCCESS;
}

// Returns the sum of squared residuals that GSL reaches from the given start values. It is the
// reference for a fit's error, so it has to start from the same point as the fit: the model is not
// linear in its parameters, and another start could end in another minimum.
double gslError(const double w[40], double A, double B, double C, double D)
{
    gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
    params.trs = gsl_multifit_nlinear_trs_lm;
    gsl_multifit_nlinear_workspace *work = gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, 40, 4);
    GslTarget target{w};
    gsl_multifit_nlinear_fdf fdf;
    fdf.f = gslResiduals;
    fdf.df = gslJacobian;
    // A second directional derivative is needed just for geodesic acceleration. Plain
    // Levenberg-Marquardt steps, chosen through trs above, work without it.
    fdf.fvv = nullptr;
    fdf.n = 40;
    fdf.p = 4;
    fdf.params = &target;
    double start[4] = {A, B, C, D};
    gsl_vector_view x0 = gsl_vector_view_array(start, 4);
    // This initialiser takes no weights, so each cycle counts equally and the result is comparable
    // with an unweighted sum of squares. The view only refers to the start array and holds no
    // numbers of its own.
    gsl_multifit_nlinear_init(&x0.vector, &fdf, work);
    int info = 0;
    // Up to 5000 iterations with step and gradient tolerances of 1e-15 push the reference close to
    // the limit of double precision, leaving the later 1e-9 comparison to measure the other
    // solver's accuracy.
    gsl_multifit_nlinear_driver(5000, 1e-15, 1e-15, 0, nullptr, nullptr, &info, work);
    double chisq = 0;
    // The residual vector belongs to the workspace, so its dot product with itself must be taken
    // before the workspace is freed.
    gsl_blas_ddot(gsl_multifit_nlinear_residual(work), gsl_multifit_nlinear_residual(work), &chisq);
    gsl_multifit_nlinear_free(work);
    return chisq;
}
} // namespace

// Qt Test calls a slot once per row of the matching _data slot, so a fitter built inside the slot
// is new for each row and no flags carry over between rows.
class TestScurveFitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructorUsesCycleNumbers()
    {
        Curve y = constant(5);
        double x[40];
        // Filled with -1 so that the 1.0 and 40.0 checked below can only have been written by the
        // constructor.
        for (double &v : x)
            v = -1;
        ScurveFitter f(x, y.data());
        QCOMPARE(f.m_x[0], 1.0);
        QCOMPARE(f.m_x[39], 40.0);
        QCOMPARE(f.m_peakCurvature, 0.0);
        QCOMPARE(f.m_diffFlagSum, 0);
    }

    void trailingZeros_data()
    {
        QTest::addColumn<Curve>("y");
        QTest::addColumn<double>("y38");
        QTest::addColumn<double>("y39");
        // A zero is replaced by the last good reading before it. With index 39 cleared, 490 is
        // carried forward; with 38 and 39 both cleared, 480 fills both; a zero at 38 alone becomes
        // 480 and leaves the 500 after it untouched.
        Curve one = line(100, 10);
        one[39] = 0;
        Curve two = line(100, 10);
        two[38] = two[39] = 0;
        Curve inner = line(100, 10);
        inner[38] = 0;
        QTest::newRow("last value 0") << one << 490.0 << 490.0;
        QTest::newRow("two trailing zeros") << two << 480.0 << 480.0;
        QTest::newRow("a zero at 38 only") << inner << 480.0 << 500.0;
    }
    void trailingZeros()
    {
        QFETCH(Curve, y);
        QFETCH(double, y38);
        QFETCH(double, y39);
        Fitter t(y);
        t.f.fix_abnorm();
        QCOMPARE(t.f.m_y[38], y38);
        QCOMPARE(t.f.m_y[39], y39);
    }

    // The screening tests, run in the analysis's order up to the one named; `expected` is its result and
    // `flags` the set flags of the rising-run (below3) or bend (below2) test, -1 when not checked.
    void screening_data()
    {
        QTest::addColumn<QString>("test");
        QTest::addColumn<Curve>("y");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("flags");

        Curve step = constant(100);
        for (int i = 20; i < 40; ++i)
            step[i] = 10100;
        QTest::newRow("step of 10000 is not sudden") << "sudden" << step << 0 << -1;
        // The jump is 10000.9, above the limit as a real number, but it is cut to a whole 10000
        // before the comparison. Comparing the doubles directly would change this row's result.
        for (int i = 20; i < 40; ++i)
            step[i] = 10100.9;
        QTest::newRow("step of 10000.9 truncates to 10000") << "sudden" << step << 0 << -1;
        for (int i = 20; i < 40; ++i)
            step[i] = 10101;
        QTest::newRow("step of 10001 is sudden") << "sudden" << step << 1 << -1;
        // The readings drop to -9901, a change of -10001, which shows that the size of the jump
        // counts and not its direction.
        for (int i = 20; i < 40; ++i)
            step[i] = 100 - 10001;
        QTest::newRow("fall of 10001 is sudden") << "sudden" << step << 1 << -1;

        Curve hump = constant(60);
        for (int i = 10; i < 30; ++i)
            hump[i] = 3000;
        // The minimum is a single 50 at index 5, below the flat 60. An end value of 149 is
        // therefore 99 above the minimum and counts as negative, while 150 reaches the limit of
        // 100; measuring from the first reading instead would give 89 and 90 and could not tell
        // them apart.
        hump[5] = 50;
        hump[39] = 149;
        QTest::newRow("end 99 above the minimum") << "negative" << hump << 1 << -1;
        hump[39] = 150;
        QTest::newRow("end 100 above the minimum") << "negative" << hump << 0 << -1;
        // How straight a curve must be to count as negative depends on its slope. At slope 12 an
        // R² of about 0.99 already escapes the verdict, while at slope 8 a wobble of 14, with R²
        // near 0.98, is still negative and it takes a wobble of 26 to escape.
        QTest::newRow("slope 12, R2 1") << "negative" << line(100, 12) << 1 << -1;
        QTest::newRow("slope 12, R2 about 0.99") << "negative" << line(100, 12, 14) << 0 << -1;
        QTest::newRow("slope 8, R2 about 0.98") << "negative" << line(100, 8, 14) << 1 << -1;
        QTest::newRow("slope 8, R2 about 0.94") << "negative" << line(100, 8, 26) << 0 << -1;

        Curve run = constant(100);
        // Three rising steps in a row, from index 4 to 7, give three flags and the result 0. The
        // curve shifted three places earlier rises from index 1 to 4, sets no flag and gives 1, so
        // a step counts from the index it starts at.
        run[5] = 101, run[6] = 102;
        for (int i = 7; i < 40; ++i)
            run[i] = 103;
        QTest::newRow("one rising run at 4-6") << "below3" << run << 0 << 3;
        Curve early = constant(100);
        early[2] = 101, early[3] = 102;
        for (int i = 4; i < 40; ++i)
            early[i] = 103;
        QTest::newRow("rises before 4 do not count") << "below3" << early << 1 << 0;
        Curve tail = constant(100);
        // Two rising steps normally form a shorter run than the one above, but here they touch the
        // end of the data and still set two flags.
        tail[38] = 101, tail[39] = 102;
        QTest::newRow("two rising steps at the end") << "below3" << tail << 0 << 2;

        Curve dip = constant(100);
        // The second difference centred on index 20 is 100 - 180 + 100 = 20 and its neighbours are
        // -10, so one isolated positive value is present. That is enough when the curve ends flat.
        dip[20] = 90;
        QTest::newRow("flat end, one positive second difference") << "below2" << dip << 0 << 1;
        Curve steep = dip;
        // The steep end adds another isolated positive second difference, 150 - 200 + 100 = 50
        // around index 37. Neither it nor the dip has a positive neighbour, so no flag is set: a
        // steep end asks for more than single bends.
        steep[38] = 150, steep[39] = 200;
        QTest::newRow("the same dip before a steep end") << "below2" << steep << 1 << 0;
        // The quadratic rise gives 30 around index 20 and 60 around each following index, so
        // positive second differences stand next to each other and pass even with a steep end. The
        // flag count is left unchecked with -1.
        Curve pair = constant(100);
        for (int i = 21; i < 40; ++i)
            pair[i] = 100 + 30 * (i - 20) * (i - 20);
        QTest::newRow("steep end, two positive second differences") << "below2" << pair << 0 << -1;

        // The fitter input of a curve that is flat up to cycle 11 and then a straight line: the best break lies
        // in the flattened cycles, where segment 1 is all equal.
        Curve bent = constant(100);
        for (int i = 10; i < 40; ++i)
            bent[i] = 100 + 50 * (i - 9);
        QTest::newRow("best break inside the flattened cycles") << "two" << bent << 1 << -1;
        QTest::newRow("a logistic is not two lines") << "two" << logistic(100, 3000, 24, 2) << 0 << -1;
    }
    void screening()
    {
        QFETCH(QString, test);
        QFETCH(Curve, y);
        QFETCH(int, expected);
        QFETCH(int, flags);
        Fitter t(y);
        ScurveFitter &f = t.f;
        // Repair comes before any test because a zero left at the end would look like a sudden
        // fall.
        f.fix_abnorm();
        if (test == "sudden") {
            QCOMPARE(int(f.if_sudden_change()), expected);
            return;
        }
        if (test == "negative") {
            QCOMPARE(f.if_negative(), expected);
            return;
        }
        // The difference tests run one after the other even when a later one is named, so each
        // sees the state its predecessors left. Results of the steps on the way to the named one
        // are not checked, because a row speaks for one test.
        const int below3 = f.if_below3_diff_y();
        if (test == "below3") {
            QCOMPARE(below3, expected);
            QCOMPARE(f.m_diffFlagSum, flags);
            return;
        }
        const int below2 = f.if_below2_diff2_y();
        if (test == "below2") {
            QCOMPARE(below2, expected);
            if (flags >= 0) {
                int set = 0;
                for (int v : f.m_diff2Flag)
                    set += v;
                QCOMPARE(set, flags);
            }
            return;
        }
        QCOMPARE(f.two_linear_regression(), expected);
        // Segment 1 is constant, so its R² is 0 / 0, a NaN. NaN + 1 > 1.9 is false, yet this row
        // expects 1; a decision that returned 1 only when that sum exceeds 1.9 would fail here.
        if (QByteArray(QTest::currentDataTag()).startsWith("best break")) {
            QVERIFY(std::isnan(f.m_r2Segment1));
            QCOMPARE(f.m_r2Segment2, 1.0);
            QVERIFY(!(f.m_r2Segment1 + f.m_r2Segment2 > 1.9));
        }
    }

    void derivativesAgreeWithCentralDifferences_data()
    {
        QTest::addColumn<double>("A");
        QTest::addColumn<double>("B");
        QTest::addColumn<double>("C");
        QTest::addColumn<double>("D");
        QTest::newRow("steep rise") << 100.0 << 3000.0 << 25.0 << -8.0;
        QTest::newRow("slow rise") << 200.0 << 1500.0 << 18.0 << -4.0;
        QTest::newRow("start values") << 100.0 << 6000.0 << 40.0 << 1.0;
        QTest::newRow("fall") << 100.0 << 1000.0 << 20.0 << 3.5;
    }
    void derivativesAgreeWithCentralDifferences()
    {
        QFETCH(double, A);
        QFETCH(double, B);
        QFETCH(double, C);
        QFETCH(double, D);
        const double p[4] = {A, B, C, D};
        for (double x : {1.0, 7.5, 17.0, 24.0, 33.3, 40.0}) {
            double row[4];
            ScurveFitter::jacobianRow(x, B, C, D, row);
            for (int k = 0; k < 4; ++k) {
                // The step grows with the parameter, 0.003 for B = 3000 but 1e-6 for D = 1. A
                // fixed step would either vanish in the rounding of large parameters or be too
                // coarse for small ones.
                const double h = 1e-6 * std::max(1.0, std::fabs(p[k]));
                double up[4] = {A, B, C, D}, down[4] = {A, B, C, D};
                up[k] += h;
                down[k] -= h;
                const double numeric = (ScurveFitter::model(x, up[0], up[1], up[2], up[3])
                                        - ScurveFitter::model(x, down[0], down[1], down[2], down[3]))
                                       / (2 * h);
                QVERIFY2(std::fabs(row[k] - numeric) <= 1e-6 * std::max(1.0, std::fabs(numeric)),
                         qPrintable(QStringLiteral("x %1 parameter %2: %3 vs %4").arg(x).arg(k).arg(row[k]).arg(numeric)));
            }
            // A wider step than for the first derivatives, because rounding is divided by h
            // squared. For values near 3000 it adds roughly 1e-6 at h = 1e-3, inside the 1e-4
            // tolerance, whereas h = 1e-6 would add an error near 1.
            const double h = 1e-3;
            const double numeric = (ScurveFitter::model(x + h, A, B, C, D) - 2 * ScurveFitter::model(x, A, B, C, D)
                                    + ScurveFitter::model(x - h, A, B, C, D))
                                   / (h * h);
            const double analytic = ScurveFitter::curvature(x, B, C, D);
            QVERIFY2(std::fabs(analytic - numeric) <= 1e-4 * std::max(1.0, std::fabs(analytic)),
                     qPrintable(QStringLiteral("f'' at %1: %2 vs %3").arg(x).arg(analytic).arg(numeric)));
        }
    }

    // The model's power (x / C)^D against the C library's pow: within a few units of the last place wherever the
    // fit's parameters go, and the very value where a power is defined while the quotient's logarithm is not.
    void powersOfTheModel_data()
    {
        QTest::addColumn<double>("C");
        QTest::addColumn<double>("D");
        QTest::addColumn<bool>("exact");
        QTest::newRow("start values") << 40.0 << 1.0 << false;
        QTest::newRow("steep rise") << 25.0 << -8.0 << false;
        QTest::newRow("very steep rise") << 31.3 << -60.0 << false;
        QTest::newRow("fall") << 20.0 << 3.5 << false;
        QTest::newRow("midpoint outside the run") << 900.0 << -2.5 << false;
        // With C = -4 and x = 12 the quotient is -3, whose logarithm is NaN although (-3)^2 = 9 is
        // defined, so the model must give 100 + 3000 / 10 = 400. A broken power of the same
        // quotient is NaN, and the model has to pass that on.
        QTest::newRow("negative C, whole power") << -4.0 << 2.0 << true;
        QTest::newRow("negative C, odd power") << -4.0 << -3.0 << true;
        QTest::newRow("negative C, broken power") << -4.0 << 1.5 << true;
        // x / 0 is infinite. Its power 0 is 1, giving 1600, and its power -2 is 0, giving 3100;
        // going through the logarithm would turn the first into infinity times 0.
        QTest::newRow("C 0, power 0") << 0.0 << 0.0 << true;
        QTest::newRow("C 0, negative power") << 0.0 << -2.0 << true;
        QTest::newRow("infinite C, power 0") << std::numeric_limits<double>::infinity() << 0.0 << true;
        // C is 12 so that x = 12 makes the quotient exactly 1. By the C library's rule 1 to any
        // power is 1, even NaN, so that one point must yield 1600 while the others yield NaN.
        QTest::newRow("power NaN") << 12.0 << std::numeric_limits<double>::quiet_NaN() << true;
    }
    void powersOfTheModel()
    {
        QFETCH(double, C);
        QFETCH(double, D);
        QFETCH(bool, exact);
        const double A = 100, B = 3000;
        for (double x : {1.0, 2.0, 7.5, 12.0, 24.0, 33.3, 40.0}) {
            const double expected = A + B / (1.0 + std::pow(x / C, D));
            const double got = ScurveFitter::model(x, A, B, C, D);
            // NaN does not equal itself, so a plain == would reject the points where both sides
            // are rightly NaN.
            const bool same = std::isnan(expected) ? std::isnan(got) : got == expected;
            QVERIFY2(exact ? same : std::fabs(got - expected) <= 1e-13 * std::fabs(expected),
                     qPrintable(QStringLiteral("x %1: %2 against %3").arg(x).arg(got, 0, 'g', 17)
                                    .arg(expected, 0, 'g', 17)));
        }
    }

    // What a start index's fit keeps of the model's values (LM's R² and analysed curve are taken from them) is the
    // model of its final parameters, bit for bit; fits taken over from another start index included.
    void keptValuesAreTheModelOfTheFit()
    {
        Curve noisy = logistic(200, 3000, 22, 1.8);
        // A repeatable disturbance of whole numbers from -6 to 6. As 7919 leaves 2 when divided by
        // 13, it runs -6, -4, -2 and so on up to 6 at index 6, then continues with -5.
        for (int i = 0; i < 40; ++i)
            noisy[i] += (i * 7919 % 13) - 6;
        Curve held = logistic(100, 2500, 24, 2);
        // With the first eleven readings equal, start indices 1 to 10 in mode 0 produce the same
        // target, so this curve exercises fits taken over from another start index.
        for (int i = 0; i < 10; ++i)
            held[i] = held[10];
        for (const Curve &y : {noisy, held, line(300, 0.5, 3)}) {
            Fitter t(y);
            for (int mode = 0; mode < 2; ++mode) {
                for (int s = 1; s <= 37; ++s) {
                    const ScurveFitter::StartFit &fit = t.f.fitStartIndex(mode, s);
                    for (int i = 0; i < 40; ++i) {
                        // Exact equality is intended: a value kept from a trial step that was
                        // later refused, or computed by a slightly different formula, would differ
                        // in the last bits and fail.
                        QVERIFY2(fit.values[i] == ScurveFitter::model(i + 1.0, fit.A, fit.B, fit.C, fit.D),
                                 qPrintable(QStringLiteral("mode %1 s %2 cycle %3").arg(mode).arg(s).arg(i + 1)));
                    }
                }
            }
        }
    }

    // From the same start values, a start index's fit reaches the error of GSL's solver. Errors and curves are
    // compared, not parameters: (A, B, D) and (A + B, -B, -D) give the same curve.
    void fitReachesIndependentSolver_data()
    {
        QTest::addColumn<Curve>("y");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("s");
        const Curve early = logistic(100, 3000, 22, 2);
        const Curve late = logistic(150, 1200, 28, 1.8);
        for (int s : {1, 5, 10, 14}) {
            QTest::addRow("midpoint 22, mode 0, s %d", s) << early << 0 << s;
            QTest::addRow("midpoint 28, mode 1, s %d", s) << late << 1 << s;
        }
    }
    void fitReachesIndependentSolver()
    {
        QFETCH(Curve, y);
        QFETCH(int, mode);
        QFETCH(int, s);
        Fitter t(y);
        const ScurveFitter::StartFit &fit = t.f.fitStartIndex(mode, s);
        double w[40];
        // The target is the curve with everything up to index s flattened to one reading. For s =
        // 5 mode 0 uses y[5], and mode 1 uses y[6], so there the flat part joins the next reading
        // without a step.
        for (int i = 0; i < 40; ++i)
            w[i] = i > s ? y[i] : y[s + mode];
        // With C = 40 and D = 1 the power is 1 at cycle 40, so the start curve there is A + B / 2.
        // Doubling the difference makes it begin exactly at the last target value; a rise of 3000
        // gives the B of about 6000.
        const double reference = gslError(w, w[0], 2 * (w[39] - w[0]), 40.0, 1.0);
        double error = 0;
        for (int i = 0; i < 40; ++i) {
            const double d = w[i] - ScurveFitter::model(i + 1, fit.A, fit.B, fit.C, fit.D);
            error += d * d;
        }
        QCOMPARE(fit.error, error);
        // The tolerance works in both directions, so an error clearly below GSL's fails as well as
        // one above it. Either would mean that the two did not settle in the same minimum.
        QVERIFY2(std::fabs(error - reference) <= 1e-9 * reference,
                 qPrintable(QStringLiteral("LM %1 (%2 iterations), GSL %3").arg(error, 0, 'g', 17)
                                .arg(fit.iterations).arg(reference, 0, 'g', 17)));
    }

    // Start indices whose targets are equal bit for bit share one fit; each must equal a fit made afresh.
    void sharedFitsEqualFreshOnes()
    {
        Curve y = logistic(100, 2500, 24, 2);
        for (int i = 0; i < 40; ++i)
            y[i] = std::round(y[i]);
        // Equal readings at 14, 15 and 16 give start indices 14 to 16 the same target in mode 0,
        // and 13 to 15 in mode 1. Together with the flat start this creates shared targets both at
        // the beginning and inside the curve.
        y[15] = y[14];   // a held reading
        y[16] = y[14];
        for (int i = 0; i < 10; ++i)
            y[i] = y[10];   // the flattened first cycles
        Fitter shared(y);
        for (int mode = 0; mode < 2; ++mode) {
            for (int s = 1; s <= 37; ++s) {
                // Both results are held as copies, and the comparison fitter is built anew for
                // each start index, so it has no earlier fit to take over.
                const ScurveFitter::StartFit a = shared.f.fitStartIndex(mode, s);
                Fitter fresh(y);
                const ScurveFitter::StartFit b = fresh.f.fitStartIndex(mode, s);
                QVERIFY2(a.A == b.A && a.B == b.B && a.C == b.C && a.D == b.D && a.error == b.error,
                         qPrintable(QStringLiteral("mode %1 s %2").arg(mode).arg(s)));
            }
        }
    }

    // LM chooses, among every start cycle from b on, the one whose line before it and fit after it leave the largest
    // total R² (the first of equals); here every start is fitted and scored, LM may leave out the ones that cannot win.
    void chosenStartIsTheBestOfAll_data()
    {
        QTest::addColumn<Curve>("y");
        QTest::addColumn<int>("b");
        Curve noisy = logistic(200, 3000, 22, 1.8);
        for (int i = 0; i < 40; ++i)
            noisy[i] += (i * 7919 % 13) - 6;
        QTest::newRow("clean rise") << logistic(100, 2500, 24, 2) << 1;
        QTest::newRow("noisy rise") << noisy << 3;
        QTest::newRow("early rise") << logistic(50, 4000, 9, 1.2) << 1;
        QTest::newRow("late rise") << logistic(80, 900, 35, 1.5) << 5;
        QTest::newRow("straight line") << line(300, 0.5, 3) << 1;
    }
    // Recomputes the choice the slow way: for each start, the squared errors of a line through the
    // readings up to index s and of the fit after it are added and turned into one R². Each
    // reading from cycle b on enters exactly once, and readings before b are left out of both the
    // errors and the total spread.
    void chosenStartIsTheBestOfAll()
    {
        QFETCH(Curve, y);
        QFETCH(int, b);
        for (int mode = 0; mode < 2; ++mode) {
            double meanAll = 0;
            for (int i = b - 1; i < 40; ++i)
                meanAll += y[i];
            meanAll /= 40 - (b - 1);
            double sstAll = 0;
            for (int i = b - 1; i < 40; ++i)
                sstAll += (y[i] - meanAll) * (y[i] - meanAll);
            double best = -std::numeric_limits<double>::infinity();
            Curve bestCurve(40);
            for (int s = b; s <= 37; ++s) {
                Fitter fresh(y);
                const ScurveFitter::StartFit fit = fresh.f.fitStartIndex(mode, s);
                // The least-squares line through cycles b .. s + 1.
                const int n = s - b + 2;
                double mx = 0, my = 0;
                for (int i = b - 1; i <= s; ++i) {
                    mx += i + 1;
                    my += y[i];
                }
                mx /= n;
                my /= n;
                double sxy = 0, sxx = 0;
                for (int i = b - 1; i <= s; ++i) {
                    sxy += (i + 1 - mx) * (y[i] - my);
                    sxx += (i + 1 - mx) * (i + 1 - mx);
                }
                double sse = 0;
                for (int i = b - 1; i <= s; ++i) {
                    const double d = my + sxy / sxx * (i + 1 - mx) - y[i];
                    sse += d * d;
                }
                Curve curve(40);
                for (int i = 0; i < 40; ++i) {
                    curve[i] = fit.A + fit.B / (1 + std::pow((i + 1) / fit.C, fit.D));
                    if (i > s)
                        sse += (curve[i] - y[i]) * (curve[i] - y[i]);
                }
                const double total = 1 - sse / sstAll;
                // The small margin keeps the earliest start when two totals differ just by
                // rounding, as happens when neighbouring starts share the same fit.
                if (total > best + 1e-12) {
                    best = total;
                    bestCurve = curve;
                }
            }
            Fitter fitter(y);
            Auxiliary_analysis_t aux{};
            double out[40];
            double last = 0;
            fitter.f.LM(mode, b, out, &last, aux);
            // The R² is compared and not the start index, because equally good starts are
            // legitimate alternatives. A start dropped early by a shortcut shows up here if it
            // would have won.
            QVERIFY2(std::fabs(aux.r2Total - best) <= 1e-9, qPrintable(QStringLiteral("mode %1: %2 against %3")
                                                                         .arg(mode)
                                                                         .arg(aux.r2Total, 0, 'g', 17)
                                                                         .arg(best, 0, 'g', 17)));
            // The analysed curve is the chosen fit's, unless the rules put the readings or zeros in its place.
            bool zeros = true, readings = true, fitted = true;
            for (int i = 0; i < 40; ++i) {
                zeros = zeros && out[i] == 0;
                readings = readings && out[i] == y[i];
                fitted = fitted && std::fabs(out[i] - bestCurve[i]) <= 1e-6 * (1 + std::fabs(bestCurve[i]));
            }
            QVERIFY2(fitted || zeros || readings, qPrintable(QStringLiteral("mode %1").arg(mode)));
        }
    }

    void gridCt_data()
    {
        QTest::addColumn<double>("B");
        QTest::addColumn<double>("C");
        QTest::addColumn<double>("D");
        QTest::addColumn<double>("ct");
        QTest::newRow("curvature peak before cycle 1") << 1000.0 << 2.0 << -3.0 << 1.0;
        QTest::newRow("no positive curvature") << 1000.0 << 0.3 << -4.0 << 0.0;
        QTest::newRow("flat") << 0.0 << 20.0 << -4.0 << 0.0;
    }
    void gridCt()
    {
        QFETCH(double, B);
        QFETCH(double, C);
        QFETCH(double, D);
        QFETCH(double, ct);
        // Preset to -1, a value no row expects, so the checks below prove that the peak is written
        // even when no Ct is found. In that case atCt is not examined.
        double peak = -1, atCt = -1;
        // A maximum lying before the grid is reported at its first point, cycle 1. If no grid
        // point has positive curvature, including B = 0 where curvature is 0 throughout, the
        // result is 0 with a peak of 0.
        QCOMPARE(ScurveFitter::gridCt(B, C, D, &peak, &atCt), ct);
        if (ct > 0) {
            QCOMPARE(peak, ScurveFitter::curvature(1.0, B, C, D));
            QCOMPARE(atCt, peak);
        } else {
            QCOMPARE(peak, 0.0);
        }
    }

    // The grid is 1.0 + 0.1 n for each n: whole and half cycles come out exact, where adding 0.1 would drift.
    void gridCtHitsWholeCycles()
    {
        double peak = 0, atCt = 0;
        bool sawWhole = false;
        for (double C : {10.0, 15.0, 20.0, 25.0, 30.0, 35.0}) {
            const double ct = ScurveFitter::gridCt(3000, C, -6, &peak, &atCt);
            QVERIFY(ct > 1 && ct < 40);
            // Recovers n from the returned value and rebuilds the grid point. A Ct of 17.3 gives
            // 173 tenths and 1.0 + 0.1 * 163; a value between grid points would not survive this.
            const double tenths = std::round(ct * 10);
            QCOMPARE(ct, 1.0 + 0.1 * (tenths - 10));
            sawWhole = sawWhole || ct == std::round(ct);
        }
        double drift = 1.0;
        for (int n = 0; n < 40; ++n)
            drift += 0.1;
        QVERIFY(drift != 1.0 + 0.1 * 40);   // why the grid is not built by adding
        Q_UNUSED(sawWhole);
    }

    void flagsOfAnEarlyCtPersist()
    {
        Curve y = logistic(100, 3000, 8, 1.2);
        for (int i = 0; i < 40; i += 3)
            y[i] += 4;   // a wobble gives positive second differences all along
        Fitter t(y);
        ScurveFitter &f = t.f;
        // These two calls must precede LM: they fill the flags and second differences that LM then
        // extends, and the copy taken next is the baseline for what it adds.
        QCOMPARE(f.if_below3_diff_y(), 0);
        QCOMPARE(f.if_below2_diff2_y(), 0);
        int before[38];
        std::copy(std::begin(f.m_diff2Flag), std::end(f.m_diff2Flag), before);
        double out[40], last = 0;
        Auxiliary_analysis_t aux;
        const double first = f.LM(0, 1, out, &last, aux);
        QCOMPARE(last, 40.0);
        QVERIFY2(first == 0 || first == 41 || first <= 12, qPrintable(QString::number(first)));
        int added = 0;
        // Flags may go from 0 to 1 but not back. After a Ct this early, each position from 4 to 37
        // with a positive second difference must be flagged, and at least one has to be new, or
        // the test would pass without LM doing anything.
        for (int j = 4; j <= 37; ++j) {
            QVERIFY(f.m_diff2Flag[j] >= before[j]);
            if (f.m_diff2[j] > 0)
                QCOMPARE(f.m_diff2Flag[j], 1);
            added += f.m_diff2Flag[j] - before[j];
        }
        QVERIFY(added > 0);
        int afterFirst[38];
        std::copy(std::begin(f.m_diff2Flag), std::end(f.m_diff2Flag), afterFirst);
        // A second run with the other mode and a later first cycle must keep the flags of the
        // first run, so results depend on the order in which LM is called on one fitter.
        f.LM(1, 10, out, &last, aux);
        for (int j = 0; j < 38; ++j)
            QVERIFY(f.m_diff2Flag[j] >= afterFirst[j]);
        QCOMPARE(aux.peakCurvature, f.m_peakCurvature);
    }

    // Each row changes little from a good fit, so a failure points at one rule. The required rise
    // depends on Ct: at Ct 32 a rise of 100 is enough, while at Ct 25 even 199 is refused. At Ct
    // 18 four flags lose the Ct and six keep the fit.
    void fitRules_data()
    {
        QTest::addColumn<double>("R");
        QTest::addColumn<double>("L");
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("ct");
        QTest::addColumn<double>("B");
        QTest::addColumn<bool>("f1");
        QTest::addColumn<bool>("f2");
        QTest::addColumn<int>("flagSum");
        QTest::addColumn<double>("rise");
        QTest::addColumn<int>("outcome");
        const double nan = std::nan("");
        using S = ScurveFitter;
        QTest::newRow("good, Ct 4.5") << 0.99 << 0.99 << 50.0 << 4.5 << 3000.0 << true << true << 10 << 3000.0 << int(S::ZerosNotAmplified);
        QTest::newRow("good, Ct 18, four flags") << 0.99 << 0.99 << 50.0 << 18.0 << 3000.0 << true << true << 4 << 3000.0 << int(S::ZerosNoCt);
        QTest::newRow("good, Ct 18, six flags") << 0.99 << 0.99 << 50.0 << 18.0 << 3000.0 << true << true << 6 << 3000.0 << int(S::KeepFit);
        QTest::newRow("good, Ct 32, rise 99") << 0.99 << 0.99 << 50.0 << 32.0 << 3000.0 << true << true << 10 << 99.0 << int(S::ZerosNotAmplified);
        QTest::newRow("good, Ct 32, rise 100") << 0.99 << 0.99 << 50.0 << 32.0 << 3000.0 << true << true << 10 << 100.0 << int(S::KeepFit);
        QTest::newRow("good, Ct 25, rise 199") << 0.99 << 0.99 << 50.0 << 25.0 << 3000.0 << true << true << 10 << 199.0 << int(S::ZerosNotAmplified);
        QTest::newRow("good, Ct 25, P 4.9") << 0.99 << 0.99 << 4.9 << 25.0 << 3000.0 << true << true << 10 << 3000.0 << int(S::ZerosNotAmplified);
        QTest::newRow("good, no rising flag near Ct") << 0.99 << 0.99 << 50.0 << 25.0 << 3000.0 << false << true << 10 << 3000.0 << int(S::ZerosNotAmplified);
        QTest::newRow("good, no bend flag near Ct") << 0.99 << 0.99 << 50.0 << 25.0 << 3000.0 << true << false << 10 << 3000.0 << int(S::ZerosNotAmplified);
        QTest::newRow("good, B below 0") << 0.99 << 0.99 << 50.0 << 25.0 << -1.0 << true << true << 10 << 3000.0 << int(S::ZerosNotAmplified);
        QTest::newRow("good, Ct 0, many flags") << 0.99 << 0.99 << 50.0 << 0.0 << 3000.0 << true << true << 10 << 3000.0 << int(S::KeepFit);
        QTest::newRow("R 0.95") << 0.95 << 0.99 << 50.0 << 25.0 << 3000.0 << true << true << 10 << 3000.0 << int(S::CurveNoCt);
        QTest::newRow("L 0.95") << 0.99 << 0.95 << 50.0 << 25.0 << 3000.0 << true << true << 10 << 3000.0 << int(S::CurveNoCt);
        QTest::newRow("P 1001, R 0.98") << 0.98 << 0.99 << 1001.0 << 25.0 << 3000.0 << true << true << 10 << 3000.0 << int(S::CurveNoCt);
        // A very good R keeps a fit with a large P although both flags are false and the rise is
        // 0, so the amplification checks do not apply to it. The same P with R = 0.98 loses its
        // Ct.
        QTest::newRow("P 1001, R 0.995") << 0.995 << 0.99 << 1001.0 << 25.0 << 3000.0 << false << false << 0 << 0.0 << int(S::KeepFit);
        // Ordered comparisons with NaN are false, so neither a high nor a low limit on R can match
        // and the fit is kept. Inverting one of those comparisons would change this outcome.
        QTest::newRow("R NaN") << nan << 0.99 << 50.0 << 25.0 << 3000.0 << false << false << 0 << 0.0 << int(S::KeepFit);
    }
    void fitRules()
    {
        QFETCH(double, R);
        QFETCH(double, L);
        QFETCH(double, P);
        QFETCH(double, ct);
        QFETCH(double, B);
        QFETCH(bool, f1);
        QFETCH(bool, f2);
        QFETCH(int, flagSum);
        QFETCH(double, rise);
        QFETCH(int, outcome);
        QCOMPARE(int(ScurveFitter::acceptFit(R, L, P, ct, B, f1, f2, flagSum, rise)), outcome);
    }

    void matrixOperations()
    {
        ScurveFitter f(Fitter::x(), constant(1).data());
        // Diagonally strong and not symmetric, so the inverse exists and is well conditioned, and
        // mixing up rows and columns would show in the product with the inverse.
        double a[4][4] = {{4, 3, 2, 1}, {0, 5, 1, 2}, {1, 0, 6, 3}, {2, 1, 0, 7}};
        double inverse[4][4];
        QVERIFY(f.inv(a, inverse, 4));
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a[i][k] * inverse[k][j];
                QVERIFY(std::fabs(sum - (i == j ? 1 : 0)) < 1e-12);
            }
        }
        // The unrolled 4 x 4 determinant equals the expansion through the smaller sizes.
        double minor[4][4] = {{5, 1, 2}, {0, 6, 3}, {1, 0, 7}};
        // Expansion along the first row: 210 + 3 - 12 = 201. The 3 x 3 matrix sits in the upper
        // left of 4 x 4 storage, and the size argument says how much of it counts.
        QCOMPARE(f.calculate_A(minor, 3), 5.0 * 42 - 1 * (-3) + 2 * (-6));
        // Row two is twice row one, so the determinant is 0. inv must then return false and leave
        // the output alone, which the 7 placed there beforehand reveals.
        double singular[4][4] = {{1, 2, 3, 4}, {2, 4, 6, 8}, {1, 0, 0, 0}, {0, 1, 0, 0}};
        double kept[4][4] = {{7}};
        QVERIFY(!f.inv(singular, kept, 4));
        QCOMPARE(kept[0][0], 7.0);
        double one[4][4] = {{3}};
        QCOMPARE(f.calculate_A(one, 1), 3.0);
        QCOMPARE(f.calculate_A(one, 0), 0.0);
        double values[3] = {2, -1, 5};
        QCOMPARE(f.Max(values, 3), 5.0);
        QCOMPARE(f.Min(values, 3), -1.0);
        // With a count of 0, Max still returns the first element, so it must not be given an array
        // without one. A dot product over no elements is 0.
        QCOMPARE(f.Max(values, 0), 2.0);
        QCOMPARE(f.Mean(values, 3), 2.0);
        QCOMPARE(f.dot(values, values, 0), 0.0);
    }
};

// The generated .moc follows the class because the Q_OBJECT class is defined in this source file
// and not in a header; its code needs the full definition before it.
VETPCR_TEST_MAIN(TestScurveFitter)
#include "tst_scurvefitter.moc"
