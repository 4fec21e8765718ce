// The database manager on an encrypted database at the sample table's cap of 50,000 rows: one backup rotation
// (what every commit costs) against copying, flushing and hashing the same file with the system's own tools, and
// the integrity-tested open of that database (start-up and command 50).
#include "BenchTools.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/DbManage.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SystemBackup.h"
#include "datastore/cipher/CipherDb.h"
#include "platform/Syncer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QtTest>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Measures timings on one shared database that is filled once and then used by each measurement.
// The setup builds synthetic results, inserts them and makes a first backup, and only then
// switches on the debug log and real flushes, so that the timed calls pay for both. Qt Test runs
// the slots in the order they are declared, so the rotation is timed before the open, both through
// the same DbManage. The timings are printed, not checked: only a failed step or state check fails
// the program.
constexpr int Rows = 50000;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Derives the whole result from the row number, so each execution fills the table with the same
// data. Sixteen curves make a run and five runs a day, 90 minutes apart. Row 100 is run 6, curve
// 4: 2 June 2022, 09:30, key 20220602021, sample S00006-4. The number in the key goes from 001 to
// 080 within a day, so no two rows share a key.
void fillResult(SampleInfoModel &m, int row)
{
    const int run = row / 16, curve = row % 16;
    m.initModel();
    m.m_date = QDate(2022, 6, 1).addDays(run / 5);
    m.m_time = QTime(8, 0, 0).addSecs((run % 5) * 5400);
    m.m_key = m.m_date.toString(QStringLiteral("yyyyMMdd"))
              + QStringLiteral("%1").arg((run % 5) * 16 + curve + 1, 3, 10, QLatin1Char('0'));
    m.m_panelType = run % 40;
    m.m_sampleId = QStringLiteral("S%1-%2").arg(run, 5, 10, QLatin1Char('0')).arg(curve % 8);
    m.m_isDone = curve < 8 ? 1 : 2;
    // The remainder keeps the value between 18.37 and 34.37; row 100 gets 18 + 54 % 17 + 0.37 =
    // 21.37.
    m.m_ctValue = 18 + (run * 7 + curve * 3) % 17 + 0.37;
    for (int c = 0; c < SampleInfoModel::CurvePoints; ++c) {
        // An S-shaped rise of 9000 on a slowly climbing baseline, half way up where c + 1 equals
        // the Ct value.
        m.m_data[c] = 2000 + c * 3.217 + 9000.0 / (1 + std::exp(-(c + 1 - m.m_ctValue) / 1.6));
        m.m_proData[c] = m.m_data[c] * 0.98731;
    }
}

} // namespace

using BenchTools::msSince;
using BenchTools::runTool;

class BenchDbManage : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Declared after env, so it is destroyed before the environment its database lives in.
    std::unique_ptr<DbManage> dbm;

    QString dbPath() const { return env->app(QStringLiteral("AppDatabase.db")); }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        TestAccess::reset<SystemConfig>();
        TestAccess::reset<SystemBackup>();
        dbm = std::make_unique<DbManage>();

        // Filling is not measured: one transaction, debug lines off.
        qInstallMessageHandler(quiet);
        QCOMPARE(dbm->openDb(), 2);
        dbm->CreateAllTable();
        {
            // Held for the whole fill and released at the end of this block, before commitExecToDb
            // runs.
            DbConnection::Locker locker(&DbConnection::lock());
            QSqlDatabase db = DbConnection::forThisThread();
            const QVariant handle = db.driver()->handle();
            // The variant holds a sqlite3 pointer, so its data is a pointer to that pointer.
            // Without this check an unencrypted database could be measured unnoticed.
            QVERIFY(CipherDb::isKeyed(*static_cast<sqlite3 *const *>(handle.constData())));
            SampleInfoAccess access;
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN")));
            SampleInfoModel m;
            for (int i = 0; i < Rows; ++i) {
                fillResult(m, i);
                QVERIFY(access.insertModel(&m));
            }
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("COMMIT")));
        }
        // A rotation in steady state renumbers an older backup: make one first.
        dbm->commitExecToDb();
        std::printf("encrypted database: %d rows, %.1f MB\n", Rows, QFileInfo(dbPath()).size() / 1e6);

        // From here on the debug lines go where the application sends them, and flushes really flush.
        QDir().mkpath(env->app(QStringLiteral("debugLog")));
        qInstallMessageHandler(debugMessageHandler);
        TestAccess::setRealSync(true);
    }

    void cleanupTestCase()
    {
        dbm.reset();
        // Qt's default handler returns before DebugLog is reset, so later messages no longer go
        // through debugMessageHandler.
        qInstallMessageHandler(nullptr);
        TestAccess::reset<DbConnection>();
        TestAccess::reset<DebugLog>();
        TestAccess::reset<SystemBackup>();
        TestAccess::reset<SystemConfig>();
    }

    void rotationAgainstCopySyncHash()
    {
        const QString copy = env->app(QStringLiteral("plain-copy.db"));
        // Both start from the same cache state: the file has just been read whole.
        QVERIFY(runTool(QStringLiteral("sha1sum"), {dbPath()}));
        QElapsedTimer t;
        t.start();
        QVERIFY(runTool(QStringLiteral("cp"), {dbPath(), copy}));
        // Without arguments this flushes the whole system, so other pending writes count towards
        // the tools' time too.
        QVERIFY(runTool(QStringLiteral("sync"), {}));
        QVERIFY(runTool(QStringLiteral("sha1sum"), {dbPath()}));
        const double tools = msSince(t);
        QFile::remove(copy);

        // Reads the file again, untimed, because the copy and the flush came in between.
        QVERIFY(runTool(QStringLiteral("sha1sum"), {dbPath()}));
        env->clock().advance(60 * 1000);
        // The count is cumulative; the difference gives the syncs of this rotation alone.
        const int before = Syncer::count();
        t.restart();
        dbm->commitExecToDb();
        const double rotation = msSince(t);
        QCOMPARE(QDir(env->app(QStringLiteral("dbBackUp"))).entryList(QDir::Files).size(), 2);

        std::printf("rotation (commitExecToDb, %d syncs): %8.1f ms\n", Syncer::count() - before, rotation);
        std::printf("cp + sync + sha1sum of the same file:  %8.1f ms\n", tools);
        // 260 ms against 200 ms prints 1.30x; a higher ratio does not fail the test.
        std::printf("ratio: %.2fx (goal at most 1.3x)\n", rotation / tools);
        std::fflush(stdout);
    }

    void openWithIntegrityTest()
    {
        QElapsedTimer t;
        t.start();
        QCOMPARE(dbm->openDb(), 2);
        const double open = msSince(t);
        QVERIFY(dbm->isOpen());
        t.restart();
        dbm->CreateAllTable();
        const double tables = msSince(t);
        std::printf("openDb with its integrity test (quick_check, row count): %8.1f ms\n", open);
        std::printf("CreateAllTable after it (schema check, row counts):      %8.1f ms\n", tables);
        std::fflush(stdout);
    }
};

QTEST_MAIN(BenchDbManage)
#include "bench_dbmanage.moc"
