#pragma once

#include "TestEnv.h"

#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "platform/Clock.h"

#include <QMutex>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>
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
        DbConnection::resetForTests();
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
