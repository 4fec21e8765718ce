// The sample table at its cap of 50,000 rows: storing a run, the history screen's page and counts, and the
// searches by sample id and by a 31-day period, on the encrypted database the instrument uses.
#include "BenchSampleRows.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/cipher/CipherDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

using namespace BenchSampleRows;

namespace {

// Fills the table once in initTestCase, and the cases then time the calls of SampleInfoAccess
// against it, checking each result so that a wrong answer cannot pass as a fast one. Qt Test runs
// the slots in the order they are declared, and the read cases need the table as it was filled, so
// the case that stores rows has to stay last. The expected figures derive from this constant and
// RunsPerDay: 50,000 rows are 3125 runs of 16. Times are only printed; no case fails for being
// slow.
constexpr int Rows = 50000;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

class BenchSampleInfo : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // First whether the file can be read at all, then whether its connection is keyed; false
    // selects the plain database.
    bool encrypted = false;

    // Reading sqlite_master makes SQLite open and read the file, so an unusable key or cipher
    // shows here as false instead of in a later case.
    static bool readable()
    {
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery q(DbConnection::forThisThread());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && q.next();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // At 5 runs a day the 3125 runs fill 625 days, so the clock stands at 18:00 on the day
        // after the last stored one.
        env = std::make_unique<TestEnv>(QDateTime(FirstDay.addDays(Rows / 16 / RunsPerDay), QTime(18, 0, 0)));
        const QString path = env->app(QStringLiteral("AppDatabase.db"));
        DbConnection::setDatabaseFile(path, QStringLiteral("bench passphrase"));
        encrypted = readable();
        if (encrypted) {
            // Held only within this block, while the raw handle is in use; readable() has released
            // its own lock by now.
            DbConnection::Locker locker(&DbConnection::lock());
            const QVariant handle = DbConnection::forThisThread().driver()->handle();
            encrypted = CipherDb::isKeyed(*static_cast<sqlite3 *const *>(handle.constData()));
        }
        if (!encrypted) {
            // The connection is closed before its file is removed, so that the next use opens a
            // new file at the same path and not the deleted one.
            DbConnection::closeThisThread();
            QFile::remove(path);
            DbConnection::setDatabaseFile(path, QString());
        }
        std::printf("database: %s, %d rows\n", encrypted ? "encrypted" : "PLAIN (the page cipher is not available)",
                    Rows);

        // Filling is not measured: one transaction, debug lines off.
        qInstallMessageHandler(quiet);
        QVERIFY(storeRows(Rows));
        SampleInfoAccess access;
        QCOMPARE(access.getModelNum(), Rows);
        std::printf("file size: %.1f MB\n", QFileInfo(path).size() / 1e6);

        // From here on the debug lines go where the application sends them.
        QDir().mkpath(env->app(QStringLiteral("debugLog")));
        // The timed cases therefore include the cost of the debug lines, as in the application.
        // The folder is made first, before any line is sent there.
        qInstallMessageHandler(debugMessageHandler);
    }

    void cleanupTestCase()
    {
        // The handler is taken out before DebugLog is reset, so that no message reaches
        // debugMessageHandler after that.
        qInstallMessageHandler(nullptr);
        TestAccess::reset<DbConnection>();
        TestAccess::reset<DebugLog>();
    }

    void pageOfTheNewestRows()
    {
        // After a reopen the first operation counts the rows once for the row cap.
        DbConnection::bumpGeneration();
        // Run once only, as a second call would find the rows already counted.
        measure("first history page after a reopen (counts the rows once)", 1, [&] {
            SampleInfoAccess history;
            QCOMPARE(history.getModel(0, 8), 8);
        });
        SampleInfoAccess history;
        // Closes the connection without a new generation, which separates the cost of reconnecting
        // from that of the count above.
        DbConnection::closeThisThread();
        measure("history page: getModel(0, 8) on a fresh connection", 1, [&] { QCOMPARE(history.getModel(0, 8), 8); });
        measure("history page: getModel(0, 8)", 50, [&] { QCOMPARE(history.getModel(0, 8), 8); });
        // The offset is 50,000 - 8 = 49,992, the last full page, to show what a deep offset costs
        // beside the first page.
        measure("history page: getModel(49992, 8), the oldest page", 10,
                [&] { QCOMPARE(history.getModel(Rows - 8, 8), 8); });
    }

    void counts()
    {
        SampleInfoAccess history;
        measure("count: getModelNum()", 10, [&] { QCOMPARE(history.getModelNum(), Rows); });
        measure("runs: getModelTestNum()", 5, [&] { QCOMPARE(history.getModelTestNum(), Rows / 16); });
    }

    void searchBySampleId()
    {
        SampleInfoAccess history;
        QDate from(2000, 1, 1), to(2099, 12, 31);
        const QString id = QStringLiteral("S01234");
        // The 16 matches are one run's worth of rows and fill two pages of 8, so the first page
        // read below is a full one.
        measure("sample id search: getFindModelNum(all dates, \"S01234\")", 10,
                [&] { QCOMPARE(history.getFindModelNum(from, to, id, QString()), 16); });
        history.setsqlQueryStr(from, to, id, QString());
        history.m_isQuery = true;
        measure("sample id search: first page getModel(0, 8)", 10, [&] { QCOMPARE(history.getModel(0, 8), 8); });
    }

    void searchByA31DayPeriod()
    {
        // Yesterday by the test clock is the last day with rows. Going back 30 days from it gives
        // 31 days with both ends counted, and 31 x 5 x 16 = 2480 rows.
        const QDate last = env->clock().now().date().addDays(-1);
        QDate from = last.addDays(-30), to = last;
        const int rows = 31 * RunsPerDay * 16;
        SampleInfoAccess history;
        measure("31-day search: getFindModelNum(31 days, \"\")", 10,
                [&] { QCOMPARE(history.getFindModelNum(from, to, QString(), QString()), rows); });
        history.setsqlQueryStr(from, to, QString(), QString());
        history.m_isQuery = true;
        measure("31-day search: first page getModel(0, 8)", 10, [&] { QCOMPARE(history.getModel(0, 8), 8); });
        // A new object, because history now carries the period's query and m_isQuery.
        SampleInfoAccess upload;
        measure("31-day read: getPast31DaysSampleModel(day), 2480 rows", 5,
                [&] { QCOMPARE(upload.getPast31DaysSampleModel(last), rows); });
    }

    // Last: it changes the table. At the cap every stored row first deletes the oldest one.
    void storeOneRun()
    {
        SampleInfoAccess run;
        QCOMPARE(SampleInfoAccess::rowCount(), Rows);
        SampleInfoModel m;
        // The filled runs are numbered 0 to 3124, so 3125 is the first new one; the callback
        // raises it so that every repeat stores a different run.
        int runNo = Rows / 16;
        measure("store one run: 16 x addModel at the 50,000 cap", 10, [&] {
            for (int curve = 0; curve < 16; ++curve) {
                fillResult(m, runNo, curve);
                QVERIFY(run.addModel(&m));
            }
            ++runNo;
        });
        // Both the static count and the count by query must still be 50,000, which shows that the
        // stores removed as many rows as they added.
        QCOMPARE(SampleInfoAccess::rowCount(), Rows);
        QCOMPARE(run.getModelNum(), Rows);
    }
};

QTEST_MAIN(BenchSampleInfo)
#include "bench_sampleinfo.moc"
