#pragma once

// Small helpers of the benchmarks that time the program against the system's own tools.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace BenchTools {

// Runs a program to its end; false when it could not run or failed.
inline bool runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

} // namespace BenchTools
