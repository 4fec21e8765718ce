#pragma once

// Screening tests and the four-parameter logistic fit f(x) = A + B / (1 + (x / C)^D) of one corrected curve
// of 40 cycles (index i is cycle i + 1). Every result is plain IEEE 754 double arithmetic in a fixed order:
// the callers' decisions sit on exact thresholds, and NaN (0/0 of a flat segment) is a value the rules use.
// One object per curve: the tests fill the difference arrays and flags that later tests and every LM call read,
// and LM only ever adds flags.

struct Auxiliary_analysis_t
{
    double r2Total = 0;        // combined R² of baseline line and logistic at the chosen start index
    double r2Logistic = 0;     // R² of the logistic on the cycles after the chosen start index
    double peakCurvature = 0;  // m_peakCurvature of the last LM call
    double r2Segment1 = 0;     // filled by the analysis from two_linear_regression
    double r2Segment2 = 0;
};

class ScurveFitter
{
public:
    static constexpr int N = 40;
    static constexpr int GridPoints = 391;  // Ct grid 1.0 + 0.1 n, n = 0..390

    ScurveFitter(double *x, double *y);

    void fix_abnorm();
    bool if_sudden_change();
    int if_negative();
    int if_below3_diff_y();
    int if_below2_diff2_y();
    int two_linear_regression();
    double LM(int mode, int b, double *out, double *last, Auxiliary_analysis_t &aux);

    void linear_regression(double *x, double *y, int n);
    void cal_fun_val(double *out, double A, double B, double C, double D);
    void matrix_sub(double *a, double *b, double *out);
    void tran_matrix(double (*in)[40], double (*out)[4], int rows, int columns);
    void matrix_mut(double (*a)[40], double (*b)[4], int n, int m, double (*out)[4], int k);
    double dot(double *a, double *b, int n);
    void cost_mat_mul(double (*in)[4], double c, double (*out)[4], int rows, int columns);
    double calculate_A(double (*a)[4], int n);
    void calculate_A_adjoint(double (*a)[4], double (*out)[4], int n);
    bool inv(double (*a)[4], double (*out)[4], int n);
    double Max(double *a, int n);
    double Min(double *a, int n);
    double Sum(double *a, int n);
    double Mean(double *a, int n);

    // The model, its Jacobian row and its second derivative, as the fit evaluates them.
    static double model(double x, double A, double B, double C, double D);
    static void jacobianRow(double x, double B, double C, double D, double row[4]);
    static double curvature(double t, double B, double C, double D);

    // The Ct on the grid 1.0 + 0.1 n: the first point whose curvature reaches 80 % of the largest, or 0 when none
    // is positive. *peak receives the largest curvature (at least 0), *atCt the curvature at the Ct.
    static double gridCt(double B, double C, double D, double *peak, double *atCt);

    // LM's own verdict on its chosen fit, from the combined and logistic R², the peak curvature, the grid Ct, B,
    // the flags in the window around the Ct, the rising-step count and the rise m_y[39] - y0.
    enum FitOutcome {
        KeepFit,            // the fitted curve, result the grid Ct
        ZerosNotAmplified,  // zeros, result 41
        ZerosNoCt,          // zeros, result 0
        CurveNoCt,          // a copy of the curve, result 0
    };
    static FitOutcome acceptFit(double R, double L, double P, double ct, double B, bool f1, bool f2,
                                int diffFlagSum, double rise);

    // The Levenberg-Marquardt fit of one start index s, from the fixed start values: the final parameters, the
    // model's values f(m_x[i]) for them and Σ (w − f)² over the 40 points. It depends only on the curve, mode and s,
    // so LM keeps it for later calls, and with it the grid Ct of the parameters once LM has worked it out.
    struct StartFit
    {
        double A = 0, B = 0, C = 0, D = 0;
        double values[N] = {};
        double error = 0;
        int iterations = 0;
        bool gridDone = false;
        double ct = 0, peak = 0, atCt = 0; // gridCt's result, *peak and *atCt
    };
    const StartFit &fitStartIndex(int mode, int s);

    double m_x[N];
    double m_y[N];
    double m_slope = 0;
    double m_intercept = 0;
    double m_r2Segment1 = 0;
    double m_r2Segment2 = 0;
    double m_peakCurvature = 0;
    double m_curvatureAtCt = 0;
    double m_bestR2 = 0;
    double m_diff[39] = {};
    int m_diffFlag[39] = {};
    int m_diffFlagSum = 0;
    double m_diff2[38] = {};
    int m_diff2Flag[38] = {};
    int m_diff2FlagSum = 0;

private:
    // The R² pair that a whole-curve or segment comparison uses: ties go to the first, NaN never wins.
    static bool beats(double candidate, double best);

    StartFit m_fits[2][38];
    double m_targets[2][38][N];
    bool m_fitDone[2][38] = {};
};
