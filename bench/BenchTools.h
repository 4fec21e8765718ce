#pragma once

// Small helpers of the benchmarks that time the program against the system's own tools.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace BenchTools {

// Runs a program to its end; false when it could not run or failed.
inline bool runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The middle one of a set of timings (the upper middle for an even count).
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace BenchTools
