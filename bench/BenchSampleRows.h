#pragma once

// The made-up run history the benchmarks store in the sample table: five runs a day from 1 June 2022, sixteen
// curves a run, half of them done, each with a sigmoid amplification curve whose Ct varies from row to row.

#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace BenchSampleRows {

constexpr int RunsPerDay = 5;
inline const QDate FirstDay(2022, 6, 1);

// Curve `curve` of run number `run`.
inline void fillResult(SampleInfoModel &m, int run, int curve)
{
    m.initModel();
    m.m_date = FirstDay.addDays(run / RunsPerDay);
    m.m_time = QTime(8, 0, 0).addSecs((run % RunsPerDay) * 5400);
    m.m_key = m.m_date.toString(QStringLiteral("yyyyMMdd"))
              + QStringLiteral("%1").arg((run % RunsPerDay) * 16 + curve + 1, 3, 10, QLatin1Char('0'));
    m.m_panelType = run % 40;
    m.m_sampleId = QStringLiteral("S%1-%2").arg(run, 5, 10, QLatin1Char('0')).arg(curve % 8);
    m.m_sbtId = m.m_pieId = QString::number(curve);
    m.m_isDone = curve < 8 ? 1 : 2;
    m.m_result = (run + curve) % 2;
    const double ct = 18 + (run * 7 + curve * 3) % 17 + 0.37;
    m.m_ctValue = ct;
    for (int c = 0; c < SampleInfoModel::CurvePoints; ++c) {
        const double rise = 9000.0 / (1 + std::exp(-(c + 1 - ct) / 1.6));
        m.m_data[c] = 2000 + c * 3.217 + rise;
        m.m_proData[c] = rise * 0.98731;
    }
}

// Creates the sample table and stores the first `rows` rows of the history in one transaction (filling is never
// what a benchmark measures); false when a statement failed.
inline bool storeRows(int rows)
{
    SampleInfoAccess access;
    access.createTable();
    DbConnection::Locker locker(&DbConnection::lock());
    if (!QSqlQuery(DbConnection::forThisThread()).exec(QStringLiteral("BEGIN")))
        return false;
    SampleInfoModel m;
    for (int i = 0; i < rows; ++i) {
        fillResult(m, i / 16, i % 16);
        if (!access.insertModel(&m))
            return false;
    }
    return QSqlQuery(DbConnection::forThisThread()).exec(QStringLiteral("COMMIT"));
}

// Prints the median and worst of `times` calls, in milliseconds, and returns the median; `between` runs after
// each call, untimed.
inline double measure(const char *what, int times, const std::function<void()> &call,
                      const std::function<void()> &between = {})
{
    QList<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        call();
        ms << t.nsecsElapsed() / 1e6;
        if (between)
            between();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s median %8.2f ms   max %8.2f ms   (%d runs)\n", what, ms.at(ms.size() / 2), ms.last(), times);
    std::fflush(stdout);
    return ms.at(ms.size() / 2);
}

} // namespace BenchSampleRows
