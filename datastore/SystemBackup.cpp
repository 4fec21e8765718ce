/*
 * Copies the database and the settings file into their backup folders and brings the settings back
 * from a reference copy. SysFileBackup picks the file by type and the action by mode, and
 * BackUpWork does the rotating copies, checks, checksums and folder searches. Database backups run
 * under the database lock, while the settings functions take no lock here. The reference copy
 * carries the SHA-1 of the settings in its file name, which a restore compares with the copy's
 * content before it replaces anything.
 */
#include "SystemBackup.h"

#include "BackUpWork.h"
#include "DbConnection.h"

#include "core/SystemConfig.h"
#include "core/UserNotice.h"
#include "datastore/Logging.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#define BACKUP_LOG qCDebug(lcDatastore) << __FUNCTION__ << __LINE__

namespace {
const QString ReadonlyConfigMark = QStringLiteral("SystemReadonlyConfig");

void syncTimes(int times)
{
    for (int i = 0; i < times; ++i)
        Syncer::sync();
}
} // namespace

QMutex SystemBackup::s_instanceLock;
SystemBackup *SystemBackup::m_pInstance = nullptr;

SystemBackup *SystemBackup::GetInstance()
{
    // Held over both the test and the creation, so two threads making the first call get the same
    // object.
    QMutexLocker l(&s_instanceLock);
    if (!m_pInstance)
        m_pInstance = new SystemBackup;
    return m_pInstance;
}

SystemBackup::SystemBackup() : m_work(new BackUpWork)
{
    for (const QString &dir : {databaseBackupDir(), settingsBackupDir()}) {
        if (!QFileInfo(dir).isDir())
            QDir().mkpath(dir);
    }
}

SystemBackup::~SystemBackup() { delete m_work; }

QString SystemBackup::databasePath() { return Paths::app(QStringLiteral("AppDatabase.db")); }
QString SystemBackup::databaseBackupDir() { return Paths::app(QStringLiteral("dbBackUp")); }
QString SystemBackup::settingsBackupDir() { return Paths::app(QStringLiteral("BackupFiles")); }

void SystemBackup::SysFileBackup(SystemBackupType type, int mode)
{
    BACKUP_LOG << "ERR_INFO:" << int(type) << mode;
    if (type == AppDataBaseBackup) {
        BACKUP_LOG << "AppDataBaseBackup";
        appDbBackupBackupFunc(mode);
    } else if (type == SysConfigFileBackup) {
        BACKUP_LOG << "SysConfigFileBackup";
        SysConfigFileBackupBackupFunc(mode);
    }
}

void SystemBackup::appDbBackupBackupFunc(int mode)
{
    // Every mode reads or writes the live database file: no statement may run on it meanwhile, and whoever asks
    // for a copy has committed (nothing in the program leaves a transaction open).
    DbConnection::Locker locker(&DbConnection::lock());
    const QString db = databasePath();
    const QString folder = databaseBackupDir();
    switch (mode) {
    case 1: {
        // The time to the second is part of the name, so break copies collect side by side; only
        // another one within the same second replaces the first.
        const QString stamp = Clock::instance()->now().toString(QStringLiteral("yyyyMMddhhmmss"));
        const QString target = QDir(folder).filePath(QStringLiteral("AppDatabase") + stamp + QStringLiteral(".BREAK"));
        if (!FileOps::copyReplacing(db, target, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            BACKUP_LOG << "ERR:" << "cp" << db << target;
        syncTimes(3);
        break;
    }
    case 2:
        backUpDatabase();
        break;
    case 5: {
        // Only code 4 is answered with a new backup, made at once under the same lock; 3 and 6 are
        // just logged, and other codes end without a message.
        const int result = m_work->fileCheckRecover(db, folder);
        if (result == 3)
            BACKUP_LOG << "ERR:" << "Log_APP_DB_FILE_Err";
        else if (result == 6)
            BACKUP_LOG << "ERR:" << "database differs from its backup, which could not be put back";
        else if (result == 4)
            m_work->fileBackup(db, folder, QStringLiteral("db"), 10);
        break;
    }
    // Listed so that this mode does not fall into the warning for unknown ones.
    case 7:
        break;
    default:
        qCWarning(lcDatastore) << "Unknown backup type:" << mode;
        break;
    }
}

bool SystemBackup::backUpDatabase()
{
    // Mode 2 of appDbBackupBackupFunc calls this with the lock already held, so the lock has to
    // let its holder take it again; a direct caller takes it here for the first time.
    DbConnection::Locker locker(&DbConnection::lock());
    return m_work->fileBackup(databasePath(), databaseBackupDir(), QStringLiteral("db"), 10);
}

void SystemBackup::SysConfigFileBackupBackupFunc(int mode)
{
    const QString settings = SystemConfig::settingsPath();
    const QString folder = settingsBackupDir();
    switch (mode) {
    case 2:
        m_work->fileBackup(settings, folder, QStringLiteral("ini"), 1);
        break;
    case 3:
        readonlyConfigBackup();
        break;
    case 4:
        readonlyConfigRestore();
        break;
    case 5: {
        const int result = m_work->fileCheckRecover(settings, folder);
        if (result == 2)
            BACKUP_LOG << "ERR:" << "Log_SystemConfigReCover";
        else if (result == 3)
            BACKUP_LOG << "ERR:" << "Log_SystemConfigErr";
        else if (result == 6)
            BACKUP_LOG << "ERR:" << "settings differ from their backup, which could not be put back";
        else if (result == 4)
            m_work->fileBackup(settings, folder, QStringLiteral("ini"), 1);
        break;
    }
    default:
        break;
    }
}

void SystemBackup::readonlyConfigBackup()
{
    const QString settings = SystemConfig::settingsPath();
    const QString folder = settingsBackupDir();
    syncTimes(3);
    // The checksum is taken from the settings file, not from the copy, so a copy that came out
    // different fails the comparison in readonlyConfigRestore.
    const QString sha1 = QString::fromLatin1(m_work->getFlieSha1sum(settings));
    const QString copyName = QStringLiteral("SystemReadonlyConfig_%1.ini").arg(sha1);
    const bool copied = FileOps::copyReplacing(settings, QDir(folder).filePath(copyName));
    syncTimes(3);
    if (!copied) {
        // The older reference copies are all that is left to restore from: keep them.
        BACKUP_LOG << "ERR:" << "cp" << settings << copyName;
        return;
    }
    // Reached only after the new copy is written and synced, so older ones go when a newer one
    // stands in their place. The search finds the new copy too, hence the skip by name; unchanged
    // settings give the same name again.
    QStringList files;
    isFileExist(folder, ReadonlyConfigMark, files, false);
    for (const QString &name : std::as_const(files)) {
        if (name == copyName)
            continue;
        QFile::remove(QDir(folder).filePath(name));
        Syncer::sync();
    }
}

void SystemBackup::readonlyConfigRestore()
{
    const QString settings = SystemConfig::settingsPath();
    const QString folder = settingsBackupDir();
    QStringList files;
    QString copyPath;
    QString expected;
    // With true as the last argument the entries are used as paths directly, whereas
    // readonlyConfigBackup passes false and joins the folder to each name itself.
    if (isFileExist(folder, ReadonlyConfigMark, files, true)) {
        copyPath = files.first();
        // SystemReadonlyConfig_ab12.ini is cut at the first dot to SystemReadonlyConfig_ab12 and
        // split at the underscore, so field 1 is ab12. A name without an underscore gives an empty
        // text from value(1) instead of an index out of range.
        const QStringList fields = QFileInfo(copyPath).fileName().section(QLatin1Char('.'), 0, 0).split(QLatin1Char('_'));
        expected = fields.value(1);
    }
    BACKUP_LOG << "ERR_INFO:" << copyPath << expected;

    QString actual;
    if (!copyPath.isEmpty()) {
        actual = QString::fromLatin1(m_work->getFlieSha1sum(copyPath));
        BACKUP_LOG << "ERR_INFO:" << actual << expected;
    }
    // A missing copy and one whose content no longer matches its name both end here, before the
    // settings file is touched.
    if (copyPath.isEmpty() || actual != expected) {
        BACKUP_LOG << "ERR:" << "readonly config damaged";
        UserNotice::show(QCoreApplication::translate("QObject", "系统配置只读文件损坏，请联系厂家！"));
        return;
    }
    // Copied in under a temporary name and renamed over the settings file, so a failed copy leaves the old one.
    syncTimes(2);
    if (!FileOps::copyReplacing(copyPath, settings))
        BACKUP_LOG << "ERR:" << "cp" << copyPath << settings;
    syncTimes(3);
}

bool SystemBackup::isFileExist(QString dir, QString file, QStringList &files, bool ishaveDir)
{
    return m_work->isFileExist(dir, file, files, ishaveDir);
}

bool SystemBackup::fileIsSame(QString first, QString second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    // Different lengths settle the answer without reading; with equal lengths the chunks below
    // cover the same offsets in both files, and two empty files count as the same.
    if (a.size() != b.size())
        return false;
    const qint64 chunk = 64 * 1024;
    while (!a.atEnd()) {
        const QByteArray x = a.read(chunk);
        const QByteArray y = b.read(chunk);
        if (x != y)
            return false;
        if (x.isEmpty())
            break;
    }
    return true;
}
