#include "DbManage.h"

#include "BackUpWork.h"
#include "DbConnection.h"
#include "DbFailure.h"
#include "DbKeyRing.h"
#include "HandedNumbers.h"
#include "LogInfoAccess.h"
#include "SampleInfoAccess.h"
#include "SystemBackup.h"
#include "ZSQLiteCipherDriver.h"
#include "cipher/CipherDb.h"

#include "core/DebugLog.h"
#include "core/InstallJournal.h"
#include "core/SystemConfig.h"
#include "datastore/Logging.h"
#include "platform/CheckedFile.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#define DBM_LOG qCDebug(lcDatastore) << __FUNCTION__ << __LINE__

namespace {

QString databasePath() { return QStringLiteral("%1/AppDatabase.db").arg(Paths::appDir()); }
QString setAsidePath() { return QStringLiteral("%1/AppDatabase_backup.db").arg(Paths::appDir()); }
QString backupDir() { return Paths::app(QStringLiteral("dbBackUp")); }

// SQLite's rollback journal of a database file. It belongs to that file's content alone: replayed onto any
// other content it would corrupt it.
QString journalOf(const QString &path) { return path + QStringLiteral("-journal"); }

QString databaseKey() { return SystemConfig::GetInstance()->getDbKey(); }

// The database and every copy of it are encrypted, but nobody besides the program needs to read them.
const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Written before a file with content no backup holds takes the live name (an import, a set-aside copy put back
// at a start), removed once its backup is made: the open that finds it makes the backup, also the one after a
// power cut that kept it from being made. False when it could not be written.
QString backupDuePath() { return Paths::app(QStringLiteral("AppDatabase.db.backup-due")); }
bool noteBackupDue()
{
    if (!FileOps::writeReplacing(backupDuePath(), QByteArray(), OwnerOnly))
        return false;
    Syncer::sync();
    return true;
}

// Creates an empty database file readable by its owner alone; SQLite takes an empty file as a new database and
// gives its journals the mode of the database file.
void createOwnerOnly(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

void syncTimes(int times)
{
    for (int i = 0; i < times; ++i)
        Syncer::sync();
}

// Moves a database file and, when there is one, its journal, so that the pair stays together.
bool movePair(const QString &from, const QString &to)
{
    if (QFileInfo::exists(from) && !FileOps::rename(from, to))
        return false;
    if (QFileInfo::exists(journalOf(from)) && !FileOps::rename(journalOf(from), journalOf(to)))
        return false;
    return true;
}

bool pairExists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo::exists(journalOf(path));
}

// A file's whole content, or nothing when it does not exist; used to compare set-aside copies. *whole (when given)
// is false where the file is there and could not be read whole: its digest then says nothing of it.
QByteArray fingerprint(const QString &path, bool *whole = nullptr)
{
    if (whole)
        *whole = true;
    return QFileInfo::exists(path) ? BackUpWork().getFlieSha1sum(path, whole) : QByteArray();
}

// Only files read whole are the same.
bool samePair(const QString &a, const QString &b)
{
    bool read[4] = {};
    return QFileInfo(a).size() == QFileInfo(b).size() && fingerprint(a, &read[0]) == fingerprint(b, &read[1])
           && fingerprint(journalOf(a), &read[2]) == fingerprint(journalOf(b), &read[3]) && read[0] && read[1]
           && read[2] && read[3];
}

// The dated set-aside copies "AppDatabase_backup_<stamp>[_<n>].db", oldest first.
QStringList datedSetAsideCopies()
{
    QStringList out;
    const QStringList names = QDir(Paths::appDir()).entryList({QStringLiteral("AppDatabase_backup_*.db")},
                                                              QDir::Files, QDir::Name);
    for (const QString &name : names)
        out << QDir(Paths::appDir()).filePath(name);
    return out;
}

constexpr int DatedSetAsideCopies = 5;

// The record of a clear of the instrument's data that is under way.
QString clearRecordPath() { return Paths::app(QStringLiteral("clear_journal")); }
const char ClearRecordMagic[] = "vetpcr clear journal 1";

// Every file that holds the instrument's rows or names its samples: the database with its journal, its backups
// (hidden copies in progress included), the set-aside copies (dated ones included), the PC link's snapshot, a
// restore's or an import's copy in progress, the runs' raw data and every file of the debug-log folder.
QStringList filesToClear()
{
    QStringList out;
    const QString path = databasePath();
    out << path << journalOf(path);
    const QFileInfoList backups = QDir(backupDir()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : backups) {
        const QString name = fi.fileName();
        if (name.startsWith(QLatin1String("AppDatabase"), Qt::CaseInsensitive)
            || name.startsWith(QLatin1String(".AppDatabase"), Qt::CaseInsensitive))
            out << fi.filePath();
    }
    QStringList copies = datedSetAsideCopies();
    copies << setAsidePath() << Paths::app(QStringLiteral("AppDatabase_pc.db"));
    const QDir app(Paths::appDir());
    for (const QString &left : app.entryList({QStringLiteral("AppDatabase.db.restore*"), QStringLiteral("AppDatabase.db.import*")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        copies << app.filePath(left);
    for (const QString &copy : std::as_const(copies))
        out << copy << journalOf(copy);
    const QFileInfoList raw =
        QDir(DebugLog::rawFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : raw)
        out << fi.filePath();
    QDirIterator logs(DebugLog::logFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (logs.hasNext())
        out << logs.next();
    out.removeDuplicates();
    return out;
}

// A backup of the database as the recovery sees it: its number, then its stamp and its time of writing break
// ties (for a moment during a rotation two backups carry the number 1; the newer one is preferred).
struct BackupCandidate
{
    QFileInfo file;
    QString sha1;
    int number = 0;
    QString stamp;
};

bool preferred(const BackupCandidate &a, const BackupCandidate &b)
{
    if (a.number != b.number)
        return a.number < b.number;
    if (a.stamp != b.stamp)
        return a.stamp > b.stamp;
    return a.file.lastModified() > b.file.lastModified();
}

// A free dated name beside the live database, under which a file that must not be deleted is kept.
QString datedNameFor()
{
    const QString stamp = Clock::instance()->now().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString older = QStringLiteral("%1/AppDatabase_backup_%2.db").arg(Paths::appDir(), stamp);
    for (int n = 2; pairExists(older); ++n)
        older = QStringLiteral("%1/AppDatabase_backup_%2_%3.db").arg(Paths::appDir(), stamp).arg(n);
    return older;
}

} // namespace

DbManage::DbManage(QObject *parent)
    : QObject(parent)
{
}

DbManage::~DbManage() { closeDb(); }

bool DbManage::isOpen() { return m_db.isOpen(); }

void DbManage::closeDb()
{
    if (!m_db.isOpen())
        return;
    DbConnection::Locker locker(&DbConnection::lock());
    m_db.close();
}

int DbManage::openDb()
{
    // Held throughout: no other thread may run a statement while the file is tested, replaced or set aside.
    DbConnection::Locker locker(&DbConnection::lock());
    closeDb();
    // Every thread's connection is closed before the file may be replaced; they reopen at their next use.
    DbConnection::closeEveryThread();
    // A clear cut short goes first: nothing it was clearing may be opened or restored.
    finishInterruptedClear();

    const QString defaultName = QString::fromLatin1(QSqlDatabase::defaultConnection);
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(defaultName))
        QSqlDatabase::removeDatabase(defaultName);
    m_db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver, defaultName);
    // The connection belongs to this object's thread (the GUI thread) also when a worker reopens the file for it.
    m_db.driver()->moveToThread(thread());

    const QString path = databasePath();
    m_key = databaseKey();

    // Only reads that succeed show a file damaged or foreign: where the system refuses them (tried again), the file
    // stays in place, nothing is restored over it or set aside, and the next open tests it again.
    const FileTest test = testFile(m_db, path, m_key);
    bool unreadable = test == FileTest::Unreadable;
    if (test == FileTest::Wrong) {
        qCWarning(lcDatastore) << "数据库损坏";
        // An installation cut short has the database set aside, not lost: a backup put in its place would hide
        // every row written since that backup. The start-up puts the set-aside file back first.
        if (InstallJournal::databaseSetAside()) {
            DBM_LOG << "ERR:" << "an install journal holds the database set aside; no restore from backups";
        } else {
            const int recovered = DBCheckRecover(path, backupDir());
            if (recovered == 1)
                qCDebug(lcDatastore) << "恢复成功";
            unreadable = recovered == -3;
        }
    }

    int result = 2;
    bool openRefused = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int opened = openOrCreateDb(m_db, path, m_key);
        // An open that could not read the file itself is tried once more, as any open that failed.
        openRefused = opened == -3 && !m_db.isOpen();
        if (opened == -2 || opened == -1 || openRefused) {
            qCDebug(lcDatastore) << "数据库打开或新建失败,请重试！";
            result = -1;
            continue;
        }
        if (opened == -3 || (opened == 0 && unreadable)) {
            // The key check could not read the file, or the test could not: a key check alone sets nothing aside.
            // The program goes on with the file where it is, and what it cannot read fails as it comes.
            unreadable = true;
            if (!m_db.isOpen())
                m_db.open();
            break;
        }
        if (opened == 0) {
            setAside(path);
            result = 0;
            continue;
        }
        // The key itself is never written after these texts.
        if (opened == 1)
            qCDebug(lcDatastore) << "数据库新建成功，密码：";
        qCDebug(lcDatastore) << "数据库打开成功，密码：";
        if (result == 2)
            break;
    }

    if (unreadable || openRefused) {
        unreadable = true;
        result = -3;
        qCWarning(lcDatastore).noquote()
            << QStringLiteral("the database %1 could not be read; it stays in place as it is, and the next start "
                              "tests it again")
                   .arg(path);
    }
    // The ring follows the key the database is now under, so that it survives a damaged settings file; a key no read
    // has shown to fit settles nothing.
    if (m_db.isOpen() && !unreadable)
        DbKeyRing::settle(m_key);
    if (m_db.isOpen() && QFileInfo::exists(backupDuePath())) {
        DBM_LOG << "INFO:" << "the database holds content no backup holds; backed up now";
        // The record goes only with a backup written: until then every open tries again.
        if (SystemBackup::GetInstance()->backUpDatabase()) {
            FileOps::remove(backupDuePath());
            Syncer::sync();
        } else {
            DBM_LOG << "ERR:" << "the backup could not be written; the next open tries again";
        }
    }
    // Every thread opens this file under this key at its next use, and the row counters of the old file count
    // nothing any more.
    DbConnection::setDatabaseFile(path, m_key);
    SampleInfoAccess::resetRowCount();
    LogInfoAccess::resetRowCount();
    return result;
}

bool DbManage::numbersKeptBeforeRowsGo(const char *who)
{
    // The live rows may be all that still proves the numbers they hold were handed out (the record of them
    // damaged): kept first, or nothing goes. Only a live file that is no readable database proves no number; rows
    // whose read failed may hold any.
    switch (SampleInfoAccess::keepNumbersOfEveryRow()) {
    case SampleInfoAccess::NumbersKept::Kept:
        return true;
    case SampleInfoAccess::NumbersKept::NoDatabase:
        qCWarning(lcDatastore).noquote()
            << QStringLiteral("%1: the live file is no readable database, so its rows prove no number")
                   .arg(QLatin1String(who));
        return true;
    case SampleInfoAccess::NumbersKept::ReadFailed:
        qCWarning(lcDatastore).noquote()
            << QStringLiteral("%1: the numbers the live rows hold cannot be read; nothing is taken away")
                   .arg(QLatin1String(who));
        return false;
    case SampleInfoAccess::NumbersKept::NotKept:
        break;
    }
    qCWarning(lcDatastore).noquote()
        << QStringLiteral("%1: the numbers the live rows hold cannot be kept as handed out; nothing is taken away")
               .arg(QLatin1String(who));
    return false;
}

bool DbManage::clearAllData()
{
    DbConnection::Locker locker(&DbConnection::lock());
    if (!numbersKeptBeforeRowsGo("clearAllData"))
        return false;
    const QString defaultName = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(defaultName))
        QSqlDatabase::database(defaultName, false).close();
    DbConnection::closeEveryThread();
    DbConnection::closeThisThread();

    // What is about to go is on storage before anything goes: a start after a power cut finishes the clear before
    // it opens or restores any database, so that no cleared row comes back from a backup or a copy.
    QByteArray record = QByteArray(ClearRecordMagic) + '\n';
    const QDir app(Paths::appDir());
    for (const QString &file : filesToClear()) {
        if (QFileInfo::exists(file))
            record += "file=" + app.relativeFilePath(file).toUtf8() + '\n';
    }
    record += "end\n";
    if (!FileOps::writeReplacing(clearRecordPath(), record, OwnerOnly)) {
        qCWarning(lcDatastore) << "clearAllData: the clear journal cannot be written; nothing cleared";
        return false;
    }
    Syncer::sync();
    const bool removed = clearFiles();
    finishClearRecord();
    qCDebug(lcDatastore) << "clearAllData: database and its backups removed" << removed;
    return removed;
}

bool DbManage::clearFiles()
{
    bool removed = true;
    for (const QString &file : filesToClear()) {
        if (!FileOps::remove(file)) {
            qCWarning(lcDatastore) << "clearAllData: cannot remove" << file;
            removed = false;
        }
    }
    // Today's file too was removed above; a line written meanwhile went into the removed file, and the next one
    // starts today's anew.
    DebugLog::startAfresh();
    Syncer::sync();
    // The row counters of the removed file count nothing any more.
    SampleInfoAccess::resetRowCount();
    LogInfoAccess::resetRowCount();
    return removed;
}

void DbManage::finishClearRecord()
{
    if (!FileOps::remove(clearRecordPath()))
        qCWarning(lcDatastore) << "clearAllData: the clear journal cannot be removed";
    Syncer::sync();
}

bool DbManage::finishInterruptedClear()
{
    const QString path = clearRecordPath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    // Written whole by a rename, so a record that does not read as one was not written by a clear: it clears
    // nothing (a stray file must not empty the instrument).
    QFile file(path);
    QByteArray text;
    if (info.isFile() && !info.isSymLink() && file.open(QIODevice::ReadOnly))
        text = file.read(qint64(4) << 20);
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first() != ClearRecordMagic || !lines.contains("end")) {
        qCWarning(lcDatastore) << "a clear journal that does not read as one is ignored:" << path;
        return false;
    }
    DbConnection::Locker locker(&DbConnection::lock());
    DbConnection::closeEveryThread();
    clearFiles();
    finishClearRecord();
    // After the clear, which empties the debug log as well.
    qCWarning(lcDatastore) << "a clear of the instrument's data was cut short; finished," << lines.size() - 2
                           << "files were to go";
    return true;
}

QString DbManage::importCopyPath() { return Paths::app(QStringLiteral("AppDatabase.db.import")); }
QString DbManage::importBuildPath() { return Paths::app(QStringLiteral("AppDatabase.db.import-rows")); }

void DbManage::removeLeftoverImportCopy()
{
    // The live file is the current database: an import that was cut short never replaced it, and one that did
    // left no copy behind.
    const QDir app(Paths::appDir());
    const QString name = QFileInfo(importCopyPath()).fileName();
    for (const QString &left : app.entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        const bool removed = FileOps::remove(app.filePath(left));
        qCWarning(lcDatastore) << "an import cut short left" << left << (removed ? "; removed" : "; cannot be removed");
    }
    Syncer::sync();
}

bool DbManage::isDBCorrupted(QSqlDatabase &db, QString path)
{
    return testFile(db, path, databaseKey()) != FileTest::Sound;
}

DbManage::FileTest DbManage::testFile(QSqlDatabase &db, const QString &path, const QString &key)
{
    // A read the operating system refused may be a passing fault of the medium: the test is tried again, and only
    // what reads through decides.
    FileTest test = FileTest::Unreadable;
    for (int attempt = 0; attempt < ReadTries && test == FileTest::Unreadable; ++attempt)
        test = testOnce(db, path, key);
    return test;
}

DbManage::FileTest DbManage::testOnce(QSqlDatabase &db, const QString &path, const QString &key)
{
    DbConnection::Locker locker(&DbConnection::lock());
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qCWarning(lcDatastore) << "Database file does not exist:" << path;
        return FileTest::Wrong;
    }
    const DbFailure since;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcDatastore) << "Database file is not readable:" << path << file.errorString();
            // The system refused to open the file: nothing is known of what it holds. What stands at the name
            // and is no file (a folder) is no database.
            return QFileInfo(path).isFile() ? FileTest::Unreadable : FileTest::Wrong;
        }
    }
    db.setDatabaseName(path);
    db.setPassword(key);
    if (!db.open()) {
        qCWarning(lcDatastore) << "Failed to open database for structure check:" << db.lastError().text();
        return since.medium(db.lastError().nativeErrorCode().toInt()) ? FileTest::Unreadable : FileTest::Wrong;
    }

    // What a failed statement shows: the file's own fault only where every read it made was answered.
    const auto failed = [&since](const QSqlQuery &query) {
        return since.medium(DbFailure::codeOf(query.lastError())) ? FileTest::Unreadable : FileTest::Wrong;
    };
    FileTest test = FileTest::Sound;
    {
        const QString check = QStringLiteral("PRAGMA quick_check;");
        QSqlQuery query(db);
        if (query.exec(check)) {
            if (query.next()) {
                const QString answer = query.value(0).toString().toLower();
                // The check reports a page it could not read among the damage it found.
                if (since.medium()) {
                    qCCritical(lcDatastore).noquote()
                        << QStringLiteral("Database check read failed%1:").arg(since.systemError()) << answer;
                    test = FileTest::Unreadable;
                } else if (answer != QLatin1String("ok")) {
                    qCCritical(lcDatastore) << "Database corrupted:" << answer;
                    test = FileTest::Wrong;
                }
            }
            if (test == FileTest::Sound && query.lastError().isValid())
                test = failed(query);
        } else {
            // A wrong key or a file that is no database ends here, and so does a read the system refused.
            qCCritical(lcDatastore).noquote() << "PRAGMA 检查失败:"
                                  << "\n- 错误信息:" << query.lastError().text() + since.systemError()
                                  << "\n- 数据库错误:" << db.lastError().text() << "\n- SQL:" << check;
            test = failed(query);
        }
    }
    if (test == FileTest::Sound) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
            qCWarning(lcDatastore) << "Failed to access sqlite_master table:" << query.lastError().text();
            test = failed(query);
        }
    }
    if (test == FileTest::Sound) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable")) || !query.next()) {
            qCWarning(lcDatastore) << "Failed to query SampleInfoTable" << query.lastError().text();
            test = failed(query);
        } else {
            const int rows = query.value(0).toInt();
            qCDebug(lcDatastore) << "SampleInfoTable样本表的总行数：" << rows;
            if (rows < 1) {
                qCWarning(lcDatastore) << "SampleInfoTable内容为空，数据库是否损坏？";
                test = FileTest::Wrong;
            }
        }
    }
    if (test == FileTest::Unreadable)
        qCWarning(lcDatastore).noquote()
            << QStringLiteral("the test of %1 could not read it%2: nothing is known of what it holds")
                   .arg(path, since.systemError());
    db.close();
    return test;
}

QString DbManage::keyThatReads(const QString &path, bool passingTheTest, bool *unreadable)
{
    if (unreadable)
        *unreadable = false;
    if (!QFileInfo(path).isFile())
        return QString();
    const QString name = QStringLiteral("vetpcr-key-check");
    QString found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver, name);
        for (const QString &key : DbKeyRing::knownKeys()) {
            FileTest test = FileTest::Wrong;
            if (passingTheTest) {
                test = testFile(db, path, key);
            } else {
                db.setDatabaseName(path);
                db.setPassword(key);
                const DbFailure since;
                if (db.open())
                    test = keyCheck(db);
                else if (since.medium(db.lastError().nativeErrorCode().toInt()))
                    test = FileTest::Unreadable;
                db.close();
            }
            if (test == FileTest::Sound) {
                found = key;
                break;
            }
            // A file that cannot be read is not read under another key either: nothing is known of it.
            if (test == FileTest::Unreadable) {
                if (unreadable)
                    *unreadable = true;
                break;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

void DbManage::adoptKey(const QString &key)
{
    if (key != databaseKey()) {
        // Never the key itself.
        qCWarning(lcDatastore) << "DbManage: the database key setting did not fit the database; a known key took its place";
        SystemConfig::GetInstance()->setDbKey(key);
    }
    m_key = key;
    DbKeyRing::settle(key);
}

int DbManage::DBCheckRecover(QString path, QString backupDir)
{
    DbConnection::Locker locker(&DbConnection::lock());
    Syncer::sync();

    // A file that passes the test under a known key is the user's data as it stands: no backup may replace it.
    // Its key had gone missing from the settings (a key change cut short, a damaged settings file) and is put back.
    bool unreadable = false;
    const QString readingKey = keyThatReads(path, true, &unreadable);
    if (!readingKey.isEmpty()) {
        adoptKey(readingKey);
        return 0;
    }
    // Nor may a backup replace a file that could not be read: only reads that succeed show a file damaged.
    if (unreadable) {
        DBM_LOG << "ERR:" << "the database could not be read; it stays in place and nothing is restored";
        return -3;
    }
    const int result = restoreFromBackups(path, backupDir);
    if (result != 1) {
        // Nothing better took its place: a file that a known key still decrypts (an empty sample table, a failed
        // quick check) is opened under that key rather than set aside as unreadable.
        const QString decryptingKey = keyThatReads(path, false);
        if (!decryptingKey.isEmpty() && decryptingKey != m_key)
            adoptKey(decryptingKey);
    }
    return result;
}

int DbManage::restoreFromBackups(const QString &path, const QString &backupDir)
{
    if (!QFileInfo(backupDir).isDir()) {
        DBM_LOG << "ERR_INFO:" << QStringLiteral("%1 backup dir not exists").arg(backupDir);
        return 5;
    }

    const QString base = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
    // Matched by hand rather than by a wildcard filter, so that the base name is never read as a pattern.
    QList<BackupCandidate> candidates;
    int listed = 0;
    const QFileInfoList all =
        QDir(backupDir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : all) {
        if (!fi.fileName().startsWith(base, Qt::CaseInsensitive))
            continue;
        ++listed;
        DBM_LOG << "ERR_INFO:" << fi.filePath();
        QStringList fields;
        if (fi.baseName().isEmpty() || !BackUpWork::splitBackupName(fi.baseName(), &fields))
            continue;
        bool isNumber = false;
        const int number = fields.at(3).toInt(&isNumber, 10);
        if (isNumber && number >= 1)
            candidates.append({fi, fields.at(1), number, fields.at(2)});
    }
    if (listed == 0) {
        DBM_LOG << "ERR_INFO:" << QStringLiteral("%1 backup file miss").arg(path);
        return 3;
    }
    std::stable_sort(candidates.begin(), candidates.end(), preferred);

    // Each candidate is copied beside the database and tested there: what is tested is exactly what goes in.
    const QString incoming = path + QStringLiteral(".restore");
    const QFileInfo database(path);
    for (const QString &left : database.dir().entryList({database.fileName() + QStringLiteral(".restore*")},
                                                        QDir::Files | QDir::Hidden))
        FileOps::remove(database.dir().filePath(left)); // a restore cut short
    for (const BackupCandidate &candidate : std::as_const(candidates)) {
        const QString backup = candidate.file.filePath();
        // A backup the medium would not give back whole is not damaged: an older one in its place would lose what
        // it holds beyond that one. It is read again, and where it stays unread nothing is restored.
        bool whole = false;
        QByteArray digest;
        for (int attempt = 0; attempt < ReadTries && !whole; ++attempt)
            digest = BackUpWork().getFlieSha1sum(backup, &whole);
        if (!whole) {
            DBM_LOG << "ERR:" << "the backup could not be read; nothing is restored" << backup;
            return -1;
        }
        if (digest != candidate.sha1.toLatin1()) {
            DBM_LOG << "ERR:" << "damaged backup" << backup;
            continue;
        }
        if (!FileOps::copyReplacing(backup, incoming, OwnerOnly)) {
            DBM_LOG << "ERR:" << "cp" << backup << incoming;
            FileOps::remove(incoming);
            return -1;
        }
        bool unreadable = false;
        const QString key = keyThatReads(incoming, true, &unreadable);
        if (unreadable) {
            // An older backup in its place would lose what this one holds beyond it.
            DBM_LOG << "ERR:" << "the copy of the backup could not be read; nothing is restored" << backup;
            FileOps::remove(incoming);
            return -1;
        }
        if (key.isEmpty()) {
            DBM_LOG << "ERR:" << "unusable backup" << backup;
            FileOps::remove(incoming);
            continue;
        }

        DBM_LOG << "INFO:" << "recover" << path << "form" << backup;
        // A journal left by the file being replaced would be rolled back into the backup at the next open and
        // corrupt it: it goes first, and nothing is replaced while it cannot.
        const QString journal = journalOf(path);
        if (QFileInfo::exists(journal) && !FileOps::remove(journal)) {
            DBM_LOG << "ERR:" << "rm" << journal;
            FileOps::remove(incoming);
            return -1;
        }
        syncTimes(3);
        // One rename: the database file is the old one or the tested copy at every moment.
        if (!FileOps::rename(incoming, path)) {
            DBM_LOG << "ERR:" << "mv" << incoming << path;
            FileOps::remove(incoming);
            return -1;
        }
        syncTimes(3);
        adoptKey(key);
        return 1;
    }
    return 2;
}

int DbManage::openOrCreateDb(QSqlDatabase &db, QString path, QString key)
{
    DbConnection::Locker locker(&DbConnection::lock());
    const QFileInfo file(path);
    const bool hadContent = file.exists() && file.size() >= 1;
    if (!file.exists())
        createOwnerOnly(path);

    db.setDatabaseName(path);
    db.setPassword(key);
    const DbFailure since;
    if (!db.open()) {
        // SQLite reads the file's header as it opens it: a read the system refused is no verdict on the file.
        if (hadContent && since.medium(db.lastError().nativeErrorCode().toInt()))
            return -3;
        return hadContent ? -2 : -1;
    }
    if (!hadContent)
        return 1;
    switch (keyCheck(db)) {
    case FileTest::Sound:
        return 2;
    case FileTest::Unreadable:
        return -3;
    case FileTest::Wrong:
        break;
    }
    db.close();
    return 0;
}

bool DbManage::isDbDecrypted(QSqlDatabase &db) { return keyCheck(db) == FileTest::Sound; }

DbManage::FileTest DbManage::keyCheck(QSqlDatabase &db)
{
    DbConnection::Locker locker(&DbConnection::lock());
    // Tried again while the system refuses a read: only a schema that reads and does not decode shows a wrong key.
    FileTest test = FileTest::Unreadable;
    for (int attempt = 0; attempt < ReadTries && test == FileTest::Unreadable; ++attempt) {
        const DbFailure since;
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("select name,sql from sqlite_master where type = 'table'"))) {
            test = FileTest::Sound;
        } else {
            test = since.medium(DbFailure::codeOf(query.lastError())) ? FileTest::Unreadable : FileTest::Wrong;
            if (test == FileTest::Unreadable)
                qCWarning(lcDatastore).noquote()
                    << QStringLiteral("the key check could not read the database%1: %2")
                           .arg(since.systemError(), query.lastError().text());
        }
    }
    return test;
}

bool DbManage::setAside(const QString &path)
{
    const QString target = setAsidePath();
    // A file that was set aside before (the same unreadable file found again at every start) is not kept twice.
    QStringList earlier = datedSetAsideCopies();
    earlier.prepend(target);
    for (const QString &copy : std::as_const(earlier)) {
        if (QFileInfo::exists(copy) && samePair(path, copy)) {
            DBM_LOG << "INFO:" << "already set aside as" << copy;
            const bool removed = FileOps::remove(journalOf(path)) && FileOps::remove(path);
            syncTimes(3);
            return removed;
        }
    }
    if (!keepOlderSetAsideCopy())
        return false;
    // Renamed rather than copied and deleted: the unreadable file exists under one of the two names at every
    // moment, and its journal (needed to read it consistently under its own key) goes with it.
    const bool moved = movePair(path, target);
    pruneDatedSetAsideCopies();
    syncTimes(3);
    if (!moved) {
        DBM_LOG << "ERR:" << "mv" << path << target;
        return false;
    }
    DBM_LOG << "INFO:" << "mv" << path << target;
    return true;
}

bool DbManage::keepOlderSetAsideCopy()
{
    const QString target = setAsidePath();
    if (!pairExists(target))
        return true;
    // An older copy is kept under a dated name: the user was told it was saved.
    const QString stamp = Clock::instance()->now().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString older = QStringLiteral("%1/AppDatabase_backup_%2.db").arg(Paths::appDir(), stamp);
    for (int n = 2; pairExists(older); ++n)
        older = QStringLiteral("%1/AppDatabase_backup_%2_%3.db").arg(Paths::appDir(), stamp).arg(n);
    if (!movePair(target, older)) {
        DBM_LOG << "ERR:" << "mv" << target << older;
        return false;
    }
    DBM_LOG << "INFO:" << "mv" << target << older;
    return true;
}

void DbManage::pruneDatedSetAsideCopies()
{
    // Only so many older copies: a file set aside at every start would otherwise fill the storage.
    const QStringList dated = datedSetAsideCopies();
    for (int i = 0; i < dated.size() - DatedSetAsideCopies; ++i) {
        DBM_LOG << "INFO:" << "rm" << dated.at(i);
        FileOps::remove(journalOf(dated.at(i)));
        FileOps::remove(dated.at(i));
    }
}

bool DbManage::setAsideForUpgrade()
{
    DbConnection::Locker locker(&DbConnection::lock());
    const QString defaultName = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(defaultName))
        QSqlDatabase::database(defaultName, false).close();
    DbConnection::closeEveryThread();
    DbConnection::closeThisThread();
    // No file at all until the reopen: a thread that writes meanwhile gets a connection that is not open, so its
    // statement fails instead of creating an empty database under the live name or writing into the copy aside.
    DbConnection::setDatabaseFile(QString(), QString());

    const QString path = databasePath();
    if (!QFileInfo::exists(path)) {
        DBM_LOG << "ERR:" << "no database to set aside" << path;
        return false;
    }
    if (!keepOlderSetAsideCopy())
        return false;
    // The journal names the file and its content before the file moves: a start after a power cut puts exactly
    // this file back, whatever else it finds under the live name.
    InstallJournal::State journal;
    journal.database = QFileInfo(setAsidePath()).fileName();
    journal.digest = fingerprint(path);
    if (!InstallJournal::write(journal)) {
        DBM_LOG << "ERR:" << "install journal not written, database left in place";
        return false;
    }
    const bool moved = movePair(path, setAsidePath());
    pruneDatedSetAsideCopies();
    syncTimes(3);
    if (!moved) {
        // A journal that could not follow its file goes back with it: the pair stays together under the live name.
        if (!QFileInfo::exists(path) && QFileInfo::exists(setAsidePath()))
            FileOps::rename(setAsidePath(), path);
        DBM_LOG << "ERR:" << "mv" << path << setAsidePath();
        return false;
    }
    DBM_LOG << "INFO:" << "mv" << path << setAsidePath();
    return true;
}

bool DbManage::putBackAfterUpgrade()
{
    DbConnection::Locker locker(&DbConnection::lock());
    DbConnection::closeEveryThread();
    const QString path = databasePath();
    const QString aside = setAsidePath();
    if (!QFileInfo::exists(aside)) {
        DBM_LOG << "ERR:" << "nothing set aside at" << aside;
        return false;
    }
    // A journal under the live name belongs to no content that is coming back.
    if (QFileInfo::exists(journalOf(path)) && !FileOps::remove(journalOf(path)))
        return false;
    const bool moved = movePair(aside, path);
    syncTimes(3);
    if (!moved) {
        DBM_LOG << "ERR:" << "mv" << aside << path;
        return false;
    }
    DBM_LOG << "INFO:" << "mv" << aside << path;
    return true;
}

bool DbManage::putBackAfterCut(const QString &setAsideName, const QByteArray &digest)
{
    DbConnection::Locker locker(&DbConnection::lock());
    DbConnection::closeEveryThread();
    const QString path = databasePath();
    // A bare name in the app dir, whatever the journal holds.
    if (setAsideName.isEmpty() || QFileInfo(setAsideName).fileName() != setAsideName
        || setAsideName.startsWith(QLatin1Char('.')))
        return false;
    const QString aside = QDir(Paths::appDir()).filePath(setAsideName);
    // Without a digest only a missing live file is replaced. A live file that could not be read whole is not known
    // to be another content: nothing moves, and the journal stays for the next start.
    bool whole = true;
    const QByteArray live = digest.isEmpty() ? QByteArray() : fingerprint(path, &whole);
    if (!whole) {
        DBM_LOG << "ERR:" << "the live database could not be read; nothing is put back now" << path;
        return false;
    }
    if (QFileInfo::exists(path) && (digest.isEmpty() || live == digest)) {
        DBM_LOG << "INFO:" << "the database set aside by the installation is in place";
        return true;
    }
    if (!QFileInfo::exists(aside)) {
        // Nothing left to put back: what stands under the live name (or the backups, when nothing does) is all
        // there is.
        DBM_LOG << "ERR:" << "nothing set aside at" << aside;
        return true;
    }
    // Whatever stands under the live name is not the user's database (an empty one made while it was aside):
    // it is kept under a dated name rather than deleted, and the set-aside file takes its place. It holds the rows
    // written since the last backup, which the open after this start backs up.
    noteBackupDue();
    if (pairExists(path)) {
        const QString older = datedNameFor();
        if (!movePair(path, older)) {
            DBM_LOG << "ERR:" << "mv" << path << older;
            return false;
        }
    }
    const bool moved = movePair(aside, path);
    syncTimes(3);
    DBM_LOG << (moved ? "INFO:" : "ERR:") << "mv" << aside << path;
    return moved;
}

void DbManage::putBackNewerSetAsideCopy()
{
    DbConnection::Locker locker(&DbConnection::lock());
    DbConnection::closeEveryThread();
    const QString path = databasePath();
    const QString aside = setAsidePath();
    if (!QFileInfo(aside).isFile())
        return;
    // Only a copy that a known key reads and that holds rows can be the user's database.
    DbManage probe;
    if (probe.keyThatReads(aside, true).isEmpty()) {
        DBM_LOG << "INFO:" << "the set-aside copy is no readable database with rows; left where it is" << aside;
        return;
    }
    bool liveUnreadable = false;
    const bool liveSound = QFileInfo(path).isFile() && !probe.keyThatReads(path, true, &liveUnreadable).isEmpty();
    if (liveUnreadable) {
        DBM_LOG << "INFO:" << "the live database could not be read; both stay";
        return;
    }
    if (liveSound && QFileInfo(path).lastModified() >= QFileInfo(aside).lastModified()) {
        DBM_LOG << "INFO:" << "the live database is newer than the set-aside copy; both stay";
        return;
    }
    // The live file, when there is one, is kept under a dated set-aside name rather than deleted. The copy holds
    // rows no backup holds, which the open after this start backs up.
    noteBackupDue();
    if (pairExists(path)) {
        const QString older = datedNameFor();
        if (!movePair(path, older)) {
            DBM_LOG << "ERR:" << "mv" << path << older;
            return;
        }
    }
    const bool moved = movePair(aside, path);
    pruneDatedSetAsideCopies();
    syncTimes(3);
    DBM_LOG << (moved ? "INFO:" : "ERR:") << "the newer set-aside copy back: mv" << aside << path;
}

void DbManage::CreateAllTable()
{
    {
        SampleInfoAccess samples;
        samples.createTable();
    }
    {
        LogInfoAccess log;
        log.createTable();
    }
    // Made while there is room, so that a number handed out is kept when the medium is full by then.
    HandedNumbers::prepare();
}

void DbManage::commitExecToDb()
{
    {
        DbConnection::Locker locker(&DbConnection::lock());
        // No transaction is ever left open, so this has nothing to do and its outcome does not matter.
        if (m_db.isOpen())
            m_db.commit();
    }
    SystemBackup::GetInstance()->SysFileBackup(AppDataBaseBackup, 2);
}

bool DbManage::changePassword(QSqlDatabase &db, QString newKey)
{
    DbConnection::Locker locker(&DbConnection::lock());
    // An empty key would store the database unencrypted.
    if (!db.isOpen() || newKey.isEmpty())
        return false;
    if (m_db.isOpen() && m_db.connectionName() != db.connectionName()) {
        DBM_LOG << "ERR:" << "another connection is open";
        return false;
    }
    sqlite3 *handle = db.driver()->handle().value<sqlite3 *>();
    if (!handle)
        return false;

    const bool isAppDatabase = QFileInfo(db.databaseName()) == QFileInfo(databasePath());
    // Noted before the re-key: if the power fails once the re-key has committed, the ring still holds the key
    // the database is under, whatever the settings say.
    if (isAppDatabase && !DbKeyRing::beginChange(newKey)) {
        DBM_LOG << "ERR:" << "key ring";
        return false;
    }
    // A connection still open under the old key would be refused from now on; they all reopen under the new one.
    DbConnection::closeEveryThread(db.driver());
    const int rc = CipherDb::rekey(handle, newKey.toUtf8());
    if (rc != SQLITE_OK) {
        DBM_LOG << "ERR:" << "rekey" << rc << sqlite3_errstr(rc);
        if (isAppDatabase)
            DbKeyRing::abandonChange();
        return false;
    }
    // The re-key is on storage before anything refers to the new key.
    Syncer::sync();
    db.setPassword(newKey);
    DbConnection::setDatabaseFile(db.databaseName(), newKey);
    // Only now: a key stored before the re-key committed would leave a database no key opens.
    SystemConfig::GetInstance()->setDbKey(newKey);
    if (isAppDatabase) {
        m_key = newKey;
        DbKeyRing::settle(newKey);
        // The backup numbered 1 is still under the old key: a fresh one under the new key replaces it at once.
        SystemBackup::GetInstance()->SysFileBackup(AppDataBaseBackup, 2);
    }
    return true;
}

bool DbManage::exportLiveDatabase(const QString &base, const QString &relative)
{
    const bool copied = copyLiveDatabase(base, relative);
    Syncer::sync();
    return copied;
}

bool DbManage::copyLiveDatabase(const QString &base, const QString &relative)
{
    // No statement may run on the live file while it is read, and nothing in the program leaves a transaction
    // open, so the copy is a committed state. The old copy is replaced only by a complete new one.
    DbConnection::Locker locker(&DbConnection::lock());
    return CheckedFile::copyNew(databasePath(), base, relative, QStringLiteral("AppDatabase.db"))
           == CheckedFile::Refusal::None;
}

bool DbManage::replaceLiveDatabase(const QString &candidate)
{
    DbConnection::Locker locker(&DbConnection::lock());
    if (!numbersKeptBeforeRowsGo("DbManage: the import"))
        return false;
    // No connection may stay on the old file: each thread opens the new one at its next use.
    DbConnection::closeEveryThread();
    const QString path = databasePath();
    if (QFileInfo::exists(journalOf(path)) && !FileOps::remove(journalOf(path))) {
        qCWarning(lcDatastore) << "DbManage: the old database's journal cannot be removed; database not replaced";
        return false;
    }
    // No backup holds the candidate's content: until the reopen has made one, a start makes it.
    if (!noteBackupDue()) {
        qCWarning(lcDatastore) << "DbManage: the backup record cannot be written; database not replaced";
        return false;
    }
    QFile::setPermissions(candidate, OwnerOnly);
    const bool renamed = FileOps::rename(candidate, path);
    Syncer::sync();
    if (!renamed)
        qCWarning(lcDatastore) << "DbManage: the new database file could not be put in place";
    return renamed;
}
