// Storing a result in files an import or a download may leave behind, against an empty table: a million rows that
// are no results stored before 50,000 results (the row cap then removes a row at every store), 999 keys of the day
// in another form, and a day whose every number is held. Each store should cost the same order of time in all.
#include "BenchSampleRows.h"
#include "TestEnv.h"

#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>
#include <cstdio>

using namespace BenchSampleRows;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

const QDate Today(2026, 12, 16);

} // namespace

class BenchStoreBounds : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    int m_run = 0;

    static bool exec(const QString &sql)
    {
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery query(DbConnection::forThisThread());
        if (query.exec(sql))
            return true;
        std::printf("failed: %s\n", qPrintable(sql));
        return false;
    }

    // A fresh encrypted file with the sample table, filled by the statements in one transaction.
    void freshFile(const QStringList &fill)
    {
        env = std::make_unique<TestEnv>(QDateTime(Today, QTime(14, 0, 0)));
        qInstallMessageHandler(quiet);
        const QString path = env->app(QStringLiteral("AppDatabase.db"));
        DbConnection::setDatabaseFile(path, QStringLiteral("bench passphrase"));
        SampleInfoAccess::resetRowCount();
        SampleInfoAccess().createTable();
        QVERIFY(exec(QStringLiteral("BEGIN")));
        for (const QString &statement : fill)
            QVERIFY(exec(statement));
        QVERIFY(exec(QStringLiteral("COMMIT")));
        SampleInfoAccess::resetRowCount();
        std::printf("file: %.1f MB, %d results\n", QFileInfo(path).size() / 1e6, SampleInfoAccess::rowCount());
    }

    // One run of 16 rows stamped a minute after the last, as the run screen stores it.
    void storeRun(SampleInfoAccess &access)
    {
        SampleInfoModel m;
        const int run = m_run++;
        for (int curve = 0; curve < 16; ++curve) {
            fillResult(m, run, curve);
            m.m_date = Today;
            m.m_time = QTime(14, 0, 0).addSecs(60 * run);
            QVERIFY(access.addModel(&m));
        }
    }

    void measureStores(const char *what)
    {
        SampleInfoAccess access;
        const int before = SampleInfoAccess::rowCount();
        SampleInfoModel m;
        measure(QByteArray(QByteArray(what) + ": one store (addModel)").constData(), 32, [&] {
            fillResult(m, 0, 0);
            m.m_date = Today;
            m.m_time = QTime(13, 0, 0);
            QVERIFY(access.addModel(&m));
        });
        measure(QByteArray(QByteArray(what) + ": one run of 16").constData(), 8, [&] { storeRun(access); });
        std::printf("results before %d, after %d\n\n", before, SampleInfoAccess::rowCount());
    }

    static QString numbered(int count, const char *select)
    {
        return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                              "INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) %2")
            .arg(count)
            .arg(QLatin1String(select));
    }

private Q_SLOTS:
    void cleanup()
    {
        DbConnection::closeThisThread();
        env.reset();
        qInstallMessageHandler(nullptr);
    }

    void emptyTable()
    {
        freshFile({});
        measureStores("empty table");
    }

    void aMillionRowsThatAreNoResultsBeforeTheCap()
    {
        freshFile({numbered(1000000, "SELECT printf('U%07d', x), 'U', 0, '20250101', '100000' FROM n"),
                   numbered(SampleInfoAccess::ModelMax,
                            "SELECT printf('2025%07d', x), 'F', 1 + x % 2, '20250102', '100000' FROM n")});
        // What the row cap's look-up was: a walk of the table in storage order to its first result.
        measure("for comparison, a walk in storage order to the first result", 3, [&] {
            DbConnection::Locker locker(&DbConnection::lock());
            QSqlQuery query(DbConnection::forThisThread());
            QVERIFY(query.exec(QStringLiteral("SELECT Key FROM SampleInfoTable NOT INDEXED WHERE isDone != 0 LIMIT 1")));
            QVERIFY(query.next());
        });
        measureStores("1,000,000 rows that are no results, then 50,000 results (the row cap at every store)");
    }

    void keysOfTheDayInAnotherForm()
    {
        freshFile({numbered(999, "SELECT printf('20261216%03d-00000', x), 'K', 1, '20261216', '090000' FROM n")});
        measureStores("999 keys of the day in another form");
    }

    void aFullDay()
    {
        freshFile({numbered(999, "SELECT printf('20261216%03d', x), 'D', 1, '20261216', '090000' FROM n")});
        measureStores("every number of the day held by an earlier run (a row goes at every store)");
    }
};

QTEST_MAIN(BenchStoreBounds)
#include "bench_storebounds.moc"
