#include "DbManage.h"

#include "DbConnection.h"
#include "LogInfoAccess.h"
#include "SampleInfoAccess.h"
#include "SystemBackup.h"
#include "ZSQLiteCipherDriver.h"
#include "cipher/CipherDb.h"

#include "core/SystemConfig.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#define DBM_LOG qDebug() << __FUNCTION__ << __LINE__

namespace {

QString databasePath() { return QStringLiteral("%1/AppDatabase.db").arg(Paths::appDir()); }
QString setAsidePath() { return QStringLiteral("%1/AppDatabase_backup.db").arg(Paths::appDir()); }
QString backupDir() { return Paths::app(QStringLiteral("dbBackUp")); }

// SQLite's rollback journal of a database file. It belongs to that file's content alone: replayed onto any
// other content it would corrupt it.
QString journalOf(const QString &path) { return path + QStringLiteral("-journal"); }

QString databaseKey() { return SystemConfig::GetInstance()->getDbKey(); }

void syncTimes(int times)
{
    for (int i = 0; i < times; ++i)
        Syncer::sync();
}

// Moves a database file and, when there is one, its journal, so that the pair stays together.
bool movePair(const QString &from, const QString &to)
{
    if (QFileInfo::exists(from) && !QFile::rename(from, to))
        return false;
    if (QFileInfo::exists(journalOf(from)) && !QFile::rename(journalOf(from), journalOf(to)))
        return false;
    return true;
}

bool pairExists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo::exists(journalOf(path));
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

    const QString defaultName = QString::fromLatin1(QSqlDatabase::defaultConnection);
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(defaultName))
        QSqlDatabase::removeDatabase(defaultName);
    m_db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver, defaultName);

    const QString path = databasePath();
    const QString key = databaseKey();

    if (isDBCorrupted(m_db, path)) {
        qWarning() << "数据库损坏";
        if (DBCheckRecover(path, backupDir()) == 1)
            qDebug() << "恢复成功";
    }

    int result = 2;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int opened = openOrCreateDb(m_db, path, key);
        if (opened == -2 || opened == -1) {
            qDebug() << "数据库打开或新建失败,请重试！";
            result = -1;
            continue;
        }
        if (opened == 0) {
            setAside(path);
            result = 0;
            continue;
        }
        // The key itself is never written after these texts.
        if (opened == 1)
            qDebug() << "数据库新建成功，密码：";
        qDebug() << "数据库打开成功，密码：";
        if (result == 2)
            break;
    }

    // Every thread opens this file under this key at its next use, and the row counters of the old file count
    // nothing any more.
    DbConnection::setDatabaseFile(path, key);
    SampleInfoAccess::resetRowCount();
    LogInfoAccess::resetRowCount();
    return result;
}

bool DbManage::isDBCorrupted(QSqlDatabase &db, QString path)
{
    DbConnection::Locker locker(&DbConnection::lock());
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qWarning() << "Database file does not exist:" << path;
        return true;
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "Database file is not readable:" << path;
            return true;
        }
    }
    db.setDatabaseName(path);
    db.setPassword(databaseKey());
    if (!db.open()) {
        qWarning() << "Failed to open database for structure check:" << db.lastError().text();
        return true;
    }

    bool corrupted = false;
    {
        const QString check = QStringLiteral("PRAGMA quick_check;");
        QSqlQuery query(db);
        if (query.exec(check)) {
            if (query.next()) {
                const QString answer = query.value(0).toString().toLower();
                if (answer != QLatin1String("ok")) {
                    qCritical() << "Database corrupted:" << answer;
                    corrupted = true;
                }
            }
        } else {
            // A wrong key or a file that is no database ends here.
            qCritical().noquote() << "PRAGMA 检查失败:"
                                  << "\n- 错误信息:" << query.lastError().text()
                                  << "\n- 数据库错误:" << db.lastError().text() << "\n- SQL:" << check;
            corrupted = true;
        }
    }
    if (!corrupted) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
            qWarning() << "Failed to access sqlite_master table:" << query.lastError().text();
            corrupted = true;
        }
    }
    if (!corrupted) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable"))) {
            qWarning() << "Failed to query SampleInfoTable" << query.lastError().text();
            corrupted = true;
        } else if (query.next()) {
            const int rows = query.value(0).toInt();
            qDebug() << "SampleInfoTable样本表的总行数：" << rows;
            if (rows < 1) {
                qWarning() << "SampleInfoTable内容为空，数据库是否损坏？";
                corrupted = true;
            }
        }
    }
    db.close();
    return corrupted;
}

int DbManage::DBCheckRecover(QString path, QString backupDir)
{
    DbConnection::Locker locker(&DbConnection::lock());
    Syncer::sync();
    if (!QFileInfo(backupDir).isDir()) {
        DBM_LOG << "ERR_INFO:" << QStringLiteral("%1 backup dir not exists").arg(backupDir);
        return 5;
    }

    const QString base = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
    // Matched by hand rather than by a wildcard filter, so that the base name is never read as a pattern.
    QFileInfoList backups;
    const QFileInfoList all =
        QDir(backupDir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : all) {
        if (fi.fileName().startsWith(base, Qt::CaseInsensitive))
            backups << fi;
    }
    if (backups.isEmpty()) {
        DBM_LOG << "ERR_INFO:" << QStringLiteral("%1 backup file miss").arg(path);
        return 3;
    }

    for (const QFileInfo &fi : std::as_const(backups)) {
        DBM_LOG << "ERR_INFO:" << fi.filePath();
        const QString name = fi.baseName();
        if (name.isEmpty())
            continue;
        const QStringList fields = name.split(QLatin1Char('-'), Qt::KeepEmptyParts);
        bool isNumber = false;
        if (fields.size() != 4 || fields.at(3).toInt(&isNumber, 10) != 1 || !isNumber)
            continue;

        DBM_LOG << "INFO:" << "recover" << path << "form" << fi.filePath();
        // A journal left by the file being replaced would be rolled back into the backup at the next open and
        // corrupt it: it goes first, and nothing is replaced while it cannot.
        const QString journal = journalOf(path);
        if (QFileInfo::exists(journal) && !QFile::remove(journal)) {
            DBM_LOG << "ERR:" << "rm" << journal;
            return -1;
        }
        syncTimes(3);
        // Copied under a temporary name and renamed over the file: a failed copy leaves the old file in place.
        if (!FileOps::copyReplacing(fi.filePath(), path)) {
            DBM_LOG << "ERR:" << "cp" << fi.filePath() << path;
            return -1;
        }
        syncTimes(3);
        return 1;
    }
    return 2;
}

int DbManage::openOrCreateDb(QSqlDatabase &db, QString path, QString key)
{
    DbConnection::Locker locker(&DbConnection::lock());
    const QFileInfo file(path);
    const bool hadContent = file.exists() && file.size() >= 1;

    db.setDatabaseName(path);
    db.setPassword(key);
    if (!db.open())
        return hadContent ? -2 : -1;
    if (!hadContent)
        return 1;
    if (isDbDecrypted(db))
        return 2;
    db.close();
    return 0;
}

bool DbManage::isDbDecrypted(QSqlDatabase &db)
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(db);
    return query.exec(QStringLiteral("select name,sql from sqlite_master where type = 'table'"));
}

bool DbManage::setAside(const QString &path)
{
    const QString target = setAsidePath();
    // An older copy is kept under a dated name: the user was told it was saved.
    if (pairExists(target)) {
        const QString stamp = Clock::instance()->now().toString(QStringLiteral("yyyyMMddhhmmss"));
        QString older = QStringLiteral("%1/AppDatabase_backup_%2.db").arg(Paths::appDir(), stamp);
        for (int n = 2; pairExists(older); ++n)
            older = QStringLiteral("%1/AppDatabase_backup_%2_%3.db").arg(Paths::appDir(), stamp).arg(n);
        if (!movePair(target, older)) {
            DBM_LOG << "ERR:" << "mv" << target << older;
            return false;
        }
        DBM_LOG << "INFO:" << "mv" << target << older;
    }
    // Renamed rather than copied and deleted: the unreadable file exists under one of the two names at every
    // moment, and its journal (needed to read it consistently under its own key) goes with it.
    const bool moved = movePair(path, target);
    syncTimes(3);
    if (!moved) {
        DBM_LOG << "ERR:" << "mv" << path << target;
        return false;
    }
    DBM_LOG << "INFO:" << "mv" << path << target;
    return true;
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

    // A connection still open under the old key would be refused from now on; they all reopen under the new one.
    DbConnection::closeEveryThread(db.driver());
    const int rc = CipherDb::rekey(handle, newKey.toUtf8());
    if (rc != SQLITE_OK) {
        DBM_LOG << "ERR:" << "rekey" << rc << sqlite3_errstr(rc);
        return false;
    }
    db.setPassword(newKey);
    DbConnection::setDatabaseFile(db.databaseName(), newKey);
    // Only now: a key stored before the re-key committed would leave a database no key opens.
    SystemConfig::GetInstance()->setDbKey(newKey);
    return true;
}
