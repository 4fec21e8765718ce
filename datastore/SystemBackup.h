#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class BackUpWork;

// What is backed up.
enum SystemBackupType {
    AppDataBaseBackup = 0,   // the application database, into the database backup folder
    SysConfigFileBackup = 1, // the settings file, into the settings backup folder
};

// The backup service of the process: rotating backups of the database (after every commit) and of the settings
// file, their check and recovery, a one-off "break" copy of the database and a read-only reference copy of the
// settings file. Everything runs synchronously in the caller's thread.
class SystemBackup : public QObject
{
    Q_OBJECT
public:
    // The single instance; the first call makes it and its two backup folders.
    static SystemBackup *GetInstance();

    // type 0 (database): 1 break copy, 2 rotation, 5 check and recover, 7 nothing.
    // type 1 (settings file): 2 rotation, 3 reference copy, 4 reference restore, 5 check and recover.
    // The program itself asks only for the database's rotation (after each commit, DbManage); the check and recover
    // (5) runs nowhere in it: the database's restore at an open is DbManage::DBCheckRecover.
    void SysFileBackup(SystemBackupType type, int mode);
    // The database's rotation (type 0, mode 2): a fresh backup numbered 1. True when it was written.
    bool backUpDatabase();

    bool isFileExist(QString dir, QString file, QStringList &files, bool ishaveDir);
    // True when both files can be read and hold the same bytes.
    bool fileIsSame(QString first, QString second);

    static QString databasePath();       // "/app/AppDatabase.db"
    static QString databaseBackupDir();  // "/app/dbBackUp"
    static QString settingsBackupDir();  // "/app/BackupFiles"

Q_SIGNALS:
    void sendBackUpWork(int, QVariant = QVariant());

private:
    SystemBackup();
    ~SystemBackup() override;

    void appDbBackupBackupFunc(int mode);
    void SysConfigFileBackupBackupFunc(int mode);
    void readonlyConfigBackup();
    void readonlyConfigRestore();

    friend class TestAccess;
    static QMutex s_instanceLock;
    static SystemBackup *m_pInstance;
    BackUpWork *m_work;
};
