// The installation of an upgrade package: the steps from the working area to the reboot.
//
// Every wait runs on the program's clock; long copies and unpacks are started and polled once a second. The partitions' mounts and the
// copies onto them, the root-file-system unpack, the package's script and the reboot go through the command seam
// as argument lists; what lies in the app dir is done in-process.

#include "PackageInstaller.h"
#include "InstallFiles.h"

#include "Kv93OtaInfo.h"
#include "PackageCheck.h"
#include "Partitions.h"
#include "PolledCommand.h"
#include "UnpackRoom.h"
#include "UpgradePackage.h"
#include "core/InstallJournal.h"
#include "core/SystemConfig.h"
#include "datastore/DbManage.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/FileOps.h"
#include "platform/FileSystemStats.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "core/CommandEventTypes.h"
#include "upgrade/Logging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QThread>
#include <functional>
#include <QFile>
#include <QFileInfo>

namespace {
// The screen's texts: the translations know them under the screen that shows them (marked for lupdate there).
QString trText(const char *source) { return QCoreApplication::translate("DeviceInfoWidget", source); }

const char WorkingFolder[] = "update/Backup";
const char WorkingRecord[] = "update/Backup/info_kv93.ini";
using Partitions::BootDevice;
using Partitions::BootMount;
using Partitions::RootDevice;
using Partitions::RootMount;

const int CheckEstimate = 77;
const int KernelEstimate = 26;
const int DeviceTreeEstimate = 15;
const int RootFsEstimate = 120;
const int AppEstimate = 20;
const int FinishEstimate = 8;

QString inPackage(const QString &name) { return UpgradePackage::packageFolder() + QLatin1Char('/') + name; }

void wait(int ms) { Clock::instance()->sleepMs(ms); }

void syncTimes(int times)
{
    for (int i = 0; i < times; ++i)
        Syncer::sync();
}

// Advances the install journal; false (logged) when it could not be written, and then nothing that the journal
// would have to announce may begin.
bool advanceJournal(const std::function<void(InstallJournal::State &)> &change)
{
    InstallJournal::State state;
    if (!InstallJournal::read(&state)) {
        qCDebug(lcUpgrade) << "install journal unreadable";
        return false;
    }
    change(state);
    if (!InstallJournal::write(state)) {
        qCDebug(lcUpgrade) << "install journal not written";
        return false;
    }
    return true;
}

// Whether the journal names the version of any component whose files are all in place.
bool journalNamesVersions()
{
    InstallJournal::State state;
    return InstallJournal::read(&state) && !state.versions.isEmpty();
}

// The component's files are about to be copied under their temporary names.
bool journalCopying(const QString &partition, const QList<QPair<QString, QString>> &files, const char *component,
                    const QString &version)
{
    return advanceJournal([&](InstallJournal::State &s) {
        s.step = InstallJournal::Step::Copying;
        s.partition = partition;
        s.files = files;
        s.component = QLatin1String(component);
        s.componentVersion = version;
    });
}

// The copies are flushed: from here a start after a cut completes the renames.
bool journalStaged()
{
    return advanceJournal([](InstallJournal::State &s) { s.step = InstallJournal::Step::Staged; });
}

// The component's files are all in place (installed is true) or none of them changed: its version joins the
// journal's when installed, and nothing is waiting under a temporary name any more.
bool journalSettled(bool installed)
{
    return advanceJournal([installed](InstallJournal::State &s) {
        if (installed && !s.component.isEmpty())
            s.versions.insert(s.component, s.componentVersion);
        s.step = InstallJournal::Step::SetAside;
        s.partition.clear();
        s.files.clear();
        s.component.clear();
        s.componentVersion.clear();
    });
}

// Renames each staged file over its installed name on a mounted partition, in order, then flushes; true when
// every rename succeeded.
bool swapStaged(const QList<QPair<QString, QString>> &files)
{
    bool all = true;
    for (const auto &f : files)
        all = PolledCommand::succeeds(QStringLiteral("mv"), {f.first, f.second}) && all;
    Syncer::sync();
    return all;
}

// Removes the temporary copies of a component that is not being installed.
void dropStaged(const QList<QPair<QString, QString>> &files)
{
    QStringList args{QStringLiteral("-f")};
    for (const auto &f : files)
        args << f.first;
    PolledCommand::succeeds(QStringLiteral("rm"), args);
    Syncer::sync();
}

QList<QPair<QString, QString>> kernelFiles(const QString &mount) { return InstallFiles::kernel(mount); }

QList<QPair<QString, QString>> programFiles(const QString &rootMount) { return InstallFiles::program(rootMount); }

// A copy into the app dir, done in-process; the target folder is made when missing.
bool copyInto(const QString &source, const QString &target, QFileDevice::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    return FileOps::copyReplacing(source, target, permissions);
}
} // namespace

PackageInstaller::PackageInstaller(QObject *parent) : QObject(parent) {}

PackageInstaller::~PackageInstaller()
{
    if (m_worker) {
        Clock::instance()->join(m_worker);
        delete m_worker;
    }
}

bool PackageInstaller::isRunning() const { return m_worker && !m_worker->isFinished(); }

bool PackageInstaller::start()
{
    if (isRunning())
        return false;
    if (m_worker) {
        Clock::instance()->join(m_worker);
        delete m_worker;
    }
    m_worker = QThread::create([this] { run(); });
    Clock::instance()->startThread(m_worker);
    return true;
}

int PackageInstaller::run()
{
    emit barShown();
    m_failure = Failure::None;

    // Nothing from the package is looked at, installed or run unless its signature passed.
    m_packageVerified = barWithShow1(0);
    bool failed = !m_packageVerified;
    int failures = 0;
    if (m_packageVerified) {
        bool moveFailed = false;
        failures = recogniseAndCheck(&moveFailed);
        failed = moveFailed;
    }

    emit barHalfway();
    wait(1000);
    emit barFull();
    wait(1000);
    emit progressStopped(trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "檢查壓縮文件完成")));

    if (!failed && m_anyAccepted) {
        // A version is recorded only once its component's own files are in place: a version recorded for files
        // that never arrived would keep the next package of that version out.
        if (m_ubootAccepted) {
            // The boot loader is checked and recorded, but nothing writes it: a wrong write leaves the board unable
            // to start.
            emit barShown();
            barWithShow1(7);
            journalCopying(QString(), {}, "UBOOT_VERSION", m_ubootVer);
            journalSettled(true);
            recordVersion(&Kv93OtaInfo::setUbootVer, m_ubootVer);
        }
        if (m_linuxAccepted) {
            emit barShown();
            const bool image = barWithShow1(2);
            const bool tree = barWithShow1(9);
            if (image && tree)
                recordVersion(&Kv93OtaInfo::setLinuxVer, m_linuxVer);
            else
                qCDebug(lcUpgrade) << "kernel not installed, LINUX_VERSION not recorded";
        }
        if (m_rootfsAccepted) {
            emit barShown();
            if (barWithShow1(3)) {
                recordVersion(&Kv93OtaInfo::setRootfsVer, m_rootfsVer);
            } else {
                // What was already replaced stays, recorded; nothing more is installed and nothing reboots.
                qCDebug(lcUpgrade) << "root file system not unpacked, ROOTFS_VERSION not recorded; installation ends";
                m_failure = Failure::Unpack;
            }
        }
        if (m_failure == Failure::None) {
            if (m_appAccepted) {
                emit barShown();
                if (barWithShow1(4))
                    recordVersion(&Kv93OtaInfo::setAppVer, m_appVer);
                else
                    qCDebug(lcUpgrade) << "application not installed, APPFS_VERSION not recorded";
            }
            if (m_timingAccepted)
                installTimingFile();
            emit barShown();
            barWithShow1(8);
        } else {
            endWithout(failureText());
        }
    } else {
        endWithout(failed || failures > 0 ? failureText()
                                          : trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "程式是最新版本！")));
    }

    m_packageVerified = false;
    emit finished(0);
    return 0;
}

QString PackageInstaller::failureText()
{
    if (m_failure == Failure::Unpack) {
        // An unpack that ran out of room says so, whatever tar made of it; what it unpacked goes, room and all.
        quint64 available = 0;
        quint64 blockSize = 0;
        if (UnpackRoom::freeSpace(Paths::appDir(), &available, &blockSize)
            && available < quint64(FileSystemStats::AppDirReserveBytes))
            m_failure = Failure::NoRoom;
        if (!FileOps::removeTree(UpgradePackage::unpackFolder()))
            qCDebug(lcUpgrade) << "清空解压文件夹失败" << UpgradePackage::unpackFolder();
        Syncer::sync();
    }
    return m_failure == Failure::NoRoom ? trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "儀器儲存空間不足，無法升級！"))
                                        : trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "檢查未通過，壓縮文件錯誤！"));
}

void PackageInstaller::endWithout(const QString &text)
{
    emit progressStopped(text);
    emit notice(text);
    updateRecoverFiles();
}

bool PackageInstaller::barWithShow1(int step)
{
    switch (step) {
    case 0: return prepareAndUnpack();
    case 2: return installKernelImage();
    case 9: return installDeviceTree();
    case 3: return installRootFileSystem();
    case 4: return installApplication();
    case 8: finishAndReboot(); return true;
    default: return true; // 1, 5, 6 and 7 (the boot loader) do nothing
    }
}

bool PackageInstaller::otaUpdateInit()
{
    qCDebug(lcUpgrade) << "初始化升级环境";
    m_anyAccepted = m_ubootAccepted = m_linuxAccepted = m_rootfsAccepted = m_appAccepted = m_timingAccepted = false;

    m_databaseAside = DbManage::setAsideForUpgrade();
    if (!m_databaseAside)
        qCDebug(lcUpgrade) << "备份数据库文件失败";
    // With no database set aside the journal still guards the files that change together; without a journal
    // nothing may be installed, since a cut could then leave them half swapped.
    if (!InstallJournal::exists() && !InstallJournal::write(InstallJournal::State())) {
        qCDebug(lcUpgrade) << "install journal not written";
        return true;
    }

    QDir().mkpath(Paths::app(QStringLiteral("update")));
    QDir().mkpath(Paths::app(QLatin1String(WorkingFolder)));
    // A package folder left by an earlier upgrade must not mix with this package's files.
    QDir unpack(UpgradePackage::unpackFolder());
    if (!FileOps::removeTree(unpack.path())) {
        qCDebug(lcUpgrade) << "清空解压文件夹失败" << unpack.path();
        return true;
    }
    // A root file system that an earlier installation left for the next start went with it: the start must not
    // hand the updater a tree that is no longer there.
    SystemConfig *config = SystemConfig::GetInstance();
    if (config->get_system_rootfs_update() == 1) {
        qCDebug(lcUpgrade) << "rootfs left for the next start removed, update flag cleared";
        config->set_system_rootfs_update(0);
    }
    QDir().mkpath(unpack.filePath(QStringLiteral("rootfs")));
    QDir().mkpath(QFileInfo(PackageCheck::installedRecord()).absolutePath());

    wait(1000);
    const QString installed = PackageCheck::installedRecord();
    if (!QFileInfo(installed).isFile()) {
        QFile empty(installed);
        if (!empty.open(QIODevice::WriteOnly))
            qCDebug(lcUpgrade) << "cannot create" << installed;
    }
    if (!FileOps::copyReplacing(installed, Paths::app(QLatin1String(WorkingRecord)))) {
        qCDebug(lcUpgrade) << "备份版本记录文件失败";
        return true;
    }
    // For the package's script; the installation itself never copies it back.
    if (!FileOps::copyReplacing(Paths::app(QStringLiteral("config/SystemConfig.ini")),
                                Paths::app(QLatin1String(WorkingFolder) + QStringLiteral("/SystemConfig.ini")))) {
        qCDebug(lcUpgrade) << "备份SystemConfig.ini文件失败";
        return true;
    }
    Syncer::sync();
    wait(1000);
    return false;
}

bool PackageInstaller::prepareAndUnpack()
{
    emit progressStarted(CheckEstimate, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "檢查壓縮文件")));
    const QString package = UpgradePackage::packageFile();
    if (!QFileInfo(package).isFile()) {
        qCDebug(lcUpgrade) << "升级压缩包不存在";
        return false;
    }
    // The package is checked whole (signature, members, room) before anything of the app dir moves: a refused
    // package leaves the database where it is and no working folder or record behind.
    // What it unpacks to, its root file system's tree included, must leave the app dir's reserve free.
    QString why;
    bool noRoom = false;
    if (!UpgradePackage::check(package, nullptr, &why, &noRoom)) {
        qCDebug(lcUpgrade) << "升级包校验失败:" << why;
        m_failure = noRoom ? Failure::NoRoom : Failure::Refused;
        return false;
    }
    if (otaUpdateInit()) {
        qCDebug(lcUpgrade) << "环境初始化失败";
        m_failure = Failure::Refused;
        return false;
    }
    if (!checkAndUnpack(package)) {
        qCDebug(lcUpgrade) << "升级包校验或解压失败";
        return false;
    }
    Syncer::sync();
    // The bar keeps running into the recognition and check.
    return true;
}

bool PackageInstaller::installKernelImage()
{
    emit progressStarted(KernelEstimate, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "系統升級進度")));
    const QString mount = Paths::resolve(QLatin1String(BootMount));
    if (!PolledCommand::succeeds(QStringLiteral("mkdir"), {QStringLiteral("-p"), mount})) {
        qCDebug(lcUpgrade) << "升级内核，创建文件夹失败";
        return false;
    }
    wait(1000);
    if (!PolledCommand::succeeds(QStringLiteral("mount"), {Paths::resolve(QLatin1String(BootDevice)), mount + QLatin1Char('/')})) {
        qCDebug(lcUpgrade) << "升级内核，挂载文件夹失败";
        return false;
    }
    wait(2000);
    // The image and the device tree must change together: both go under temporary names first, and the device
    // tree's step renames the pair.
    const QList<QPair<QString, QString>> files = kernelFiles(mount);
    if (!journalCopying(QStringLiteral("boot"), files, "LINUX_VERSION", m_linuxVer))
        return false;
    const QString image = inPackage(QLatin1String(PackageCheck::KernelFile));
    const bool copied = PolledCommand::run(QStringLiteral("cp"), {image, files.at(0).first}, 10000) == 0;
    Syncer::sync();
    const bool spare = PolledCommand::run(QStringLiteral("cp"), {image, files.at(2).first}, 10000) == 0;
    Syncer::sync();
    wait(3000);
    emit progressStopped(trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "系統升級完成")));
    // The boot partition stays mounted for the device tree.
    m_kernelStaged = copied && spare;
    return m_kernelStaged;
}

bool PackageInstaller::installDeviceTree()
{
    emit progressStarted(DeviceTreeEstimate, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "設備升級進度")));
    const QString mount = Paths::resolve(QLatin1String(BootMount));
    const QList<QPair<QString, QString>> files = kernelFiles(mount);
    bool swapped = false;
    if (m_kernelStaged) {
        const bool copied =
            PolledCommand::run(QStringLiteral("cp"), {inPackage(QLatin1String(PackageCheck::DtbFile)), files.at(1).first},
                               10000)
            == 0;
        Syncer::sync();
        // Every copy is flushed before the journal says so; from then on a cut completes the pair.
        if (copied && journalStaged()) {
            swapped = swapStaged(files);
            journalSettled(swapped);
        }
    }
    if (!swapped) {
        // The installed pair stays as it was; its temporary copies go.
        dropStaged(files);
        journalSettled(false);
    }
    m_kernelStaged = false;
    wait(3000);
    if (!PolledCommand::succeeds(QStringLiteral("umount"), {mount + QLatin1Char('/')}))
        qCDebug(lcUpgrade) << "升级内核设备树，取消挂载失败";
    emit progressStopped(trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "設備升級完成")));
    wait(2000);
    Syncer::sync();
    return swapped;
}

bool PackageInstaller::installRootFileSystem()
{
    emit progressStarted(RootFsEstimate, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升级文件系统")));
    wait(1000);
    const int exitCode = PolledCommand::run(QStringLiteral("tar"),
                                   {QStringLiteral("-xjvf"), inPackage(QLatin1String(PackageCheck::RootfsFile)),
                                    QStringLiteral("-C"), Paths::app(QStringLiteral("update/new/rootfs/"))},
                                   0);
    qCDebug(lcUpgrade) << "rootfs should update!";
    wait(3000);
    SystemConfig *config = SystemConfig::GetInstance();
    if (exitCode != 0) {
        // A half-unpacked tree handed to the start-up updater would leave the board unable to start; the
        // installation ends as failed and takes it away.
        qCDebug(lcUpgrade) << "root file system unpack failed, exit code" << exitCode << "; update flag cleared";
        config->set_system_rootfs_update(0);
        return false;
    }
    // The tree is whole: the journal takes its version before the flag hands it over, so that a start after a cut
    // sets a flag that the cut kept from being set, and records the version the updater is about to install.
    journalCopying(QString(), {}, "ROOTFS_VERSION", m_rootfsVer);
    journalSettled(true);
    config->set_system_rootfs_update(1);
    qCDebug(lcUpgrade) << "rootfs update flag:" << config->get_system_rootfs_update();
    return true;
}

bool PackageInstaller::installApplication()
{
    emit progressStarted(AppEstimate, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "APP升級進度")));
    const QString mount = Paths::resolve(QLatin1String(RootMount));
    if (!PolledCommand::succeeds(QStringLiteral("mkdir"), {QStringLiteral("-p"), mount})) {
        qCDebug(lcUpgrade) << "升级app，创建文件夹失败";
        return false;
    }
    wait(1000);
    if (!PolledCommand::succeeds(QStringLiteral("mount"), {Paths::resolve(QLatin1String(RootDevice)), mount + QLatin1Char('/')})) {
        qCDebug(lcUpgrade) << "升级app，挂载文件夹失败";
        return false;
    }
    wait(2000);
    // The program is copied beside the running one, flushed, and renamed over it once its companions below are in
    // place too; the journal lets a start after a cut finish or drop that rename.
    const QList<QPair<QString, QString>> program = programFiles(mount);
    const bool staged = journalCopying(QStringLiteral("root"), program, "APPFS_VERSION", m_appVer)
                  && stageProgram(inPackage(QLatin1String(PackageCheck::AppFile)), mount, 5000);
    if (!staged)
        qCDebug(lcUpgrade) << "升级app，复制Ambrel失败";

    // The translations and the start-up updater are only logged when they fail, as every copy of the step.
    const QStringList files = {QStringLiteral("Ostlin_zh.qm"),    QStringLiteral("Ostlin_sp.qm"),
                               QStringLiteral("Ostlin_jp.qm"),    QStringLiteral("Ostlin_por.qm"),
                               QStringLiteral("Ostlin_zh_jt.qm"), QStringLiteral("sysUpdate"),
                               QStringLiteral("Ostlin_en.qm")};
    for (const QString &name : files) {
        const bool updater = name == QLatin1String("sysUpdate");
        const QString target = updater ? Paths::app(QStringLiteral("update/sysUpdate")) : Paths::app(QStringLiteral("lan/") + name);
        // The updater is started at the next start: it must stay executable whatever mode the archive gave it.
        const QFileDevice::Permissions mode =
            updater ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                          | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                          | QFileDevice::ReadOther | QFileDevice::ExeOther
                    : QFileDevice::Permissions();
        if (!copyInto(inPackage(name), target, mode))
            qCDebug(lcUpgrade) << "升级app，复制" << name << "失败";
    }
    syncTimes(3);
    bool installed = false;
    if (staged && journalStaged()) {
        installed = swapStaged(program);
        journalSettled(installed);
    } else {
        dropStaged(program);
        journalSettled(false);
    }
    wait(3000);
    if (!PolledCommand::succeeds(QStringLiteral("umount"), {mount + QLatin1Char('/')}))
        qCDebug(lcUpgrade) << "升级app，取消挂载失败";
    emit progressStopped(trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "APP升級完成")));
    syncTimes(3);
    return installed;
}

bool PackageInstaller::stageProgram(const QString &source, const QString &rootMount, int initialWaitMs)
{
    // The running program cannot be written over ("Text file busy"): the new one is copied beside it, flushed,
    // and then renamed over it, which also leaves a whole program under the name at every moment.
    const QString staged = programFiles(rootMount).first().first;
    const bool copied = PolledCommand::run(QStringLiteral("cp"), {source, staged}, initialWaitMs) == 0;
    Syncer::sync();
    return copied;
}

bool PackageInstaller::replaceProgram(const QString &source, const QString &rootMount, int initialWaitMs)
{
    const QPair<QString, QString> program = programFiles(rootMount).first();
    if (stageProgram(source, rootMount, initialWaitMs))
        return PolledCommand::succeeds(QStringLiteral("mv"), {program.first, program.second});
    PolledCommand::succeeds(QStringLiteral("rm"), {QStringLiteral("-f"), program.first});
    return false;
}

bool PackageInstaller::installTimingFile()
{
    // Where the controller link looks for its timing sequences.
    const QString timing = QLatin1String(PackageCheck::TimingFile);
    Kv93OtaInfo *record = Kv93OtaInfo::GetInstance();
    record->setIniFilePath(inPackage(QLatin1String(PackageCheck::RecordFile)));
    const QString version = record->getTimingfsVer();
    const QString target = Paths::app(QStringLiteral("timeSeqFile/") + timing);
    const QList<QPair<QString, QString>> files = InstallFiles::timing();
    // Staged and renamed like the partitions' files, so that its version is recorded exactly when it is in place.
    const bool staged = journalCopying(QString(), files, "TIMINGFS_VERSION", version)
                        && copyInto(inPackage(timing), files.first().first) && journalStaged();
    const bool installed = staged && FileOps::rename(files.first().first, target);
    Syncer::sync();
    if (!installed)
        FileOps::remove(files.first().first);
    journalSettled(installed);
    if (!installed) {
        qCDebug(lcUpgrade) << "升级时序文件失败, TIMINGFS_VERSION not recorded";
        return false;
    }
    recordVersion(&Kv93OtaInfo::setTimingfsVer, version);
    return true;
}

void PackageInstaller::finishAndReboot()
{
    emit progressStarted(FinishEstimate, trText(QT_TRANSLATE_NOOP("DeviceInfoWidget", "升級完成，準備重啓")));
    const QString script = inPackage(QStringLiteral("update.sh"));
    if (m_packageVerified && QFileInfo(script).isFile()) {
        QFile file(script);
        if (file.open(QIODevice::ReadOnly))
            qCDebug(lcUpgrade).noquote() << "update.sh:\n" << QString::fromUtf8(file.readAll());
        // Its path as the argument, never shell text; no time limit, a long script runs to its end.
        const int exitCode = PolledCommand::run(QStringLiteral("sh"), {script}, 0);
        qCDebug(lcUpgrade) << "update.sh exit code:" << exitCode;
        syncTimes(3);
    }
    qCDebug(lcUpgrade) << "重启前同步";
    Syncer::sync();
    // The next start is not a power loss.
    SystemConfig::GetInstance()->setShutdownFlag(0);
    updateRecoverFiles();
    qCDebug(lcUpgrade) << "升级完成，准备重启系统";
    wait(3000);
    const CommandRunner::Result reboot = CommandRunner::instance()->run(QStringLiteral("reboot"), {});
    qCDebug(lcUpgrade) << "reboot exit code:" << reboot.exitCode;
}

void PackageInstaller::updateRecoverFiles()
{
    if (!FileOps::remove(UpgradePackage::packageFile()))
        qCDebug(lcUpgrade) << "清除升级包失败";
    // Replaced in one step: a torn installed record would read "1.0.0" everywhere and let older packages in.
    const QString working = Paths::app(QLatin1String(WorkingRecord));
    const bool recorded =
        QFileInfo(working).isFile() && FileOps::copyReplacing(working, PackageCheck::installedRecord());
    if (!recorded)
        qCDebug(lcUpgrade) << "恢复版本记录文件失败";
    // Only what this upgrade set aside comes back: an older copy must never replace the live database.
    if (m_databaseAside) {
        if (DbManage::putBackAfterUpgrade())
            m_databaseAside = false;
        else
            qCDebug(lcUpgrade) << "恢复数据库文件失败";
    } else {
        qCDebug(lcUpgrade) << "database was not set aside, nothing to put back";
    }
    syncTimes(3);
    wait(2000);
    if (!FileOps::removeTree(Paths::app(QLatin1String(WorkingFolder))))
        qCDebug(lcUpgrade) << "清除升级文件失败";
    Syncer::sync();
    // Last: until now a start after a cut would still have put the database back and written the record. A record
    // that could not be written (a full medium, a failed flush) while the journal names versions installed keeps
    // the journal, as a cut here would, so that the next start writes those versions into the record.
    if (!recorded && journalNamesVersions())
        qCWarning(lcUpgrade) << "installed record not written; install journal kept for the next start";
    else if (!m_databaseAside && !InstallJournal::remove())
        qCDebug(lcUpgrade) << "install journal not removed";
    // Reopened as soon as it is back, also before a reboot, so that a reboot that fails leaves a working program.
    emit databaseReopenAsked();
}

void PackageInstaller::recordVersion(void (Kv93OtaInfo::*setter)(const QString &), const QString &version)
{
    Kv93OtaInfo *record = Kv93OtaInfo::GetInstance();
    record->setIniFilePath(Paths::app(QLatin1String(WorkingRecord)));
    (record->*setter)(version);
}

bool PackageInstaller::checkAndUnpack(const QString &package)
{
    // Refused before anything is written when the signature or a member is not right.
    QString why;
    const std::shared_ptr<StartedProcess> tar =
        UpgradePackage::startUnpack(package, UpgradePackage::unpackFolder(), &why);
    if (!tar->wasStarted()) {
        qCDebug(lcUpgrade) << "package refused:" << why;
        m_failure = Failure::Refused;
        return false;
    }
    if (PolledCommand::waitForEnd(*tar, QStringLiteral("tar"), 30000) != 0) {
        m_failure = Failure::Unpack;
        return false;
    }
    return true;
}

int PackageInstaller::recogniseAndCheck(bool *moveFailed)
{
    *moveFailed = studyOtafiles();
    return *moveFailed ? 0 : checkfirmware();
}

bool PackageInstaller::studyOtafiles()
{
    const PackageCheck::Recognition found = PackageCheck::studyOtafiles(UpgradePackage::packageFolder());
    // The installer outlives every upgrade: versions of an earlier package must not stand in for missing ones.
    m_ubootVer = found.versions.uboot;
    m_linuxVer = found.versions.kernel;
    m_rootfsVer = found.versions.rootfs;
    m_appVer = found.versions.app;
    return found.moveFailed;
}

int PackageInstaller::checkfirmware()
{
    const PackageCheck::CheckResult result =
        PackageCheck::checkfirmware(UpgradePackage::packageFolder(), PackageCheck::installedRecord(),
                                    {m_ubootVer, m_linuxVer, m_rootfsVer, m_appVer});
    m_anyAccepted = result.accepted.any;
    m_ubootAccepted = result.accepted.uboot;
    m_linuxAccepted = result.accepted.kernel;
    m_rootfsAccepted = result.accepted.rootfs;
    m_appAccepted = result.accepted.app;
    m_timingAccepted = result.accepted.timing;
    return result.failures;
}
