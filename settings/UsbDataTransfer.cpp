#include "UsbDataTransfer.h"

#include "core/SignatureVerify.h"
#include "datastore/DbManage.h"
#include "datastore/ZSQLiteCipherDriver.h"
#include "platform/CommandRunner.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

const char MountDir[] = "/run/media/udisk11110";
const char SystemLog[] = "/var/log/messages";

// Where the stick's database waits while it is tested: in the app dir, so that it can be renamed over the live file.
QString importCopy() { return Paths::app(QStringLiteral("AppDatabase.db.import")); }

// The test of a file that the database manager makes when it opens one, on a connection of its own.
bool passesOpeningTest(const QString &path)
{
    const QString name = QStringLiteral("vetpcr-import-check");
    bool sound = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver, name);
        DbManage manager;
        sound = !manager.isDBCorrupted(db, path);
    }
    QSqlDatabase::removeDatabase(name);
    return sound;
}

bool copyInto(const QString &file, const QString &folder)
{
    return FileOps::copyReplacing(file, QDir(folder).filePath(QFileInfo(file).fileName()));
}

} // namespace

namespace UsbDataTransfer {

QString mountDir() { return Paths::sys(QLatin1String(MountDir)); }
QString stickDatabase() { return QDir(mountDir()).filePath(QStringLiteral("AppDatabase.db")); }
QString stickScript() { return QDir(mountDir()).filePath(QStringLiteral("importData.sh")); }
QString stickScriptSignature() { return stickScript() + QStringLiteral(".sig"); }

bool importDatabase(const QString &stickFile)
{
    const QString copy = importCopy();
    if (!FileOps::copyReplacing(stickFile, copy)) {
        qDebug() << "database import refused: the stick's file could not be copied from" << stickFile;
        FileOps::remove(copy);
        return false;
    }
    if (!passesOpeningTest(copy)) {
        qDebug() << "database import refused: the stick's file is not a sound database with samples under the device key";
        FileOps::remove(copy);
        return false;
    }
    if (!DbManage::replaceLiveDatabase(copy)) {
        qDebug() << "database import refused: the tested copy could not replace the live database";
        FileOps::remove(copy);
        return false;
    }
    return true;
}

bool exportLogs(const QString &folder)
{
    bool ok = true;
    const QDir logs(Paths::app(QStringLiteral("debugLog")));
    for (const QFileInfo &file : logs.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!copyInto(file.absoluteFilePath(), folder)) {
            qDebug() << "log export: cannot copy" << file.absoluteFilePath() << "to" << folder;
            ok = false;
        }
    }
    Syncer::sync();
    const QString systemLog = Paths::sys(QLatin1String(SystemLog));
    if (!QFileInfo::exists(systemLog)) {
        qDebug() << "log export: no system log at" << systemLog << "; skipped";
    } else if (!copyInto(systemLog, folder)) {
        qDebug() << "log export: cannot copy" << systemLog << "to" << folder;
        ok = false;
    }
    Syncer::sync();
    return ok;
}

ScriptResult runStickScript(const QString &script)
{
    QFile source(script);
    if (!source.open(QIODevice::ReadOnly)) {
        qDebug() << "stick script refused: cannot read" << script;
        return ScriptResult::Refused;
    }
    const QByteArray bytes = source.read(MaxScriptBytes + 1);
    if (bytes.size() > MaxScriptBytes) {
        qDebug() << "stick script refused: larger than" << MaxScriptBytes << "bytes";
        return ScriptResult::Refused;
    }
    QFile signatureFile(script + QStringLiteral(".sig"));
    if (!signatureFile.open(QIODevice::ReadOnly)) {
        qDebug() << "stick script refused: no signature" << signatureFile.fileName();
        return ScriptResult::Refused;
    }
    const QByteArray signature = signatureFile.read(SignatureVerify::SignatureSize + 1);

    // Readable by the program's user alone, and removed with everything in it when this function ends.
    QTemporaryDir folder(Paths::app(QStringLiteral("stickScript-XXXXXX")));
    if (!folder.isValid()) {
        qDebug() << "stick script refused: no private folder in the app dir";
        return ScriptResult::Refused;
    }
    const QString copy = folder.filePath(QStringLiteral("importData.sh"));
    if (!FileOps::writeReplacing(copy, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qDebug() << "stick script refused: cannot copy it to" << copy;
        return ScriptResult::Refused;
    }
    QString why;
    if (!SignatureVerify::verifyFile(copy, signature, SignatureVerify::makerKeyFile(), &why)) {
        qDebug() << "stick script refused:" << why;
        return ScriptResult::Refused;
    }

    const CommandRunner::Result result = CommandRunner::instance()->run(QStringLiteral("sh"), {copy}, -1);
    Syncer::sync();
    if (result.exitCode != 0) {
        qDebug() << "stick script ended with status" << result.exitCode;
        return ScriptResult::Failed;
    }
    return ScriptResult::Done;
}

} // namespace UsbDataTransfer
