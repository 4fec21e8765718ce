// The database page cipher against plain SQLite (same page size, 1024) and Debian's SQLCipher: 50,000 rows of a
// 92-column table inserted in transactions of 16, the 8 newest rows read, the rows counted, the table scanned.
// Inserts run with synchronous OFF (no waits for the disk, so the figures show the cost of the engines
// themselves) and FULL (what the device uses: every commit waits for the disk). SQLCipher runs in its own
// executable (sqlcipher_bench, beside this one). The engines take turns slice by slice (5,000 rows, one round
// of reads; plain SQLite and the cipher each go first in every other slice), so that a shared machine's busy spells
// fall on all of them alike. Each slice of the inserts and each round of the reads is a data row of its own and
// prints its figures as it goes (the whole run takes minutes; Qt Test times each row against its limit on its own);
// the last test function prints the table.
#include "BenchTools.h"
#include "TestEnv.h"

#include "../bench/CipherBenchWorkload.h"
#include "datastore/cipher/CipherDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <array>
#include <memory>

namespace {

enum Engine { Plain, Cipher, SqlCipher, Engines };
const char *const EngineNames[Engines] = {"plain", "cipher", "sqlcipher"};
constexpr int SliceRows = 5000;
constexpr int ReadRounds = 10;

QByteArray runSqlCipher(const QStringList &args)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sqlcipher_bench"), args);
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
        return QByteArray();
    return tool.readAllStandardOutput().trimmed();
}

} // namespace

class BenchCipher : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    QString file(Engine engine, const char *sync) const
    {
        return env->app(QStringLiteral("%1-%2.db").arg(QLatin1String(EngineNames[engine]), QLatin1String(sync)));
    }

    CipherBench::Opener opener(Engine engine, const QString &path) const
    {
        return [engine, path]() -> sqlite3 * {
            sqlite3 *db = nullptr;
            const int rc = engine == Cipher ? CipherDb::open(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "pfbtmqe")
                                            : sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            if (rc != SQLITE_OK)
                return nullptr;
            if (engine == Plain)
                sqlite3_exec(db, "PRAGMA page_size = 1024", nullptr, nullptr, nullptr);
            return db;
        };
    }

    // What the phases measured, for the table at the end.
    std::array<double, Engines> off{}, full{};
    std::array<CipherBench::Result, Engines> result{};
    qint64 fileSize = 0;
    // The cipher's time over plain SQLite's for each slice of the inserts with synchronous OFF: the two engines ran
    // one right after the other, so a busy spell of a shared machine shows in one slice, not in the median.
    std::vector<double> offSliceRatios, fullSliceRatios;

    // The connections of the inserts under way.
    std::array<sqlite3 *, 2> db{};

    static void sliceRows()
    {
        QTest::addColumn<int>("from");
        for (int from = 0; from < CipherBench::Rows; from += SliceRows)
            QTest::newRow(qPrintable(QStringLiteral("rows %1-%2").arg(from).arg(from + SliceRows - 1))) << from;
    }

    // Inserts one slice of rows into each engine's file, the engines alternating by slices, and prints its figures
    // (the first slice creates the files, the last closes them); adds each engine's seconds and the cipher's ratio
    // to plain SQLite. Whether it went right.
    bool insertSlice(const char *sync, int from, std::array<double, Engines> *seconds, std::vector<double> *ratios)
    {
        if (from == 0) {
            *seconds = {};
            ratios->clear();
            std::printf("inserts, synchronous %s, %d rows a slice (seconds):\n", sync, SliceRows);
            for (Engine e : {Plain, Cipher}) {
                db[e] = opener(e, file(e, sync))();
                if (!db[e] || !CipherBench::createTable(db[e]))
                    return false;
            }
            if (runSqlCipher({file(SqlCipher, sync), QStringLiteral("create")}) != "CREATED")
                return false;
        }
        double slice[Engines] = {};
        // Each engine goes first in every other slice: whatever the one before leaves behind (dirty pages for the
        // kernel to write back, a cold cache) falls on both alike.
        const bool plainFirst = (from / SliceRows) % 2 == 0;
        for (Engine e : {plainFirst ? Plain : Cipher, plainFirst ? Cipher : Plain}) {
            if (!db[e] || !CipherBench::insertRows(db[e], sync, from, SliceRows, &slice[e]))
                return false;
        }
        const QByteArray out = runSqlCipher({file(SqlCipher, sync), QStringLiteral("insert"), QLatin1String(sync),
                                             QString::number(from), QString::number(SliceRows)});
        if (!out.startsWith("INSERT "))
            return false;
        slice[SqlCipher] = out.mid(7).toDouble();
        for (Engine e : {Plain, Cipher, SqlCipher})
            (*seconds)[e] += slice[e];
        ratios->push_back(slice[Cipher] / slice[Plain]);
        std::printf("  rows %5d-%5d: plain %7.3f  cipher %7.3f (%.2f x plain)  sqlcipher %7.3f\n", from,
                    from + SliceRows - 1, slice[Plain], slice[Cipher], slice[Cipher] / slice[Plain],
                    slice[SqlCipher]);
        if (from + SliceRows >= CipherBench::Rows) {
            for (sqlite3 *&d : db) {
                sqlite3_close(d);
                d = nullptr;
            }
            std::printf("  all %d rows: plain %.3f  cipher %.3f  sqlcipher %.3f\n", CipherBench::Rows,
                        (*seconds)[Plain], (*seconds)[Cipher], (*seconds)[SqlCipher]);
        }
        std::fflush(stdout);
        return true;
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void cleanupTestCase()
    {
        for (sqlite3 *d : db)
            sqlite3_close(d);
        env.reset();
    }

    // One slice per data row: each row is timed against Qt Test's limit on its own.
    void insertsSynchronousOff_data() { sliceRows(); }
    void insertsSynchronousOff()
    {
        QFETCH(int, from);
        QVERIFY(insertSlice("OFF", from, &off, &offSliceRatios));
    }

    // On the files of the inserts with synchronous OFF, one round per data row.
    void readsOnFreshConnections_data()
    {
        QTest::addColumn<int>("round");
        for (int round = 1; round <= ReadRounds; ++round)
            QTest::newRow(qPrintable(QStringLiteral("round %1").arg(round))) << round;
    }
    void readsOnFreshConnections()
    {
        QFETCH(int, round);
        QVERIFY(off[Plain] > 0 && off[Cipher] > 0 && off[SqlCipher] > 0);
        if (round == 1)
            std::printf("reads on fresh connections, %d rounds (ms: newest 8 rows, count, scan):\n", ReadRounds);
        CipherBench::Result r[Engines];
        for (Engine e : {Plain, Cipher})
            QVERIFY(CipherBench::readRound(opener(e, file(e, "OFF")), &r[e]));
        const QList<QByteArray> f = runSqlCipher({file(SqlCipher, "OFF"), QStringLiteral("read")}).split(' ');
        QCOMPARE(f.value(0), QByteArray("READ"));
        r[SqlCipher].newestMs = f.value(1).toDouble();
        r[SqlCipher].countMs = f.value(2).toDouble();
        r[SqlCipher].scanMs = f.value(3).toDouble();
        std::printf("  round %2d:", round);
        for (Engine e : {Plain, Cipher, SqlCipher}) {
            // Averages over the rounds, for the table.
            result[e].newestMs += r[e].newestMs / (ReadRounds * CipherBench::NewestPerRound);
            result[e].countMs += r[e].countMs / ReadRounds;
            result[e].scanMs += r[e].scanMs / ReadRounds;
            std::printf("  %s %.4f %.2f %.1f", EngineNames[e], r[e].newestMs / CipherBench::NewestPerRound,
                        r[e].countMs, r[e].scanMs);
        }
        std::printf("\n");
        std::fflush(stdout);
        if (round == ReadRounds) {
            fileSize = QFile(file(Cipher, "OFF")).size();
            for (Engine e : {Plain, Cipher, SqlCipher})
                QFile::remove(file(e, "OFF"));
        }
    }

    void insertsSynchronousFull_data() { sliceRows(); }
    void insertsSynchronousFull()
    {
        QFETCH(int, from);
        QVERIFY(insertSlice("FULL", from, &full, &fullSliceRatios));
        if (from + SliceRows >= CipherBench::Rows) {
            for (Engine e : {Plain, Cipher, SqlCipher})
                QFile::remove(file(e, "FULL"));
        }
    }

    // The table of the phases above, and the goal.
    void cipherAgainstPlainAndSqlcipher()
    {
        QVERIFY(off[Plain] > 0 && full[Plain] > 0 && result[Plain].scanMs > 0);
        std::printf("\n%d rows of %d columns, %.1f MB of 1 KiB pages; reads on fresh connections\n",
                    CipherBench::Rows, CipherBench::Columns, fileSize / 1e6);
        std::printf("%-10s %14s %14s %12s %10s %10s\n", "", "insert OFF s", "insert FULL s", "newest8 ms",
                    "count ms", "scan ms");
        for (Engine e : {Plain, Cipher, SqlCipher})
            std::printf("%-10s %14.3f %14.3f %12.4f %10.2f %10.1f\n", EngineNames[e], off[e], full[e],
                        result[e].newestMs, result[e].countMs, result[e].scanMs);
        std::printf("ratios to plain SQLite (lower is faster)\n");
        for (Engine e : {Cipher, SqlCipher})
            std::printf("%-10s %14.2f %14.2f %12.2f %10.2f %10.2f\n", EngineNames[e], off[e] / off[Plain],
                        full[e] / full[Plain], result[e].newestMs / result[Plain].newestMs,
                        result[e].countMs / result[Plain].countMs, result[e].scanMs / result[Plain].scanMs);
        std::printf("cipher / sqlcipher\n%-10s %14.2f %14.2f %12.2f %10.2f %10.2f\n", "", off[Cipher] / off[SqlCipher],
                    full[Cipher] / full[SqlCipher], result[Cipher].newestMs / result[SqlCipher].newestMs,
                    result[Cipher].countMs / result[SqlCipher].countMs,
                    result[Cipher].scanMs / result[SqlCipher].scanMs);
        const double insertRatio = BenchTools::median(offSliceRatios);
        QString slices;
        for (double r : offSliceRatios)
            slices += QString::number(r, 'f', 2) + QLatin1Char(' ');
        std::printf("cipher insert of %d rows, synchronous OFF: %.2f x plain SQLite, the median of its slices' ratios "
                    "(%s; goal at most 1.10)\n",
                    CipherBench::Rows, insertRatio, qPrintable(slices.trimmed()));
        std::fflush(stdout);
        QVERIFY2(insertRatio <= 1.10, "the cipher's insert took more than 1.10 times plain SQLite's");
    }
};

QTEST_MAIN(BenchCipher)
#include "bench_cipher.moc"
