// The older upgrade flow: DeviceInfoWidget's loose files from the stick, each offered by a question and installed
// by fixed steps with least waits.
//
// Every file is taken only when it carries the maker's signature in the upgrade package's format (see
// upgrade/UpgradePackage.h). It is copied into the staging folder first and its signature checked there, and only
// the staged copy, with the signature cut off, is used: the stick cannot change a file between the check and the
// install. Mounts, unmounts, copies and unpacks onto the partitions, the device script and the reboot go through
// the command seam as argument lists; a command that the steps start in the background is polled until it ends,
// and its step's wait is the least time given to it.

#include "DeviceInfoWidget.h"

#include "McuFirmwareSender.h"
#include "PackageInstaller.h"

#include "ui_DeviceInfoWidget.h"

#include "Partitions.h"
#include "PolledCommand.h"
#include "UpgradePackage.h"
#include "core/Common.h"
#include "core/OffThread.h"
#include "core/SystemConfig.h"
#include "platform/CheckedFile.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "platform/UsbStick.h"
#include "upgrade/Logging.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const char StagingFolder[] = "update/staged";

const char McuImage1[] = "mcu_update.bin";
const char McuImage2[] = "mcu_update2.bin";
const char SystemArchive[] = "VN_UPDATE.OTA";
const char AppFile[] = "Ambrel";
const char RootfsArchive[] = "rootfs-emmc.tar.bz2";
const char TimingFile[] = "time1.bin";
const char DeviceTree[] = "imx6ul-14x14-evk-emmc-c-7-1024x600.dtb";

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

void wait(int seconds) { Common::delayMsecTimeIM(seconds * 1000); }

void runNow(const QString &program, const QStringList &args)
{
    const CommandRunner::Result result = CommandRunner::instance()->run(program, args);
    qCDebug(lcUpgrade) << program << args << "exit code:" << result.exitCode;
}

// A command of a step that runs in the background: started, given at least its wait, then polled until it ends.
void runAtLeast(const QString &program, const QStringList &args, int seconds)
{
    PolledCommand::run(program, args, seconds * 1000);
}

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

// The device's own script, run to its end while events are handled.
void deviceScript() { PolledCommand::run(QStringLiteral("bash"), {Paths::app(QStringLiteral("config/fileproce.sh"))}, 0); }
} // namespace

QString DeviceInfoWidget::stagingFolder() { return Paths::app(QLatin1String(StagingFolder)); }

QString DeviceInfoWidget::staged(const QString &name) { return stagingFolder() + QLatin1Char('/') + name; }

QString DeviceInfoWidget::stageSigned(const QString &stickFile)
{
    const QFileInfo source(stickFile);
    // A link could name any file of the instrument, and a FIFO or a device would never end the copy.
    if (source.isSymLink() || !source.isFile())
        return QString();
    const QString target = staged(source.fileName());
    if (!fitsAppDir(source.size(), target)) {
        qCDebug(lcUpgrade) << "not staged, too large for the app dir:" << stickFile;
        return QString();
    }
    QDir().mkpath(stagingFolder());
    // Opened without following a link or waiting on a FIFO (the name may have changed since it was looked at),
    // refused when it grows past the size that was checked, and copied on a worker thread so that a slow stick
    // does not stop the screen.
    const qint64 checkedSize = source.size();
    const QFileDevice::Permissions permissions = source.permissions();
    const CheckedFile::Refusal refusal = runOffThread([&stickFile, &target, checkedSize, permissions] {
        CheckedFile::Source file;
        const CheckedFile::Refusal opened = file.open(stickFile, checkedSize);
        return opened != CheckedFile::Refusal::None ? opened : file.copyTo(target, permissions);
    });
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
    QFile file(target);
    if (!file.resize(payload)) {
        qCDebug(lcUpgrade) << "not staged, signature not cut off:" << target;
        FileOps::remove(target);
        return QString();
    }
    Syncer::sync();
    return target;
}

void DeviceInfoWidget::oldUpgrade()
{
    if (!m_isUdiskExist)
        return;
    const QString folder = UsbStick::mountDir();
    if (!QFileInfo(folder).isDir()) {
        tell(tr("未检测到USB!"));
        return;
    }
    const auto onStick = [&folder](const char *name) -> QString { return folder + QLatin1Char('/') + QLatin1String(name); };
    const QList<const char *> names = {McuImage1,     McuImage2,  SystemArchive, AppFile,
                                       RootfsArchive, TimingFile, DeviceTree};
    // Leftovers of an earlier visit must not stand in for files the stick no longer holds.
    QDir(stagingFolder()).removeRecursively();
    QStringList offered;
    for (const char *name : names) {
        const QString file = onStick(name);
        const bool controllerImage = name == McuImage1 || name == McuImage2;
        // A link is seen as itself, even one that leads nowhere.
        const bool present = isExist(file) || QFileInfo(file).isSymLink();
        if (present && !stageSigned(file).isEmpty())
            offered << QLatin1String(name);
        else if (present && controllerImage)
            // The user put it there to be flashed: a refused image is said so, never passed over in silence.
            tell(tr("MCU固件文件錯誤！"));
    }
    if (offered.isEmpty()) {
        QDir(stagingFolder()).removeRecursively();
        return;
    }

    const auto item = [this, &offered](const char *name, const QString &question) {
        if (!offered.contains(QLatin1String(name)))
            return false;
        if (ask(question)) {
            lockNavigation(true);
            ui->updateBtn->setEnabled(false);
            ui->upgradeBar->show();
            return true;
        }
        return false;
    };
    const auto install = [this](std::initializer_list<int> steps) {
        m_busy = Busy::Installing;
        for (int step : steps)
            barWithShow(step);
        m_busy = Busy::None;
    };

    if (offered.contains(QLatin1String(McuImage1))) {
        if (item(McuImage1, tr("是否进行主MCU升级？"))) {
            m_mcuSender->setOffset(0);
            barWithShow(5);
        }
    } else if (item(McuImage2, tr("是否进行次MCU升级？"))) {
        m_mcuSender->setOffset(0);
        barWithShow(6);
    }
    if (item(SystemArchive, tr("是否进行系统升级？"))) {
        install({0, 1});
        if (isExist(boot(QStringLiteral("zImage-emmc"))))
            install({2});
        if (isExist(boot(QLatin1String(RootfsArchive))))
            install({3});
        install({8});
    }
    if (item(AppFile, tr("是否进行APP升级？")))
        install({4, 8});
    if (item(RootfsArchive, tr("是否进行文件系统升级？")))
        install({10, 8});
    if (item(TimingFile, tr("是否进行时序文件升级？")))
        install({11, 8});
    if (item(DeviceTree, tr("是否进行设备树升级？")))
        install({9, 8});
    // Everything offered has been installed or declined, and a controller image is held in memory.
    QDir(stagingFolder()).removeRecursively();
}

void DeviceInfoWidget::barWithShow(int step)
{
    switch (step) {
    case 0:
        onProgressBar(11, tr("拷贝文件到系统中去"));
        mountPartition(Partitions::BootDevice, "vfat", boot());
        runAtLeast(QStringLiteral("cp"), {staged(QLatin1String(SystemArchive)), boot()}, 11);
        Syncer::sync();
        break;
    case 1:
        onProgressBar(540, tr("解压缩文件VN_UPDATE.OTA"));
        runAtLeast(QStringLiteral("tar"),
                   {QStringLiteral("-jxvf"), boot(QLatin1String(SystemArchive)), QStringLiteral("-C"), boot()}, 540);
        Syncer::sync();
        break;
    case 2:
        onProgressBar(3, tr("升级内核"));
        runNow(QStringLiteral("mv"), {boot(QStringLiteral("zImage-emmc")), boot(QStringLiteral("zImage"))});
        runNow(QStringLiteral("rm"), {boot(QLatin1String(SystemArchive))});
        wait(3);
        Syncer::sync();
        break;
    case 3:
        onProgressBar(500, tr("升级文件系统"));
        mountPartition(Partitions::RootDevice, "ext3", root());
        runAtLeast(QStringLiteral("tar"),
                   {QStringLiteral("-jxvf"), boot(QLatin1String(RootfsArchive)), QStringLiteral("-C"),
                    root() + QLatin1Char('/')},
                   500);
        runNow(QStringLiteral("rm"), {boot(QLatin1String(RootfsArchive))});
        runNow(QStringLiteral("umount"), {boot() + QLatin1Char('/')});
        runNow(QStringLiteral("umount"), {root()});
        removeMountPoint(boot());
        removeMountPoint(root());
        Syncer::sync();
        break;
    case 4:
        onProgressBar(10, tr("升级APP"));
        mountPartition(Partitions::RootDevice, "ext3", root());
        PackageInstaller::replaceProgram(staged(QLatin1String(AppFile)), root(), 0);
        deviceScript();
        wait(10);
        release(root());
        break;
    case 5:
    case 6:
        startMcuUpgrade(step == 5 ? 1 : 2);
        break;
    case 8:
        onProgressBar(3, tr("升级完成,准备重启"));
        SystemConfig::GetInstance()->setShutdownFlag(0);
        wait(3);
        runNow(QStringLiteral("reboot"), {});
        break;
    case 9:
        onProgressBar(10, tr("升级设备树"));
        mountPartition(Partitions::BootDevice, "vfat", boot());
        runAtLeast(QStringLiteral("cp"), {staged(QLatin1String(DeviceTree)), boot()}, 10);
        release(boot());
        break;
    case 10:
        onProgressBar(610, tr("升级文件系统"));
        mountPartition(Partitions::RootDevice, "ext3", root());
        {
            // The script runs while the unpack goes on; the step ends once both have.
            const std::shared_ptr<StartedProcess> unpack = CommandRunner::instance()->start(
                QStringLiteral("tar"), {QStringLiteral("-jxvf"), staged(QLatin1String(RootfsArchive)),
                                        QStringLiteral("-C"), root() + QLatin1Char('/')});
            deviceScript();
            PolledCommand::waitForEnd(*unpack, QStringLiteral("tar"), 610 * 1000);
        }
        release(root());
        break;
    case 11:
        onProgressBar(10, tr("升级时序文件"));
        mountPartition(Partitions::RootDevice, "ext3", root());
        runNow(QStringLiteral("cp"), {staged(QLatin1String(TimingFile)), root(QStringLiteral("app/timeSeqFile/"))});
        wait(10);
        release(root());
        break;
    default:
        break;
    }
}
