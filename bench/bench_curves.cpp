// Curve analysis of a 16-curve run, timed single-threaded and compared with an independent reference
// (scripts/curve_reference.py) on the same file. Usage: bench_curves [fixture] (default bench/data/curves16.txt).
// Fixture: one run per 16 lines in curve-index order; a line is a panel and the 40 working-list values at the
// fortieth reading; '#' lines and blank lines are skipped.

#include "TestEnv.h"

#include "core/DebugLog.h"
#include "measure/CurveAnalysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Line
{
    int panel = 0;
    int values[40] = {};
};

struct Run
{
    Line lines[16];
};

class DefaultSettings : public AnalysisSettings
{
public:
    double crosstalk(int) override { return 0.02; }
    double gain(int) override { return 1.0; }
    int testMode() override { return 0; }
};

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

bool readFixture(const QString &path, std::vector<Run> &runs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return false;
    }
    std::vector<Line> lines;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = text.split(QRegularExpression(QStringLiteral("\\s+")));
        if (fields.size() < 41) {
            std::fprintf(stderr, "line %d: %lld numbers, 41 needed\n", number, qlonglong(fields.size()));
            return false;
        }
        Line line;
        for (int f = 0; f < 41; ++f) {
            bool ok = false;
            const int value = fields[f].toInt(&ok);
            if (!ok) {
                std::fprintf(stderr, "line %d: \"%s\" is not a number\n", number, qPrintable(fields[f]));
                return false;
            }
            (f == 0 ? line.panel : line.values[f - 1]) = value;
        }
        lines.push_back(line);
    }
    if (lines.empty() || lines.size() % 16 != 0) {
        std::fprintf(stderr, "%zu curve lines: not whole runs of 16\n", lines.size());
        return false;
    }
    for (size_t i = 0; i < lines.size(); i += 16) {
        Run run;
        std::copy(lines.begin() + i, lines.begin() + i + 16, run.lines);
        runs.push_back(run);
    }
    return true;
}

struct Outcome
{
    std::vector<CurveRow> rows;
    double totalMs = 0;
    double curveMs[16] = {};
};

// One analysis of a run on freshly filled lists; only the analysis itself is timed.
Outcome analyse(const Run &run)
{
    Pcrlist lists;
    List work[16];
    List copy[16];
    int panels[16];
    for (int i = 0; i < 16; ++i) {
        panels[i] = run.lines[i].panel;
        for (int c = 0; c < 40; ++c) {
            lists.list_push_tail(&work[i], char(c), run.lines[i].values[c]);
            lists.list_push_tail(&copy[i], char(c), run.lines[i].values[c]);
        }
    }
    DefaultSettings settings;
    CurveAnalysis analysis(lists, work, copy, panels, settings);
    Outcome outcome;
    QElapsedTimer timer;
    qint64 lastNs = 0;
    analysis.onRowReady = [&](const CurveRow &row) {
        const qint64 now = timer.nsecsElapsed();
        outcome.curveMs[row.index] = (now - lastNs) / 1e6;
        lastNs = now;
    };
    timer.start();
    outcome.rows = analysis.run();
    outcome.totalMs = timer.nsecsElapsed() / 1e6;
    return outcome;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

QString curveText(const int *v)
{
    QStringList parts;
    for (int c = 0; c < 40; ++c)
        parts << QString::number(v[c]);
    return parts.join(QLatin1Char(' '));
}

// Reference rows keyed by (run, index): Ct and verdict as printed, and P, L, S.
struct ReferenceRow
{
    QString ct;
    int verdict = -1;
    QString P, L, S;
    QString curve;
};

bool runReference(const QString &fixture, QMap<QPair<int, int>, ReferenceRow> &rows)
{
    QProcess process;
    process.start(QStringLiteral("python3"),
                  {QStringLiteral(VETPCR_SOURCE_DIR "/scripts/curve_reference.py"), fixture});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "reference failed: %s\n", process.readAllStandardError().constData());
        return false;
    }
    const QStringList out = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : out) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 8 || f[0] != QLatin1String("row"))
            continue;
        ReferenceRow row;
        row.ct = f[3];
        row.verdict = f[4].toInt();
        row.P = f[5];
        row.L = f[6];
        row.S = f[7];
        row.curve = f.mid(8).join(QLatin1Char(' '));
        rows.insert({f[1].toInt(), f[2].toInt()}, row);
    }
    return true;
}

QString exact(double v)
{
    // Seventeen significant digits name a double exactly; the reference prints the same way.
    return QString::asprintf("%.17g", v);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString fixture = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                     : QStringLiteral(VETPCR_SOURCE_DIR "/bench/data/curves16.txt");
    std::vector<Run> runs;
    if (!readFixture(fixture, runs))
        return 1;

    qInstallMessageHandler(discardMessages);
    std::vector<std::vector<CurveRow>> results;
    for (const Run &run : runs)
        results.push_back(analyse(run).rows);
    for (size_t r = 0; r < results.size(); ++r) {
        for (const CurveRow &row : results[r]) {
            std::printf("run %zu curve %2d ch %d panel %3d  Ct %6.2f  %s  P %.6g  L %.6g  S %.6g\n    %s\n", r,
                        row.index, row.channel, row.panel, row.ct,
                        row.result == CurveRow::RESULT_POSITIVE ? "positive" : "negative", row.P, row.L, row.S,
                        qPrintable(curveText(row.analysed)));
        }
    }

    // Timing of the first run: median and worst of 20, debug output discarded, then with the real debug log.
    const Run &timed = runs.front();
    std::vector<double> totals;
    double slowestCurveMs = 0;
    int slowestCurve = -1;
    for (int k = 0; k < 20; ++k) {
        const Outcome o = analyse(timed);
        totals.push_back(o.totalMs);
        for (int i = 0; i < 16; ++i) {
            if (o.curveMs[i] > slowestCurveMs) {
                slowestCurveMs = o.curveMs[i];
                slowestCurve = i;
            }
        }
    }
    std::printf("\nanalysis of 16 curves, single thread, debug output discarded: median %.2f ms, worst %.2f ms "
                "of 20 runs (required <= 100 ms, aim 60 ms); slowest curve %d at %.2f ms\n",
                median(totals), *std::max_element(totals.begin(), totals.end()), slowestCurve, slowestCurveMs);

    {
        TestEnv env;
        qInstallMessageHandler(debugMessageHandler);
        std::vector<double> logged;
        for (int k = 0; k < 20; ++k)
            logged.push_back(analyse(timed).totalMs);
        qInstallMessageHandler(discardMessages);
        std::printf("with the real debug log: median %.2f ms, worst %.2f ms of 20 runs\n", median(logged),
                    *std::max_element(logged.begin(), logged.end()));
        DebugLog::resetInstanceForTests();
    }

    QMap<QPair<int, int>, ReferenceRow> reference;
    if (!runReference(fixture, reference))
        return 1;
    int differences = 0;
    int compared = 0;
    for (size_t r = 0; r < results.size(); ++r) {
        for (const CurveRow &row : results[r]) {
            const auto key = qMakePair(int(r), row.index);
            if (!reference.contains(key)) {
                std::printf("DIFF run %zu curve %d: no reference row\n", r, row.index);
                ++differences;
                continue;
            }
            ++compared;
            const ReferenceRow &ref = reference.value(key);
            const bool same = ref.ct == exact(row.ct) && ref.verdict == row.result
                              && ref.curve == curveText(row.analysed);
            if (!same) {
                ++differences;
                std::printf("DIFF run %zu curve %d: Ct %s / %s, verdict %d / %d, P %s / %s, L %s / %s, S %s / %s%s\n",
                            r, row.index, qPrintable(exact(row.ct)), qPrintable(ref.ct), row.result, ref.verdict,
                            qPrintable(exact(row.P)), qPrintable(ref.P), qPrintable(exact(row.L)),
                            qPrintable(ref.L), qPrintable(exact(row.S)), qPrintable(ref.S),
                            ref.curve == curveText(row.analysed) ? "" : ", analysed curves differ");
            }
        }
    }
    if (reference.size() != compared)
        std::printf("DIFF: the reference has %lld rows, the analysis %d\n", qlonglong(reference.size()), compared);
    std::printf("reference comparison: %d rows, %d differences\n", compared, differences);
    return differences == 0 ? 0 : 2;
}
