// The database page cipher: format, keyed databases and their side files, both page-1 layouts, hot journals
// and crashes.
#include "CipherCrashRig.h"
#include "CipherTestVfs.h"
#include "TestEnv.h"

#include "datastore/cipher/CipherCodec.h"
#include "datastore/cipher/CipherDb.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <openssl/evp.h>
#include <sqlite3.h>

namespace {

// The format as the reference describes it, written here independently of the cipher's own code (Qt's hashes,
// OpenSSL's AES), so that the files are checked against the description and not against themselves.
namespace Reference {

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QByteArray le32(quint32 v)
{
    QByteArray out(4, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xff);
    return out;
}

QByteArray key(const QByteArray &passphrase)
{
    const QByteArray padding = QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
    QByteArray d = sha256(QByteArray(passphrase.left(32) + padding).left(32));
    for (int i = 0; i < 4001; ++i)
        d = sha256(d);
    return d;
}

QByteArray pageKey(const QByteArray &key, quint32 pgno)
{
    return sha256(key + le32(pgno) + "sAlT");
}

QByteArray iv(quint32 pgno)
{
    qint64 z = qint64(pgno) + 1;
    QByteArray seed;
    for (int i = 0; i < 4; ++i) {
        const qint64 k = z / 52774;
        z = 40692 * (z - 52774 * k) - 3791 * k;
        if (z < 0)
            z += 2147483399;
        seed += le32(quint32(z));
    }
    return QCryptographicHash::hash(seed, QCryptographicHash::Md5);
}

QByteArray cbc(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(data.size(), 0);
    int n = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const uchar *>(key.constData()),
                      reinterpret_cast<const uchar *>(iv.constData()), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, reinterpret_cast<uchar *>(out.data()), &n, reinterpret_cast<const uchar *>(data.constData()),
                     int(data.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

QByteArray page(bool encrypt, const QByteArray &key, quint32 pgno, const QByteArray &data)
{
    return cbc(encrypt, pageKey(key, pgno), iv(pgno), data);
}

// Every page of an early-layout file decrypted whole.
QByteArray decryptFile(const QByteArray &file, const QByteArray &passphrase, int pageSize = 1024)
{
    const QByteArray k = key(passphrase);
    QByteArray plain;
    for (int p = 0; p * pageSize < file.size(); ++p)
        plain += page(false, k, quint32(p + 1), file.mid(p * pageSize, pageSize));
    return plain;
}

// A plain database encrypted with page 1 in the later layout: bytes 16..23 in clear.
QByteArray encryptFileLaterLayout(const QByteArray &plain, const QByteArray &passphrase, int pageSize)
{
    const QByteArray k = key(passphrase);
    const QByteArray p1 = plain.left(pageSize);
    const QByteArray e1 = page(true, k, 1, p1.left(16));
    const QByteArray e2 = page(true, k, 1, p1.mid(16));
    QByteArray file = e1.left(8) + e2.left(8) + p1.mid(16, 8) + e2.mid(8);
    for (int p = 1; p * pageSize < plain.size(); ++p)
        file += page(true, k, quint32(p + 1), plain.mid(p * pageSize, pageSize));
    return file;
}

} // namespace Reference

constexpr int ReadWriteCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
const char Marker[] = "PLAINTEXT-MARKER";

// One connection through the cipher.
struct Conn
{
    sqlite3 *db = nullptr;
    int openRc = SQLITE_ERROR;

    Conn(const QString &path, const QByteArray &key, int flags = ReadWriteCreate)
    {
        openRc = CipherDb::open(path, &db, flags, key);
    }
    ~Conn() { sqlite3_close(db); }

    int exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // The first column of the first row as text; the statement's result code in *rc.
    QByteArray scalar(const char *sql, int *rc = nullptr)
    {
        sqlite3_stmt *stmt = nullptr;
        int result = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        QByteArray value;
        if (result == SQLITE_OK) {
            result = sqlite3_step(stmt);
            if (result == SQLITE_ROW) {
                value = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
                result = SQLITE_OK;
            } else if (result == SQLITE_DONE) {
                result = SQLITE_OK;
            }
        }
        if (result != SQLITE_OK)
            result = sqlite3_extended_errcode(db) & 0xff;
        sqlite3_finalize(stmt);
        if (rc)
            *rc = result;
        return value;
    }

    // A digest of every row of t, to compare contents across keys and re-keys.
    QByteArray contents() { return scalar("SELECT count(*) || ':' || sum(length(name)) || ':' || group_concat(id || name || value, ',') FROM t"); }
};

// A table whose rows carry the marker text, some long enough for overflow pages.
void fill(Conn &c, int rows)
{
    QVERIFY(c.exec("CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, name TEXT, value REAL)") == SQLITE_OK);
    QVERIFY(c.exec("BEGIN") == SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(c.db, "INSERT INTO t(name, value) VALUES(?1, ?2)", -1, &stmt, nullptr);
    for (int i = 0; i < rows; ++i) {
        const QByteArray name = QByteArray(Marker) + "-" + QByteArray::number(i) + QByteArray(i % 7 == 0 ? 1800 : 40, 'x');
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(stmt, 2, i * 0.25);
        QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    QVERIFY(c.exec("COMMIT") == SQLITE_OK);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// The sqlite3 command-line program's answer to one statement.
QByteArray sqliteCli(const QString &path, const QString &sql)
{
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path, sql});
    if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
        return "failed: " + cli.readAllStandardError();
    return cli.readAllStandardOutput().trimmed();
}

QString crashTool()
{
    return QStringLiteral(CIPHER_CRASHTOOL);
}

} // namespace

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
        const quint64 seed = QRandomGenerator::global()->generate64();
        qInfo("crash seed %llu", static_cast<unsigned long long>(seed));
        QRandomGenerator random(seed);
        CipherCrashRig::Totals totals;
        for (int round = 0; round < 30; ++round) {
            const long long span = std::max<long long>(rig.opsPerCycle(), 40);
            rig.round(1 + qint64(random.bounded(quint64(3 * span))), 0, totals);
        }
        QVERIFY2(totals.failures.isEmpty(), qPrintable(totals.failures.join(QLatin1String("; "))));
        QCOMPARE(totals.kills, 30);
        QCOMPARE(totals.lostTransactions, 0);
        QCOMPARE(totals.integrityFailures, 0);
        QCOMPARE(totals.stateMismatches, 0);
        QVERIFY(rig.reported() > 30);
    }
};

VETPCR_TEST_MAIN(TestCipher)
#include "tst_cipher.moc"
