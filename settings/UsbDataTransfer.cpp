#include "UsbDataTransfer.h"

#include "core/SignatureVerify.h"
#include "core/SystemConfig.h"
#include "datastore/DatabaseImport.h"
#include "datastore/DbManage.h"
#include "datastore/cipher/CipherCodec.h"
#include "platform/CheckedFile.h"
#include "platform/CommandRunner.h"
#include "platform/FileOps.h"
#include "platform/FileSystemStats.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "platform/WallStopwatch.h"
#include "platform/UsbStick.h"
#include "settings/Logging.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const char SystemLog[] = "/var/log/messages";

// A file of the instrument into base/relative on the stick, through the stick's checked writer.
bool copyInto(const QString &file, const QString &base, const QString &relative)
{
    return CheckedFile::copyNew(file, base, relative, QFileInfo(file).fileName()) == CheckedFile::Refusal::None;
}

// The largest file the import may take, and the largest database it builds: the copy of the stick's file and the
// database built beside it, and then that database and the backup that follows the import, must each fit into
// what the app dir has free, less a reserve for the database's own growth, the settings and the debug log; never
// more than MaxDatabaseBytes. -1 when the free space is unknown.
qint64 importBound()
{
    FileSystemStats stats;
    if (!FileSystemStats::query(Paths::appDir(), stats))
        return -1;
    const qint64 room = qint64(stats.blocksAvailable * stats.blockSize) - UsbDataTransfer::AppDirReserveBytes;
    return qMin(room / UsbDataTransfer::ImportCopies, UsbDataTransfer::MaxDatabaseBytes);
}

// Whether the file starts as a database under the device key: page 1 decodes to the database header, and the
// file is a whole number of pages. Looked at before anything is copied.
bool hasDatabaseHeader(const CheckedFile::Source &file)
{
    CipherCodec codec(CipherCodec::deriveKey(SystemConfig::GetInstance()->getDbKey().toUtf8()));
    const QByteArray first = file.head(32);
    if (first.size() < 32)
        return false;
    const int pageSize = codec.pageSizeOfRawHeader(reinterpret_cast<const uint8_t *>(first.constData()));
    if (pageSize == 0 || file.size() % pageSize != 0)
        return false;
    QByteArray page = file.head(pageSize);
    if (page.size() != pageSize)
        return false;
    QByteArray plain(pageSize, Qt::Uninitialized);
    return codec.decodePage1(reinterpret_cast<const uint8_t *>(page.constData()),
                             reinterpret_cast<uint8_t *>(plain.data()), pageSize);
}

} // namespace

namespace UsbDataTransfer {

QString mountDir() { return UsbStick::mountDir(); }
QString stickDatabase() { return QDir(mountDir()).filePath(QStringLiteral("AppDatabase.db")); }
QString stickScript() { return QDir(mountDir()).filePath(QStringLiteral("importData.sh")); }

bool importDatabase(const QString &stickFile)
{
    const qint64 bound = importBound();
    if (bound <= 0) {
        qCDebug(lcSettings) << "database import refused: no room in the app dir for its copies (free space less"
                 << AppDirReserveBytes << "bytes)";
        return false;
    }
    CheckedFile::Source source;
    CheckedFile::Refusal refusal = source.open(stickFile, bound);
    if (refusal != CheckedFile::Refusal::None) {
        qCDebug(lcSettings).noquote() << "database import refused:" << stickFile << CheckedFile::describe(refusal)
                           << QStringLiteral("(bound %1 bytes)").arg(bound);
        return false;
    }
    if (!hasDatabaseHeader(source)) {
        qCDebug(lcSettings) << "database import refused: the stick's file does not start as a database under the device key";
        return false;
    }
    // The stick's file is read from a copy of its own, which the stick cannot change while it is read.
    const QString copy = DbManage::importCopyPath();
    refusal = source.copyTo(copy);
    if (refusal != CheckedFile::Refusal::None) {
        qCDebug(lcSettings).noquote() << "database import refused: the stick's file could not be copied from" << stickFile
                           << CheckedFile::describe(refusal);
        FileOps::remove(copy);
        return false;
    }
    // Only its rows are taken, into a database the program makes; the new file takes no more room than the copy
    // was allowed.
    const QString rows = DbManage::importBuildPath();
    FileOps::remove(rows);
    QString why;
    const bool built = DatabaseImport::rebuild(copy, rows, SystemConfig::GetInstance()->getDbKey(), bound, &why);
    FileOps::remove(copy);
    if (!built) {
        qCDebug(lcSettings).noquote() << "database import refused:" << why;
        return false;
    }
    if (!DbManage::replaceLiveDatabase(rows)) {
        qCDebug(lcSettings) << "database import refused: the new database could not replace the live one";
        FileOps::remove(rows);
        return false;
    }
    return true;
}

bool exportLogs(const QString &base, const QString &relative)
{
    bool ok = true;
    const QString folder = QDir::cleanPath(base + QLatin1Char('/') + relative);
    // Every plain file of the folder, the day's text files and the compressed parts alike; a link there would
    // carry whatever it leads to (the database, the settings) onto the stick.
    const QDir logs(Paths::app(QStringLiteral("debugLog")));
    for (const QString &name : CheckedFile::regularFiles(logs.path())) {
        if (!copyInto(logs.filePath(name), base, relative)) {
            qCDebug(lcSettings) << "log export: cannot copy" << logs.filePath(name) << "to" << folder;
            ok = false;
        }
    }
    Syncer::sync();
    const QString systemLog = Paths::sys(QLatin1String(SystemLog));
    if (!QFileInfo::exists(systemLog)) {
        qCDebug(lcSettings) << "log export: no system log at" << systemLog << "; skipped";
    } else if (!copyInto(systemLog, base, relative)) {
        qCDebug(lcSettings) << "log export: cannot copy" << systemLog << "to" << folder;
        ok = false;
    }
    Syncer::sync();
    return ok;
}

ScriptResult runStickScript(const QString &script)
{
    QByteArray bytes;
    CheckedFile::Source source;
    CheckedFile::Refusal refusal = source.open(script, MaxScriptBytes);
    if (refusal == CheckedFile::Refusal::None)
        refusal = source.readAll(&bytes);
    if (refusal != CheckedFile::Refusal::None) {
        qCDebug(lcSettings).noquote() << "stick script refused:" << script << CheckedFile::describe(refusal)
                           << QStringLiteral("(at most %1 bytes)").arg(MaxScriptBytes);
        return ScriptResult::Refused;
    }
    const QString signatureName = script + QStringLiteral(".sig");
    QByteArray signature;
    CheckedFile::Source signatureFile;
    refusal = signatureFile.open(signatureName, SignatureVerify::SignatureSize);
    if (refusal == CheckedFile::Refusal::None)
        refusal = signatureFile.readAll(&signature);
    if (refusal != CheckedFile::Refusal::None) {
        qCDebug(lcSettings).noquote() << "stick script refused: the signature" << signatureName << CheckedFile::describe(refusal);
        return ScriptResult::Refused;
    }

    // Readable by the program's user alone, and removed with everything in it when this function ends.
    QTemporaryDir folder(Paths::app(QStringLiteral("stickScript-XXXXXX")));
    if (!folder.isValid()) {
        qCDebug(lcSettings) << "stick script refused: no private folder in the app dir";
        return ScriptResult::Refused;
    }
    const QString copy = folder.filePath(QStringLiteral("importData.sh"));
    if (!FileOps::writeReplacing(copy, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCDebug(lcSettings) << "stick script refused: cannot copy it to" << copy;
        return ScriptResult::Refused;
    }
    QString why;
    if (!SignatureVerify::verifyFile(copy, signature, SignatureVerify::makerKeyFile(), &why)) {
        qCDebug(lcSettings) << "stick script refused:" << why;
        return ScriptResult::Refused;
    }

    const WallStopwatch took;
    const CommandRunner::Result result = CommandRunner::instance()->run(QStringLiteral("sh"), {copy}, -1);
    qCDebug(lcSettings) << "stick script ran for" << took.elapsedMs() << "ms";
    Syncer::sync();
    if (result.exitCode != 0) {
        qCDebug(lcSettings) << "stick script ended with status" << result.exitCode;
        return ScriptResult::Failed;
    }
    return ScriptResult::Done;
}

} // namespace UsbDataTransfer
