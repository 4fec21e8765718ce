// Storing a result in files an import or a download may leave behind, against an empty table: a million rows that
// are no results stored before 50,000 results (the row cap then removes a row at every store), 999 keys of the day
// in another form, the widest file the import takes (100,000 keys of the longest form in the day's range, isDone of
// every value taken), and a day whose every number is held. Each store should cost the same order of time in all.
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
        // The day's look-up alone, as every store makes it.
        measure(QByteArray(QByteArray(what) + ": the day's next number").constData(), 32,
                [&] { QVERIFY(access.getDateModelNum(QStringLiteral("20261216")) > 0); });
        std::printf("results before %d, after %d\n\n", before, SampleInfoAccess::rowCount());
    }

    static qlonglong scalar(const char *sql)
    {
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery query(DbConnection::forThisThread());
        if (!query.exec(QLatin1String(sql)) || !query.next())
            return -1;
        return query.value(0).toLongLong();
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

    // The worst file the import takes: as many results as the row cap keeps and as many rows that are no results
    // as the instrument can come to hold, every key of the longest form taken (11 bytes) within the day's key range
    // and none of the day's form, isDone every value taken (1 and 2, 0 and NULL). The row cap removes a row at every
    // store, and the day's numbers are looked up among them.
    void theWidestFileTheImportTakes()
    {
        // The date, then "1" to "8", one of 116 characters that are no digit, and one of 127: in the day's range,
        // never of its form.
        const char *offForm = "'20261216' || char(49 + x % 8) "
                              "|| CASE WHEN (x / 8) % 116 < 47 THEN char(1 + (x / 8) % 116) "
                              "ELSE char(58 + (x / 8) % 116 - 47) END || char(1 + (x / 928) % 127)";
        const int all = SampleInfoAccess::ModelMax + SampleInfoAccess::OtherRowsMax;
        freshFile({numbered(all, QStringLiteral("SELECT %1, 'W', CASE WHEN x <= %2 THEN 1 + x % 2 "
                                                "WHEN x % 2 = 0 THEN 0 END, '20261216', '090000' FROM n")
                                     .arg(QLatin1String(offForm))
                                     .arg(SampleInfoAccess::ModelMax)
                                     .toLatin1()
                                     .constData())});
        std::printf("rows %lld, distinct keys %lld, longest key %lld bytes, keys of the day's form %lld\n",
                    scalar("SELECT COUNT(*) FROM SampleInfoTable"), scalar("SELECT COUNT(DISTINCT Key) FROM SampleInfoTable"),
                    scalar("SELECT MAX(length(CAST(Key AS BLOB))) FROM SampleInfoTable"),
                    scalar("SELECT COUNT(*) FROM SampleInfoTable WHERE Key GLOB '20261216[0-9][0-9][0-9]'"));
        // What the day's look-up was: the day's whole key range, its keys of another form stepped over one by one.
        measure("for comparison, the day's key range walked for its form", 8, [&] {
            DbConnection::Locker locker(&DbConnection::lock());
            QSqlQuery query(DbConnection::forThisThread());
            QVERIFY(query.exec(QStringLiteral(
                "SELECT Key FROM SampleInfoTable WHERE Key >= '20261216001' AND Key <= '20261216999' "
                "AND length(Key) = 11 AND substr(Key, 9) GLOB '[0-9][0-9][0-9]' ORDER BY Key DESC LIMIT 1")));
            query.next();
        });
        measureStores("50,000 results and 50,000 other rows, 11-byte keys in the day's range");
    }

    void aFullDay()
    {
        freshFile({numbered(999, "SELECT printf('20261216%03d', x), 'D', 0, '20261216', '090000' FROM n")});
        measureStores("every number of the day held by rows that are no results (one goes at every store)");
    }

    // A day whose every number a result holds: no result goes for another, and a store is refused.
    void aFullDayOfResults()
    {
        freshFile({numbered(999, "SELECT printf('20261216%03d', x), 'D', 1, '20261216', '090000' FROM n")});
        SampleInfoAccess access;
        SampleInfoModel m;
        measure("every number of the day held by a result: one refused store (addModel)", 32, [&] {
            fillResult(m, 0, 0);
            m.m_date = Today;
            m.m_time = QTime(13, 0, 0);
            QVERIFY(!access.addModel(&m));
        });
        QCOMPARE(SampleInfoAccess::rowCount(), 999);
    }
};

QTEST_MAIN(BenchStoreBounds)
#include "bench_storebounds.moc"
