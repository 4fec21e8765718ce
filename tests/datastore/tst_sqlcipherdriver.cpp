/*
 * Exercises the ZSQLiteCipherDriver through Qt's SQL classes, against real database files, and in
 * one test reads the result back with the plain SQLite C API. QtTest calls init() before and
 * cleanup() after each test run, data rows included, so a run starts with its own TestEnv and
 * dbPath and ends with its connections removed. Tests get their connections mostly from openDb(),
 * which hands back the connection whether or not opening worked, and fill tables with exec() and
 * fillNumbers(). They then compare values, error texts and the bytes of the file. Where a file
 * must exist beforehand, a setup connection writes it and is closed before the connection under
 * test opens.
 */
#include "TestEnv.h"

#include "datastore/ZSQLiteCipherDriver.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include <sqlite3.h>

namespace {

// The ü takes two bytes in UTF-8, so opening with this key also covers a password outside ASCII.
const QString Key = QStringLiteral("s3cr3t-Schlüssel");
// The length is given because the header's sixteenth byte is a zero: 15 characters plus the NUL.
// Built from the literal alone, the array would stop at that zero and hold 15 bytes, and the
// comparison with fileHead() would fail.
const QByteArray PlainHeader("SQLite format 3\0", 16);

// Records every translation lookup, so that a test sees which context a message was looked up in.
class RecordingTranslator : public QTranslator
{
public:
    // Lookups arrive here through a const method, hence the mutable list. An entry has the form
    // context|source text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        seen.append(QString::fromUtf8(context) + QLatin1String("|") + QString::fromUtf8(sourceText));
        // A null string means that no translation was found, so Qt falls back to the source text
        // and the tests can still compare the English messages.
        return QString();
    }
    // A QTranslator with nothing loaded counts as empty, and installTranslator() returns false for
    // an empty one. Saying false here lets the check on installation pass.
    bool isEmpty() const override { return false; }
    mutable QStringList seen;
};

// A Qt message handler is a plain function pointer and can carry no object, so the collected
// messages live in a global. passwordNeverShown() clears the list before it installs the handler.
QStringList g_messages;
void collectMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Nothing is passed on, so messages stay out of the test output while this handler is
    // installed.
    g_messages.append(message);
}

} // namespace

// QtTest runs the private slots as tests and pairs a slot with the one named like it plus _data,
// whose rows it fetches by column name. The helpers above the slots section are ordinary methods,
// so they are not run as tests.
class TestSqlCipherDriver : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    QString dbPath;
    // Counts up for the life of the test object and is not reset by init(). addDatabase() replaces
    // a connection whose name is already taken, so two connections open in one test need different
    // names.
    int connectionSerial = 0;

    // Opens a new connection to path, or to dbPath when path is empty. The result of open() is not
    // checked here because several tests expect it to fail; callers look at isOpen() or at
    // lastError().
    QSqlDatabase openDb(const QString &password, const QString &path = QString(), const QString &options = QString())
    {
        const QString name = QStringLiteral("tst-%1").arg(++connectionSerial);
        // The connection takes ownership of the driver object, which goes when the connection is
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver, name);
        // Name, password and options have to be set before open(), which is where they take
        // effect.
        db.setDatabaseName(path.isEmpty() ? dbPath : path);
        db.setPassword(password);
        db.setConnectOptions(options);
        db.open();
        return db;
    }

    // On failure QVERIFY2 records the error and returns from this helper alone; the calling test
    // goes on with its next line.
    static void exec(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }

    // A table of five numbered rows (1..5) with their names.
    static void fillNumbers(QSqlDatabase &db)
    {
        exec(db, QStringLiteral("CREATE TABLE n (id INTEGER PRIMARY KEY, name TEXT)"));
        QSqlQuery ins(db);
        QVERIFY(ins.prepare(QStringLiteral("INSERT INTO n (name) VALUES (?)")));
        // The ids are left to SQLite, which numbers the rows of the new table from 1, so id i goes
        // with the name "row" plus i. Tests rely on that pairing, for example id 5 with row5.
        for (int i = 1; i <= 5; ++i) {
            ins.addBindValue(QStringLiteral("row%1").arg(i));
            QVERIFY(ins.exec());
        }
    }

    // Sixteen bytes are the length of the SQLite header that PlainHeader holds. Call it once the
    // connection is closed, so that what was written is in the file.
    QByteArray fileHead() const { return TestEnv::readFile(dbPath).left(16); }

private Q_SLOTS:
    void init()
    {
        // A new environment for each data row as well, so a table made for one row is not there
        // for the next.
        env = std::make_unique<TestEnv>();
        dbPath = env->app(QStringLiteral("AppDatabase.db"));
    }

    // Runs after a failed test too, so connections left open by an early return are dropped here.
    // By now the test's local QSqlDatabase and QSqlQuery objects are gone, as removeDatabase()
    // requires.
    void cleanup()
    {
        for (const QString &name : QSqlDatabase::connectionNames()) {
            // The false argument keeps database() from opening a closed connection again just to
            // have it closed. The temporary object is gone at the end of this statement, before
            // the removal.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        // Comes last, because the database files have their paths from this environment.
        env.reset();
    }

    void features_data()
    {
        QTest::addColumn<int>("feature");
        QTest::addColumn<bool>("reported");
        QTest::newRow("Transactions") << int(QSqlDriver::Transactions) << true;
        QTest::newRow("BLOB") << int(QSqlDriver::BLOB) << true;
        QTest::newRow("Unicode") << int(QSqlDriver::Unicode) << true;
        QTest::newRow("PreparedQueries") << int(QSqlDriver::PreparedQueries) << true;
        QTest::newRow("PositionalPlaceholders") << int(QSqlDriver::PositionalPlaceholders) << true;
        QTest::newRow("LastInsertId") << int(QSqlDriver::LastInsertId) << true;
        QTest::newRow("SimpleLocking") << int(QSqlDriver::SimpleLocking) << true;
        QTest::newRow("LowPrecisionNumbers") << int(QSqlDriver::LowPrecisionNumbers) << true;
        QTest::newRow("FinishQuery") << int(QSqlDriver::FinishQuery) << true;
        QTest::newRow("QuerySize") << int(QSqlDriver::QuerySize) << false;
        QTest::newRow("NamedPlaceholders") << int(QSqlDriver::NamedPlaceholders) << false;
        QTest::newRow("BatchOperations") << int(QSqlDriver::BatchOperations) << false;
        QTest::newRow("EventNotifications") << int(QSqlDriver::EventNotifications) << false;
        QTest::newRow("MultipleResultSets") << int(QSqlDriver::MultipleResultSets) << false;
        QTest::newRow("CancelQuery") << int(QSqlDriver::CancelQuery) << false;
    }
    void features()
    {
        QFETCH(int, feature);
        QFETCH(bool, reported);
        ZSQLiteCipherDriver driver;
        // The driver has not been opened, so the answers must not depend on a database handle. The
        // feature travels through the data table as an int and is cast back here.
        QCOMPARE(driver.hasFeature(QSqlDriver::DriverFeature(feature)), reported);
    }

    void connectOptions_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("busyTimeout");
        QTest::addColumn<bool>("writable");
        // Without options the timeout is 5000 ms, the value that the rows without a usable timeout
        // expect as well.
        QTest::newRow("none") << QString() << 5000 << true;
        QTest::newRow("timeout") << QStringLiteral("QSQLITE_BUSY_TIMEOUT=123") << 123 << true;
        QTest::newRow("blanks removed") << QStringLiteral(" QSQLITE_BUSY_TIMEOUT = 77 ;") << 77 << true;
        // The value must be a number as a whole: 12ms does not count as 12 but leaves the default
        // of 5000.
        QTest::newRow("not a number") << QStringLiteral("QSQLITE_BUSY_TIMEOUT=12ms") << 5000 << true;
        // Two options joined by a semicolon must both take effect: the timeout becomes 9 and the
        // INSERT is refused.
        QTest::newRow("read-only") << QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=9") << 9 << false;
        QTest::newRow("shared cache") << QStringLiteral("QSQLITE_ENABLE_SHARED_CACHE") << 5000 << true;
        QTest::newRow("unknown option ignored") << QStringLiteral("QSQLITE_OPEN_URI") << 5000 << true;
    }
    void connectOptions()
    {
        QFETCH(QString, options);
        QFETCH(int, busyTimeout);
        // The table is made over a separate connection first, since a read-only connection could
        // neither create the file nor the table. It is closed before the connection with the
        // options opens.
        QFETCH(bool, writable);
        {
            QSqlDatabase setup = openDb(QString());
            exec(setup, QStringLiteral("CREATE TABLE t (a INTEGER)"));
            setup.close();
        }
        QSqlDatabase db = openDb(QString(), QString(), options);
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        // Asks SQLite itself for the timeout in force, so the test sees what reached the handle
        // and not merely what was parsed.
        QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), busyTimeout);
        QCOMPARE(q.exec(QStringLiteral("INSERT INTO t VALUES (1)")), writable);
        // Shared cache is a process-wide switch: leave it off for whatever runs next.
        sqlite3_enable_shared_cache(0);
    }

    void openWithoutNameOrFolderFails()
    {
        // No database name is set at all, and open() must refuse that.
        QSqlDatabase noName = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver, QStringLiteral("tst-noname"));
        QVERIFY(!noName.open());

        // SQLite creates a missing file but not a missing folder, so opening fails at once, unlike
        // a wrong key, which shows only at a later statement.
        QSqlDatabase db = openDb(Key, env->app(QStringLiteral("missing/folder/x.db")));
        QVERIFY(!db.isOpen());
        QVERIFY(db.isOpenError());
        QCOMPARE(db.lastError().driverText(), QStringLiteral("Error opening database"));
        QCOMPARE(db.lastError().databaseText(), QStringLiteral("unable to open database file"));
        QVERIFY(!db.lastError().text().contains(Key));
    }

    void emptyPasswordGivesPlainFile()
    {
        QSqlDatabase db = openDb(QString());
        QVERIFY(db.isOpen());
        exec(db, QStringLiteral("CREATE TABLE t (a TEXT)"));
        exec(db, QStringLiteral("INSERT INTO t VALUES ('visible')"));
        db.close();
        QCOMPARE(fileHead(), PlainHeader);

        // Any SQLite reads it.
        sqlite3 *plain = nullptr;
        // Opened without any key, so this succeeds in reading the row only if the driver left the
        // pages unencrypted.
        QCOMPARE(sqlite3_open_v2(dbPath.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(plain, "SELECT a FROM t", -1, &stmt, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        // The text belongs to the statement and is valid until it is finalized, so it is copied
        // into a QByteArray first. Finalizing in turn comes before sqlite3_close(), which refuses
        // to close while a statement is left.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))), QByteArray("visible"));
        sqlite3_finalize(stmt);
        sqlite3_close(plain);
    }

    // A file that is no database at all fails as a file under another key does: it opens, and the first statement
    // that reads it fails with SQLite's not-a-database text.
    void foreignFileFailsAtFirstStatement()
    {
        // A fixed pattern rather than random data, so a failure can be repeated: the bytes start
        // 7, 138, 18. The start does not match the SQLite header.
        QByteArray junk(4096, '\0');
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 131 + 7) % 251);
        env->writeFile(QStringLiteral("AppDatabase.db"), junk);

        QSqlDatabase db = openDb(QString());
        QVERIFY(db.isOpen());
        QVERIFY(!db.isOpenError());
        QSqlQuery q(db);
        // Preparing a SELECT needs the schema to look up the table, so the file is read and
        // rejected during prepare.
        QVERIFY(!q.exec(QStringLiteral("SELECT * FROM t")));
        QCOMPARE(q.lastError().driverText(), QStringLiteral("Unable to execute statement"));
        QCOMPARE(q.lastError().databaseText(), QStringLiteral("file is not a database"));
        QCOMPARE(q.lastError().nativeErrorCode(), QString::number(SQLITE_NOTADB));
        // BEGIN IMMEDIATE names no table and prepares without the schema. The file is read when
        // the statement runs, which is why the same cause comes with the other driver text.
        QVERIFY(!q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QCOMPARE(q.lastError().driverText(), QStringLiteral("Unable to fetch row"));
        QCOMPARE(q.lastError().databaseText(), QStringLiteral("file is not a database"));
        QVERIFY(db.isOpen());
        QCOMPARE(TestEnv::readFile(dbPath), junk);
    }

    // A file that is not there yet opens (read-write with create) and gets its encrypted pages from the first
    // write; with the key it reads back, and nothing of its content is in the file as plain text.
    void missingFileEncryptedAtFirstWrite()
    {
        QVERIFY(!QFile::exists(dbPath));
        QSqlDatabase db = openDb(Key);
        QVERIFY(db.isOpen());
        // Opening alone writes no page; the encrypted content starts with the CREATE TABLE below.
        QCOMPARE(TestEnv::readFile(dbPath).size(), 0);
        exec(db, QStringLiteral("CREATE TABLE secret_table (label TEXT)"));
        QSqlQuery ins(db);
        QVERIFY(ins.prepare(QStringLiteral("INSERT INTO secret_table VALUES (?)")));
        ins.addBindValue(QStringLiteral("plaintext-marker"));
        QVERIFY(ins.exec());
        ins.clear();
        db.close();

        const QByteArray bytes = TestEnv::readFile(dbPath);
        // The size checks give the searches below their weight: an empty file would hold no plain
        // text either. Pages are a multiple of 1024 bytes, so the file length must be too.
        QVERIFY(bytes.size() >= 1024);
        QCOMPARE(bytes.size() % 1024, 0);
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("plaintext-marker"));
        QVERIFY(!bytes.contains("secret_table"));

        // open() without arguments uses the name and password still stored in the connection.
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT label FROM secret_table")), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("plaintext-marker"));
    }

    // Open succeeds whatever the key; a key that does not fit shows at the first statement that reads the file,
    // with SQLite's not-a-database text, and leaves the file as it was.
    void wrongKeyFailsAtFirstStatement_data()
    {
        QTest::addColumn<QString>("fileKey");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("driverText");
        const QString select = QStringLiteral("SELECT * FROM t");
        const QString pragma = QStringLiteral("PRAGMA user_version");
        const QString prepareFails = QStringLiteral("Unable to execute statement");
        const QString stepFails = QStringLiteral("Unable to fetch row");
        const QString other = QStringLiteral("other key");
        QTest::newRow("wrong key, select") << Key << other << select << prepareFails;
        QTest::newRow("wrong key, pragma") << Key << other << pragma << stepFails;
        QTest::newRow("no key, select") << Key << QString() << select << prepareFails;
        QTest::newRow("no key, pragma") << Key << QString() << pragma << stepFails;
        QTest::newRow("key on a plain file") << QString() << Key << select << prepareFails;
    }
    void wrongKeyFailsAtFirstStatement()
    {
        QFETCH(QString, fileKey);
        QFETCH(QString, password);
        QFETCH(QString, sql);
        QFETCH(QString, driverText);
        {
            QSqlDatabase setup = openDb(fileKey);
            exec(setup, QStringLiteral("CREATE TABLE t (a INTEGER)"));
            exec(setup, QStringLiteral("INSERT INTO t VALUES (1)"));
            setup.close();
        }
        const QByteArray before = TestEnv::readFile(dbPath);

        QSqlDatabase db = openDb(password);
        QVERIFY(db.isOpen());
        QVERIFY(!db.isOpenError());
        QSqlQuery q(db);
        // The second attempt shows that the first failure changed nothing in the connection: the
        // same error comes back, not a different one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(!q.exec(sql));
            QCOMPARE(q.lastError().driverText(), driverText);
            QCOMPARE(q.lastError().databaseText(), QStringLiteral("file is not a database"));
        }
        // A write must fail too, since pages written under the wrong key would ruin the file. The
        // byte comparison below confirms that nothing was changed.
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO t VALUES (2)")));
        QVERIFY(db.isOpen());
        db.close();
        QCOMPARE(TestEnv::readFile(dbPath), before);

        QSqlDatabase right = openDb(fileKey);
        QSqlQuery r(right);
        // Under the right key the count is 1: the row from the setup is there and the refused
        // value 2 is not.
        QVERIFY(r.exec(QStringLiteral("SELECT count(*) FROM t")) && r.next());
        QCOMPARE(r.value(0).toInt(), 1);
    }

    void multipleStatementsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("two statements") << QStringLiteral("CREATE TABLE a (x); CREATE TABLE b (y)") << false;
        // Only white space may follow the statement. A trailing comment is refused like a second
        // statement, although it would run nothing.
        QTest::newRow("comment after") << QStringLiteral("CREATE TABLE a (x); -- done") << false;
        QTest::newRow("blanks after") << QStringLiteral("CREATE TABLE a (x);  \n\t ") << true;
    }
    void multipleStatementsRefused()
    {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        QSqlDatabase db = openDb(Key);
        QSqlQuery q(db);
        QCOMPARE(q.exec(sql), accepted);
        if (!accepted) {
            QCOMPARE(q.lastError().driverText(), QStringLiteral("Unable to execute multiple statements at a time"));
            QCOMPARE(q.lastError().type(), QSqlError::StatementError);
        }
        // Nothing of a refused text runs, not even its first statement.
        QCOMPARE(db.tables().contains(QStringLiteral("a")), accepted);
        QVERIFY(!db.tables().contains(QStringLiteral("b")));
    }

    void closeFinalizesLiveStatements()
    {
        QSqlDatabase db = openDb(Key);
        fillNumbers(db);

        // SQLite will not fully close a handle while statements on it are unfinalized, so the
        // driver has to finalize both of these queries itself when the connection closes.
        QSqlQuery reading(db);          // mid-way through its rows, holding a read on the file
        QVERIFY(reading.exec(QStringLiteral("SELECT id FROM n ORDER BY id")));
        QVERIFY(reading.next());
        QSqlQuery prepared(db);         // prepared, never run
        QVERIFY(prepared.prepare(QStringLiteral("INSERT INTO n (name) VALUES (?)")));

        db.close();
        QVERIFY(!db.isOpen());
        QVERIFY2(!db.lastError().isValid(), qPrintable(db.lastError().text()));

        // The file is free: another connection that does not wait gets a write lock at once.
        QSqlDatabase other = openDb(Key, QString(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        exec(other, QStringLiteral("INSERT INTO n (name) VALUES ('after')"));

        // The orphaned queries fail cleanly and never touch the closed handle.
        QVERIFY(!reading.next());
        QCOMPARE(reading.numRowsAffected(), -1);
        QVERIFY(!reading.lastInsertId().isValid());
        prepared.addBindValue(QStringLiteral("x"));
        QVERIFY(!prepared.exec());
        // The expected warning has to be announced before the call that causes it. QtTest also
        // fails the test if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "QSqlQuery::prepare: database not open");
        QVERIFY(!prepared.prepare(QStringLiteral("SELECT 1")));

        // Reopened, the same query objects work again.
        QVERIFY(db.open());
        QVERIFY(reading.exec(QStringLiteral("SELECT count(*) FROM n")));
        QVERIFY(reading.next());
        // Five rows from fillNumbers() plus the one named after make 6, so the refused insert of x
        // left no row.
        QCOMPARE(reading.value(0).toInt(), 6);
    }

    void valuesRoundTrip()
    {
        QSqlDatabase db = openDb(Key);
        exec(db, QStringLiteral("CREATE TABLE v (id INTEGER PRIMARY KEY, txt TEXT, data BLOB, num INTEGER, "
                                "big INTEGER, real DOUBLE, note TEXT)"));

        // Holds each byte value twice. The zeros matter: a blob handled as a C string would end at
        // its first byte.
        QByteArray blob;
        for (int i = 0; i < 512; ++i)
            blob.append(char(i % 256)); // zero bytes included
        const QString unicode = QStringLiteral("樣本 Ñandú 🧪 ümlaut\u00a0end");
        // Needs more than 32 bits, so a column cut down to int would come back changed.
        const qint64 big = Q_INT64_C(9000000000123);

        QSqlQuery ins(db);
        QVERIFY(ins.prepare(
            QStringLiteral("INSERT INTO v (txt, data, num, big, real, note) VALUES (?, ?, ?, ?, ?, ?)")));
        ins.addBindValue(unicode);
        ins.addBindValue(blob);
        ins.addBindValue(-42);
        ins.addBindValue(big);
        ins.addBindValue(12.25);
        ins.addBindValue(QString()); // a null string is stored as NULL
        QVERIFY2(ins.exec(), qPrintable(ins.lastError().text()));
        QCOMPARE(ins.numRowsAffected(), 1);
        QCOMPARE(ins.lastInsertId(), QVariant(qint64(1)));

        // After exec() addBindValue() starts again at the first placeholder, so these six values
        // fill positions 0 to 5 of the same prepared statement.
        ins.addBindValue(QString(""));    // an empty string is not NULL
        ins.addBindValue(QByteArray(""));
        ins.addBindValue(QVariant());
        ins.addBindValue(QVariant());
        ins.addBindValue(QVariant());
        ins.addBindValue(QVariant());
        QVERIFY(ins.exec());
        QCOMPARE(ins.lastInsertId(), QVariant(qint64(2)));

        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT txt, data, num, big, real, note FROM v ORDER BY id")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), unicode);
        QCOMPARE(q.value(1).toByteArray(), blob);
        QCOMPARE(q.value(2).toInt(), -42);
        QCOMPARE(q.value(3).toLongLong(), big);
        QCOMPARE(q.value(4).toDouble(), 12.25);
        QVERIFY(q.isNull(5));
        QVERIFY(q.next());
        // A null QString and an empty one compare equal, so it is this check that tells an empty
        // string from NULL; the comparison after it could not.
        QVERIFY(!q.isNull(0));
        QCOMPARE(q.value(0).toString(), QString());
        for (int i = 2; i < 6; ++i)
            QVERIFY(q.isNull(i));
        QVERIFY(!q.next());

        // Columns of a result and of the table schema.
        const QSqlRecord rec = q.record();
        QCOMPARE(rec.count(), 6);
        QCOMPARE(rec.fieldName(0), QStringLiteral("txt"));
        QCOMPARE(rec.field(1).metaType().id(), int(QMetaType::QByteArray));
        QCOMPARE(rec.field(2).metaType().id(), int(QMetaType::Int));
        QCOMPARE(rec.field(4).metaType().id(), int(QMetaType::Double));
        QCOMPARE(db.record(QStringLiteral("v")).count(), 7);
        const QSqlIndex pk = db.primaryIndex(QStringLiteral("v"));
        QCOMPARE(pk.count(), 1);
        QCOMPARE(pk.fieldName(0), QStringLiteral("id"));
        QVERIFY(pk.field(0).isAutoValue());

        QVERIFY(q.exec(QStringLiteral("UPDATE v SET num = 7")));
        // Both rows count as affected, including the second, whose num was NULL.
        QCOMPARE(q.numRowsAffected(), 2);
        QVERIFY(q.exec(QStringLiteral("DELETE FROM v WHERE id = 2")));
        QCOMPARE(q.numRowsAffected(), 1);
        // The query object was a SELECT before; after the DELETE neither that flag nor the old
        // columns may remain.
        QVERIFY(!q.isSelect());
        QVERIFY(q.record().isEmpty());
    }

    void parameterCountMismatch()
    {
        QSqlDatabase db = openDb(Key);
        exec(db, QStringLiteral("CREATE TABLE t (a, b)"));
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?)")));
        q.addBindValue(1);
        // One value for two placeholders is refused instead of storing NULL for the other. The
        // statement stays prepared, so binding both positions is enough to run it.
        QVERIFY(!q.exec());
        QCOMPARE(q.lastError().driverText(), QStringLiteral("Parameter count mismatch"));
        q.bindValue(0, 1);
        q.bindValue(1, 2);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    void scrollableResult()
    {
        QSqlDatabase db = openDb(Key);
        fillNumbers(db);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT id, name FROM n ORDER BY id")));
        // SQLite does not know the number of rows ahead, so size() is -1, in line with QuerySize
        // being reported as false.
        QCOMPARE(q.size(), -1);
        // Positions count from 0 and ids from 1: the last of five rows is at 4 and has id 5.
        // SQLite steps forward only, so the moves back below depend on rows kept from earlier
        // steps.
        QVERIFY(q.last());
        QCOMPARE(q.at(), 4);
        QCOMPARE(q.value(1).toString(), QStringLiteral("row5"));
        QVERIFY(q.previous());
        QCOMPARE(q.value(0).toInt(), 4);
        QVERIFY(q.first());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.seek(2));
        QCOMPARE(q.value(0).toInt(), 3);
        // The true makes the move relative: from position 2 one further to 3, which is id 4. The
        // absolute seek(5) after it fails, as the last position is 4.
        QVERIFY(q.seek(1, true));
        QCOMPARE(q.value(0).toInt(), 4);
        QVERIFY(!q.seek(5));
        QVERIFY(q.last());
        QVERIFY(!q.next());
        QCOMPARE(q.at(), int(QSql::AfterLastRow));
        // From behind the last row, previous() lands on the last row itself, id 5, and not on the
        // one before it.
        QVERIFY(q.previous());
        QCOMPARE(q.value(0).toInt(), 5);
    }

    void forwardOnlyResult()
    {
        QSqlDatabase db = openDb(Key);
        fillNumbers(db);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        QVERIFY(q.exec(QStringLiteral("SELECT id, name FROM n ORDER BY id")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.seek(2));                // skips a row without reading it
        QCOMPARE(q.value(1).toString(), QStringLiteral("row3"));
        QTest::ignoreMessage(QtWarningMsg, "QSqlQuery::seek: cannot seek backwards in a forward only query");
        QVERIFY(!q.seek(1));               // no way back
        QVERIFY(q.last());
        QCOMPARE(q.at(), 4);
        QCOMPARE(q.value(0).toInt(), 5);   // the last row stays readable after stepping past it
        QVERIFY(!q.next());

        // An empty forward-only result.
        QVERIFY(q.exec(QStringLiteral("SELECT id FROM n WHERE id > 100")));
        QVERIFY(q.isSelect());
        QVERIFY(!q.next());
    }

    void preparedStatementsReused()
    {
        QSqlDatabase db = openDb(Key);
        exec(db, QStringLiteral("CREATE TABLE s (id INTEGER PRIMARY KEY, val INTEGER, label TEXT)"));
        // One transaction around the loop; otherwise each of the 2000 inserts would be committed
        // by itself, which is far slower.
        QVERIFY(db.transaction());
        QSqlQuery ins(db);
        QVERIFY(ins.prepare(QStringLiteral("INSERT INTO s (val, label) VALUES (?, ?)")));
        const int rows = 2000;
        for (int i = 0; i < rows; ++i) {
            ins.bindValue(0, i * 3);
            ins.bindValue(1, QStringLiteral("標籤%1").arg(i));
            QVERIFY2(ins.exec(), qPrintable(ins.lastError().text()));
            QCOMPARE(ins.lastInsertId().toLongLong(), qint64(i + 1));
        }
        QVERIFY(db.commit());

        QSqlQuery sel(db);
        QVERIFY(sel.prepare(QStringLiteral("SELECT val, label FROM s WHERE id = ?")));
        // Every seventh row is read back. For i = 7 the id is 8, the value 21 and the label ends
        // in 7.
        for (int i = 0; i < rows; i += 7) {
            sel.bindValue(0, i + 1);
            QVERIFY(sel.exec());
            QVERIFY(sel.next());
            QCOMPARE(sel.value(0).toInt(), i * 3);
            QCOMPARE(sel.value(1).toString(), QStringLiteral("標籤%1").arg(i));
            // Left unread on purpose: the next execution starts the statement over.
        }
        QSqlQuery count(db);
        count.setForwardOnly(true);
        QVERIFY(count.prepare(QStringLiteral("SELECT count(*) FROM s WHERE val >= ?")));
        for (int i = 0; i < 50; ++i) {
            count.bindValue(0, i * 3);
            QVERIFY(count.exec());
            QVERIFY(count.next());
            // The values are 0, 3, 6 and so on, so a limit of i * 3 leaves out the first i rows:
            // for i = 2 the rows with 0 and 3 go and 1998 remain.
            QCOMPARE(count.value(0).toInt(), rows - i);
            // Ends the execution explicitly before the next binding, where the SELECT loop above
            // leaves that to exec().
            count.finish();
        }
    }

    void transactionsAndMessageContexts()
    {
        RecordingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QSqlDatabase db = openDb(Key);
        fillNumbers(db);

        QVERIFY(db.transaction());
        exec(db, QStringLiteral("DELETE FROM n"));
        QVERIFY(db.rollback());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM n")) && q.next());
        QCOMPARE(q.value(0).toInt(), 5);
        // Resets the SELECT, so that no read is pending during the transaction calls that follow.
        q.finish();

        QVERIFY(!db.commit());
        QCOMPARE(db.lastError().driverText(), QStringLiteral("Unable to commit transaction"));
        QCOMPARE(db.lastError().databaseText(), QStringLiteral("cannot commit - no transaction is active"));
        QCOMPARE(db.lastError().type(), QSqlError::TransactionError);
        QVERIFY(!db.rollback());
        QCOMPARE(db.lastError().driverText(), QStringLiteral("Unable to rollback transaction"));
        QVERIFY(db.transaction());
        // SQLite does not nest transactions. The refused second begin leaves the first one active,
        // which is why the rollback below succeeds.
        QVERIFY(!db.transaction());
        QCOMPARE(db.lastError().driverText(), QStringLiteral("Unable to begin transaction"));
        QVERIFY(db.rollback());

        QVERIFY(!q.exec(QStringLiteral("SELECT nothing FROM n")));
        QCOMPARE(q.lastError().driverText(), QStringLiteral("Unable to execute statement"));

        QCoreApplication::removeTranslator(&translator);
        // Translations are looked up by context and source text together. The driver's messages
        // must come under ZSQLiteCipherDriver and the query's under QSQLiteResult, or entries
        // stored under these contexts would no longer be found.
        QVERIFY(translator.seen.contains(QStringLiteral("ZSQLiteCipherDriver|Unable to commit transaction")));
        QVERIFY(translator.seen.contains(QStringLiteral("ZSQLiteCipherDriver|Unable to rollback transaction")));
        QVERIFY(translator.seen.contains(QStringLiteral("ZSQLiteCipherDriver|Unable to begin transaction")));
        QVERIFY(translator.seen.contains(QStringLiteral("QSQLiteResult|Unable to execute statement")));
    }

    void tablesListed()
    {
        QSqlDatabase db = openDb(Key);
        exec(db, QStringLiteral("CREATE TABLE t1 (a)"));
        exec(db, QStringLiteral("CREATE VIEW v1 AS SELECT a FROM t1"));
        QCOMPARE(db.tables(QSql::Tables), QStringList(QStringLiteral("t1")));
        QCOMPARE(db.tables(QSql::Views), QStringList(QStringLiteral("v1")));
        // The list comparison includes the order: tables, then views, then the schema table, which
        // is missing from the two narrower lists above.
        QCOMPARE(db.tables(QSql::AllTables),
                 QStringList({QStringLiteral("t1"), QStringLiteral("v1"), QStringLiteral("sqlite_master")}));
        // The name is split at the dot and each part quoted by itself; a quote inside a part is
        // doubled, so my"tab becomes "my""tab".
        QCOMPARE(db.driver()->escapeIdentifier(QStringLiteral("main.my\"tab"), QSqlDriver::TableName),
                 QStringLiteral("\"main\".\"my\"\"tab\""));
    }

    // Every thread uses its own connection; one opened in a worker sees, under the same key, what the first
    // connection wrote, and the first sees the worker's rows.
    void workerThreadConnection()
    {
        QSqlDatabase db = openDb(Key);
        fillNumbers(db);

        const QString path = dbPath;
        const QString key = Key;
        int workerCount = -1;
        bool workerInserted = false;
        QString workerError;
        // The lambda captures by reference, so the locals above must outlive the thread. The
        // worker only stores its results there, and the checks are made in the test's own thread
        // after wait().
        std::unique_ptr<QThread> worker(QThread::create([&] {
            const QString name = QStringLiteral("tst-worker");
            {
                QSqlDatabase wdb = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver, name);
                wdb.setDatabaseName(path);
                wdb.setPassword(key);
                if (!wdb.open()) {
                    workerError = wdb.lastError().text();
                    return;
                }
                QSqlQuery q(wdb);
                if (q.exec(QStringLiteral("SELECT count(*) FROM n")) && q.next())
                    workerCount = q.value(0).toInt();
                else
                    workerError = q.lastError().text();
                q.prepare(QStringLiteral("INSERT INTO n (name) VALUES (?)"));
                q.addBindValue(QStringLiteral("from worker"));
                workerInserted = q.exec();
                q.clear();
                wdb.close();
            }
            QSqlDatabase::removeDatabase(name);
        }));
        worker->start();
        QVERIFY(worker->wait());
        QVERIFY2(workerError.isEmpty(), qPrintable(workerError));
        QCOMPARE(workerCount, 5);
        QVERIFY(workerInserted);

        QSqlQuery q(db);
        // fillNumbers() used ids 1 to 5, so the worker's row is number 6.
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM n WHERE id = 6")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("from worker"));
    }

    void passwordNeverShown()
    {
        g_messages.clear();
        // From here to the restore below no check may return from this function, or the collecting
        // handler would stay installed. The results are therefore gathered in texts and judged
        // afterwards.
        const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
        QStringList texts;
        {
            QSqlDatabase db = openDb(Key);
            fillNumbers(db);
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT * FROM nowhere"));
            texts << q.lastError().text();
            db.commit();
            texts << db.lastError().text();
            db.close();
            // This wrong password contains Key as its ending, so the one search for Key would find
            // it in a message as well.
            QSqlDatabase wrong = openDb(QStringLiteral("other") + Key);
            QSqlQuery w(wrong);
            w.exec(QStringLiteral("SELECT * FROM n"));
            texts << w.lastError().text();
            QSqlDatabase bad = openDb(Key, env->app(QStringLiteral("no/such/dir.db")));
            texts << bad.lastError().text();
        }
        // Restored before the checks, so that their own output is shown and not collected.
        qInstallMessageHandler(previous);
        for (const QString &text : std::as_const(texts) + g_messages)
            QVERIFY2(!text.contains(Key), qPrintable(text));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included here, after the class.
VETPCR_TEST_MAIN(TestSqlCipherDriver)
#include "tst_sqlcipherdriver.moc"
