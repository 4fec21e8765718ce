/*
 * Follows forty-cycle curves through the analysis: crosstalk from the partner curve, gain, the
 * chain of fits, the rules that may withdraw a Ct, and the verdict. Single stages are called
 * directly with numbers worked out by hand; whole runs go through Run, which owns the sixteen
 * working lists, their copies and the panels that the analysis reads and rewrites. FAM curves sit
 * at index w and their HEX partners at w + 8. FakeSettings supplies the coefficients and
 * ScriptedFitter replaces the fit where only the order of calls matters. Messages collect in one
 * global list, emptied before each test.
 */
#include "TestEnv.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "measure/CurveAnalysis.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

namespace {
using Curve = QVector<int>;

QStringList g_messages;
void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // The prefix keeps the severity in the text, so a test can count critical messages with a
    // plain filter.
    g_messages << (type == QtCriticalMsg ? QStringLiteral("critical: ") + msg : msg);
}

Curve constantCurve(int value)
{
    return Curve(40, value);
}

// A rise of `rise` over `base` with its midpoint at cycle `mid`, plus seeded noise.
Curve risingCurve(int base, int rise, double mid, double width = 2.0, int noise = 0, unsigned seed = 1)
{
    // The generator is seeded for each curve, so a curve does not depend on which ones were made
    // before it.
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0, noise);
    // The logistic is evaluated at cycle i + 1, as cycles count from 1. At the midpoint the
    // exponential is 1 and half the rise is reached: base 100, rise 3000 and mid 20 give 1600 at
    // index 19.
    Curve c(40);
    for (int i = 0; i < 40; ++i)
        c[i] = int(std::lround(base + rise / (1 + std::exp(-((i + 1) - mid) / width)) + (noise ? gauss(rng) : 0)));
    return c;
}

// Coefficients handed to the analysis: the stored defaults, or with distinct() a value of its own for every index,
// so that a curve corrected with another index's coefficient shows.
struct FakeSettings : AnalysisCoefficients
{
    FakeSettings &distinct()
    {
        // Index 0 gets crosstalk 0.003 and gain 1.01, index 15 gets 0.048 and 1.16. Tests that
        // need one particular value overwrite it afterwards.
        for (int i = 0; i < 16; ++i) {
            crosstalk[i] = 0.003 * (i + 1);
            gain[i] = 1.0 + 0.01 * (i + 1);
        }
        return *this;
    }
};

// The screen's lists and records for one run.
struct Run
{
    // One Pcrlist does the list operations for both arrays. The analysis is given these very
    // lists, so its effects are read back from them after the run.
    Pcrlist lists;
    List work[16];
    List copy[16];
    int panels[16];
    // Starts each index as a flat curve of 100 with the given panel. With PANEL_NONE none of them
    // is analysed, and a test assigns only the curves it is about.
    explicit Run(int panel = PANEL_NONE)
    {
        for (int &p : panels)
            p = panel;
        for (int i = 0; i < 16; ++i)
            set(i, constantCurve(100));
    }
    // Replaces a curve. A negative panel leaves the index's panel as it is, and a curve shorter
    // than forty values makes a short list, which shortListsAreRefused needs.
    void set(int index, const Curve &values, int panel = -1)
    {
        lists.list_clear(&work[index]);
        lists.list_clear(&copy[index]);
        for (int c = 0; c < values.size(); ++c) {
            lists.list_push_tail(&work[index], char(c), values[c]);
            // Flipping the lowest bit makes each copied value differ from the working one, 100
            // becoming 101. A later comparison of the two lists therefore passes only if the
            // analysis has rewritten the copy.
            lists.list_push_tail(&copy[index], char(c), values[c] ^ 1);   // the copy's old values never matter
        }
        if (panel >= 0)
            panels[index] = panel;
    }
    // A well: FAM index w, HEX index w + 8, both records with the panel.
    void well(int w, int panel, const Curve &fam, const Curve &hex)
    {
        set(w, fam, panel);
        set(w + 8, hex, panel);
    }
    Curve workOf(int index) { return listValues(&work[index]); }
    Curve copyOf(int index) { return listValues(&copy[index]); }
    // Follows the nodes to the end instead of counting to forty, so a short list shows its real
    // length.
    Curve listValues(List *l)
    {
        Curve v;
        for (ListNode *n = l->first; n; n = n->next)
            v << n->value;
        return v;
    }
    std::vector<CurveRow> analyse(const AnalysisCoefficients &settings, std::function<void(int)> corrected = {})
    {
        CurveAnalysis analysis(lists, work, copy, panels, settings);
        // The hook gets the index of a curve once its crosstalk and gain are applied but before
        // the fit replaces the working values. It is the way to look at that intermediate curve
        // through workOf.
        analysis.onGainCorrected = corrected;
        return analysis.run();
    }
};

Curve asCurve(const int *v)
{
    return Curve(v, v + 40);
}

const int kSingle = 1;     // a panel with one channel
const int kDual = 13;      // a dual panel: FAM 41, HEX 42
} // namespace

// A fitter whose LM results are scripted per (mode, b) call, to test the chain of fits on its own.
struct ScriptedFitter
{
    struct Result
    {
        double ct, bestR2, peak;
    };
    // Keyed by (mode, b), each with its results in the order they are to be handed out.
    QMap<QPair<int, int>, QList<Result>> script;
    QStringList calls;
    // These two stand beside the returned Ct: each LM call overwrites them, and runFits compares
    // them between calls to choose a fit.
    double m_bestR2 = 0;
    double m_peakCurvature = 0;
    double LM(int mode, int b, double *, double *last, Auxiliary_analysis_t &)
    {
        calls << QStringLiteral("%1/%2").arg(mode).arg(b);
        QList<Result> &queue = script[{mode, b}];
        // The last result in a queue is repeated, not removed, so a repeated LM(0,1) answers as it
        // did the first time. A pair without a script has an empty queue, on which first() may not
        // be called. The script must therefore name each pair the chain reaches.
        const Result r = queue.size() > 1 ? queue.takeFirst() : queue.first();
        m_bestR2 = r.bestR2;
        m_peakCurvature = r.peak;
        *last = 40.0;
        return r.ct;
    }
};
// Lets test columns carry lists of Result. The macro has to stand outside any namespace, after the
// type and before its use in QFETCH.
Q_DECLARE_METATYPE(ScriptedFitter::Result)

class TestCurveAnalysis : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    QByteArray readSettingsFile() const
    {
        return TestEnv::readFile(env->app(QStringLiteral("config/SystemConfig.ini")));
    }

private Q_SLOTS:
    void init()
    {
        // Each data row gets an environment of its own, so settings written by one row of badInput
        // cannot reach the next.
        env = std::make_unique<TestEnv>();
        QDir().mkpath(env->app(QStringLiteral("config")));
        g_messages.clear();
        qInstallMessageHandler(captureMessages);
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        env.reset();
    }

    void crosstalk_data()
    {
        QTest::addColumn<int>("rise");
        QTest::addColumn<bool>("corrects");
        QTest::newRow("rise of exactly 500") << 500 << false;
        QTest::newRow("rise of 501") << 501 << true;
    }
    void crosstalk()
    {
        QFETCH(int, rise);
        QFETCH(bool, corrects);
        int v[40];
        int o[40];
        for (int l = 0; l < 40; ++l) {
            v[l] = 5;
            o[l] = l <= 9 ? 1000 : 1000 + 25 * l;   // o[9] is the formula's reference, o[8] the test's
        }
        // The test for correcting is o[39] - o[8] > 500. With o[8] at 0 that difference is the
        // row's rise itself, while o[9] stays at 1000 for the formula, so a mix-up of the two
        // references shows.
        o[8] = 0;
        o[39] = rise;
        // Counts how often the coefficient is asked for: once when the curve is corrected, however
        // many cycles that covers, and not at all when it is not.
        int reads = 0;
        const bool did = CurveCorrection::correctCrosstalk(v, o, [&] { ++reads; return 0.02; }, "delete cross2",
                                                           "level 2 is");
        QCOMPARE(did, corrects);
        QCOMPARE(reads, corrects ? 1 : 0);
        for (int l = 0; l < 10; ++l)
            QCOMPARE(v[l], 5);
        if (!corrects) {
            for (int l = 10; l < 40; ++l)
                QCOMPARE(v[l], 5);
            QVERIFY(g_messages.isEmpty());
            return;
        }
        for (int l = 10; l < 39; ++l)
            QCOMPARE(v[l], int(5 - 0.02 * (25.0 * l)));   // 5 - 0.5 l: -0.5 becomes 0, -1.5 becomes -1
        QCOMPARE(v[11], 0);
        QCOMPARE(v[13], -1);
        // For the rise of 501 the reference ends below its base, so the correction adds: 5 - 0.02
        // * (501 - 1000) = 14.98, truncated to 14.
        QCOMPARE(v[39], int(5 - 0.02 * (rise - 1000)));
        // One message for each corrected cycle, index 10 to 39, and then the coefficient as the
        // last line.
        QCOMPARE(g_messages.count(QStringLiteral("delete cross2")), 30);
        QCOMPARE(g_messages.last(), QStringLiteral("level 2 is 0.02"));
    }

    // The HEX row of a dual well is corrected against the FAM working curve as collected; the FAM row against
    // the HEX working curve as its own analysis left it.
    void dualWellCrosstalkReferences()
    {
        const Curve fam = risingCurve(100, 4000, 22, 2, 3, 7);
        const Curve hex = risingCurve(120, 2500, 25, 2, 3, 8);
        Run run;
        run.well(2, kDual, fam, hex);
        FakeSettings settings;
        settings.distinct();
        // The two indices of well 2 share one crosstalk factor and have gain 1, so what the hook
        // sees differs from the collected curve by the crosstalk alone.
        settings.crosstalk[10] = settings.crosstalk[2] = 0.05;
        settings.gain[10] = settings.gain[2] = 1.0;
        QMap<int, Curve> corrected;
        const auto rows = run.analyse(settings, [&](int i) { corrected[i] = run.workOf(i).mid(0, 40); });
        QCOMPARE(int(rows.size()), 2);
        // The HEX row comes first. The order matters for the values too, because the FAM
        // correction that follows uses what the HEX analysis left in its working list.
        QCOMPARE(rows[0].index, 10);
        QCOMPARE(rows[1].index, 2);

        int expectHex[40], famRef[40];
        std::copy(hex.begin(), hex.end(), expectHex);
        std::copy(fam.begin(), fam.end(), famRef);
        // The expected curve is made by the same correction function. The test is thus about which
        // reference curve is used, not about the formula, which crosstalk() checks.
        CurveCorrection::correctCrosstalk(expectHex, famRef, [] { return 0.05; }, "", "");
        QCOMPARE(corrected[10], asCurve(expectHex));

        int expectFam[40], hexAfter[40];
        std::copy(fam.begin(), fam.end(), expectFam);
        std::copy(rows[0].analysed, rows[0].analysed + 40, hexAfter);
        // Makes sure the analysed HEX curve still rises enough to trigger the correction.
        // Otherwise FAM would stay unchanged and the comparison below would prove nothing.
        QVERIFY(rows[0].analysed[39] - rows[0].analysed[8] > 500);
        CurveCorrection::correctCrosstalk(expectFam, hexAfter, [] { return 0.05; }, "", "");
        QCOMPARE(corrected[2], asCurve(expectFam));
    }

    void gain_data()
    {
        QTest::addColumn<int>("testMode");
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("expected10");
        QTest::newRow("gain 1.5") << 0 << 1.5 << 150;
        // Any test mode other than 0 is expected to replace the stored gain with 1; 1 and 7 stand
        // for the two sizes of value.
        QTest::newRow("test mode: gain 1") << 1 << 1.5 << 100;
        QTest::newRow("test mode 7: gain 1") << 7 << 3.0 << 100;
        // 100 * 1.013 is 101.3 and becomes 101.
        QTest::newRow("gain truncates toward zero") << 0 << 1.013 << 101;
    }
    void gain()
    {
        QFETCH(int, testMode);
        QFETCH(double, gain);
        QFETCH(int, expected10);
        Run run;
        Curve c = constantCurve(100);
        for (int l = 0; l < 10; ++l)
            c[l] = 90 + l;   // the first ten cycles stay in the working curve
        run.set(0, c, kSingle);
        FakeSettings settings;
        settings.distinct();
        settings.testMode = testMode;
        settings.gain[0] = gain;
        Curve afterGain;
        run.analyse(settings, [&](int) { afterGain = run.workOf(0); });
        QCOMPARE(afterGain[10], expected10);
        // The gain reaches the first ten cycles as well: index 3 holds 93, and 93 * 1.5 = 139.5 is
        // cut to 139.
        QCOMPARE(afterGain[3], int(93 * (testMode ? 1.0 : gain)));
    }

    void fitterInputFlattensTheFirstTenCycles()
    {
        int v[40];
        // A falling line gives each index its own value, so it is visible which one was copied.
        // Index 10 holds 990, and that value fills the ten places before it.
        for (int l = 0; l < 40; ++l)
            v[l] = 1000 - l;
        double x[40], y[40];
        CurveAnalysis::fitterInput(v, x, y);
        for (int l = 0; l < 10; ++l)
            QCOMPARE(y[l], 990.0);
        QCOMPARE(y[10], 990.0);
        QCOMPARE(y[11], 989.0);
        QCOMPARE(x[0], 1.0);
        QCOMPARE(x[39], 40.0);
    }

    void choice()
    {
        Run run;
        const Curve rising = risingCurve(100, 3000, 20);
        // Three wells cover the choice: no test gives no row, a single panel gives FAM only even
        // though its HEX curve rises, and a dual panel gives both.
        run.well(0, PANEL_NONE, constantCurve(100), rising);   // HEX rises, the well has no test
        run.well(1, kSingle, rising, rising);
        run.well(2, kDual, rising, risingCurve(100, 2000, 24));
        FakeSettings settings;
        const Curve hexOfNoTest = run.workOf(8);
        const Curve hexOfSingle = run.workOf(9);
        const auto rows = run.analyse(settings);
        QCOMPARE(int(rows.size()), 3);
        // Rows run from the last well to the first, and within a well HEX comes before FAM. The
        // dual panel 13 is split into 42 for HEX and 41 for FAM, while a single panel keeps its
        // own number.
        QCOMPARE(rows[0].index, 10);
        QCOMPARE(rows[0].channel, int(CurveRow::CHANNEL_HEX));
        QCOMPARE(rows[0].panel, 42);
        QCOMPARE(rows[1].index, 2);
        QCOMPARE(rows[1].channel, int(CurveRow::CHANNEL_FAM));
        QCOMPARE(rows[1].panel, 41);
        QCOMPARE(rows[2].index, 1);
        QCOMPARE(rows[2].channel, int(CurveRow::CHANNEL_FAM));
        QCOMPARE(rows[2].panel, kSingle);
        // Skipped curves keep their working curve; every copy list holds the working curve as it was.
        QCOMPARE(run.workOf(8), hexOfNoTest);
        QCOMPARE(run.workOf(9), hexOfSingle);
        for (int i = 0; i < 16; ++i)
            if (i != 10 && i != 2 && i != 1)
                QCOMPARE(run.copyOf(i), run.workOf(i));
        // For an analysed curve the copy and the row's "before" hold the readings as collected,
        // ahead of crosstalk and gain. The working list takes over the analysed values.
        QCOMPARE(run.copyOf(10), risingCurve(100, 2000, 24));
        QCOMPARE(asCurve(rows[0].before), risingCurve(100, 2000, 24));
        QCOMPARE(run.workOf(2), asCurve(rows[1].analysed));
    }

    void noUsedCurveGivesNoRow()
    {
        Run run;
        FakeSettings settings;
        QVERIFY(run.analyse(settings).empty());
    }

    void shortListsAreRefused()
    {
        Run run(kSingle);
        // One value short of forty is enough for refusal. The HEX curves that keep the single
        // panel are not analysed anyway, so they neither give a row nor add a message.
        run.set(3, risingCurve(100, 3000, 20).mid(0, 39));
        run.set(12, constantCurve(100).mid(0, 20), kDual);   // the HEX partner of a dual well 5
        run.panels[4] = kDual;
        run.set(4, risingCurve(100, 3000, 20), kDual);
        run.panels[12] = kDual;
        FakeSettings settings;
        const auto rows = run.analyse(settings);
        QList<int> indices;
        for (const CurveRow &r : rows)
            indices << r.index;
        // Index 3 is short; index 12 is short, and so is the partner of index 4.
        QCOMPARE(indices, (QList<int>{7, 6, 5, 2, 1, 0}));
        // One critical message for each refused curve: 3, 12 and 4. The last has all forty values
        // but no complete partner to be corrected against.
        QCOMPARE(g_messages.filter(QStringLiteral("critical: ERR:")).size(), 3);
        // A refused list is left as it was, neither padded nor cleared.
        QCOMPARE(run.workOf(3).size(), 39);
    }

    void chain_data()
    {
        using R = ScriptedFitter::Result;
        QTest::addColumn<QList<ScriptedFitter::Result>>("mode0");   // LM(0,1), LM(0,10), LM(0,1) again
        QTest::addColumn<QList<ScriptedFitter::Result>>("mode1");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<double>("ct");
        // b = 10 wins only if its R2 and its curvature are both higher. The chain then stops after
        // two calls, as the fitter already holds that fit's state.
        QTest::newRow("index 10 beats index 1 in both")
            << QList<R>{{21.3, 0.99, 50}, {22.4, 0.995, 60}} << QList<R>{} << "0/1 0/10" << 22.4;
        // Equal curvature, 50 against 50, does not count as better. LM(0,1) is run again because
        // the call with b = 10 has overwritten the fitter's R2 and curvature.
        QTest::newRow("index 10 better R2 only")
            << QList<R>{{21.3, 0.99, 50}, {22.4, 0.995, 50}} << QList<R>{} << "0/1 0/10 0/1" << 21.3;
        QTest::newRow("index 10 better curvature only")
            << QList<R>{{21.3, 0.99, 50}, {22.4, 0.99, 60}} << QList<R>{} << "0/1 0/10 0/1" << 21.3;
        // A Ct of 0 from mode 0 leads to the same three steps in mode 1, where b = 1 wins and
        // gives 24.0.
        QTest::newRow("mode 0 gives 0, mode 1 runs")
            << QList<R>{{0, 0.9, 50}, {0, 0.8, 40}} << QList<R>{{24.0, 0.99, 50}, {0, 0.8, 40}}
            << "0/1 0/10 0/1 1/1 1/10 1/1" << 24.0;
        // 41 is not 0, so mode 1 is not tried.
        QTest::newRow("41 from mode 0 stands")
            << QList<R>{{41, 0.99, 50}, {0, 0.8, 40}} << QList<R>{} << "0/1 0/10 0/1" << 41.0;
    }
    void chain()
    {
        QFETCH(QList<ScriptedFitter::Result>, mode0);
        QFETCH(QList<ScriptedFitter::Result>, mode1);
        QFETCH(QString, calls);
        QFETCH(double, ct);
        ScriptedFitter fitter;
        fitter.script[{0, 1}] = {mode0[0]};
        fitter.script[{0, 10}] = {mode0[1]};
        // Without mode 1 results the pairs stay unscripted, as those rows expect the chain to end
        // in mode 0.
        if (!mode1.isEmpty()) {
            fitter.script[{1, 1}] = {mode1[0]};
            fitter.script[{1, 10}] = {mode1[1]};
        }
        double out[40];
        Auxiliary_analysis_t aux;
        QCOMPARE(CurveAnalysis::runFits(fitter, out, aux), ct);
        // The order of the calls is pinned as well as the Ct, because a missing repeat of LM(0,1)
        // could return the right Ct with the state of the other fit.
        QCOMPARE(fitter.calls.join(' '), calls);
    }

    void rules_data()
    {
        QTest::addColumn<double>("ct");
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("L");
        QTest::addColumn<double>("S");
        QTest::addColumn<int>("amp");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<double>("expected");
        // Most rows come in pairs on either side of one limit with the other inputs held well
        // inside theirs. Here a P of 12 is too weak for a Ct below 10, while 10.0 itself is kept.
        QTest::newRow("P 12, Ct 9.5") << 9.5 << 12.0 << 0.999 << 1.0 << 3000 << "" << 0.0;
        QTest::newRow("P 12, Ct 10.0") << 10.0 << 12.0 << 0.999 << 1.0 << 3000 << "" << 10.0;
        QTest::newRow("P 9.99") << 25.0 << 9.99 << 0.999 << 1.0 << 3000 << "" << 0.0;
        QTest::newRow("amp 100, Ct 25") << 25.0 << 50.0 << 0.999 << 1.0 << 100 << "" << 0.0;
        // With an amplitude of 340 and L at 0.99 the Ct has to be at least 32: 31.9 is withdrawn
        // and 32.0 stands.
        QTest::newRow("amp 340, Ct 31.9, L 0.99") << 31.9 << 50.0 << 0.99 << 1.0 << 340 << "" << 0.0;
        QTest::newRow("amp 340, Ct 32.0, L 0.99") << 32.0 << 50.0 << 0.99 << 1.0 << 340 << "" << 32.0;
        QTest::newRow("amp 600, Ct 20, S 1.95, P 16") << 20.0 << 16.0 << 0.995 << 1.95 << 600 << "" << 0.0;
        QTest::newRow("amp 600, Ct 20, S 1.95, P 17") << 20.0 << 17.0 << 0.995 << 1.95 << 600 << "" << 20.0;
        // The rule compares S with a limit, and NaN fails each such comparison. The same row with
        // S at 1.95 is withdrawn.
        QTest::newRow("S NaN never withdraws") << 20.0 << 16.0 << 0.995 << std::nan("") << 600 << "" << 20.0;
        // A Ct of 41 has limits of its own: P from 10 and amplitude from 120 keep it, even with L
        // at 0.5. The next two rows each miss one of them.
        QTest::newRow("41 with P 10, amp 120") << 41.0 << 10.0 << 0.5 << 1.0 << 120 << "" << 41.0;
        QTest::newRow("41 with P 9.9") << 41.0 << 9.9 << 0.5 << 1.0 << 3000 << "" << 0.0;
        QTest::newRow("41 with amp 119") << 41.0 << 50.0 << 0.999 << 1.0 << 119 << "" << 0.0;
        QTest::newRow("screening rejection: 41, P 0") << 41.0 << 0.0 << 0.0 << 0.0 << 3000 << "" << 0.0;
        QTest::newRow("flat on 25 steps and the last") << 20.0 << 50.0 << 0.999 << 1.0 << 3000 << "flat25" << 0.0;
        QTest::newRow("flat on 25 steps, not the last") << 20.0 << 50.0 << 0.999 << 1.0 << 3000 << "flat25rise" << 20.0;
        QTest::newRow("flat on 24 steps and the last") << 20.0 << 50.0 << 0.999 << 1.0 << 3000 << "flat24" << 20.0;
        QTest::newRow("three mid-rise flats") << 20.0 << 50.0 << 0.999 << 1.0 << 3000 << "mid3" << 0.0;
        QTest::newRow("plateau, L 0.994") << 20.0 << 50.0 << 0.994 << 1.0 << 3000 << "plateau" << 0.0;
        QTest::newRow("plateau, L 0.995") << 20.0 << 50.0 << 0.995 << 1.0 << 3000 << "plateau" << 20.0;
        // The amplitude of 3000 and L of 0.999 are beyond reproach here, so S together with P
        // alone withdraws the Ct.
        QTest::newRow("no plateau, S 1.95, P 16") << 20.0 << 16.0 << 0.999 << 1.95 << 3000 << "" << 0.0;
    }
    void rules()
    {
        QFETCH(double, ct);
        QFETCH(double, P);
        QFETCH(double, L);
        QFETCH(double, S);
        QFETCH(int, amp);
        QFETCH(QString, shape);
        QFETCH(double, expected);
        // The difference between the last and first value is the row's amplitude, and an empty
        // shape leaves the straight line as it is.
        double m[40];
        for (int j = 0; j < 40; ++j)
            m[j] = 100 + double(amp) * j / 39;   // a steady rise: no flat step
        const double top = 100 + amp;
        if (shape == "flat25" || shape == "flat24") {
            // Flat on the last N of the 29 scanned steps (m[j] to m[j + 1], j = 9..37) and on the last step.
            const int flats = shape.mid(4).toInt();
            // With 25 flats the value is held from index 13 to 39: steps 13 to 37 are the 25
            // counted ones, and step 38 is the last. With 24 the hold starts at index 14.
            for (int j = 38 - flats; j < 40; ++j)
                m[j] = top;
        } else if (shape == "flat25rise") {
            // Flat on 25 scanned steps just below the top, then two rising steps at the end.
            for (int j = 12; j <= 37; ++j)
                m[j] = top - 10;
            // Rises by 5 here and by 5 again to m[39], so the 25 flat steps alone must not
            // withdraw the Ct.
            m[38] = top - 5;
        } else if (shape == "mid3") {
            for (int j = 20; j <= 24; ++j)
                m[j] = 100 + amp / 2.0;   // a plateau at r = 0.5, then three more flat steps on it
        } else if (shape == "plateau") {
            // A single flat step at half height. Whether it withdraws the Ct depends on L, with
            // 0.995 just enough to keep it.
            m[20] = m[21] = 100 + amp / 2.0;
        }
        QCOMPARE(CurveAnalysis::acceptCt(ct, P, L, S, m), expected);
    }

    void verdict_data()
    {
        QTest::addColumn<double>("ct");
        QTest::addColumn<int>("result");
        // Positive means strictly between 5 and 35, so both limits are negative. The special
        // values 0 and 41 fall outside on either side.
        QTest::newRow("35") << 35.0 << int(CurveRow::RESULT_NEGATIVE);
        QTest::newRow("34.99") << 34.99 << int(CurveRow::RESULT_POSITIVE);
        QTest::newRow("5") << 5.0 << int(CurveRow::RESULT_NEGATIVE);
        QTest::newRow("5.01") << 5.01 << int(CurveRow::RESULT_POSITIVE);
        QTest::newRow("41") << 41.0 << int(CurveRow::RESULT_NEGATIVE);
        QTest::newRow("0") << 0.0 << int(CurveRow::RESULT_NEGATIVE);
    }
    void verdict()
    {
        QFETCH(double, ct);
        QFETCH(int, result);
        QCOMPARE(CurveAnalysis::verdict(ct), result);
    }

    void refinement()
    {
        double out[40];
        for (int i = 0; i < 40; ++i)
            out[i] = 100 + 39.0 * i / 39;   // never 40 above its first value
        QCOMPARE(CurveAnalysis::refineCt(out, 23.4), 23.4);
        out[30] = 141;
        // Index 29 is cycle 30. The level is the first value plus 40, here 140, and it is crossed
        // between 131 at cycle 30 and 141 at cycle 31, so the refined Ct is interpolated between
        // them.
        out[29] = 131;
        QCOMPARE(CurveAnalysis::refineCt(out, 23.4), 30.9);   // 30 + (140 - 131) / (141 - 131)
        // The curve does cross the level now, yet 41 and 0 are passed through: they are marks, not
        // positions to refine.
        QCOMPARE(CurveAnalysis::refineCt(out, 41), 41.0);
        QCOMPARE(CurveAnalysis::refineCt(out, 0), 0.0);
    }

    // A curve whose early value lies 100 below its end: the fit finds a Ct but amp < 120 withdraws it.
    void smallAmplitudeRowIsZero()
    {
        Run run;
        Curve c = risingCurve(100, 3000, 25);
        c[0] = c[39] - 100;
        run.set(0, c, kSingle);
        FakeSettings settings;
        const auto rows = run.analyse(settings);
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].ct, 0.0);
        QCOMPARE(rows[0].result, int(CurveRow::RESULT_NEGATIVE));
        QCOMPARE(asCurve(rows[0].analysed), constantCurve(0));
        // A withdrawn Ct also clears the curve, in the row and in the working list alike.
        QCOMPARE(run.workOf(0), constantCurve(0));
    }

    void wholeCurves()
    {
        Run run;
        const int rises[4] = {1000, 2500, 4000, 6000};
        const double mids[4] = {16, 22, 27, 32};
        // Each midpoint comes later than the one before, and bases and rises differ too, so the
        // order of the Ct values has to follow the midpoints and not the heights.
        for (int w = 0; w < 4; ++w)
            run.set(w, risingCurve(95 + 5 * w, rises[w], mids[w], 1.8, 3, w + 1), kSingle);
        run.set(4, constantCurve(100), kSingle);
        // Four curves without an S-shaped rise follow: flat, noise between 460 and 540, a straight
        // climb from 100 to 1660 and a fall from 3000 to 1830.
        Curve noisy(40);
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> jitter(-40, 40);
        for (int &v : noisy)
            v = 500 + jitter(rng);
        run.set(5, noisy, kSingle);
        Curve straight(40);
        for (int i = 0; i < 40; ++i)
            straight[i] = 100 + 40 * i;
        run.set(6, straight, kSingle);
        Curve sinking(40);
        for (int i = 0; i < 40; ++i)
            sinking[i] = 3000 - 30 * i;
        run.set(7, sinking, kSingle);
        FakeSettings settings;
        const auto rows = run.analyse(settings);
        QCOMPARE(int(rows.size()), 8);
        QMap<int, CurveRow> byIndex;
        for (const CurveRow &r : rows)
            byIndex[r.index] = r;
        double previous = 0;
        for (int w = 0; w < 4; ++w) {
            const CurveRow &r = byIndex[w];
            QVERIFY2(r.result == CurveRow::RESULT_POSITIVE, qPrintable(QString::number(r.ct)));
            // A Ct marks the start of the rise, so it must lie before the midpoint but less than
            // ten cycles before it: for a midpoint of 16, between 6 and 16.
            QVERIFY2(r.ct > previous && r.ct < mids[w] && r.ct > mids[w] - 10, qPrintable(QString::number(r.ct)));
            previous = r.ct;
            // The analysed curve is shifted so that its lowest value is exactly 0.
            QCOMPARE(*std::min_element(r.analysed, r.analysed + 40), 0);
        }
        for (int w = 4; w < 8; ++w) {
            QCOMPARE(byIndex[w].result, int(CurveRow::RESULT_NEGATIVE));
            QCOMPARE(byIndex[w].ct, 0.0);
            QCOMPARE(asCurve(byIndex[w].analysed), constantCurve(0));
        }
    }

    // The benchmark fixture, pinned bit for bit (checked against the independent reference). The same pins hold on
    // every processor the suite runs on: the fit's powers and logarithms do not depend on it.
    void benchmarkFixturePinned()
    {
        struct Pin
        {
            int index;
            double ct, P, L;
        };
        // Listed in the order the analysis returns its rows, from well 8 down with HEX first. The
        // digits are enough to restore each double exactly.
        const Pin pins[16] = {
            {15, 21.57, 237.37027170587129, 0.99993198078761936},
            {7, 21.370000000000001, 197.33706397870287, 0.99990969930394691},
            {14, 10.460000000000001, 201.05189403464647, 0.99983678275658239},
            {6, 13.73, 92.869717152811461, 0.99989625231461254},
            {13, 17.440000000000001, 216.87439888179409, 0.9998292707709503},
            {5, 19.359999999999999, 114.02512022974176, 0.99991990362184213},
            {12, 24.43, 73.751036886682783, 0.99995900079010192},
            {4, 19.82, 29.192596376313425, 0.99878144634783705},
            {11, 16.91, 92.193258132474284, 0.99941103353928296},
            {3, 23.940000000000001, 187.13999457524926, 0.99996438964064405},
            {10, 14.1, 72.869563494159991, 0.9998088338407789},
            {2, 13.26, 191.22507353380513, 0.99986216910229675},
            {9, 22.440000000000001, 55.044053422538099, 0.99990466039127901},
            {1, 22.449999999999999, 93.739219807770951, 0.99992383693254905},
            {8, 10.84, 97.505139701039269, 0.99965234586197116},
            {0, 17.390000000000001, 75.613939073087153, 0.99987961624040822},
        };
        QFile file(QStringLiteral(VETPCR_SOURCE_DIR "/bench/data/curves16.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        Run run;
        int index = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            // A line starts with the panel, followed by forty readings. Its position among the
            // data lines gives the curve's index.
            const QStringList f = line.split(' ', Qt::SkipEmptyParts);
            Curve c;
            for (int k = 1; k <= 40; ++k)
                c << f[k].toInt();
            run.set(index++, c, f[0].toInt());
        }
        // Guards against a short data file, which would otherwise leave some curves at their flat
        // default.
        QCOMPARE(index, 16);
        FakeSettings settings;
        const auto rows = run.analyse(settings);
        QCOMPARE(int(rows.size()), 16);
        for (int k = 0; k < 16; ++k) {
            QCOMPARE(rows[k].index, pins[k].index);
            // Exact equality: a change of one bit must fail.
            QVERIFY2(rows[k].ct == pins[k].ct && rows[k].P == pins[k].P && rows[k].L == pins[k].L,
                     qPrintable(QString::asprintf("curve %d: Ct %.17g P %.17g L %.17g", rows[k].index, rows[k].ct,
                                                  rows[k].P, rows[k].L)));
            QCOMPARE(rows[k].result, int(CurveRow::RESULT_POSITIVE));
        }
    }

    // Settings and readings outside every sensible range: the analysis finishes with one of its verdicts.
    void badInput_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("reading");
        // The number in the key is the curve's index: Led2 is the FAM curve of well 2 and Led10
        // its HEX partner. Both belong to the dual well that badInput always sets up.
        QTest::newRow("gain nan") << "FamHexCorrection/Led2Modulus" << "nan" << 0;
        QTest::newRow("gain inf") << "FamHexCorrection/Led2Modulus" << "inf" << 0;
        QTest::newRow("gain -inf") << "FamHexCorrection/Led10Modulus" << "-inf" << 0;
        QTest::newRow("crosstalk nan") << "FamHexConfig/Led10Modulus" << "nan" << 0;
        QTest::newRow("crosstalk inf") << "FamHexConfig/Led2Modulus" << "inf" << 0;
        QTest::newRow("crosstalk -inf") << "FamHexConfig/Led10Modulus" << "-inf" << 0;
        QTest::newRow("readings INT_MAX") << "" << "" << INT_MAX;
        QTest::newRow("readings INT_MIN") << "" << "" << INT_MIN;
    }
    void badInput()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, reading);
        if (!key.isEmpty()) {
            const QStringList parts = key.split('/');
            // Written before stored() is called below, so the bad value takes the real way in
            // through the settings file.
            env->writeFile(QStringLiteral("config/SystemConfig.ini"),
                           QStringLiteral("[%1]\n%2=%3\n").arg(parts[0], parts[1], value).toUtf8());
        }
        Run run;
        run.well(2, kDual, risingCurve(100, 4000, 20), risingCurve(100, 3000, 24));
        Curve extreme = risingCurve(100, 3000, 22);
        if (reading != 0) {
            // Every second reading is extreme, so neighbouring cycles differ by nearly the whole
            // range of int. With a reading of 0 the curve stays an ordinary rise.
            for (int i = 0; i < 40; i += 2)
                extreme[i] = reading;
            run.well(5, kDual, extreme, constantCurve(reading));
        }
        run.set(1, extreme, kSingle);
        AnalysisCoefficients settings = AnalysisCoefficients::stored();
        if (key.startsWith("FamHexCorrection")) {
            // The store hands out no factor out of its range: 1 applies. The analysis copes with one all the same.
            const int curve = key.contains("Led2") ? 2 : 10;
            // Shows that the store replaces the bad gain with 1. The value is then put in
            // directly, so the analysis meets it anyway; a bad crosstalk factor is used just as
            // stored() returns it.
            QCOMPARE(settings.gain[curve], 1.0);
            settings.gain[curve] = value == QLatin1String("nan") ? std::numeric_limits<double>::quiet_NaN()
                                   : value == QLatin1String("inf") ? std::numeric_limits<double>::infinity()
                                                                   : -std::numeric_limits<double>::infinity();
        }
        // Taken once before the analysis: the analysis itself stores no setting, not even a repaired default.
        const QByteArray storedBefore = readSettingsFile();
        const auto rows = run.analyse(settings);
        QCOMPARE(readSettingsFile(), storedBefore);
        // Well 2 gives two rows and index 1 one. A row with extreme readings adds the two of well
        // 5.
        QCOMPARE(int(rows.size()), reading ? 5 : 3);
        for (const CurveRow &r : rows) {
            QVERIFY(r.result == CurveRow::RESULT_POSITIVE || r.result == CurveRow::RESULT_NEGATIVE);
            // NaN fails each of these comparisons, so this also shows that no undefined Ct gets
            // out.
            QVERIFY2(r.ct == 0 || r.ct == 41 || (r.ct >= 1 && r.ct <= 40), qPrintable(QString::number(r.ct)));
            QCOMPARE(r.result, CurveAnalysis::verdict(r.ct));
            QVERIFY(!std::isnan(r.P));
        }
    }
};

VETPCR_TEST_MAIN(TestCurveAnalysis)
#include "tst_curveanalysis.moc"
