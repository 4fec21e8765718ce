#include "BackUpWork.h"

#include "datastore/Logging.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Syncer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#define BACKUP_LOG qCDebug(lcDatastore) << __FUNCTION__ << __LINE__

namespace {
const QString StampFormat = QStringLiteral("yyyyMMddhhmmss");

QString backupFileName(const QStringList &firstThree, int number, const QString &fileType)
{
    QString name = firstThree.join(QLatin1Char('-')) + QLatin1Char('-') + QString::number(number);
    if (!fileType.isEmpty())
        name += QLatin1Char('.') + fileType;
    return name;
}

// Where a kept backup stands in age: by the number the earlier rotations gave it (which follows the order of the
// rotations even when the wall clock was set back), then by its stamp, newest first.
struct AgeKey
{
    bool hasNumber = false;
    int number = 0;
    QDateTime stamp;
    // When number and stamp agree (two backups numbered 1 of the same second, left by a rotation cut short): the
    // one written later is the newer.
    QDateTime written;
};

AgeKey ageOf(const __tempFileInfo_t &record)
{
    AgeKey key;
    QStringList fields;
    if (BackUpWork::splitBackupName(record.baseName, &fields)) {
        key.number = fields.at(3).toInt(&key.hasNumber);
        key.stamp = QDateTime::fromString(fields.at(2), StampFormat);
    }
    key.written = QFileInfo(record.path).lastModified();
    return key;
}

bool isNewer(const AgeKey &a, const AgeKey &b)
{
    if (a.hasNumber != b.hasNumber)
        return a.hasNumber;
    if (a.hasNumber && a.number != b.number)
        return a.number < b.number;
    if (a.stamp.isValid() != b.stamp.isValid())
        return a.stamp.isValid();
    if (a.stamp.isValid() && a.stamp != b.stamp)
        return a.stamp > b.stamp;
    return a.written > b.written;
}
} // namespace

BackUpWork::BackUpWork(QObject *parent) : QObject(parent) {}

bool BackUpWork::splitBackupName(const QString &baseName, QStringList *fields)
{
    const QStringList parts = baseName.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (fields)
        *fields = parts;
    return parts.size() == 4;
}

void BackUpWork::syncThrice()
{
    for (int i = 0; i < 3; ++i)
        Syncer::sync();
}

QFileInfoList BackUpWork::listBackups(const QString &folder, const QString &base)
{
    // Matched by hand rather than by a wildcard filter, so that a base name is never read as a pattern.
    const QFileInfoList all =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QFileInfoList out;
    for (const QFileInfo &fi : all) {
        if (fi.fileName().startsWith(base, Qt::CaseInsensitive))
            out << fi;
    }
    return out;
}

bool BackUpWork::fileBackup(QString filename, QString backupPath, QString fileType, int backupNum)
{
    BACKUP_LOG << "ERR_INFO:" << filename;

    const QDateTime now = Clock::instance()->now();
    const QString stamp = now.toString(StampFormat);
    const QDateTime expiry = now.addMonths(-1);

    syncThrice();
    if (!QFileInfo(backupPath).isDir())
        QDir().mkpath(backupPath);

    const QFileInfo source(filename);
    const QString base = source.baseName();
    const QFileInfoList listed = listBackups(backupPath, base);

    if (!source.exists()) {
        BACKUP_LOG << "ERR:" << "miss src" << filename;
        return false;
    }
    for (const QFileInfo &fi : listed)
        BACKUP_LOG << "ERR_INFO:" << fi.baseName();

    // Recovery takes the backup numbered 1, so a complete one must exist at every moment, a power cut included.
    // The new copy is written and flushed under a hidden name (never listed as a backup) before anything is
    // deleted or renamed: a copy that fails (a full medium) must not have cost a backup. Then the folder is brought
    // down to the count less one (malformed, expired and the oldest backups go), the kept backups but the newest
    // take their new numbers, the new copy takes the number 1, and only then does the former number 1 give it up.
    // So at every moment the folder holds at most the count of backups, and the only number two of them can share
    // is 1 (the new copy and the one it replaces, told apart by stamp and time of writing) until the last rename.
    QList<__tempFileInfo_t> kept;
    QStringList afterwards;
    for (const QFileInfo &fi : listed) {
        const QString name = fi.baseName();
        if (name.isEmpty())
            continue;
        QStringList fields;
        if (!splitBackupName(name, &fields)) {
            BACKUP_LOG << "ERR_INFO:" << "rm" << fi.filePath();
            afterwards << fi.filePath();
            continue;
        }
        const QDateTime made = QDateTime::fromString(fields.at(2), StampFormat);
        if (made.isValid() && made < expiry) {
            BACKUP_LOG << "ERR_INFO:" << "删除过期备份" << fi.filePath();
            afterwards << fi.filePath();
            continue;
        }
        kept.append({name, fi.filePath()});
    }

    // The new copy takes number 1; the kept backups follow it by age as 2, 3, ... up to the caller's count, and
    // the older ones go.
    std::stable_sort(kept.begin(), kept.end(), [](const __tempFileInfo_t &a, const __tempFileInfo_t &b) {
        return isNewer(ageOf(a), ageOf(b));
    });
    // The current number 1 stays until the new copy has its number, even when the count keeps no older backup.
    const QString formerFirst = kept.isEmpty() ? QString() : kept.first().path;
    const int keep = qMax(0, backupNum - 1);
    while (kept.size() > keep) {
        BACKUP_LOG << "ERR_INFO:" << "rm" << kept.last().path;
        afterwards << kept.last().path;
        kept.removeLast();
    }

    const QDir folder(backupPath);
    const QString pendingName = QLatin1Char('.') + base + QStringLiteral(".new");
    for (const QString &left : folder.entryList({pendingName + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        FileOps::remove(folder.filePath(left)); // an earlier rotation cut short
    const QString pending = folder.filePath(pendingName);
    // Whatever the source's mode: a backup holds all the rows (or the key) and is nobody else's to read.
    if (!FileOps::copyReplacing(filename, pending, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        BACKUP_LOG << "ERR:" << "cp" << filename << pending;
        FileOps::remove(pending);
        return false;
    }
    // The name carries the SHA-1 of what was actually copied, read whole.
    bool whole = false;
    const QString sha1 = QString::fromLatin1(getFlieSha1sum(pending, &whole));
    if (!whole) {
        BACKUP_LOG << "ERR:" << "the copy could not be read back" << pending;
        FileOps::remove(pending);
        return false;
    }
    const QString target = folder.filePath(backupFileName({base, sha1, stamp}, 1, fileType));
    // A backup of the same content from the same second already has that name: the new copy replaces it and it
    // neither moves nor goes.
    afterwards.removeAll(target);
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const __tempFileInfo_t &k) { return k.path == target; }),
               kept.end());

    // Down to the count less one before the new copy is listed; a backup numbered 1 that is to go (the former
    // newest, an expired one) waits for the new one.
    bool changed = false;
    QStringList goLast;
    for (const QString &path : std::as_const(afterwards)) {
        QStringList fields;
        if (path == formerFirst
            || (splitBackupName(QFileInfo(path).baseName(), &fields) && fields.at(3) == QLatin1String("1")))
            goLast << path;
        else
            changed = FileOps::remove(path) || changed;
    }
    // Oldest first, so that no rename lands on a name still waiting for its own rename; the newest kept backup
    // keeps its number 1 until the new copy has it.
    const auto renumber = [&](int i) {
        QStringList fields;
        splitBackupName(kept.at(i).baseName, &fields);
        const QString renumbered = folder.filePath(backupFileName(fields.mid(0, 3), i + 2, fileType));
        if (renumbered == kept.at(i).path)
            return false;
        if (!FileOps::rename(kept.at(i).path, renumbered))
            BACKUP_LOG << "ERR:" << "mv" << kept.at(i).path << renumbered;
        return true;
    };
    for (int i = int(kept.size()) - 1; i >= 1; --i)
        changed = renumber(i) || changed;
    if (changed)
        syncThrice();

    // The copy flushed its own content; the syncs after this rename make it durable before the former number 1
    // gives the number up.
    if (!FileOps::rename(pending, target)) {
        BACKUP_LOG << "ERR:" << "mv" << pending << target;
        FileOps::remove(pending);
        syncThrice();
        return false;
    }
    syncThrice();

    changed = !kept.isEmpty() && renumber(0);
    for (const QString &path : std::as_const(goLast))
        changed = FileOps::remove(path) || changed;
    if (changed)
        syncThrice();
    return true;
}

int BackUpWork::fileCheckRecover(QString filename, QString backupPath)
{
    if (!QFileInfo::exists(filename)) {
        BACKUP_LOG << "ERR_INFO:" << QStringLiteral("%1 src file miss").arg(filename);
        return 5;
    }
    syncThrice();
    if (!QFileInfo(backupPath).isDir())
        QDir().mkpath(backupPath);

    const QFileInfoList listed = listBackups(backupPath, QFileInfo(filename).baseName());
    if (listed.isEmpty()) {
        BACKUP_LOG << "ERR_INFO:" << QStringLiteral("%1 backup file miss").arg(filename);
        return 4;
    }

    int position = 0;
    for (const QFileInfo &fi : listed) {
        ++position;
        BACKUP_LOG << "ERR_INFO:" << fi.filePath();
        const QString name = fi.baseName();
        QStringList fields;
        if (name.isEmpty() || !splitBackupName(name, &fields))
            continue;
        bool ok = false;
        if (fields.at(3).toInt(&ok) != 1 || !ok)
            continue;

        const QByteArray fileSha = getFlieSha1sum(filename);
        const QByteArray backupSha = getFlieSha1sum(fi.filePath());
        const QByteArray nameSha = fields.at(1).toLatin1();
        BACKUP_LOG << "ERR_INFO:" << "getMd5" << fileSha << fi.filePath() << "getbackupMd5" << backupSha
                   << "fileMd5" << nameSha;
        if (fileSha == backupSha) {
            BACKUP_LOG << "ERR_INFO:" << filename + QStringLiteral(" and ") + fi.filePath() << "the same!";
            return 0;
        }
        if (backupSha != nameSha)
            return 3;

        BACKUP_LOG << "ERR_INFO:" << "recover" << filename << "form" << fi.filePath();
        // The backup goes in under a temporary name and replaces the file in one rename, so a copy that fails
        // half-way still leaves the old file.
        syncThrice();
        const bool restored = FileOps::copyReplacing(fi.filePath(), filename);
        if (!restored)
            BACKUP_LOG << "ERR:" << "cp" << fi.filePath() << filename;
        syncThrice();
        return restored ? 2 : 6;
    }
    BACKUP_LOG << "ERR_INFO:" << position << listed.size();
    BACKUP_LOG << "ERR_INFO:" << QStringLiteral("%1 backup file miss").arg(filename);
    return 4;
}

QByteArray BackUpWork::getFlieSha1sum(QString filename, bool *whole)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QFile f(filename);
    // Read in pieces: the database may be far larger than what the board can hold in memory at once.
    const bool read = f.open(QIODevice::ReadOnly) && hash.addData(&f) && f.atEnd();
    if (whole)
        *whole = read;
    return hash.result().toHex();
}

bool BackUpWork::isFileExist(QString dir, QString file, QStringList &files, bool ishaveDir)
{
    files.clear();
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : names) {
        if (!name.contains(file, Qt::CaseSensitive))
            continue;
        files << (ishaveDir ? QStringLiteral("%1/%2").arg(dir, name) : name);
    }
    return !files.isEmpty();
}
