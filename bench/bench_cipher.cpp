// The database page cipher against plain SQLite (same page size, 1024) and Debian's SQLCipher: 50,000 rows of a
// 92-column table inserted in transactions of 16, the 8 newest rows read, the rows counted, the table scanned.
// Run with synchronous FULL (what the device uses: commits wait for the disk) and OFF (no waits, so the figures
// show the cost of the cipher itself). SQLCipher runs in its own executable (sqlcipher_bench, beside this one).
#include "TestEnv.h"

#include "../bench/CipherBenchWorkload.h"
#include "datastore/cipher/CipherDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QtTest>

class BenchCipher : public QObject
{
    Q_OBJECT

    static void runEngine(const char *engine, const QString &path, const QByteArray &key, bool cipher,
                          const char *sync, QMap<QString, CipherBench::Result> &results)
    {
        QFile::remove(path);
        const CipherBench::Opener open = [&]() -> sqlite3 * {
            sqlite3 *db = nullptr;
            const int rc = cipher ? CipherDb::open(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, key)
                                  : sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            if (rc != SQLITE_OK)
                return nullptr;
            if (!cipher)
                sqlite3_exec(db, "PRAGMA page_size = 1024", nullptr, nullptr, nullptr);
            return db;
        };
        CipherBench::Result result;
        QVERIFY(CipherBench::run(open, sync, &result));
        CipherBench::print(engine, sync, result);
        results[QStringLiteral("%1 %2").arg(QLatin1String(engine), QLatin1String(sync))] = result;
        QFile::remove(path);
    }

private Q_SLOTS:
    void cipherAgainstPlainAndSqlcipher()
    {
        TestEnv env;
        QMap<QString, CipherBench::Result> results;
        const QStringList syncs = {QStringLiteral("OFF"), QStringLiteral("FULL")};
        for (const QString &sync : syncs) {
            const QByteArray s = sync.toLatin1();
            runEngine("plain", env.app(QStringLiteral("plain.db")), QByteArray(), false, s.constData(), results);
            runEngine("cipher", env.app(QStringLiteral("cipher.db")), "pfbtmqe", true, s.constData(), results);
        }

        QProcess sqlcipher;
        sqlcipher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sqlcipher.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sqlcipher_bench"),
                        QStringList{env.appDir()} + syncs);
        QVERIFY(sqlcipher.waitForFinished(-1));
        const QList<QByteArray> lines = sqlcipher.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.startsWith("RESULT "))
                continue;
            std::printf("%s\n", line.constData());
            const QList<QByteArray> f = line.split(' ');
            CipherBench::Result r;
            r.insertSeconds = f[3].split('=').value(1).toDouble();
            r.newestMs = f[4].split('=').value(1).toDouble();
            r.countMs = f[5].split('=').value(1).toDouble();
            r.scanMs = f[6].split('=').value(1).toDouble();
            results[QStringLiteral("sqlcipher %1").arg(QString::fromLatin1(f[2].mid(5)))] = r;
        }
        QCOMPARE(sqlcipher.exitCode(), 0);

        std::printf("\nratios (time of the engine / time of plain SQLite; lower is faster)\n");
        std::printf("%-16s %8s %8s %8s %8s\n", "", "insert", "newest8", "count", "scan");
        for (const QString &sync : syncs) {
            const CipherBench::Result &plain = results[QStringLiteral("plain ") + sync];
            for (const char *engine : {"cipher", "sqlcipher"}) {
                const CipherBench::Result &r = results[QLatin1String(engine) + QLatin1Char(' ') + sync];
                std::printf("%-16s %8.2f %8.2f %8.2f %8.2f\n",
                            qPrintable(QLatin1String(engine) + QStringLiteral(" sync=") + sync),
                            r.insertSeconds / plain.insertSeconds, r.newestMs / plain.newestMs,
                            r.countMs / plain.countMs, r.scanMs / plain.scanMs);
            }
        }
        std::fflush(stdout);
    }
};

QTEST_MAIN(BenchCipher)
#include "bench_cipher.moc"
