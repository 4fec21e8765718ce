#pragma once

// Small helpers of the benchmarks that time the program against the system's own tools.

#include <QElapsedTimer>
#include <QFile>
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

// A memory figure of this process from /proc/self/status ("VmHWM:", "VmRSS:"), in MB (-1 where /proc cannot tell).
inline double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Peak resident memory of this process since the last reset, in MB.
inline double peakRssMb() { return statusMb("VmHWM:"); }

// Resident memory of this process now, in MB.
inline double currentRssMb() { return statusMb("VmRSS:"); }

// Starts the peak over from the memory in use now.
inline void resetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace BenchTools
