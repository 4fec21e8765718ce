#include "ConnectionHolder.h"
#include "MediumReadFault.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/DebugLog.h"
#include "core/SystemConfig.h"
#include "datastore/BackUpWork.h"
#include "datastore/DbConnection.h"
#include "datastore/DbFailure.h"
#include "datastore/DbManage.h"
#include "datastore/LogInfoAccess.h"
#include "datastore/LogInfoModel.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SystemBackup.h"
#include "platform/FileOps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

namespace {

const QString DeviceKey = QStringLiteral("Vq7mZx2");
const QString ForeignKey = QStringLiteral("other-key");
constexpr int CrashRows = 800;

QMutex g_logLock;
QStringList g_log;

// Keeps every message for the checks and passes it on to the debug log files, as the program does.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker l(&g_logLock);
        g_log << message;
    }
    debugMessageHandler(type, context, message);
}

bool logged(const QString &text)
{
    QMutexLocker l(&g_logLock);
    for (const QString &line : std::as_const(g_log))
        if (line.contains(text))
            return true;
    return false;
}

// A private connection to any file under any key, for setting up and inspecting files beside the program.
class RawDb
{
public:
    RawDb(const QString &path, const QString &key)
        : m_name(QStringLiteral("tst-raw-%1").arg(++s_serial))
    {
        m_db = DbConnection::open(m_name, path, key);
    }
    ~RawDb()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString &statement)
    {
        QSqlQuery q(m_db);
        return q.exec(statement);
    }
    QVariant scalar(const QString &statement)
    {
        QSqlQuery q(m_db);
        return q.exec(statement) && q.next() ? q.value(0) : QVariant();
    }
    QSqlDatabase &db() { return m_db; }

private:
    static inline int s_serial = 0;
    QString m_name;
    QSqlDatabase m_db;
};

QVariant scalar(const QString &statement)
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery q(DbConnection::forThisThread());
    return q.exec(statement) && q.next() ? q.value(0) : QVariant();
}

bool exec(const QString &statement)
{
    DbConnection::Locker locker(&DbConnection::lock());
    return QSqlQuery(DbConnection::forThisThread()).exec(statement);
}

int logRows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM LogInfoTable")).toInt(); }

QStringList sampleKeys()
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery q(DbConnection::forThisThread());
    QStringList out;
    if (q.exec(QStringLiteral("SELECT Key FROM SampleInfoTable ORDER BY Key")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QString addSample(const QString &sampleId = QStringLiteral("S1"))
{
    SampleInfoModel m;
    m.m_date = QDate(2024, 3, 5);
    m.m_time = QTime(10, 0, 0);
    m.m_sampleId = sampleId;
    m.m_isDone = 1;
    m.m_ctValue = 23.5;
    SampleInfoAccess access;
    return access.addModel(&m) ? m.m_key : QString();
}

bool addLog()
{
    LogInfoModel m;
    m.m_id = 1;
    m.m_outline = QStringLiteral("outline");
    m.m_date = QDate(2024, 3, 5);
    m.m_time = QTime(10, 0, 0);
    LogInfoAccess access;
    return access.addModel(&m);
}

// What a crash in the middle of a transaction leaves behind at `path`: a database under `key` whose file already
// holds pages of an unfinished update of every row, and the hot journal that undoes them. Read under its own key
// (the journal rolled back) it holds CrashRows rows of "old-" text; without the journal it does not.
// With samples, the file holds the instrument's sample table with a row as well, so that it passes the start's test,
// and rows of "old-" text in place of CrashRows.
void makeCrashImage(const QString &path, const QString &key, int samples = 0)
{
    const QString work = path + QStringLiteral(".work");
    {
        RawDb raw(work, key);
        QVERIFY(raw.exec(QStringLiteral("PRAGMA cache_size = 10"))); // a small cache spills to the file early
        if (samples) {
            for (const QString &statement : SampleInfoAccess::schema())
                QVERIFY(raw.exec(statement));
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO SampleInfoTable(Key, isDone) VALUES('20240305001', 1)")));
        }
        QVERIFY(raw.exec(QStringLiteral("CREATE TABLE t(v TEXT)")));
        QVERIFY(raw.exec(QStringLiteral("BEGIN")));
        for (int i = 0; i < (samples ? samples : CrashRows); ++i)
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO t VALUES('old-%1%2')").arg(i).arg(QString(400, 'x'))));
        QVERIFY(raw.exec(QStringLiteral("COMMIT")));
        QVERIFY(raw.exec(QStringLiteral("BEGIN")));
        QVERIFY(raw.exec(QStringLiteral("UPDATE t SET v = 'new' || substr(v, 4)")));
        QVERIFY(QFileInfo(work + QStringLiteral("-journal")).size() > 0);
        QVERIFY(QFile::copy(work, path));
        QVERIFY(QFile::copy(work + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
        QVERIFY(raw.exec(QStringLiteral("ROLLBACK")));
    }
    QFile::remove(work);
}

// The file descriptors of this process that still point at a database file that has been replaced.
QStringList descriptorsOnReplacedFiles()
{
    QStringList out;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget();
        if (target.contains(QLatin1String("AppDatabase")) && target.endsWith(QLatin1String("(deleted)")))
            out << target;
    }
    return out;
}

} // namespace

class TestDbManage : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<DbManage> dbm;
    QtMessageHandler previous = nullptr;

    QString dbPath() const { return env->app(QStringLiteral("AppDatabase.db")); }
    QString setAsidePath() const { return env->app(QStringLiteral("AppDatabase_backup.db")); }
    QString backupDir() const { return env->app(QStringLiteral("dbBackUp")); }
    QStringList backups() const { return QDir(backupDir()).entryList(QDir::Files, QDir::Name); }

    // No connection may be on the file while a test changes it behind the program's back.
    void closeEverything()
    {
        dbm->closeDb();
        DbConnection::closeEveryThread();
        DbConnection::closeThisThread();
    }

    // A database with the given rows, committed, so that its backup numbered 1 holds them.
    QStringList seedWithBackup(int rows, int logEntries = 0)
    {
        [&] {
            QCOMPARE(dbm->openDb(), 2);
            dbm->CreateAllTable();
        }();
        for (int i = 0; i < rows; ++i)
            addSample(QStringLiteral("S%1").arg(i));
        for (int i = 0; i < logEntries; ++i)
            addLog();
        dbm->commitExecToDb();
        return sampleKeys();
    }

    void writeGarbage(const QString &path)
    {
        closeEverything();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, '\x5a'));
    }

    void replaceWithForeignDatabase(const QString &path)
    {
        closeEverything();
        QFile::remove(path);
        RawDb raw(path, ForeignKey);
        QVERIFY(raw.exec(QStringLiteral("CREATE TABLE SampleInfoTable(Key TEXT)")));
        QVERIFY(raw.exec(QStringLiteral("INSERT INTO SampleInfoTable VALUES('foreign')")));
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QDir().mkpath(env->app(QStringLiteral("debugLog")));
        {
            QMutexLocker l(&g_logLock);
            g_log.clear();
        }
        previous = qInstallMessageHandler(collect);
        dbm = std::make_unique<DbManage>();
        if (QByteArray(QTest::currentTestFunction()) != "firstStartCreatesTheDatabaseAndItsFirstBackup")
            SystemConfig::GetInstance()->setDbKey(DeviceKey);
    }

    void cleanup()
    {
        dbm.reset();
        qInstallMessageHandler(previous);

        // Whatever happened, no key reached the debug log or the database file in the clear.
        const QList<QByteArray> keys{DeviceKey.toUtf8(), QByteArray("pfbtmqe"), ForeignKey.toUtf8(),
                                     QByteArray("n3w-Key")};
        int files = 0;
        QDirIterator it(env->app(QStringLiteral("debugLog")), QDir::Files);
        while (it.hasNext()) {
            const QByteArray text = TestEnv::readFile(it.next());
            ++files;
            for (const QByteArray &key : keys)
                QVERIFY2(!text.contains(key), key.constData());
        }
        QVERIFY(files > 0);
        const QByteArray database = TestEnv::readFile(dbPath());
        for (const QByteArray &key : keys)
            QVERIFY2(!database.contains(key), key.constData());

        env.reset();
    }

    void firstStartCreatesTheDatabaseAndItsFirstBackup()
    {
        QVERIFY(!QFileInfo::exists(backupDir()));
        QCOMPARE(dbm->openDb(), 2);
        QVERIFY(dbm->isOpen());
        QVERIFY(logged(QStringLiteral("Database file does not exist:")));
        QVERIFY(logged(QStringLiteral("backup dir not exists")));
        QVERIFY(!logged(QStringLiteral("恢复成功")));

        dbm->CreateAllTable();
        QCOMPARE(sampleRows(), 0);
        QCOMPARE(logRows(), 0);
        const QString key = addSample();
        QCOMPARE(key, QStringLiteral("20240305001"));

        dbm->commitExecToDb();
        const QStringList made = backups();
        QCOMPARE(made.size(), 1);
        const QByteArray sha1 = BackUpWork().getFlieSha1sum(dbPath());
        QCOMPARE(made.first(), QStringLiteral("AppDatabase-%1-20240305120000-1.db").arg(QString::fromLatin1(sha1)));
        QCOMPARE(TestEnv::readFile(QDir(backupDir()).filePath(made.first())), TestEnv::readFile(dbPath()));

        // The file is encrypted under the default key, and only under it.
        QVERIFY(RawDb(dbPath(), QStringLiteral("pfbtmqe")).scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable")).isValid());
        QVERIFY(!RawDb(dbPath(), QString()).scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable")).isValid());
    }

    void damagedDatabaseIsRestoredFromTheNewestBackup_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("garbage file") << "garbage";
        QTest::newRow("empty sample table") << "empty";
        QTest::newRow("written under another key") << "foreign";
        QTest::newRow("file missing") << "missing";
    }
    void damagedDatabaseIsRestoredFromTheNewestBackup()
    {
        QFETCH(QString, damage);
        const QStringList kept = seedWithBackup(3);
        QCOMPARE(kept.size(), 3);
        // A second commit: its backup is the newest, number 1, and the first one becomes number 2.
        addSample(QStringLiteral("later"));
        env->clock().advance(1000);
        dbm->commitExecToDb();
        const QStringList newest = sampleKeys();
        QCOMPARE(newest.size(), 4);
        addSample(QStringLiteral("not committed"));

        if (damage == QLatin1String("garbage"))
            writeGarbage(dbPath());
        else if (damage == QLatin1String("empty"))
            QVERIFY(exec(QStringLiteral("DELETE FROM SampleInfoTable")));
        else if (damage == QLatin1String("foreign"))
            replaceWithForeignDatabase(dbPath());
        else {
            closeEverything();
            QVERIFY(QFile::remove(dbPath()));
        }

        QCOMPARE(dbm->openDb(), 2);
        QVERIFY(dbm->isOpen());
        QVERIFY(logged(QStringLiteral("恢复成功")));
        QVERIFY(!QFileInfo::exists(setAsidePath()));
        dbm->CreateAllTable();
        QCOMPARE(sampleKeys(), newest);
    }

    void unreadableDatabaseWithoutBackupIsSetAside_data()
    {
        QTest::addColumn<bool>("olderCopy");
        QTest::newRow("first time") << false;
        QTest::newRow("an older copy exists") << true;
    }
    void unreadableDatabaseWithoutBackupIsSetAside()
    {
        QFETCH(bool, olderCopy);
        replaceWithForeignDatabase(dbPath());
        const QByteArray foreign = TestEnv::readFile(dbPath());
        if (olderCopy) {
            env->writeFile(QStringLiteral("AppDatabase_backup.db"), "older copy");
            env->writeFile(QStringLiteral("AppDatabase_backup.db-journal"), "older journal");
        }

        QCOMPARE(dbm->openDb(), 0);
        QVERIFY(dbm->isOpen());
        QVERIFY(logged(QStringLiteral("PRAGMA 检查失败:")));
        QCOMPARE(TestEnv::readFile(setAsidePath()), foreign);
        if (olderCopy) {
            QCOMPARE(TestEnv::readFile(env->app(QStringLiteral("AppDatabase_backup_20240305120000.db"))),
                     QByteArray("older copy"));
            QCOMPARE(TestEnv::readFile(env->app(QStringLiteral("AppDatabase_backup_20240305120000.db-journal"))),
                     QByteArray("older journal"));
            QVERIFY(!QFileInfo::exists(setAsidePath() + QStringLiteral("-journal")));
        }

        // A new database in its place, under the device key.
        dbm->CreateAllTable();
        QCOMPARE(sampleRows(), 0);
        QVERIFY(!addSample().isEmpty());
        QCOMPARE(RawDb(dbPath(), DeviceKey).scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable")).toInt(), 1);
        // The copy set aside still reads under the key it was written with.
        QCOMPARE(RawDb(setAsidePath(), ForeignKey).scalar(QStringLiteral("SELECT Key FROM SampleInfoTable")).toString(),
                 QStringLiteral("foreign"));
    }

    void setAsideDatabaseTakesItsJournal()
    {
        makeCrashImage(dbPath(), ForeignKey);
        QCOMPARE(dbm->openDb(), 0);
        QVERIFY(dbm->isOpen());
        QVERIFY(!QFileInfo::exists(dbPath() + QStringLiteral("-journal")));
        QVERIFY(QFileInfo::exists(setAsidePath() + QStringLiteral("-journal")));
        // Under its own key the copy rolls back to its last committed state, which it only can with its journal.
        QCOMPARE(RawDb(setAsidePath(), ForeignKey).scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE v LIKE 'old-%'")).toInt(),
                 CrashRows);
    }

    void staleJournalNeverRollsIntoARestoredBackup()
    {
        const QStringList kept = seedWithBackup(3);
        closeEverything();
        QVERIFY(QFile::remove(dbPath()));
        makeCrashImage(dbPath(), ForeignKey);

        QCOMPARE(dbm->openDb(), 2);
        QVERIFY(logged(QStringLiteral("恢复成功")));
        QVERIFY(!QFileInfo::exists(dbPath() + QStringLiteral("-journal")));
        QVERIFY(!QFileInfo::exists(setAsidePath()));
        dbm->CreateAllTable();
        QCOMPARE(sampleKeys(), kept);
        QCOMPARE(TestEnv::readFile(dbPath()), TestEnv::readFile(QDir(backupDir()).filePath(backups().first())));
    }

    void tablesWithDifferingColumnsAreCreatedAnew()
    {
        {
            RawDb raw(dbPath(), DeviceKey);
            QVERIFY(raw.exec(QStringLiteral("CREATE TABLE SampleInfoTable(%1,extra INT)").arg(SampleInfoAccess::fieldList())));
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO SampleInfoTable(Key) VALUES('20240101001')")));
            QVERIFY(raw.exec(QStringLiteral("CREATE TABLE LogInfoTable(Key TEXT PRIMARY KEY NOT NULL,ID INT)")));
        }
        QCOMPARE(dbm->openDb(), 2); // the sample table has a row: nothing to recover
        dbm->CreateAllTable();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('SampleInfoTable')")).toInt(), 92);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('LogInfoTable')")).toInt(), 6);
        QCOMPARE(sampleRows(), 0);
        QVERIFY(!addSample().isEmpty());
        QVERIFY(addLog());
    }

    // A start whose reads of the live file the medium refuses (EIO, which SQLite reports as a damaged file) takes
    // nothing for damage: a read that fails once, at any read the open makes, is tried again and every row stays, the
    // rows stored since the last backup among them; reads that fail from some read on leave the file in place as it
    // is, open, said, and the next start reads it whole. Nothing is restored over it or set aside either way.
    void aStartWhoseReadsFailTakesNothingForDamage_data()
    {
        QTest::addColumn<bool>("always");
        QTest::newRow("one read failing") << false;
        QTest::newRow("every read failing from one on") << true;
    }
    void aStartWhoseReadsFailTakesNothingForDamage()
    {
        QFETCH(bool, always);
        seedWithBackup(3);
        addSample(QStringLiteral("since the backup"));
        const QStringList rows = sampleKeys();
        QCOMPARE(rows.size(), 4);
        const QStringList backupsBefore = backups();
        closeEverything();
        const QByteArray live = TestEnv::readFile(dbPath());
        const MediumReadFault::Healer healer;
        MediumReadFault::countReadsOf(dbPath());
        QCOMPARE(dbm->openDb(), 2);
        const int reads = MediumReadFault::reads();
        QVERIFY(reads > 3);

        for (int nth = 1; nth <= reads; ++nth) {
            closeEverything();
            {
                QMutexLocker l(&g_logLock);
                g_log.clear();
            }
            MediumReadFault::failReadsOf(dbPath(), nth, always);
            const int opened = dbm->openDb();
            const QString said =
                QStringLiteral("read %1 of %2: %3").arg(nth).arg(reads).arg(g_log.join(QLatin1Char('\n')));
            QVERIFY2(MediumReadFault::failed() > 0, qPrintable(said));
            if (always) {
                // Open on the file where the open could read its header; else without it.
                QVERIFY2(opened == -3, qPrintable(said));
                QVERIFY(logged(QStringLiteral("could not be read; it stays in place as it is")));
                // Making the tables reads the schema: what it cannot read it neither drops nor makes anew.
                dbm->CreateAllTable();
            } else {
                // An open whose own read failed is tried again, and says that an attempt failed.
                QVERIFY2(dbm->isOpen() && (opened == 2 || opened == -1), qPrintable(said));
            }
            MediumReadFault::heal();
            QVERIFY(!logged(QStringLiteral("恢复成功")));
            QVERIFY(!QFileInfo::exists(setAsidePath()));
            QCOMPARE(backups(), backupsBefore);
            QCOMPARE(TestEnv::readFile(dbPath()), live);
            closeEverything();
            QCOMPARE(dbm->openDb(), 2);
            dbm->CreateAllTable();
            QCOMPARE(sampleKeys(), rows);
        }
    }

    // Making the tables on a sound file whose read the medium refuses once, at any read it makes: the table whose
    // columns could not be read stays, with its rows.
    void tablesStayWhereTheirColumnsCannotBeRead()
    {
        const QStringList rows = seedWithBackup(3);
        const MediumReadFault::Healer healer;
        MediumReadFault::countReadsOf(dbPath());
        dbm->CreateAllTable();
        const int reads = MediumReadFault::reads();
        QVERIFY(reads > 0);
        for (int nth = 1; nth <= reads; ++nth) {
            DbConnection::closeThisThread(); // each time with the schema read anew, as after a start
            MediumReadFault::failReadsOf(dbPath(), nth);
            dbm->CreateAllTable();
            MediumReadFault::heal();
            QCOMPARE(sampleKeys(), rows);
        }
    }

    // A hot journal of the database's own key whose reads the medium refuses once, at any of its reads: the statement
    // fails as the I/O error it is, never as a journal of another key (SQLITE_NOTADB, which a start takes for a file
    // to set aside), and the next one rolls the journal back.
    void aHotJournalThatCannotBeReadIsNoJournalOfAnotherKey()
    {
        QCOMPARE(dbm->openDb(), 2); // the instrument's own database beside it, as at a start
        constexpr int Rows = 40; // a short journal: every read of it fails in turn
        const QString image = env->app(QStringLiteral("crash.db"));
        makeCrashImage(image, DeviceKey, Rows);
        const QByteArray pages = TestEnv::readFile(image), hot = TestEnv::readFile(image + QStringLiteral("-journal"));
        const MediumReadFault::Healer healer;
        int failed = 0;
        for (int nth = 1;; ++nth) {
            env->writeFile(QStringLiteral("crash.db"), pages);
            env->writeFile(QStringLiteral("crash.db-journal"), hot);
            RawDb raw(image, DeviceKey);
            MediumReadFault::failReadsOf(image + QStringLiteral("-journal"), nth);
            const DbFailure since;
            QSqlQuery query(raw.db());
            const bool read = query.exec(QStringLiteral("SELECT COUNT(*) FROM t WHERE v LIKE 'old-%'"));
            MediumReadFault::heal();
            if (MediumReadFault::failed() == 0)
                break;
            if (!read) {
                const int code = query.lastError().nativeErrorCode().toInt();
                QVERIFY2(code != SQLITE_NOTADB && since.medium(code),
                         qPrintable(QStringLiteral("read %1: %2").arg(nth).arg(query.lastError().text())));
                ++failed;
            }
            QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE v LIKE 'old-%'")).toInt(), Rows);
        }
        QVERIFY(failed > 0);
    }

    void workerSeesCommittedRowsAndKeepsWorkingAfterAReopen()
    {
        const QStringList kept = seedWithBackup(3);
        ConnectionHolder worker;
        QStringList seen;
        worker.run([&] { seen = sampleKeys(); });
        QCOMPARE(seen, kept);

        // The GUI thread stores a row; the worker sees it at once.
        const QString added = addSample(QStringLiteral("gui"));
        bool exists = false;
        worker.run([&] { exists = SampleInfoAccess().exist(added); });
        QVERIFY(exists);

        // Emptied, then replaced by its backup while the worker's connection is open: nothing may stay on the
        // old file, and the worker goes on with the restored one.
        QVERIFY(exec(QStringLiteral("DELETE FROM SampleInfoTable")));
        QCOMPARE(dbm->openDb(), 2);
        QVERIFY(logged(QStringLiteral("恢复成功")));
        QCOMPARE(descriptorsOnReplacedFiles(), QStringList());
        dbm->CreateAllTable();

        QString workerKey;
        worker.run([&] {
            seen = sampleKeys();
            workerKey = addSample(QStringLiteral("worker"));
        });
        QCOMPARE(seen, kept);
        QVERIFY(!workerKey.isEmpty());
        QCOMPARE(sampleKeys(), kept + QStringList{workerKey});
    }

    void reopenOntoASmallerBackupDeletesNothingAtTheCap()
    {
        const QStringList kept = seedWithBackup(3, 2);
        for (int i = 0; i < 3; ++i) {
            addSample(QStringLiteral("later"));
            addLog();
        }
        // The old file's counters stand near the cap.
        TestAccess::setSampleRowCount(SampleInfoAccess::ModelMax);
        TestAccess::setLogRowCount(LogInfoAccess::MaxRows);
        writeGarbage(dbPath());

        QCOMPARE(dbm->openDb(), 2);
        dbm->CreateAllTable();
        const QString added = addSample(QStringLiteral("after"));
        QVERIFY(addLog());
        QCOMPARE(sampleKeys(), kept + QStringList{added});
        QCOMPARE(logRows(), 3);
        QCOMPARE(SampleInfoAccess::rowCount(), 4);
        QCOMPARE(LogInfoAccess::rowCount(), 3);
    }

    // A file that took the live name with content no backup holds (an import) keeps its record of a due backup
    // until a backup of it was written: an open whose backup fails leaves it, and the next open makes the backup.
    void aDueBackupStaysUntilOneIsWritten_data()
    {
        QTest::addColumn<int>("step"); // the file operation of the backup that fails
        QTest::newRow("the copy fails") << int(FileOps::Step::Copy);
        QTest::newRow("the copy cannot take its name") << int(FileOps::Step::Rename);
    }
    void aDueBackupStaysUntilOneIsWritten()
    {
        QFETCH(int, step);
        seedWithBackup(2);
        closeEverything();
        const QString candidate = env->app(QStringLiteral("AppDatabase.db.import-rows"));
        QVERIFY(QFile::copy(dbPath(), candidate));
        QVERIFY(RawDb(candidate, DeviceKey).exec(QStringLiteral("INSERT INTO SampleInfoTable(Key, isDone) VALUES('20240306001', 1)")));
        QVERIFY(DbManage::replaceLiveDatabase(candidate));
        const QString due = env->app(QStringLiteral("AppDatabase.db.backup-due"));
        QVERIFY(QFileInfo::exists(due));
        const QStringList before = backups();

        const QString folder = backupDir();
        TestAccess::setFileOpsHook([folder, step](FileOps::Step s, const QString &path) {
            return !(int(s) == step && path.startsWith(folder));
        });
        QCOMPARE(dbm->openDb(), 2);
        TestAccess::setFileOpsHook({});
        QVERIFY(QFileInfo::exists(due));
        QCOMPARE(backups(), before);
        QCOMPARE(sampleKeys().size(), 3);

        QCOMPARE(dbm->openDb(), 2);
        QVERIFY(!QFileInfo::exists(due));
        const QByteArray sha1 = BackUpWork().getFlieSha1sum(dbPath());
        QCOMPARE(backups().filter(QRegularExpression(QStringLiteral("^AppDatabase-%1-\\d+-1\\.db$")
                                                         .arg(QString::fromLatin1(sha1))))
                     .size(),
                 1);
    }

    // Set aside for an upgrade and put back: the pair moves together, an older copy goes to a dated name, no
    // connection of any thread stays on the file while it is aside, and a write meanwhile reaches neither file.
    void setAsideForUpgradeAndPutBack_data()
    {
        QTest::addColumn<bool>("olderCopy");
        QTest::addColumn<bool>("journal");
        QTest::newRow("plain") << false << false;
        QTest::newRow("an older copy exists") << true << false;
        QTest::newRow("with its journal") << false << true;
    }
    void setAsideForUpgradeAndPutBack()
    {
        QFETCH(bool, olderCopy);
        QFETCH(bool, journal);
        const QStringList kept = seedWithBackup(3);
        ConnectionHolder worker;
        worker.run([&] { sampleKeys(); }); // the worker's connection is open on the live file
        if (olderCopy)
            env->writeFile(QStringLiteral("AppDatabase_backup.db"), "older copy");
        if (journal)
            env->writeFile(QStringLiteral("AppDatabase.db-journal"), "hot journal");
        const QByteArray live = TestEnv::readFile(dbPath());

        QVERIFY(DbManage::setAsideForUpgrade());
        QVERIFY(!QFileInfo::exists(dbPath()));
        QCOMPARE(TestEnv::readFile(setAsidePath()), live);
        QCOMPARE(QFileInfo::exists(setAsidePath() + QStringLiteral("-journal")), journal);
        QCOMPARE(descriptorsOnReplacedFiles(), QStringList());
        QCOMPARE(TestEnv::readFile(env->app(QStringLiteral("AppDatabase_backup_20240305120000.db"))),
                 olderCopy ? QByteArray("older copy") : QByteArray());

        // Writes while it is aside fail, in either thread, and create nothing.
        QString workerKey = QStringLiteral("unset");
        worker.run([&] { workerKey = addSample(QStringLiteral("worker")); });
        QVERIFY(workerKey.isEmpty());
        QVERIFY(addSample(QStringLiteral("gui")).isEmpty());
        QVERIFY(!QFileInfo::exists(dbPath()));
        QCOMPARE(TestEnv::readFile(setAsidePath()), live);

        QVERIFY(DbManage::putBackAfterUpgrade());
        QVERIFY(!QFileInfo::exists(setAsidePath()));
        QCOMPARE(QFileInfo::exists(dbPath() + QStringLiteral("-journal")), journal);
        if (journal)
            QFile::remove(dbPath() + QStringLiteral("-journal")); // not a real journal: it must not be replayed
        QCOMPARE(dbm->openDb(), 2);
        dbm->CreateAllTable();
        QCOMPARE(sampleKeys(), kept);
        worker.run([&] { workerKey = addSample(QStringLiteral("worker")); });
        QVERIFY(!workerKey.isEmpty());
        QCOMPARE(sampleKeys(), kept + QStringList{workerKey});
    }

    // A set-aside that did not happen leaves the live file where it is; an older copy is never brought in.
    void setAsideForUpgradeThatFails_data()
    {
        QTest::addColumn<bool>("liveFile");
        QTest::newRow("no live database") << false;
        QTest::newRow("the rename is refused") << true;
    }
    void setAsideForUpgradeThatFails()
    {
        QFETCH(bool, liveFile);
        const QStringList kept = seedWithBackup(2);
        closeEverything();
        const QByteArray live = TestEnv::readFile(dbPath());
        if (!liveFile)
            QVERIFY(QFile::remove(dbPath()));
        env->writeFile(QStringLiteral("AppDatabase_backup.db"), "older copy");
        const QString aside = setAsidePath();
        TestAccess::setFileOpsHook([aside](FileOps::Step step, const QString &path) {
            return !(step == FileOps::Step::Rename && path == aside);
        });
        const bool setAside = DbManage::setAsideForUpgrade();
        TestAccess::setFileOpsHook({});
        QVERIFY(!setAside);
        QCOMPARE(TestEnv::readFile(dbPath()), liveFile ? live : QByteArray());
        QVERIFY(!QFileInfo::exists(setAsidePath()) || TestEnv::readFile(setAsidePath()) == "older copy");
        if (liveFile) {
            QCOMPARE(dbm->openDb(), 2);
            QCOMPARE(sampleKeys(), kept);
        }
    }

    void changePasswordReKeysAndStoresTheKeyAfterwards()
    {
        const QStringList kept = seedWithBackup(3);
        ConnectionHolder worker;
        worker.run([&] { sampleKeys(); }); // the worker's connection is open under the old key
        QSqlDatabase db = QSqlDatabase::database();

        // Refused: an empty key, a transaction in the way, another connection than the open default one.
        QVERIFY(!dbm->changePassword(db, QString()));
        QVERIFY(db.transaction());
        QVERIFY(!dbm->changePassword(db, QStringLiteral("n3w-Key")));
        QVERIFY(db.rollback());
        {
            DbConnection::Locker locker(&DbConnection::lock());
            QSqlDatabase mine = DbConnection::forThisThread();
            QVERIFY(!dbm->changePassword(mine, QStringLiteral("n3w-Key")));
        }
        QCOMPARE(SystemConfig::GetInstance()->getDbKey(), DeviceKey);
        QCOMPARE(sampleKeys(), kept);

        QVERIFY(dbm->changePassword(db, QStringLiteral("n3w-Key")));
        QCOMPARE(SystemConfig::GetInstance()->getDbKey(), QStringLiteral("n3w-Key"));
        QVERIFY(!RawDb(dbPath(), DeviceKey).scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable")).isValid());
        QStringList seen;
        worker.run([&] { seen = sampleKeys(); });
        QCOMPARE(seen, kept);
        QCOMPARE(sampleKeys(), kept);

        // The next start reads the key from the settings file.
        db = QSqlDatabase();
        TestAccess::reset<SystemConfig>();
        QCOMPARE(dbm->openDb(), 2);
        QCOMPARE(sampleKeys(), kept);

        dbm->closeDb();
        QSqlDatabase closed = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        QVERIFY(!dbm->changePassword(closed, QStringLiteral("n3w-Key3")));
        QCOMPARE(SystemConfig::GetInstance()->getDbKey(), QStringLiteral("n3w-Key"));
    }
};

VETPCR_TEST_MAIN(TestDbManage)
#include "tst_dbmanage.moc"
