// Curve analysis of a 16-curve run, timed single-threaded and compared with an independent reference
// (scripts/curve_reference.py) on the same file. Usage: bench_curves [--once] [fixture...] (default the typical
// and the noisy fixture, bench/data/curves16.txt and curves16-noisy.txt, with their goals of 5 and 10 ms for the
// medians of the analysing thread's processor time and of the wall time).
// Fixture: one run per 16 lines in curve-index order; a line is a panel and the 40 working-list values at the
// fortieth reading; '#' lines and blank lines are skipped.
//
// Every result (Ct, verdict, P, L, S, analysed curve) of every run of a fixture goes into one SHA-256 digest of
// their exact values; bench/data/curve-digests.txt holds the digest of each fixture as the analysis gave it when
// the file was written, and every timed analysis must give it again. "--once" analyses each run once and prints
// the rows and the digest only (no timing, no reference): the form to run under a profiler.

#include "TestAccess.h"
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "measure/CurveAnalysis.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <ctime>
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
    double cpuMs = 0; // the thread's processor time: what a busy machine's other work does not add to
    double curveMs[16] = {};
};

double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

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
    CurveAnalysis analysis(lists, work, copy, panels, AnalysisCoefficients());
    Outcome outcome;
    QElapsedTimer timer;
    qint64 lastNs = 0;
    analysis.onRowReady = [&](const CurveRow &row) {
        const qint64 now = timer.nsecsElapsed();
        outcome.curveMs[row.index] = (now - lastNs) / 1e6;
        lastNs = now;
    };
    const double cpuStart = threadCpuMs();
    timer.start();
    outcome.rows = analysis.run();
    outcome.totalMs = timer.nsecsElapsed() / 1e6;
    outcome.cpuMs = threadCpuMs() - cpuStart;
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

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("unknown");
}

// A NaN (S of a flat segment, 0/0) carries the sign of the processor's default NaN: set on x86, clear on ARM.
// Which NaN it is means nothing to the analysis, so the digest takes every NaN as x86's, as recorded.
double sameNaN(double value)
{
    return std::isnan(value) ? -std::numeric_limits<double>::quiet_NaN() : value;
}

// The exact values of a run's rows, in a digest: bits, not printed digits.
void addToDigest(QCryptographicHash &hash, const std::vector<CurveRow> &rows)
{
    for (const CurveRow &row : rows) {
        const int ints[] = {row.index, row.channel, row.panel, row.result};
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(ints), sizeof ints));
        const double doubles[] = {sameNaN(row.ct), sameNaN(row.P), sameNaN(row.L), sameNaN(row.S)};
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(doubles), sizeof doubles));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(row.analysed), sizeof row.analysed));
    }
}

QByteArray digestOf(const std::vector<std::vector<CurveRow>> &results)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::vector<CurveRow> &rows : results)
        addToDigest(hash, rows);
    return hash.result().toHex();
}

QByteArray recordedDigest(const QString &fixture)
{
    QFile file(QStringLiteral(VETPCR_SOURCE_DIR "/bench/data/curve-digests.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray name = QFileInfo(fixture).fileName().toUtf8();
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().simplified().split(' ');
        if (f.size() == 2 && f[0] == name)
            return f[1];
    }
    return {};
}

// The goal for the medians of a default fixture, 0 for any other file: the analysing thread's processor time and the
// wall time of one analysis, each at most this.
double goalMs(const QString &fixture)
{
    const QString name = QFileInfo(fixture).fileName();
    if (name == QLatin1String("curves16.txt"))
        return 5;
    if (name == QLatin1String("curves16-noisy.txt"))
        return 10;
    return 0;
}

void printRows(const std::vector<std::vector<CurveRow>> &results)
{
    for (size_t r = 0; r < results.size(); ++r) {
        for (const CurveRow &row : results[r]) {
            std::printf("run %zu curve %2d ch %d panel %3d  Ct %6.2f  %s  P %.6g  L %.6g  S %.6g\n    %s\n", r,
                        row.index, row.channel, row.panel, row.ct,
                        row.result == CurveRow::RESULT_POSITIVE ? "positive" : "negative", sameNaN(row.P),
                        sameNaN(row.L), sameNaN(row.S),
                        qPrintable(curveText(row.analysed)));
        }
    }
}

// One fixture: its rows, their digest, the timing of its first run and the reference comparison. Whether it met
// everything.
bool benchFixture(const QString &fixture, bool once)
{
    std::printf("== %s\n", qPrintable(QFileInfo(fixture).fileName()));
    std::vector<Run> runs;
    if (!readFixture(fixture, runs))
        return false;

    qInstallMessageHandler(discardMessages);
    std::vector<std::vector<CurveRow>> results;
    for (const Run &run : runs)
        results.push_back(analyse(run).rows);
    printRows(results);
    const QByteArray digest = digestOf(results);
    const QByteArray recorded = recordedDigest(fixture);
    bool ok = true;
    if (recorded.isEmpty()) {
        std::printf("results digest %s (none recorded for this fixture)\n", digest.constData());
    } else {
        ok = digest == recorded;
        std::printf("results digest %s: %s\n", digest.constData(),
                    ok ? "the same as recorded" : qPrintable(QStringLiteral("DIFFERS from the recorded ") + recorded));
    }
    if (once)
        return ok;

    // Timing of the first run: median and worst of 20, debug output discarded, then with the real debug log.
    // Every timed analysis must give the first one's results bit for bit.
    const Run &timed = runs.front();
    QCryptographicHash firstHash(QCryptographicHash::Sha256);
    addToDigest(firstHash, results.front());
    const QByteArray first = firstHash.result();
    int unequal = 0;
    auto timedAnalysis = [&] {
        const Outcome o = analyse(timed);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        addToDigest(hash, o.rows);
        if (hash.result() != first)
            ++unequal;
        return o;
    };
    std::vector<double> totals, cpu;
    double slowestCurveMs = 0;
    int slowestCurve = -1;
    for (int k = 0; k < 20; ++k) {
        const Outcome o = timedAnalysis();
        totals.push_back(o.totalMs);
        cpu.push_back(o.cpuMs);
        for (int i = 0; i < 16; ++i) {
            if (o.curveMs[i] > slowestCurveMs) {
                slowestCurveMs = o.curveMs[i];
                slowestCurve = i;
            }
        }
    }
    const double goal = goalMs(fixture);
    const double med = median(totals);
    const double cpuMed = median(cpu);
    std::printf("\nanalysis of 16 curves, single thread, debug output discarded: median %.2f ms, worst %.2f ms "
                "of 20 runs (%s); slowest curve %d at %.2f ms\n",
                med, *std::max_element(totals.begin(), totals.end()),
                goal > 0
                    ? qPrintable(QStringLiteral("goal: medians of processor and wall time at most %1 ms").arg(goal))
                    : "no goal for this fixture",
                slowestCurve, slowestCurveMs);
    std::printf("processor time of the analysing thread: median %.2f ms (load average now %s)\n", cpuMed,
                loadAverage().constData());
    // The processor time is what the analysis costs; the wall time adds what the machine's other work takes from
    // it, which on a busy machine says little about the code.
    if (goal > 0) {
        std::printf("goal by processor time: median %.2f ms, at most %.0f ms: %s\n", cpuMed, goal,
                    cpuMed <= goal ? "met" : "MISSED");
        std::printf("goal by wall time: median %.2f ms, at most %.0f ms: %s\n", med, goal,
                    med <= goal ? "met" : "MISSED");
        ok = ok && cpuMed <= goal && med <= goal;
    }

    {
        TestEnv env;
        qInstallMessageHandler(debugMessageHandler);
        std::vector<double> logged;
        for (int k = 0; k < 20; ++k)
            logged.push_back(timedAnalysis().totalMs);
        qInstallMessageHandler(discardMessages);
        std::printf("with the real debug log: median %.2f ms, worst %.2f ms of 20 runs\n", median(logged),
                    *std::max_element(logged.begin(), logged.end()));
        TestAccess::reset<DebugLog>();
    }
    std::printf("timed analyses whose results differ from the first: %d of 40\n", unequal);
    ok = ok && unequal == 0;

    QMap<QPair<int, int>, ReferenceRow> reference;
    if (!runReference(fixture, reference))
        return false;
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
    if (reference.size() != compared) {
        std::printf("DIFF: the reference has %lld rows, the analysis %d\n", qlonglong(reference.size()), compared);
        ++differences;
    }
    std::printf("reference comparison: %d rows, %d differences\n\n", compared, differences);
    return ok && differences == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList fixtures = app.arguments().mid(1);
    const bool once = fixtures.removeAll(QStringLiteral("--once")) > 0;
    if (fixtures.isEmpty())
        fixtures = {QStringLiteral(VETPCR_SOURCE_DIR "/bench/data/curves16.txt"),
                    QStringLiteral(VETPCR_SOURCE_DIR "/bench/data/curves16-noisy.txt")};
    bool ok = true;
    for (const QString &fixture : std::as_const(fixtures))
        ok = benchFixture(fixture, once) && ok;
    return ok ? 0 : 2;
}
