// Re-keying an encrypted database: every direction, failures and crashes half-way, and the connections that were
// open under the old key.
#include "CipherCrashRig.h"
#include "CipherTestSupport.h"
#include "CipherTestVfs.h"
#include "TestEnv.h"

#include "datastore/cipher/CipherDb.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <sqlite3.h>

using namespace CipherTestSupport;
using CipherCrashRig::keyOf;

namespace {

// Pages of `before` that are byte for byte the same in `after`.
int unchangedPages(const QByteArray &before, const QByteArray &after)
{
    int same = 0;
    // Only pages at the same offset are compared, and only over the length both files share. With
    // 4096 and 3072 bytes that is offsets 0, 1024 and 2048; a tail shorter than 1024 bytes is left
    // out. Each equal page adds 1.
    for (int offset = 0; offset + 1024 <= std::min(before.size(), after.size()); offset += 1024)
        same += before.mid(offset, 1024) == after.mid(offset, 1024);
    return same;
}

} // namespace

// Each data row runs in a fresh TestEnv. Tests of a finished or refused re-key call
// CipherDb::rekey in this process; those that need a second process or a death half-way start the
// crash tool and read its one-line answers.
class TestCipherRekey : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    QString path(const char *name) const { return env->app(QString::fromLatin1(name)); }

    // A database under key number `key` holding the first `transactions` crash-rig transactions.
    void makeDatabase(const QString &file, int key, int transactions)
    {
        // A failed check in this helper returns from the helper alone: the calling test runs on,
        // with the failure already recorded.
        Conn c(file, keyOf(key));
        QVERIFY(c.exec("PRAGMA synchronous = OFF") == SQLITE_OK); // set-up only: nothing crashes here
        QVERIFY(c.exec(CipherCrashRig::schemaSql()) == SQLITE_OK);
        for (qint64 t = 1; t <= transactions; ++t)
            QCOMPARE(CipherCrashRig::runTransaction(c.db, t), SQLITE_OK);
    }

    // Flattens the table into one value for comparing: id 7 with val 'ab' becomes "7ab". A row
    // whose val is NULL would drop out, and an empty table gives no text at all, so callers must
    // make sure there are rows.
    static QByteArray itemsOf(Conn &c) { return c.scalar("SELECT group_concat(id || val, ',') FROM items"); }

private Q_SLOTS:
    void initTestCase()
    {
        CipherTestVfs::install();
        QCOMPARE(CipherDb::registerVfs(), SQLITE_OK);
    }
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        // Done here because a failed check leaves a test early; a marker still set would then
        // watch the writes of the next data row.
        CipherTestVfs::setMarker(std::string());
        env.reset();
    }

    void everyDirectionKeepsEveryRow_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // An empty key stands for a plain database, on either side.
        QTest::newRow("key to other key") << QByteArray("pfbtmqe") << QByteArray("new secret");
        QTest::newRow("key to plain") << QByteArray("pfbtmqe") << QByteArray();
        QTest::newRow("plain to key") << QByteArray() << QByteArray("new secret");
    }
    void everyDirectionKeepsEveryRow()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const QString file = path("rekey.db");
        QByteArray before, rawBefore;
        {
            Conn c(file, from);
            fill(c, 300);
            before = c.contents();
            rawBefore = readAll(file);
            // Watched only when both sides are keyed, since a plain side has readable rows in the
            // file or in the journal's copies of the old pages. Set after fill(), so the watch
            // covers the re-key and the insert that follows it.
            if (!from.isEmpty() && !to.isEmpty())
                CipherTestVfs::setMarker(Marker); // neither the journal nor the file may show a row
            QCOMPARE(CipherDb::rekey(c.db, to), SQLITE_OK);
            QCOMPARE(CipherDb::isKeyed(c.db), !to.isEmpty());
            // The connection goes on under the new key.
            QCOMPARE(c.contents(), before);
            QVERIFY(c.exec("INSERT INTO t(name, value) VALUES('after the re-key', 7)") == SQLITE_OK);
            QCOMPARE(c.scalar("PRAGMA integrity_check"), QByteArray("ok"));
        }
        QVERIFY(!CipherTestVfs::state().markerSeen);
        const QByteArray raw = readAll(file);
        QCOMPARE(unchangedPages(rawBefore, raw), 0); // every page was rewritten

        {
            // The old key must now fail on the first read, also where "old" means no key at all.
            // rc starts as SQLITE_OK, so the refusal has to come from the query.
            Conn old(file, from);
            int rc = SQLITE_OK;
            old.scalar("SELECT count(*) FROM t", &rc);
            QCOMPARE(rc, SQLITE_NOTADB);
        }
        Conn c(file, to);
        QCOMPARE(c.scalar("PRAGMA integrity_check"), QByteArray("ok"));
        // The 300 filled rows and the one inserted after the re-key. Deleting that one must bring
        // back exactly the earlier contents.
        QCOMPARE(c.scalar("SELECT count(*) FROM t"), QByteArray("301"));
        QVERIFY(c.exec("DELETE FROM t WHERE name = 'after the re-key'") == SQLITE_OK);
        QCOMPARE(c.contents(), before);

        if (to.isEmpty()) {
            QVERIFY(raw.startsWith("SQLite format 3"));
            // The command-line tool reads the file as it is now, after the delete, hence 300 and
            // not 301.
            QCOMPARE(sqliteCli(file, QStringLiteral("SELECT count(*) FROM t")), QByteArray("300"));
        } else {
            QVERIFY(!raw.startsWith("SQLite format 3"));
            QVERIFY(!raw.contains(Marker));
            // raw was read before the delete, so this copy still holds 301 rows; it is checked for
            // integrity, not for its count.
            writeAll(path("decrypted.db"), Reference::decryptFile(raw, to));
            QCOMPARE(sqliteCli(path("decrypted.db"), QStringLiteral("PRAGMA integrity_check")), QByteArray("ok"));
        }
    }

    void refusedWhenItCannotBeDone()
    {
        const QString file = path("rules.db");
        {
            Conn c(file, "pfbtmqe");
            fill(c, 30);
            QVERIFY(c.exec("BEGIN; INSERT INTO t(name) VALUES('open transaction');") == SQLITE_OK);
            QCOMPARE(CipherDb::rekey(c.db, "other"), SQLITE_MISUSE);
            // ROLLBACK fails when no transaction is open, so its success shows that the refused
            // re-key left the transaction as it was.
            QVERIFY(c.exec("ROLLBACK") == SQLITE_OK);
            const QByteArray raw = readAll(file);
            QCOMPARE(CipherDb::rekey(c.db, "pfbtmqe"), SQLITE_OK); // the same key: nothing to do
            QCOMPARE(readAll(file), raw);
        }
        {
            const QByteArray raw = readAll(file);
            Conn wrong(file, "not the key");
            QCOMPARE(CipherDb::rekey(wrong.db, "other"), SQLITE_NOTADB);
            QCOMPARE(readAll(file), raw);
        }
        {
            sqlite3 *plain = nullptr;
            // Opened directly through SQLite's default VFS instead of through Conn.
            QCOMPARE(sqlite3_open_v2(qPrintable(path("other.db")), &plain, ReadWriteCreate, nullptr), SQLITE_OK);
            QCOMPARE(CipherDb::rekey(plain, "key"), SQLITE_MISUSE);
            sqlite3_close(plain);
        }
        {
            // A database without pages yet takes the new key with its first write.
            Conn empty(path("empty.db"), QByteArray());
            QCOMPARE(CipherDb::rekey(empty.db, "later"), SQLITE_OK);
            fill(empty, 5);
        }
        QVERIFY(!readAll(path("empty.db")).startsWith("SQLite format 3"));
        Conn reopened(path("empty.db"), "later");
        QCOMPARE(reopened.scalar("SELECT count(*) FROM t"), QByteArray("5"));
    }

    // Connections open under the old key, in this process or another, are refused from the re-key on: they
    // neither read nor write, and the re-keyed file keeps none of their changes.
    void connectionsUnderTheOldKeyAreRefused()
    {
        const QString file = path("shared.db");
        makeDatabase(file, 0, 20);
        Conn a(file, keyOf(0));
        Conn b(file, keyOf(0));
        // b reads before the re-key, so the refusals below concern a connection that had already
        // worked under the old key, not a first open.
        const QByteArray before = itemsOf(b);
        QVERIFY(!before.isEmpty());

        QProcess other;
        other.start(crashTool(), {QStringLiteral("stale"), file, QStringLiteral("0")});
        QVERIFY(other.waitForReadyRead(30000));
        // The child's line must arrive before the re-key starts; otherwise it might open the file
        // only afterwards, which is a different case.
        QVERIFY(other.readLine().startsWith("O "));

        QCOMPARE(CipherDb::rekey(a.db, keyOf(2)), SQLITE_OK);

        int rc = SQLITE_OK;
        b.scalar("SELECT count(*) FROM items", &rc);
        QCOMPARE(rc, SQLITE_NOTADB);
        QCOMPARE(b.exec("INSERT INTO items(id, val, txn) VALUES(-1, 'stale', -1)"), SQLITE_NOTADB);
        QCOMPARE(b.exec("DELETE FROM items"), SQLITE_NOTADB);

        other.write("go\n");
        QVERIFY(other.waitForFinished(30000));
        const QList<QByteArray> result = other.readAllStandardOutput().trimmed().split(' ');
        // value() gives an empty array for a missing word, so short output fails these comparisons
        // instead of reading past the list.
        QCOMPARE(result.value(0), QByteArray("S"));
        QCOMPARE(result.value(1).toInt(), SQLITE_NOTADB);
        QCOMPARE(result.value(2).toInt(), SQLITE_NOTADB);

        QCOMPARE(itemsOf(a), before);
        Conn fresh(file, keyOf(2));
        QCOMPARE(fresh.scalar("PRAGMA integrity_check"), QByteArray("ok"));
        QCOMPARE(itemsOf(fresh), before);
        // The stale insert above carries txn -1, so a negative txn would betray a row written
        // under the old key.
        QCOMPARE(fresh.scalar("SELECT count(*) FROM items WHERE txn < 0"), QByteArray("0"));
    }

    // A re-key that dies (SIGKILL) or fails (I/O error) at any point leaves the database under the old key, whole.
    // Under the new key it is refused, and that refusal does not touch the files.
    void interruptedReKeyKeepsTheOldKey_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("fault");
        for (const QString &fault : {QStringLiteral("kill"), QStringLiteral("ioerror")}) {
            QTest::addRow("key to other key, %s", qPrintable(fault)) << 0 << 2 << fault;
            QTest::addRow("key to plain, %s", qPrintable(fault)) << 0 << 1 << fault;
            QTest::addRow("plain to key, %s", qPrintable(fault)) << 1 << 2 << fault;
        }
    }
    void interruptedReKeyKeepsTheOldKey()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, fault);
        const QString master = path("master.db");
        const QString file = path("interrupted.db");
        const QString journal = file + QStringLiteral("-journal");
        makeDatabase(master, from, 40);
        QByteArray before;
        {
            Conn c(master, keyOf(from));
            before = itemsOf(c);
        }

        // The whole re-key, to learn how many writing operations it takes.
        long long total = 0;
        {
            QVERIFY(QFile::copy(master, path("whole.db")));
            QProcess whole;
            whole.start(crashTool(), {QStringLiteral("rekey"), path("whole.db"), QString::number(from),
                                      QString::number(to), QStringLiteral("0"), QStringLiteral("none")});
            QVERIFY(whole.waitForFinished(60000));
            const QList<QByteArray> r = whole.readAllStandardOutput().trimmed().split(' ');
            QCOMPARE(r.value(1).toInt(), SQLITE_OK);
            total = r.value(2).toLongLong();
            // Missing output reads as 0, which equals SQLITE_OK above, so this check also catches
            // a silent tool. It keeps the five fault points apart too: a total of 21 gives 1, 11,
            // 17, 20 and 21.
            QVERIFY(total > 20);
        }

        // About three quarters of the operations write the journal; the rest rewrite the database and delete the
        // journal (the last one).
        for (double share : {0.05, 0.5, 0.8, 0.95, 1.0}) {
            // Never below 1, because 0 is what the fault-free run passes.
            const long long faultAt = std::max(1LL, qRound64(share * double(total)));
            QProcess tool;
            QFile::remove(file);
            // A journal left from the previous round could be rolled back into the fresh copy, and
            // QFile::copy does not overwrite an existing file.
            QFile::remove(journal);
            QVERIFY(QFile::copy(master, file));
            tool.start(crashTool(), {QStringLiteral("rekey"), file, QString::number(from), QString::number(to),
                                     QString::number(faultAt), fault});
            QVERIFY(tool.waitForFinished(60000));
            if (fault == QLatin1String("kill")) {
                QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
            } else {
                const QList<QByteArray> r = tool.readAllStandardOutput().trimmed().split(' ');
                QCOMPARE(r.value(0), QByteArray("R"));
                QVERIFY2(r.value(1).toInt() != SQLITE_OK, qPrintable(QString::number(faultAt)));
            }

            // Taken before any connection opens the file. The new key is tried first because
            // opening under the old key may roll the journal back and so change both files.
            const QByteArray db = readAll(file), jr = readAll(journal);
            {
                Conn newKey(file, keyOf(to));
                int rc = SQLITE_OK;
                newKey.scalar("SELECT count(*) FROM items", &rc);
                QVERIFY2(rc == SQLITE_NOTADB, qPrintable(QStringLiteral("at %1 of %2: %3").arg(faultAt).arg(total).arg(rc)));
            }
            QCOMPARE(readAll(file), db);
            QCOMPARE(readAll(journal), jr);

            // This read recovers the database from the journal. At share 1.0 the pages are already
            // rewritten, but the journal still exists, so the old contents must return.
            Conn oldKey(file, keyOf(from));
            QCOMPARE(oldKey.scalar("PRAGMA integrity_check"), QByteArray("ok"));
            QCOMPARE(itemsOf(oldKey), before);
        }
    }
};

VETPCR_TEST_MAIN(TestCipherRekey)
#include "tst_cipherrekey.moc"
