#include "UsbDataTransfer.h"

#include "core/SignatureVerify.h"
#include "core/SystemConfig.h"
#include "datastore/DbManage.h"
#include "datastore/ZSQLiteCipherDriver.h"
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
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

const char SystemLog[] = "/var/log/messages";

// Where the stick's database waits while it is tested: in the app dir, so that it can be renamed over the live file.
QString importCopy() { return DbManage::importCopyPath(); }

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

// A file of the instrument into base/relative on the stick, through the stick's checked writer.
bool copyInto(const QString &file, const QString &base, const QString &relative)
{
    return CheckedFile::copyNew(file, base, relative, QFileInfo(file).fileName()) == CheckedFile::Refusal::None;
}

// The largest file the import may take: every copy it makes (the copy tested beside the live database, which then
// becomes it, and the backup that follows the import) must fit into what the app dir has free, less a reserve for
// the database's own growth, the settings and the debug log; never more than MaxDatabaseBytes. -1 when the free
// space is unknown.
qint64 importBound()
{
    FileSystemStats stats;
    if (!FileSystemStats::query(Paths::appDir(), stats))
        return -1;
    const qint64 room = qint64(stats.blocksAvailable * stats.blockSize) - UsbDataTransfer::AppDirReserveBytes;
    return qMin(room / UsbDataTransfer::ImportCopies, UsbDataTransfer::MaxDatabaseBytes);
}

// The longest value a column of the imported tables may hold, in characters (bytes for a blob): the keys and ids
// are short texts, every other column a number, a date, a time or a short text. No row the instrument writes comes
// near; a longer value would only stall the screens that show it.
int columnBound(const QString &column)
{
    static const QStringList ids = {QStringLiteral("Key"), QStringLiteral("SampleId"), QStringLiteral("SBTId"),
                                    QStringLiteral("PIEId"), QStringLiteral("PatientId"), QStringLiteral("ID")};
    return ids.contains(column, Qt::CaseInsensitive) ? UsbDataTransfer::MaxIdChars : UsbDataTransfer::MaxTextChars;
}

// Whether every value of the sample and operation-log tables of the copy lies within its column's bound; the
// first one that does not is named in a debug line.
bool rowsWithinBounds(const QString &path)
{
    const QString name = QStringLiteral("vetpcr-import-bounds");
    bool within = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver, name);
        db.setDatabaseName(path);
        db.setPassword(SystemConfig::GetInstance()->getDbKey());
        within = db.open();
        if (!within)
            qCDebug(lcSettings) << "database import refused: the copy cannot be opened for its bounds";
        for (const QString &table : {QStringLiteral("SampleInfoTable"), QStringLiteral("LogInfoTable")}) {
            if (!within)
                break;
            if (!db.tables().contains(table))
                continue;
            QStringList checks;
            const QSqlRecord columns = db.record(table);
            for (int i = 0; i < columns.count(); ++i) {
                const QString column = columns.fieldName(i);
                checks << QStringLiteral("max(length(\"%1\")) > %2").arg(column).arg(columnBound(column));
            }
            if (checks.isEmpty())
                continue;
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT %1 FROM \"%2\"").arg(checks.join(QLatin1Char(',')), table))
                || !query.next()) {
                qCDebug(lcSettings) << "database import refused: the rows of" << table << "cannot be read";
                within = false;
                break;
            }
            for (int i = 0; i < columns.count(); ++i) {
                if (query.value(i).toInt() != 0) {
                    qCDebug(lcSettings).noquote()
                        << QStringLiteral("database import refused: a row of %1 holds a %2 longer than %3")
                               .arg(table, columns.fieldName(i))
                               .arg(columnBound(columns.fieldName(i)));
                    within = false;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return within;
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
    const QString copy = importCopy();
    refusal = source.copyTo(copy);
    if (refusal != CheckedFile::Refusal::None) {
        qCDebug(lcSettings).noquote() << "database import refused: the stick's file could not be copied from" << stickFile
                           << CheckedFile::describe(refusal);
        FileOps::remove(copy);
        return false;
    }
    if (!passesOpeningTest(copy)) {
        qCDebug(lcSettings) << "database import refused: the stick's file is not a sound database with samples under the device key";
        FileOps::remove(copy);
        return false;
    }
    if (!rowsWithinBounds(copy)) {
        FileOps::remove(copy);
        return false;
    }
    if (!DbManage::replaceLiveDatabase(copy)) {
        qCDebug(lcSettings) << "database import refused: the tested copy could not replace the live database";
        FileOps::remove(copy);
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
