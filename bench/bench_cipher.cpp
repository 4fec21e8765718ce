// The database page cipher against plain SQLite (same page size, 1024) and Debian's SQLCipher: 50,000 rows of a
// 92-column table inserted in transactions of 16, the 8 newest rows read, the rows counted, the table scanned.
// Inserts run with synchronous OFF (no waits for the disk, so the figures show the cost of the engines
// themselves) and FULL (what the device uses: every commit waits for the disk). SQLCipher runs in its own
// executable (sqlcipher_bench, beside this one). The engines take turns slice by slice (5,000 rows, one round
// of reads; plain SQLite and the cipher each go first in every other slice), so that a shared machine's busy spells
// fall on all of them alike.
#include "BenchTools.h"
#include "TestEnv.h"

#include "../bench/CipherBenchWorkload.h"
#include "datastore/cipher/CipherDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <array>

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

    TestEnv *env = nullptr;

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

    // The cipher's time over plain SQLite's for each slice of the last insertAll: the two engines ran one right
    // after the other, so a busy spell of a shared machine shows in one slice, not in the median.
    std::vector<double> sliceRatios;

    // Inserts every row into each engine's file, the engines alternating by slices; seconds per engine.
    std::array<double, Engines> insertAll(const char *sync)
    {
        sliceRatios.clear();
        std::array<double, Engines> seconds{};
        std::array<sqlite3 *, 2> db{};
        for (Engine e : {Plain, Cipher}) {
            db[e] = opener(e, file(e, sync))();
            if (!db[e] || !CipherBench::createTable(db[e]))
                return {};
        }
        if (runSqlCipher({file(SqlCipher, sync), QStringLiteral("create")}) != "CREATED")
            return {};
        for (int from = 0; from < CipherBench::Rows; from += SliceRows) {
            double slice[2] = {};
            // Each engine goes first in every other slice: whatever the one before leaves behind (dirty pages
            // for the kernel to write back, a cold cache) falls on both alike.
            const bool plainFirst = (from / SliceRows) % 2 == 0;
            for (Engine e : {plainFirst ? Plain : Cipher, plainFirst ? Cipher : Plain}) {
                double s = 0;
                if (!CipherBench::insertRows(db[e], sync, from, SliceRows, &s))
                    return {};
                seconds[e] += s;
                slice[e] = s;
            }
            sliceRatios.push_back(slice[Cipher] / slice[Plain]);
            const QByteArray out = runSqlCipher({file(SqlCipher, sync), QStringLiteral("insert"),
                                                 QLatin1String(sync), QString::number(from),
                                                 QString::number(SliceRows)});
            if (!out.startsWith("INSERT "))
                return {};
            seconds[SqlCipher] += out.mid(7).toDouble();
        }
        for (sqlite3 *d : db)
            sqlite3_close(d);
        return seconds;
    }

private Q_SLOTS:
    void cipherAgainstPlainAndSqlcipher()
    {
        TestEnv testEnv;
        env = &testEnv;
        std::array<CipherBench::Result, Engines> result{};

        const std::array<double, Engines> off = insertAll("OFF");
        QVERIFY(off[Plain] > 0 && off[Cipher] > 0 && off[SqlCipher] > 0);
        const std::vector<double> offSliceRatios = sliceRatios;

        for (int round = 0; round < ReadRounds; ++round) {
            for (Engine e : {Plain, Cipher}) {
                CipherBench::Result r;
                QVERIFY(CipherBench::readRound(opener(e, file(e, "OFF")), &r));
                result[e].newestMs += r.newestMs;
                result[e].countMs += r.countMs;
                result[e].scanMs += r.scanMs;
            }
            const QList<QByteArray> f = runSqlCipher({file(SqlCipher, "OFF"), QStringLiteral("read")}).split(' ');
            QCOMPARE(f.value(0), QByteArray("READ"));
            result[SqlCipher].newestMs += f.value(1).toDouble();
            result[SqlCipher].countMs += f.value(2).toDouble();
            result[SqlCipher].scanMs += f.value(3).toDouble();
        }
        for (CipherBench::Result &r : result) {
            r.newestMs /= ReadRounds * CipherBench::NewestPerRound;
            r.countMs /= ReadRounds;
            r.scanMs /= ReadRounds;
        }
        const qint64 fileSize = QFile(file(Cipher, "OFF")).size();
        for (Engine e : {Plain, Cipher, SqlCipher})
            QFile::remove(file(e, "OFF"));

        const std::array<double, Engines> full = insertAll("FULL");
        QVERIFY(full[Plain] > 0 && full[Cipher] > 0 && full[SqlCipher] > 0);
        for (Engine e : {Plain, Cipher, SqlCipher})
            QFile::remove(file(e, "FULL"));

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
        env = nullptr;
        QVERIFY2(insertRatio <= 1.10, "the cipher's insert took more than 1.10 times plain SQLite's");
    }
};

QTEST_MAIN(BenchCipher)
#include "bench_cipher.moc"
