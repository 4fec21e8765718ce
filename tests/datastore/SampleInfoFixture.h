#pragma once

#include "TestEnv.h"

#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "platform/Clock.h"

#include <QMutex>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

// A fresh database file per test case with the sample table created, and the debug lines of the data store
// collected instead of printed (the insert lines alone would bury the test output).
class SampleInfoFixture
{
public:
    static constexpr const char *Key = "test-key";

    SampleInfoFixture()
        : env(std::make_unique<TestEnv>())
    {
        {
            QMutexLocker l(&logLock());
            logLines().clear();
        }
        previousHandler() = qInstallMessageHandler(collect);
        DbConnection::setDatabaseFile(dbPath(), QString::fromLatin1(Key));
        SampleInfoAccess().createTable();
    }
    ~SampleInfoFixture()
    {
        qInstallMessageHandler(previousHandler());
    }

    QString dbPath() const { return env->app(QStringLiteral("AppDatabase.db")); }
    ManualClock &clock() { return env->clock(); }

    // A result as the run screen makes it, stamped with the clock's date and time.
    static std::unique_ptr<SampleInfoModel> result(const QString &sampleId = QStringLiteral("S1"), int curve = 0,
                                                   qint8 isDone = 1)
    {
        auto m = std::make_unique<SampleInfoModel>();
        const QDateTime now = Clock::instance()->now();
        m->m_date = now.date();
        m->m_time = now.time();
        m->m_sampleId = sampleId;
        m->m_sbtId = m->m_pieId = QString::number(curve);
        m->m_isDone = isDone;
        m->m_panelType = 3;
        return m;
    }

    // A row stored under its own key, as the HTTP client stores a downloaded one.
    static bool insert(const QString &key, const QDate &date, qint8 isDone = 1,
                       const QString &sampleId = QStringLiteral("S1"), const QTime &time = QTime(10, 0, 0))
    {
        auto m = result(sampleId, 0, isDone);
        m->m_key = key;
        m->m_date = date;
        m->m_time = time;
        return SampleInfoAccess().insertModel(m.get());
    }

    // Stores one run of the given number of rows at the clock's time, the clock then moving on a minute.
    void storeRun(int rows, const QString &sampleId = QStringLiteral("S1"))
    {
        SampleInfoAccess access;
        for (int i = 0; i < rows; ++i) {
            auto m = result(sampleId, i % 16, i < 8 ? 1 : 2);
            QVERIFY(access.addModel(m.get()));
        }
        clock().advance(60 * 1000);
    }

    // One run as the run screen stores it: curve i (0 to 15) is the FAM channel of well i + 1 for i below 8 and
    // the HEX channel of well i - 7 from 8 on. Whatever a list leaves out takes the default of its curve.
    struct Run
    {
        QDate date = QDate(2024, 3, 5);
        QTime time = QTime(10, 0, 0);
        int rows = 16;                  // the first rows curves are stored (a test may want a short run)
        QStringList sampleIds;          // per well (0 to 7); default "S<well+1>"
        QList<double> ctValues;         // per curve; default 41 (no Ct)
        QList<int> results;             // per curve; default 1 (negative)
        int panelType = 3;
        QList<int> panelTypes;          // per curve; default panelType
        QString patientId;
        qint8 isDone = -1;              // -1: 1 for FAM curves and 2 for HEX curves, as stored
        // The analysed curve's value at a cycle (0 to 39); the raw curve is it plus a baseline of 1000. The
        // default rises as a sigmoid whose midpoint is the curve's Ct (flat when it has none).
        std::function<double(int curve, int cycle)> curve;
    };

    // The row of one curve of a run, not yet stored.
    static std::unique_ptr<SampleInfoModel> runRow(const Run &run, int curve)
    {
        auto m = std::make_unique<SampleInfoModel>();
        const int well = curve % 8;
        m->m_date = run.date;
        m->m_time = run.time;
        m->m_panelType = run.panelTypes.value(curve, run.panelType);
        m->m_sampleId = run.sampleIds.value(well, QStringLiteral("S%1").arg(well + 1));
        m->m_sbtId = m->m_pieId = QString::number(curve);
        m->m_patientId = run.patientId;
        m->m_isDone = run.isDone >= 0 ? run.isDone : (curve < 8 ? 1 : 2);
        m->m_result = qint8(run.results.value(curve, 1));
        m->m_ctValue = run.ctValues.value(curve, 41);
        for (int c = 0; c < SampleInfoModel::CurvePoints; ++c) {
            double v = 0;
            if (run.curve)
                v = run.curve(curve, c);
            else if (m->m_ctValue > 0 && m->m_ctValue < 41)
                v = 8000.0 / (1 + std::exp(-(c + 1 - m->m_ctValue) / 1.5));
            m->m_proData[c] = v;
            m->m_data[c] = 1000 + v;
        }
        return m;
    }

    // Stores the run through addModel, so each row gets the next key of its date; returns the keys in curve order.
    static QStringList addRun(const Run &run)
    {
        SampleInfoAccess access;
        QStringList keys;
        for (int i = 0; i < run.rows; ++i) {
            auto m = runRow(run, i);
            if (!access.addModel(m.get())) {
                qWarning() << "could not store curve" << i << "of the run of" << run.date << run.time;
                return keys;
            }
            keys << m->m_key;
        }
        return keys;
    }

    static QVariantList column(const QString &sql, const QVariantList &values = {})
    {
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery q(DbConnection::forThisThread());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        QVariantList out;
        if (!q.exec())
            qWarning() << "statement failed" << sql;
        while (q.next())
            out << q.value(0);
        return out;
    }
    static QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return column(sql, values).value(0);
    }
    static bool exec(const QString &sql)
    {
        DbConnection::Locker locker(&DbConnection::lock());
        return QSqlQuery(DbConnection::forThisThread()).exec(sql);
    }
    static QStringList keys(const SampleInfoAccess &access)
    {
        QStringList out;
        for (const SampleInfoModel *m : access.m_modelLIst)
            out << m->m_key;
        return out;
    }
    static QStringList storedKeys()
    {
        QStringList out;
        for (const QVariant &v : column(QStringLiteral("SELECT Key FROM SampleInfoTable ORDER BY Key")))
            out << v.toString();
        return out;
    }

    static QStringList log()
    {
        QMutexLocker l(&logLock());
        return logLines();
    }
    static bool logged(const QString &text)
    {
        for (const QString &line : log())
            if (line.contains(text))
                return true;
        return false;
    }

    std::unique_ptr<TestEnv> env;

private:
    static QMutex &logLock()
    {
        static QMutex m;
        return m;
    }
    static QStringList &logLines()
    {
        static QStringList l;
        return l;
    }
    static QtMessageHandler &previousHandler()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtDebugMsg) {
            QMutexLocker l(&logLock());
            logLines() << message;
            return;
        }
        if (previousHandler())
            previousHandler()(type, context, message);
    }
};
