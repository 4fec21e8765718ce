// The older upgrade flow: the stick's loose files staged and verified, each offered by a question and installed by
// fixed steps with least waits, on a worker thread.

#include "LooseFileUpgrade.h"

#include "PackageInstaller.h"
#include "Partitions.h"
#include "PolledCommand.h"
#include "UnpackRoom.h"
#include "UpgradePackage.h"
#include "core/SystemConfig.h"
#include "platform/CheckedFile.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/FileOps.h"
#include "platform/FileSystemStats.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "platform/UsbStick.h"
#include "upgrade/Logging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstring>

#include <limits>

#include <sys/stat.h>

namespace {
// The screen's texts: the translations know them under the screen that shows them (marked for lupdate there).
QString trText(const char *source) { return QCoreApplication::translate("DeviceInfoWidget", source); }

const char StagingFolder[] = "update/staged";

const char McuImage1[] = "mcu_update.bin";
const char McuImage2[] = "mcu_update2.bin";
const char SystemArchive[] = "VN_UPDATE.OTA";
const char AppFile[] = "Ambrel";
const char RootfsArchive[] = "rootfs-emmc.tar.bz2";
const char TimingFile[] = "time1.bin";
const char DeviceTree[] = "imx6ul-14x14-evk-emmc-c-7-1024x600.dtb";

// The candidates, in the order they are staged and offered, with their questions.
struct Item
{
    const char *file;
    const char *question;
};
const Item Items[] = {
    {McuImage1, QT_TRANSLATE_NOOP("DeviceInfoWidget", "是否进行主MCU升级？")},
    {McuImage2, QT_TRANSLATE_NOOP("DeviceInfoWidget", "是否进行次MCU升级？")},
    {SystemArchive, QT_TRANSLATE_NOOP("DeviceInfoWidget", "是否进行系统升级？")},
    {AppFile, QT_TRANSLATE_NOOP("DeviceInfoWidget", "是否进行APP升级？")},
    {RootfsArchive, QT_TRANSLATE_NOOP("DeviceInfoWidget", "是否进行文件系统升级？")},
    {TimingFile, QT_TRANSLATE_NOOP("DeviceInfoWidget", "是否进行时序文件升级？")},
    {DeviceTree, QT_TRANSLATE_NOOP("DeviceInfoWidget", "是否进行设备树升级？")},
};
constexpr int ItemCount = int(sizeof(Items) / sizeof(Items[0]));
constexpr int MainImageItem = 0;
constexpr int SecondImageItem = 1;

bool isControllerImage(int item) { return item == MainImageItem || item == SecondImageItem; }

QString boot(const QString &name = QString())
{
    const QString mount = Paths::resolve(QLatin1String(Partitions::BootMount));
    return name.isEmpty() ? mount : mount + QLatin1Char('/') + name;
}
QString root(const QString &name = QString())
{
    const QString mount = Paths::resolve(QLatin1String(Partitions::RootMount));
    return name.isEmpty() ? mount : mount + QLatin1Char('/') + name;
}

void wait(int seconds) { Clock::instance()->sleepMs(qint64(seconds) * 1000); }

void runNow(const QString &program, const QStringList &args)
{
    const CommandRunner::Result result = CommandRunner::instance()->run(program, args);
    qCDebug(lcUpgrade) << program << args << "exit code:" << result.exitCode;
}

// A command of a step that runs in the background: started, given at least its wait, then polled until it ends.
// Its exit code.
int runAtLeast(const QString &program, const QStringList &args, int seconds)
{
    return PolledCommand::run(program, args, seconds * 1000);
}

QString roomText() { return trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "儀器儲存空間不足，無法升級！")); }

// What an unpack that failed says: the room when the file system it wrote to has less than least bytes left,
// else the failed check.
QString unpackFailedText(const QString &onto, quint64 least)
{
    quint64 available = 0;
    quint64 blockSize = 0;
    if (UnpackRoom::freeSpace(onto, &available, &blockSize) && available < least)
        return roomText();
    return trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "檢查未通過，壓縮文件錯誤！"));
}

// The room of the file system holding path that an unpack may take: its free space less what must stay free;
// unbounded when the free space is unknown.
quint64 roomOn(const QString &path, quint64 reserve, quint64 *blockSize)
{
    quint64 available = 0;
    if (!UnpackRoom::freeSpace(path, &available, blockSize)) {
        *blockSize = 1;
        qCDebug(lcUpgrade) << "free space unknown:" << path;
        return std::numeric_limits<quint64>::max();
    }
    return available > reserve ? available - reserve : 0;
}

// The inodes of the file system holding path that an unpack may make: its free ones less the app dir's reserve of
// them; unbounded where the file system counts none or cannot be asked.
quint64 inodeRoomOn(const QString &path)
{
    quint64 free = 0;
    if (!UnpackRoom::freeInodes(path, &free))
        return std::numeric_limits<quint64>::max();
    return free > UnpackRoom::AppDirReserveInodes ? free - UnpackRoom::AppDirReserveInodes : 0;
}

bool lexists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isLink(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What an unpack of these members into folder would make that is not there now: each member and each folder its
// name implies, the deepest first, so that files go before the folders that hold them. A name with a ".." part is
// left out (tar does not unpack it).
QStringList freshPaths(const QString &folder, const QList<QByteArray> &names)
{
    QSet<QString> seen;
    QList<QPair<int, QString>> fresh;
    for (const QByteArray &name : names) {
        const QList<QByteArray> parts = name.split('/');
        if (parts.contains(".."))
            continue;
        QString path;
        int depth = 0;
        for (const QByteArray &part : parts) {
            if (part.isEmpty() || part == ".")
                continue;
            path += QLatin1Char('/') + QFile::decodeName(part);
            ++depth;
            if (seen.contains(path))
                continue;
            seen.insert(path);
            if (!lexists(folder + path))
                fresh.append({depth, folder + path});
        }
    }
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const QPair<int, QString> &a, const QPair<int, QString> &b) { return a.first > b.first; });
    QStringList out;
    for (const auto &entry : std::as_const(fresh))
        out << entry.second;
    return out;
}

// Removes what an unpack that failed made of the paths that were not there before it (freshPaths()), so that a tree
// cut short does not keep the partition full; what was there before stays as the unpack left it. Nothing is removed
// through a link the unpack made. What could not be removed is logged, and so are members whose names were not known.
void removeUnpacked(const QString &folder, const QStringList &fresh, bool namesComplete)
{
    int removed = 0;
    QStringList left;
    for (const QString &path : fresh) {
        if (!lexists(path))
            continue;
        bool throughLink = false;
        for (QString up = QFileInfo(path).path(); up.size() > folder.size(); up = QFileInfo(up).path()) {
            if (isLink(up)) {
                throughLink = true;
                break;
            }
        }
        if (!throughLink) {
            const bool folderHere = !isLink(path) && QFileInfo(path).isDir();
            if (folderHere ? QDir().rmdir(path) : FileOps::remove(path))
                ++removed;
        }
        if (lexists(path))
            left << path;
    }
    qCDebug(lcUpgrade) << "unpack cut short:" << removed << "files and folders it made removed from" << folder;
    if (!left.isEmpty())
        qCWarning(lcUpgrade) << "unpack cut short:" << left.size() << "files and folders it made could not be removed,"
                             << "among them" << left.mid(0, 10);
    if (!namesComplete)
        qCWarning(lcUpgrade) << "unpack cut short: tar did not list every member; what it made of the others stays in"
                             << folder;
}

// A name as GNU tar prints it in its escape quoting, back in its own bytes: a backslash before one of "abfnrtv" or
// a backslash, or before three octal digits, stands for the byte it names.
QByteArray unquoted(const QByteArray &line)
{
    QByteArray name;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c != '\\' || i + 1 == line.size()) {
            name += c;
            continue;
        }
        const char e = line.at(++i);
        if (e >= '0' && e <= '7') {
            int value = 0;
            int digits = 0;
            for (; digits < 3 && i < line.size() && line.at(i) >= '0' && line.at(i) <= '7'; ++digits, ++i)
                value = value * 8 + (line.at(i) - '0');
            --i;
            name += char(value);
            continue;
        }
        static const char from[] = "abfnrtv";
        static const char to[] = "\a\b\f\n\r\t\v";
        const char *at = std::strchr(from, e);
        name += at && e ? to[at - from] : e;
    }
    return name;
}

// What the listings of an archive may hold in all: its names as the count read them (tar's quoting takes at most
// four bytes for one of a name).
constexpr quint64 NameBudget = quint64(16) << 20;
// What tar's listing may print beyond the names the count read, each byte of them quoted in four and a line's end
// for each: were tar to list a name the count did not read, the listing would still end within this.
constexpr quint64 ListingMargin = quint64(64) << 10;

// The names an unpack of the compressed tar archive makes, as tar itself lists them ("tar -tjf"), for what
// removeUnpacked() may take back. The listing is read up to its own bound, what the count's names (nameBytes) take
// quoted and a margin: a listing that passes it is stopped there, and its whole lines are the names. complete is
// false when tar could not list the archive to its end, when the listing passed its bound, or when the names would
// pass the budget and were not listed at all.
QList<QByteArray> tarListing(const QString &archive, quint64 nameBytes, bool *complete)
{
    *complete = false;
    if (nameBytes > NameBudget) {
        qCDebug(lcUpgrade) << "not listed:" << archive << "names" << nameBytes << "bytes";
        return {};
    }
    const qint64 bound = qint64(4 * nameBytes + ListingMargin);
    const CommandRunner::Result listed = CommandRunner::instance()->runBounded(
        QStringLiteral("tar"), {QStringLiteral("--quoting-style=escape"), QStringLiteral("-tjf"), archive}, bound, -1);
    QByteArray output = listed.output;
    if (listed.outputCut) {
        output.truncate(output.lastIndexOf('\n') + 1);
        qCWarning(lcUpgrade) << "tar's listing of" << archive << "passed its bound of" << bound
                             << "bytes and was stopped there";
    }
    QList<QByteArray> names;
    for (const QByteArray &line : output.split('\n'))
        if (!line.isEmpty())
            names << unquoted(line);
    *complete = listed.exitCode == 0 && !listed.outputCut;
    qCDebug(lcUpgrade) << "tar lists" << names.size() << "names in" << archive << "exit code:" << listed.exitCode;
    return names;
}

// The root partition holds the app dir: a root file system unpacked onto it must leave the app dir's reserve free.
const quint64 RootReserve = quint64(FileSystemStats::AppDirReserveBytes);
// What an unpack that failed onto the boot partition must have left for the failure not to count as one of room.
const quint64 BootLeast = quint64(1) << 20;

void mountPartition(const char *device, const char *type, const QString &mountPoint)
{
    runNow(QStringLiteral("mkdir"), {QStringLiteral("-p"), mountPoint});
    const bool isRoot = QLatin1String(device) == QLatin1String(Partitions::RootDevice);
    runNow(QStringLiteral("mount"), {QStringLiteral("-t"), QLatin1String(type), Paths::resolve(QLatin1String(device)),
                                     isRoot ? mountPoint + QLatin1Char('/') : mountPoint});
}

// rmdir leaves a folder that still holds anything, such as a partition that did not come off.
void removeMountPoint(const QString &mountPoint) { runNow(QStringLiteral("rmdir"), {mountPoint}); }

// The partition off its mount point, the mount point removed once empty, and everything flushed.
void release(const QString &mountPoint)
{
    runNow(QStringLiteral("umount"), {mountPoint + QLatin1Char('/')});
    removeMountPoint(mountPoint);
    Syncer::sync();
}

// The device's own script, run to its end.
void deviceScript() { PolledCommand::run(QStringLiteral("bash"), {Paths::app(QStringLiteral("config/fileproce.sh"))}, 0); }
} // namespace

LooseFileUpgrade::LooseFileUpgrade(QObject *parent) : QObject(parent) {}

LooseFileUpgrade::~LooseFileUpgrade()
{
    if (m_worker) {
        Clock::instance()->join(m_worker);
        delete m_worker;
    }
}

QString LooseFileUpgrade::stagingFolder() { return Paths::app(QLatin1String(StagingFolder)); }

QString LooseFileUpgrade::staged(const QString &name) { return stagingFolder() + QLatin1Char('/') + name; }

bool LooseFileUpgrade::start()
{
    if (isRunning())
        return false;
    m_plan.clear();
    m_asked = -1;
    m_state = State::Staging;
    runOnWorker([this] { stageStick(); });
    return true;
}

void LooseFileUpgrade::answer(bool yes)
{
    if (m_state != State::Asking)
        return;
    const int item = m_asked;
    m_asked = -1;
    m_state = State::Installing;
    if (yes) {
        emit itemAccepted();
        if (!isControllerImage(item)) {
            runOnWorker([this, item] { install(item); });
            return;
        }
        // The controller's image is read before the emit returns; the sending is the screen's.
        barWithShow(item == MainImageItem ? 5 : 6);
    }
    next();
}

void LooseFileUpgrade::runOnWorker(const std::function<void()> &work)
{
    if (m_worker) {
        Clock::instance()->join(m_worker);
        delete m_worker;
    }
    m_worker = QThread::create(work);
    m_worker->setObjectName(QStringLiteral("looseFileUpgradeThread"));
    // Queued: the flow goes on in its own thread once the work has ended.
    connect(m_worker, &QThread::finished, this, &LooseFileUpgrade::workDone, Qt::QueuedConnection);
    Clock::instance()->startThread(m_worker);
}

void LooseFileUpgrade::workDone()
{
    if (!m_worker)
        return;
    Clock::instance()->join(m_worker);
    delete m_worker;
    m_worker = nullptr;
    next();
}

void LooseFileUpgrade::next()
{
    if (m_inNext) {
        m_nextAgain = true;
        return;
    }
    m_inNext = true;
    do {
        m_nextAgain = false;
        while (!m_plan.isEmpty() && m_plan.first().item < 0)
            emit notice(m_plan.takeFirst().notice);
        if (m_plan.isEmpty()) {
            finish();
            break;
        }
        m_asked = m_plan.takeFirst().item;
        m_state = State::Asking;
        // An answer given while the question is shown either asked for the next entry (m_nextAgain) or started
        // the item's work, which comes back here once it has ended.
        emit question(trText(Items[m_asked].question));
    } while (m_nextAgain);
    m_inNext = false;
}

void LooseFileUpgrade::finish()
{
    // Everything offered has been installed or declined, and a controller image is held in memory.
    if (!FileOps::removeTree(stagingFolder()))
        qCWarning(lcUpgrade) << "staging folder cannot be removed" << stagingFolder();
    m_state = State::Idle;
    emit finished();
}

void LooseFileUpgrade::stageStick()
{
    const QString folder = UsbStick::mountDir();
    if (!QFileInfo(folder).isDir()) {
        m_plan.append({trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "未检测到USB!")), -1});
        return;
    }
    // Leftovers of an earlier visit must not stand in for files the stick no longer holds.
    if (!FileOps::removeTree(stagingFolder()))
        qCWarning(lcUpgrade) << "staging folder cannot be removed" << stagingFolder();
    bool offered[ItemCount] = {};
    for (int i = 0; i < ItemCount; ++i) {
        const QString file = folder + QLatin1Char('/') + QLatin1String(Items[i].file);
        // A link is seen as itself, even one that leads nowhere.
        const bool present = QFileInfo::exists(file) || QFileInfo(file).isSymLink();
        offered[i] = present && !stageSigned(file).isEmpty();
        if (present && !offered[i] && isControllerImage(i))
            // The user put it there to be flashed: a refused image is said so, never passed over in silence.
            m_plan.append({trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "MCU固件文件錯誤！")), -1});
    }
    // One controller at a time: the second's image is offered only when the main one's is not.
    if (offered[MainImageItem])
        offered[SecondImageItem] = false;
    for (int i = 0; i < ItemCount; ++i)
        if (offered[i])
            m_plan.append({QString(), i});
}

QString LooseFileUpgrade::stageSigned(const QString &stickFile)
{
    const QFileInfo source(stickFile);
    // A link could name any file of the instrument, and a FIFO or a device would never end the copy.
    if (source.isSymLink() || !source.isFile())
        return QString();
    const QString target = staged(source.fileName());
    // Before anything is copied: the copy must leave the app dir's reserve free, as every unpack does.
    if (!UpgradePackage::fitsAppDir(source.size(), target)) {
        qCDebug(lcUpgrade) << "not staged, too large for the app dir:" << stickFile;
        return QString();
    }
    QDir().mkpath(stagingFolder());
    // Opened without following a link or waiting on a FIFO (the name may have changed since it was looked at), and
    // refused when it grows past the size that was checked.
    CheckedFile::Source file;
    CheckedFile::Refusal refusal = file.open(stickFile, source.size());
    if (refusal == CheckedFile::Refusal::None)
        refusal = file.copyTo(target, source.permissions());
    if (refusal != CheckedFile::Refusal::None) {
        qCDebug(lcUpgrade) << "not staged, copy failed:" << stickFile << CheckedFile::describe(refusal);
        FileOps::remove(target);
        return QString();
    }
    qint64 payload = 0;
    QString why;
    if (!UpgradePackage::verify(target, &payload, &why)) {
        qCDebug(lcUpgrade) << "not offered, signature refused:" << stickFile << why;
        FileOps::remove(target);
        return QString();
    }
    QFile cut(target);
    if (!cut.resize(payload)) {
        qCDebug(lcUpgrade) << "not staged, signature not cut off:" << target;
        FileOps::remove(target);
        return QString();
    }
    Syncer::sync();
    return target;
}

void LooseFileUpgrade::install(int item)
{
    m_failure.clear();
    const QString file = QLatin1String(Items[item].file);
    // An unpack that did not fit or did not end well ends the item as failed: its notice, and no reboot.
    const auto failed = [this] {
        if (m_failure.isEmpty())
            return false;
        m_plan.prepend({m_failure, -1});
        return true;
    };
    if (file == QLatin1String(SystemArchive)) {
        barWithShow(0);
        if (failed())
            return;
        barWithShow(1);
        if (failed())
            return;
        if (QFileInfo::exists(boot(QStringLiteral("zImage-emmc"))))
            barWithShow(2);
        if (QFileInfo::exists(boot(QLatin1String(RootfsArchive))))
            barWithShow(3);
        if (failed())
            return;
        barWithShow(8);
        return;
    }
    const int step = file == QLatin1String(AppFile)         ? 4
                     : file == QLatin1String(RootfsArchive) ? 10
                     : file == QLatin1String(TimingFile)    ? 11
                                                            : 9;
    barWithShow(step);
    if (failed())
        return;
    barWithShow(8);
}

bool LooseFileUpgrade::systemArchiveFits()
{
    // The archive and what it unpacks to on the boot partition, and the root file system inside it on the root
    // partition, each counted from their headers before anything is copied or unpacked.
    const QString archive = staged(QLatin1String(SystemArchive));
    quint64 bootBlock = 1;
    quint64 rootBlock = 1;
    const quint64 bootRoom = roomOn(boot(), 0, &bootBlock);
    const quint64 rootRoom = roomOn(Paths::appDir(), RootReserve, &rootBlock);
    const quint64 archiveSize = quint64(QFileInfo(archive).size());
    const quint64 treeRoom = bootRoom > archiveSize ? bootRoom - archiveSize : 0;
    const quint64 limit = UnpackRoom::saturatingAdd(treeRoom, rootRoom);
    const quint64 bootInodes = inodeRoomOn(boot());
    const quint64 rootInodes = inodeRoomOn(Paths::appDir());
    UnpackRoom::Tree tree;
    m_rootNameBytes = std::numeric_limits<quint64>::max();
    if (archiveSize > bootRoom
        || !UnpackRoom::ofCompressedFile(archive, qMax(bootBlock, rootBlock), limit, &tree, QByteArray(RootfsArchive),
                                         UnpackRoom::saturatingAdd(bootInodes, rootInodes))
        || tree.passedLimit || tree.bytes > treeRoom || tree.nestedBytes > rootRoom || tree.inodes > bootInodes
        || tree.nestedInodes > rootInodes) {
        qCDebug(lcUpgrade) << "VN_UPDATE.OTA does not fit:" << archiveSize << "bytes," << tree.bytes << "unpacked, its"
                           << "root file system" << tree.nestedBytes << "bytes in" << tree.nestedInodes << "inodes"
                           << "; room" << bootRoom << "on the boot partition," << rootRoom << "bytes and" << rootInodes
                           << "inodes on the root partition" << tree.unreadable;
        return false;
    }
    m_rootNameBytes = tree.nestedNameBytes;
    return true;
}

bool LooseFileUpgrade::rootFileSystemFits(const QString &archive, quint64 *nameBytes)
{
    quint64 block = 1;
    const quint64 room = roomOn(Paths::appDir(), RootReserve, &block);
    const quint64 inodes = inodeRoomOn(Paths::appDir());
    UnpackRoom::Tree tree;
    if (!UnpackRoom::ofCompressedFile(archive, block, room, &tree, QByteArray(), inodes) || tree.passedLimit
        || tree.bytes > room || tree.inodes > inodes) {
        qCDebug(lcUpgrade) << "root file system does not fit:" << archive << tree.bytes << "bytes in" << tree.inodes
                           << "inodes unpacked, room" << room << "bytes and" << inodes << "inodes" << tree.unreadable;
        return false;
    }
    *nameBytes = tree.nameBytes;
    return true;
}

void LooseFileUpgrade::barWithShow(int step)
{
    switch (step) {
    case 0:
        emit progressStarted(11, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "拷贝文件到系统中去")));
        mountPartition(Partitions::BootDevice, "vfat", boot());
        if (!systemArchiveFits()) {
            release(boot());
            m_failure = roomText();
            break;
        }
        runAtLeast(QStringLiteral("cp"), {staged(QLatin1String(SystemArchive)), boot()}, 11);
        Syncer::sync();
        break;
    case 1:
        emit progressStarted(540, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "解压缩文件VN_UPDATE.OTA")));
        if (runAtLeast(QStringLiteral("tar"),
                       {QStringLiteral("-jxvf"), boot(QLatin1String(SystemArchive)), QStringLiteral("-C"), boot()}, 540)
            != 0) {
            // A kernel image cut short must never be moved over the installed one: what the unpack left goes.
            m_failure = unpackFailedText(boot(), BootLeast);
            runNow(QStringLiteral("rm"), {QStringLiteral("-f"), boot(QStringLiteral("zImage-emmc")),
                                          boot(QLatin1String(RootfsArchive)), boot(QLatin1String(SystemArchive))});
            release(boot());
            break;
        }
        Syncer::sync();
        break;
    case 2:
        emit progressStarted(3, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升级内核")));
        runNow(QStringLiteral("mv"), {boot(QStringLiteral("zImage-emmc")), boot(QStringLiteral("zImage"))});
        runNow(QStringLiteral("rm"), {boot(QLatin1String(SystemArchive))});
        wait(3);
        Syncer::sync();
        break;
    case 3:
        emit progressStarted(500, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升级文件系统")));
        mountPartition(Partitions::RootDevice, "ext3", root());
        {
            bool complete = true;
            const QStringList fresh =
                freshPaths(root(), tarListing(boot(QLatin1String(RootfsArchive)), m_rootNameBytes, &complete));
            if (runAtLeast(QStringLiteral("tar"),
                           {QStringLiteral("-jxvf"), boot(QLatin1String(RootfsArchive)), QStringLiteral("-C"),
                            root() + QLatin1Char('/')},
                           500)
                != 0) {
                m_failure = unpackFailedText(Paths::appDir(), RootReserve);
                removeUnpacked(root(), fresh, complete);
            }
        }
        runNow(QStringLiteral("rm"), {boot(QLatin1String(RootfsArchive))});
        runNow(QStringLiteral("umount"), {boot() + QLatin1Char('/')});
        runNow(QStringLiteral("umount"), {root()});
        removeMountPoint(boot());
        removeMountPoint(root());
        Syncer::sync();
        break;
    case 4:
        emit progressStarted(10, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升级APP")));
        mountPartition(Partitions::RootDevice, "ext3", root());
        PackageInstaller::replaceProgram(staged(QLatin1String(AppFile)), root(), 0);
        deviceScript();
        wait(10);
        release(root());
        break;
    case 5:
    case 6: {
        const int mcu = step == 5 ? 1 : 2;
        emit progressStarted(100, mcu == 1 ? trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升级MCU"))
                                           : trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升级次MCU")));
        emit controllerImageReady(mcu, staged(QLatin1String(mcu == 1 ? McuImage1 : McuImage2)));
        break;
    }
    case 8:
        emit progressStarted(3, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升级完成,准备重启")));
        SystemConfig::GetInstance()->setShutdownFlag(0);
        wait(3);
        runNow(QStringLiteral("reboot"), {});
        break;
    case 9:
        emit progressStarted(10, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升级设备树")));
        mountPartition(Partitions::BootDevice, "vfat", boot());
        runAtLeast(QStringLiteral("cp"), {staged(QLatin1String(DeviceTree)), boot()}, 10);
        release(boot());
        break;
    case 10: {
        emit progressStarted(610, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升级文件系统")));
        quint64 nameBytes = 0;
        if (!rootFileSystemFits(staged(QLatin1String(RootfsArchive)), &nameBytes)) {
            m_failure = roomText();
            break;
        }
        mountPartition(Partitions::RootDevice, "ext3", root());
        bool complete = true;
        const QStringList fresh =
            freshPaths(root(), tarListing(staged(QLatin1String(RootfsArchive)), nameBytes, &complete));
        // The script runs while the unpack goes on; the step ends once both have.
        const std::shared_ptr<StartedProcess> unpack = CommandRunner::instance()->start(
            QStringLiteral("tar"), {QStringLiteral("-jxvf"), staged(QLatin1String(RootfsArchive)), QStringLiteral("-C"),
                                    root() + QLatin1Char('/')});
        deviceScript();
        if (PolledCommand::waitForEnd(*unpack, QStringLiteral("tar"), 610 * 1000) != 0) {
            m_failure = unpackFailedText(Paths::appDir(), RootReserve);
            removeUnpacked(root(), fresh, complete);
        }
        release(root());
        break;
    }
    case 11:
        emit progressStarted(10, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升级时序文件")));
        mountPartition(Partitions::RootDevice, "ext3", root());
        runNow(QStringLiteral("cp"), {staged(QLatin1String(TimingFile)), root(QStringLiteral("app/timeSeqFile/"))});
        wait(10);
        release(root());
        break;
    default:
        break;
    }
}
