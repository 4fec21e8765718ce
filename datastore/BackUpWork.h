#pragma once

#include <QByteArray>
#include <QFileInfoList>
#include <QObject>
#include <QString>
#include <QStringList>

// One backup kept by a rotation, in the order the folder was scanned.
struct __tempFileInfo_t
{
    QString baseName;
    QString path;
};

// Dated, numbered copies of a file in a backup folder. A backup is named
// "<base>-<sha1>-<yyyyMMddhhmmss>-<number>[.<type>]": the source's base name, the SHA-1 of the content copied, the
// moment the rotation began and its position, the newest being the only one numbered 1. The database manager's
// recovery relies on that last rule: it restores the first backup numbered 1 it finds.
class BackUpWork : public QObject
{
    Q_OBJECT
public:
    explicit BackUpWork(QObject *parent = nullptr);

    // Parses a backup's base name; false when it is not "<base>-<sha1>-<stamp>-<number>".
    static bool splitBackupName(const QString &baseName, QStringList *fields);

public Q_SLOTS:
    // Stores a fresh copy of filename in backupPath as number 1, after deleting malformed backups, backups older
    // than one month and the oldest ones beyond backupNum in all. Whatever step a power cut hits, the folder holds
    // at most backupNum backups and a complete one numbered 1; the next rotation numbers them all afresh. True when
    // the fresh copy was written and took the number 1.
    bool fileBackup(QString filename, QString backupPath, QString fileType, int backupNum = 1);

    // Compares filename with its backup numbered 1 and puts that backup back when the two differ and the backup
    // still matches the SHA-1 in its name. 0 same, 2 restored, 3 backup damaged, 4 no backup, 5 no file, 6 the
    // backup could not be put back (its copy failed, a failed flush included; the file stays as it was). Reached
    // only through SystemBackup::SysFileBackup() with mode 5, which nothing in the program asks for.
    int fileCheckRecover(QString filename, QString backupPath);

    // SHA-1 of the whole file as 40 lower-case hex digits; a file that cannot be read counts as empty. *whole (when
    // given) tells whether every byte was read: a digest of what a refused read left out says nothing of the file.
    QByteArray getFlieSha1sum(QString filename, bool *whole = nullptr);

    // Fills files with the readable files of dir, in name order, whose names contain file; true when any.
    bool isFileExist(QString dir, QString file, QStringList &files, bool ishaveDir);

private:
    // The files of folder whose names start with base (letter case ignored), hidden ones left out, sorted by
    // name without regard to case.
    static QFileInfoList listBackups(const QString &folder, const QString &base);
    static void syncThrice();
};
