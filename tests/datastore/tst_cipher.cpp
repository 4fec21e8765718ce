// The database page cipher: format, keyed databases and their side files, both page-1 layouts, hot journals
// and crashes.
#include "CipherCrashRig.h"
#include "CipherTestSupport.h"
#include "CipherTestVfs.h"
#include "TestEnv.h"

#include "datastore/cipher/CipherCodec.h"
#include "datastore/cipher/CipherDb.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace CipherTestSupport;

class TestCipher : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    QString path(const char *name) const { return env->app(QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        // Below the cipher, so the test sees every byte that reaches the disk.
        CipherTestVfs::install();
        QCOMPARE(CipherDb::registerVfs(), SQLITE_OK);
    }
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        CipherTestVfs::setMarker(std::string());
        env.reset();
    }

    void checkValuesOfTheFormat()
    {
        const CipherCodec::Key key = CipherCodec::deriveKey("secret");
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data()), 32).toHex(),
                 QByteArray("cadb71ad944d36e639585e219b5b3a5cecd1b9c5faee39abd924cc2db01d591d"));
        const char *const ivs[] = {"20d7420f9c37a35dca6fe92a1c6999a9", "b2547aac5270eef583e1d267a725d988",
                                   "a58ce66f7d76cb8ce976ddb2557499de"};
        for (quint32 p = 1; p <= 3; ++p) {
            const CipherCodec::Iv iv = CipherCodec::pageIv(p);
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(iv.data()), 16).toHex(), QByteArray(ivs[p - 1]));
        }
        // The test's own rendering of the reference agrees, so the file checks below rest on the check values.
        QCOMPARE(Reference::key("secret").toHex(), QByteArray("cadb71ad944d36e639585e219b5b3a5cecd1b9c5faee39abd924cc2db01d591d"));
        QCOMPARE(Reference::iv(2).toHex(), QByteArray(ivs[1]));
        // Passphrases longer than 32 bytes are cut.
        QVERIFY(CipherCodec::deriveKey(QByteArray(32, 'k') + "tail") == CipherCodec::deriveKey(QByteArray(32, 'k')));
    }

    void keyedDatabaseHidesEverythingAndReopens()
    {
        const QString file = path("keyed.db");
        CipherTestVfs::setMarker(Marker);
        QByteArray before;
        {
            Conn c(file, "pfbtmqe");
            QCOMPARE(c.openRc, SQLITE_OK);
            QVERIFY(CipherDb::isKeyed(c.db));
            fill(c, 300);
            QCOMPARE(c.scalar("PRAGMA page_size"), QByteArray("1024"));
            // A write transaction left open: its rollback journal is on disk now.
            QVERIFY(c.exec("BEGIN; UPDATE t SET name = name || 'changed'; DELETE FROM t WHERE id % 3 = 0;") == SQLITE_OK);
            const QByteArray journal = readAll(file + QStringLiteral("-journal"));
            QVERIFY(journal.size() > 10 * 1024);
            QVERIFY(!journal.contains(Marker));
            QVERIFY(c.exec("ROLLBACK") == SQLITE_OK);
            before = c.contents();
        }
        QVERIFY(!CipherTestVfs::state().markerSeen); // not in any write of any file

        const QByteArray raw = readAll(file);
        QVERIFY(!raw.startsWith("SQLite format 3"));
        QVERIFY(!raw.contains(Marker));
        QCOMPARE(raw.size() % 1024, 0);

        // The file is the reference format: decrypted page by page it is an ordinary database.
        const QByteArray plain = Reference::decryptFile(raw, "pfbtmqe");
        QVERIFY(plain.startsWith(QByteArray("SQLite format 3\0", 16)));
        QCOMPARE(int(uchar(plain[16])) << 8 | int(uchar(plain[17])) << 16, 1024);
        writeAll(path("decrypted.db"), plain);
        QCOMPARE(sqliteCli(path("decrypted.db"), QStringLiteral("PRAGMA integrity_check")), QByteArray("ok"));
        QCOMPARE(sqliteCli(path("decrypted.db"), QStringLiteral("SELECT count(*) FROM t")), QByteArray("300"));

        Conn again(file, "pfbtmqe");
        QCOMPARE(again.scalar("PRAGMA integrity_check"), QByteArray("ok"));
        QCOMPARE(again.contents(), before);
    }

    // With a tiny cache, changes reach the database file before the commit, so statement and transaction
    // rollbacks read the page images back from the encrypted journal.
    void rollbacksReadTheEncryptedJournal()
    {
        Conn c(path("rollback.db"), "pfbtmqe");
        fill(c, 300);
        const QByteArray before = c.contents();
        QVERIFY(c.exec("PRAGMA cache_size = 5") == SQLITE_OK);
        QVERIFY(c.exec("BEGIN; UPDATE t SET name = name || 'first';") == SQLITE_OK);
        const QByteArray first = c.contents();
        QVERIFY(c.exec("SAVEPOINT inner; UPDATE t SET name = name || 'second'; DELETE FROM t WHERE id % 2 = 0;"
                       "ROLLBACK TO inner; RELEASE inner;")
                == SQLITE_OK);
        QCOMPARE(c.contents(), first);
        QVERIFY(c.exec("ROLLBACK") == SQLITE_OK);
        QCOMPARE(c.contents(), before);
        QCOMPARE(c.scalar("PRAGMA integrity_check"), QByteArray("ok"));
    }

    // Scans read runs of pages ahead; what they see is never older than the file. With a tiny page cache every
    // scan goes back to the file: after another connection's commit, and inside a transaction whose changes
    // already spilled into the file.
    void scansSeeEveryWrite()
    {
        const QString file = path("ahead.db");
        Conn a(file, "pfbtmqe"), b(file, "pfbtmqe");
        fill(a, 600);
        QVERIFY(a.exec("PRAGMA cache_size = 5") == SQLITE_OK);
        QVERIFY(b.exec("PRAGMA cache_size = 5") == SQLITE_OK);
        const QByteArray before = a.contents();
        QCOMPARE(b.contents(), before);

        // The last pages, which the scan just read, read again after the other connection changed them in place.
        const char *tail = "SELECT group_concat(id || ':' || value, ',') FROM t WHERE id > 590";
        const QByteArray tailBefore = b.scalar(tail);
        QVERIFY(b.exec("UPDATE t SET value = value + 1000 WHERE id > 590") == SQLITE_OK);
        QVERIFY(b.scalar(tail) != tailBefore);
        QCOMPARE(a.scalar(tail), b.scalar(tail));
        QCOMPARE(a.contents(), b.contents());

        QVERIFY(b.exec("UPDATE t SET name = name || 'b'; DELETE FROM t WHERE id % 3 = 0;") == SQLITE_OK);
        const QByteArray afterB = b.contents();
        QVERIFY(afterB != before);
        QCOMPARE(a.contents(), afterB);
        QCOMPARE(a.scalar("PRAGMA quick_check"), QByteArray("ok"));

        QVERIFY(a.exec("BEGIN; UPDATE t SET name = 'a' || name WHERE id % 2 = 0;") == SQLITE_OK);
        const QByteArray inside = a.contents();
        QVERIFY(inside != afterB);
        QCOMPARE(a.contents(), inside);
        QVERIFY(a.exec("COMMIT") == SQLITE_OK);
        QCOMPARE(b.contents(), inside);
        QCOMPARE(Conn(file, "pfbtmqe").scalar("PRAGMA integrity_check"), QByteArray("ok"));
    }

    // Connections on several threads read the same file at once (each its own cipher state; the IV table and
    // the file registry are shared).
    void threadsReadSideBySide()
    {
        const QString file = path("threads.db");
        QByteArray expected;
        {
            Conn c(file, "pfbtmqe");
            fill(c, 400);
            expected = c.contents();
        }
        QList<QByteArray> seen(4);
        QList<QThread *> threads;
        for (int i = 0; i < 4; ++i) {
            threads << QThread::create([&seen, file, i] {
                for (int round = 0; round < 5; ++round) {
                    Conn c(file, "pfbtmqe");
                    seen[i] = c.contents();
                }
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        for (const QByteArray &contents : std::as_const(seen))
            QCOMPARE(contents, expected);
    }

    void wrongKeyFailsAtTheFirstRead_data()
    {
        QTest::addColumn<QByteArray>("writtenWith");
        QTest::addColumn<QByteArray>("openedWith");
        QTest::newRow("other key") << QByteArray("pfbtmqe") << QByteArray("pfbtmqf");
        QTest::newRow("no key on a keyed file") << QByteArray("pfbtmqe") << QByteArray();
        QTest::newRow("key on a plain file") << QByteArray() << QByteArray("pfbtmqe");
    }
    void wrongKeyFailsAtTheFirstRead()
    {
        QFETCH(QByteArray, writtenWith);
        QFETCH(QByteArray, openedWith);
        const QString file = path("wrong.db");
        {
            Conn c(file, writtenWith);
            fill(c, 20);
        }
        const QByteArray raw = readAll(file);
        Conn c(file, openedWith);
        QCOMPARE(c.openRc, SQLITE_OK); // opening reads nothing
        int rc = SQLITE_OK;
        c.scalar("SELECT count(*) FROM sqlite_master", &rc);
        QCOMPARE(rc, SQLITE_NOTADB);
        QCOMPARE(c.exec("CREATE TABLE more(x)"), SQLITE_NOTADB);
        QCOMPARE(readAll(file), raw);
    }

    void emptyKeyWritesPlainSqlite()
    {
        const QString file = path("plain.db");
        {
            Conn c(file, QByteArray());
            QCOMPARE(c.openRc, SQLITE_OK);
            QVERIFY(CipherDb::isCipherConnection(c.db));
            QVERIFY(!CipherDb::isKeyed(c.db));
            fill(c, 50);
        }
        QVERIFY(readAll(file).startsWith("SQLite format 3"));
        QCOMPARE(sqliteCli(file, QStringLiteral("SELECT count(*) FROM t")), QByteArray("50"));
        QCOMPARE(sqliteCli(file, QStringLiteral("PRAGMA page_size")), QByteArray("1024"));
    }

    // Sorts, temp tables and statement journals spill into temporary files; through the cipher none of them
    // reaches the disk, even when told to use files. The same work on a plain connection shows they would.
    void temporaryFilesStayInMemory()
    {
        const char *work[] = {
            "PRAGMA temp_store = FILE",
            "PRAGMA cache_size = 4",
            "PRAGMA temp.cache_size = 4",
            "CREATE TEMP TABLE scratch AS SELECT * FROM t", // a temp database bigger than its cache
            "CREATE UNIQUE INDEX t_name ON t(name)",
            "SELECT group_concat(name) FROM (SELECT name FROM t ORDER BY value DESC, name)",
            "BEGIN",
            "UPDATE t SET name = name || 'again'",
            "UPDATE t SET name = name || 'twice'", // a statement journal far over its 64 KiB spill size
            "COMMIT",
        };
        const auto run = [&](sqlite3 *db) {
            for (const char *sql : work)
                QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        };
        {
            sqlite3 *plain = nullptr;
            QCOMPARE(sqlite3_open_v2(qPrintable(path("control.db")), &plain, ReadWriteCreate, nullptr), SQLITE_OK);
            Conn filler(path("control.db"), QByteArray());
            fill(filler, 400);
            const int before = CipherTestVfs::state().tempOpens;
            run(plain);
            sqlite3_close(plain);
            QVERIFY(CipherTestVfs::state().tempOpens >= before + 2);
        }
        Conn c(path("temp.db"), "pfbtmqe");
        fill(c, 400);
        CipherTestVfs::setMarker(Marker);
        const int before = CipherTestVfs::state().tempOpens;
        run(c.db);
        QCOMPARE(CipherTestVfs::state().tempOpens, before);
        QVERIFY(!CipherTestVfs::state().markerSeen);
        QCOMPARE(c.scalar("SELECT count(*) FROM t WHERE name LIKE '%againtwice'"), QByteArray("400"));
        QCOMPARE(c.scalar("PRAGMA integrity_check"), QByteArray("ok"));
    }

    void memoryMappingNeverBypassesTheCipher()
    {
        Conn c(path("mmap.db"), "pfbtmqe");
        fill(c, 100);
        QCOMPARE(c.scalar("PRAGMA mmap_size = 268435456"), QByteArray("0"));
        QCOMPARE(c.scalar("SELECT count(*) FROM t WHERE name LIKE 'PLAINTEXT-MARKER-%'"), QByteArray("100"));
        sqlite3_file *file = nullptr;
        QCOMPARE(sqlite3_file_control(c.db, "main", SQLITE_FCNTL_FILE_POINTER, &file), SQLITE_OK);
        void *mapped = reinterpret_cast<void *>(1);
        QCOMPARE(file->pMethods->xFetch(file, 0, 1024, &mapped), SQLITE_OK);
        QCOMPARE(mapped, nullptr);
    }

    void walIsRefused()
    {
        const int walOpens = CipherTestVfs::state().walOpens;
        {
            Conn c(path("wal.db"), "pfbtmqe");
            fill(c, 10);
            QCOMPARE(c.scalar("PRAGMA journal_mode = WAL"), QByteArray("delete"));
            QVERIFY(c.exec("INSERT INTO t(name) VALUES('after')") == SQLITE_OK);
        }
        QVERIFY(!QFileInfo::exists(path("wal.db-wal")));

        // A database that is already in WAL mode is not opened through the cipher at all.
        sqlite3 *plain = nullptr;
        QCOMPARE(sqlite3_open_v2(qPrintable(path("walmode.db")), &plain, ReadWriteCreate, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(plain, "PRAGMA journal_mode = WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(plain);
        const int walOpensOfPlain = CipherTestVfs::state().walOpens;
        QVERIFY(walOpensOfPlain > walOpens);
        Conn c(path("walmode.db"), QByteArray());
        int rc = SQLITE_OK;
        c.scalar("SELECT count(*) FROM t", &rc);
        QVERIFY(rc != SQLITE_OK);
        QCOMPARE(CipherTestVfs::state().walOpens, walOpensOfPlain);
    }

    // VACUUM rebuilds through a temporary database (in memory), at the same page size; copies into other files
    // are refused.
    void noClearCopyThroughSql()
    {
        Conn c(path("copies.db"), "pfbtmqe");
        fill(c, 60);
        QVERIFY(c.exec("DELETE FROM t WHERE id % 2 = 0") == SQLITE_OK);
        QCOMPARE(c.exec("VACUUM"), SQLITE_OK);
        QCOMPARE(c.scalar("SELECT count(*) FROM t"), QByteArray("30"));
        QVERIFY(c.exec("PRAGMA page_size = 4096; VACUUM;") != SQLITE_OK);
        QCOMPARE(c.scalar("PRAGMA page_size"), QByteArray("1024"));
        QCOMPARE(c.scalar("PRAGMA integrity_check"), QByteArray("ok"));
        QCOMPARE(c.scalar("SELECT count(*) FROM t"), QByteArray("30"));
        QCOMPARE(c.exec(qPrintable(QStringLiteral("ATTACH '%1' AS other").arg(path("attached.db")))), SQLITE_CANTOPEN);
        QCOMPARE(c.exec(qPrintable(QStringLiteral("VACUUM INTO '%1'").arg(path("copy.db")))), SQLITE_CANTOPEN);
        QVERIFY(!QFileInfo::exists(path("attached.db")));
        QVERIFY(!QFileInfo::exists(path("copy.db")));
        QVERIFY(!readAll(path("copies.db")).contains(Marker));
        Conn again(path("copies.db"), "pfbtmqe");
        QCOMPARE(again.scalar("PRAGMA integrity_check"), QByteArray("ok"));
    }

    void keysNeverGoThroughSql()
    {
        Conn c(path("pragma.db"), "pfbtmqe");
        fill(c, 5);
        QCOMPARE(c.exec("PRAGMA key = 'other'"), SQLITE_ERROR);
        QCOMPARE(c.exec("PRAGMA rekey = 'other'"), SQLITE_ERROR);
        QCOMPARE(c.scalar("SELECT count(*) FROM t"), QByteArray("5"));
    }

    // Files whose page 1 keeps bytes 16..23 in clear are read; the first write rewrites page 1 in the early
    // layout (the only one this program writes), after which the file reads as before.
    void laterLayoutIsReadAndRewrittenEarly()
    {
        QByteArray plain, before;
        {
            Conn c(path("source.db"), QByteArray());
            fill(c, 120);
            before = c.contents();
        }
        plain = readAll(path("source.db"));
        const QString file = path("later.db");
        writeAll(file, Reference::encryptFileLaterLayout(plain, "secret", 1024));
        QCOMPARE(readAll(file).mid(16, 8), plain.mid(16, 8));

        {
            Conn wrong(file, "secreT");
            int rc = SQLITE_OK;
            wrong.scalar("SELECT count(*) FROM t", &rc);
            QCOMPARE(rc, SQLITE_NOTADB);
        }
        {
            Conn c(file, "secret");
            QCOMPARE(c.scalar("PRAGMA integrity_check"), QByteArray("ok"));
            QCOMPARE(c.contents(), before);
            QVERIFY(c.exec("INSERT INTO t(name, value) VALUES('written later', 1)") == SQLITE_OK);
        }
        const QByteArray raw = readAll(file);
        const QByteArray page1 = Reference::page(false, Reference::key("secret"), 1, raw.left(1024));
        QVERIFY(page1.startsWith(QByteArray("SQLite format 3\0", 16)));
        QVERIFY(raw.mid(16, 8) != plain.mid(16, 8));

        Conn again(file, "secret");
        QCOMPARE(again.scalar("PRAGMA integrity_check"), QByteArray("ok"));
        QCOMPARE(again.scalar("SELECT count(*) FROM t"), QByteArray("121"));
        QCOMPARE(again.scalar("SELECT name FROM t ORDER BY id DESC LIMIT 1"), QByteArray("written later"));
    }

    // A writer dies with pages of an unfinished transaction already in the database. Opens under another key
    // (or none) are refused and leave database and journal exactly as they are; the right key rolls back.
    void hotJournalRollsBackOnlyUnderItsKey()
    {
        const QString file = path("hot.db");
        {
            CipherCrashRig::Rig rig(crashTool(), file, 0);
            QVERIFY(rig.create());
            Conn c(file, CipherCrashRig::keyOf(0));
            QVERIFY(c.exec("PRAGMA synchronous = OFF") == SQLITE_OK); // set-up only: nothing crashes here
            for (qint64 t = 1; t <= 40; ++t)
                QCOMPARE(CipherCrashRig::runTransaction(c.db, t), SQLITE_OK);
        }
        QProcess writer;
        writer.start(crashTool(), {QStringLiteral("hot"), file, QStringLiteral("0"), path("snapshot.db")});
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const QString journal = file + QStringLiteral("-journal");
        QVERIFY(QFileInfo(journal).size() > 0);
        const QByteArray db = readAll(file), jr = readAll(journal);
        QVERIFY(db != readAll(path("snapshot.db"))); // the crash left pages of the open transaction behind

        for (const QByteArray &key : {CipherCrashRig::keyOf(2), QByteArray()}) {
            Conn c(file, key);
            int rc = SQLITE_OK;
            c.scalar("SELECT count(*) FROM items", &rc);
            QCOMPARE(rc, SQLITE_NOTADB);
            QCOMPARE(c.exec("INSERT INTO items VALUES(1, 'x', 1)"), SQLITE_NOTADB);
        }
        QCOMPARE(readAll(file), db);
        QCOMPARE(readAll(journal), jr);

        QByteArray committed;
        {
            Conn snapshot(path("snapshot.db"), CipherCrashRig::keyOf(0));
            committed = snapshot.scalar("SELECT group_concat(id || val, ',') FROM items");
        }
        Conn c(file, CipherCrashRig::keyOf(0));
        QCOMPARE(c.scalar("PRAGMA integrity_check"), QByteArray("ok"));
        QCOMPARE(c.scalar("SELECT txn FROM progress"), QByteArray("43"));
        QCOMPARE(c.scalar("SELECT count(*) FROM items WHERE val LIKE '%uncommitted%' OR txn < 0"), QByteArray("0"));
        QCOMPARE(c.scalar("SELECT group_concat(id || val, ',') FROM items"), committed);
        QVERIFY(!QFileInfo::exists(journal) || QFileInfo(journal).size() == 0);
    }

    // Writers killed at drawn points of their I/O: every reported commit survives, nothing partial appears.
    void crashedWritersLoseNothing()
    {
        CipherCrashRig::Rig rig(crashTool(), path("crash.db"), 0);
        QVERIFY(rig.create());
        // A failing seed is replayed by setting VETPCR_CRASH_SEED to the one printed here.
        const QByteArray replay = qgetenv("VETPCR_CRASH_SEED");
        const quint64 seed = replay.isEmpty() ? QRandomGenerator::global()->generate64() : replay.toULongLong();
        qInfo("crash seed %llu", static_cast<unsigned long long>(seed));
        QRandomGenerator random(seed);
        // Each round draws its fault point within its own thirtieth of [1, 3 * span], the thirtieths taken in a
        // shuffled order: every seed then has faults in the first transaction as well as several transactions
        // in, and the progress check below does not depend on the luck of the draw.
        constexpr int rounds = 30;
        std::vector<int> slice(rounds);
        std::iota(slice.begin(), slice.end(), 0);
        std::shuffle(slice.begin(), slice.end(), random);
        CipherCrashRig::Totals totals;
        QList<std::pair<qint64, qint64>> drawn; // each round's fault point and the transactions it reported
        for (int round = 0; round < rounds; ++round) {
            const quint64 range = quint64(3 * std::max<long long>(rig.opsPerCycle(), 40));
            const quint64 point = (quint64(slice[round]) * range + random.bounded(range)) / rounds;
            const qint64 before = totals.transactions;
            QVERIFY(rig.round(1 + qint64(point), 0, totals));
            drawn.append({1 + qint64(point), totals.transactions - before});
        }
        QVERIFY2(totals.failures.isEmpty(), qPrintable(totals.failures.join(QLatin1String("; "))));
        QCOMPARE(totals.kills, rounds);
        QCOMPARE(totals.lostTransactions, 0);
        QCOMPARE(totals.integrityFailures, 0);
        QCOMPARE(totals.stateMismatches, 0);
        qInfo("last committed transaction %lld", static_cast<long long>(rig.reported()));
        // The writers made the progress their fault points allowed: a round killed past k whole transactions (at the
        // most writing operations any transaction took) reported at least k - 1 of them, one spared for a
        // transaction longer than every one that finished. Asked of each round against its own draw, this holds
        // for every seed, where a fixed total did not.
        const qint64 span = std::max<qint64>(rig.opsPerCycle(), 1);
        for (const auto &[point, reported] : std::as_const(drawn)) {
            const qint64 whole = (point - 1) / span;
            QVERIFY2(reported >= whole - 1, qPrintable(QStringLiteral("fault at %1 with %2 operations a transaction: "
                                                                      "%3 reported")
                                                           .arg(point)
                                                           .arg(span)
                                                           .arg(reported)));
        }
        QVERIFY(totals.transactions > 0);
    }
};

VETPCR_TEST_MAIN(TestCipher)
#include "tst_cipher.moc"
