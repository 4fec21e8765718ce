#pragma once

// What the data-safety tests and their soak share: the store started as start-up starts it, the rows it holds,
// damage done as a power cut or a failing flash would do it, and a power cut at a numbered step (every file
// operation and every sync counts as one step).

#include "core/SystemConfig.h"
#include "datastore/BackUpWork.h"
#include "datastore/DbConnection.h"
#include "datastore/DbManage.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "datastore/SystemBackup.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "TestAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace DataSafetyRig {

inline QString databasePath() { return Paths::app(QStringLiteral("AppDatabase.db")); }
inline QString backupDir() { return Paths::app(QStringLiteral("dbBackUp")); }

// Forgets every process-wide object of the store, as a new process would start without them.
inline void forgetTheStore()
{
    TestAccess::reset<DbConnection>();
    TestAccess::reset<SystemBackup>();
    TestAccess::reset<SystemConfig>();
}

// The store as start-up leaves it: settings read, database opened (tested, recovered or created), tables made.
inline std::unique_ptr<DbManage> startStore(int *openResult = nullptr)
{
    forgetTheStore();
    SystemConfig::GetInstance();
    auto dbm = std::make_unique<DbManage>();
    const int result = dbm->openDb();
    if (openResult)
        *openResult = result;
    if (dbm->isOpen())
        dbm->CreateAllTable();
    return dbm;
}

// A finished sample row with the given sample id, dated so that no daily cap is ever reached.
inline bool addRow(const QString &sampleId, int serial)
{
    SampleInfoModel m;
    m.m_date = QDate(2024, 1, 1).addDays(serial / 500);
    m.m_time = QTime(10, 0, 0);
    m.m_sampleId = sampleId;
    m.m_isDone = 1;
    m.m_ctValue = 23.5;
    SampleInfoAccess access;
    return access.addModel(&m);
}

// The sample ids of every row, sorted.
inline QStringList sampleIds()
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery q(DbConnection::forThisThread());
    QStringList out;
    if (q.exec(QStringLiteral("SELECT SampleId FROM SampleInfoTable")))
        while (q.next())
            out << q.value(0).toString();
    out.sort();
    return out;
}

// Overwrites the first page of a file, as a write torn by a power cut or a worn-out flash block leaves it.
inline void damagePageOne(const QString &path)
{
    QFile f(path);
    if (f.exists() && f.open(QIODevice::ReadWrite)) {
        QByteArray junk(1024, '\0');
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 131 + 7) & 0xff);
        f.write(junk);
    }
}

// The backups whose name carries the number 1 and whose content matches the SHA-1 in their name.
inline int completeNumberOnes()
{
    int found = 0;
    const QFileInfoList files = QDir(backupDir()).entryInfoList(QDir::Files);
    for (const QFileInfo &fi : files) {
        QStringList fields;
        if (BackUpWork::splitBackupName(fi.baseName(), &fields) && fields.at(3) == QLatin1String("1")
            && BackUpWork().getFlieSha1sum(fi.filePath()) == fields.at(1).toLatin1())
            ++found;
    }
    return found;
}

// The sample ids of the complete backup numbered 1, read under the key, sorted; empty when there is none.
inline QStringList numberOneSampleIds(const QString &key)
{
    QStringList out;
    for (const QFileInfo &fi : QDir(backupDir()).entryInfoList(QDir::Files)) {
        QStringList fields;
        if (!BackUpWork::splitBackupName(fi.baseName(), &fields) || fields.at(3) != QLatin1String("1")
            || BackUpWork().getFlieSha1sum(fi.filePath()) != fields.at(1).toLatin1())
            continue;
        {
            QSqlDatabase db = DbConnection::open(QStringLiteral("number-one"), fi.filePath(), key);
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT SampleId FROM SampleInfoTable")))
                while (q.next())
                    out << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("number-one"));
        break;
    }
    out.sort();
    return out;
}

// The files set aside as unreadable: "AppDatabase_backup.db" and its dated older copies.
inline QStringList setAsideFiles()
{
    return QDir(Paths::appDir()).entryList({QStringLiteral("AppDatabase_backup*.db")}, QDir::Files, QDir::Name);
}

// Counts every file operation and sync from now on, writes "S <n> <what>" on stdout before each, and kills the
// process with SIGKILL at step killAt (0: never), or, with failInstead, makes that file operation fail.
inline void cutPowerAtStep(long killAt, bool failInstead = false)
{
    static long steps = 0;
    static long target = 0;
    static bool fail = false;
    steps = 0;
    target = killAt;
    fail = failInstead;
    auto step = [](const char *what, const QString &path) {
        ++steps;
        char line[512];
        const int n = std::snprintf(line, sizeof line, "S %ld %s %s\n", steps, what,
                                    QFile::encodeName(QFileInfo(path).fileName()).constData());
        if (n > 0 && ::write(STDOUT_FILENO, line, size_t(qMin(n, int(sizeof line) - 1))) < 0)
            _exit(5);
        if (steps == target && !fail)
            ::kill(::getpid(), SIGKILL);
        return !(steps == target && fail);
    };
    TestAccess::setFileOpsHook([step](FileOps::Step s, const QString &path) {
        static const char *const names[] = {"copy", "write", "rename", "remove", "flush"};
        return step(names[int(s)], path);
    });
    TestAccess::setSyncHook([step] { step("sync", QString()); });
}

} // namespace DataSafetyRig
