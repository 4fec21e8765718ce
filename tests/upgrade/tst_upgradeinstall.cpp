#include "tests/datastore/ConnectionHolder.h"
#include "TestAccess.h"
#include "RecordingCommandRunner.h"
#include "tests/shell/MainWindowFixture.h"

#include "PackageBuilder.h"
#include "ScriptedAnswers.h"

#include "datastore/DbManage.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "network/UpgradeInfo.h"
#include "platform/FileOps.h"
#include "platform/FileSystemStats.h"
#include "platform/SeamJournal.h"
#include "platform/Syncer.h"
#include "core/CommandEventTypes.h"
#include "upgrade/DeviceInfoWidget.h"
#include "upgrade/Kv93OtaInfo.h"

#include <QMap>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <functional>

namespace {
using Commands = QList<QPair<int, QVariant>>;

const QString DbKey = QStringLiteral("Upgr4de-key");

QStringList sampleKeys()
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery q(DbConnection::forThisThread());
    QStringList out;
    if (q.exec(QStringLiteral("SELECT Key FROM SampleInfoTable ORDER BY Key")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QString addSample(const QString &sampleId)
{
    SampleInfoModel m;
    m.m_date = QDate(2024, 3, 5);
    m.m_time = QTime(10, 0, 0);
    m.m_sampleId = sampleId;
    m.m_isDone = 1;
    SampleInfoAccess access;
    return access.addModel(&m) ? m.m_key : QString();
}

// The tests' recording runner that first hands each command to a function, on the thread that runs it.
class RunnerWithHook : public RecordingCommandRunner
{
public:
    std::function<void(const QString &program)> before;
    Result run(const QString &program, const QStringList &args, int timeoutMs) override
    {
        if (before)
            before(program);
        return RecordingCommandRunner::run(program, args, timeoutMs);
    }
    std::shared_ptr<StartedProcess> start(const QString &program, const QStringList &args) override
    {
        if (before)
            before(program);
        return RecordingCommandRunner::start(program, args);
    }
};

} // namespace

// The installation of an upgrade package in the real main window, from the downloaded package to the reboot: what
// it asks of the command seam, what it leaves in the app dir, what it records, and the database around it.
class TestUpgradeInstall : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx;
    std::unique_ptr<DbManage> dbm;
    ScriptedAnswers answers;
    MainWindow *window = nullptr;
    DeviceInfoWidget *screen = nullptr;
    Commands commands;
    QStringList rowsBefore;

    QString app(const QString &relative) const { return fx->env->app(relative); }
    QString sys(const QString &system) const { return Paths::resolve(system); }
    QString pkg(const QString &name) const { return app(QStringLiteral("update/new/re8_rore_vid/") + name); }
    QProgressBar *bar() const { return screen->findChild<QProgressBar *>(QStringLiteral("upgradeBar")); }
    RecordingCommandRunner &runner() { return fx->env->commands(); }

    QStringList callTexts() const
    {
        QStringList out;
        for (const auto &c : fx->env->commands().calls())
            out << c.text();
        return out;
    }
    bool called(const QString &prefix) const
    {
        for (const QString &c : callTexts())
            if (c.startsWith(prefix))
                return true;
        return false;
    }
    QString installed(const char *key) const
    {
        return QSettings(app(QStringLiteral("update/old/info_kv93.ini")), QSettings::IniFormat)
            .value(QLatin1String(key))
            .toString();
    }

    // The downloaded package is accepted: "是" to the question starts the installation.
    void install()
    {
        commands.clear();
        answers.shown.clear();
        answers.answer({QStringLiteral("saveBtn")});
        window->httpEventSlot(Cmd_DownloadOtaFile, QVariantList{0, QString()});
        waitForInstallation();
    }
    // The installer runs on its own thread, its sleeps on the test clock: only its real work is waited for.
    void waitForInstallation()
    {
        QVERIFY(QTest::qWaitFor([this] { return !screen->isInstalling(); }, 120000));
    }
    // The boxes the installation showed after the question.
    QStringList notices() const { return answers.shown.mid(1); }

    // A package of the named components, each at version 1.0.2 (against an installed "1.0.0"); "app:installed"
    // carries the installed version, "app:bad" a wrong digest in the record. Signed and put in place.
    void makePackage(PackageBuilder &maker, const QStringList &components, bool script = false)
    {
        QVERIFY(maker.installKey());
        QMap<QString, QString> record;
        for (const QString &entry : components) {
            const QString name = entry.section(QLatin1Char(':'), 0, 0);
            const QString form = entry.section(QLatin1Char(':'), 1);
            const QString version = form == QLatin1String("installed") ? QStringLiteral("1.0.0") : QStringLiteral("1.0.2");
            const auto add = [&](const QString &file, const QByteArray &content, const char *digestKey) {
                maker.add(QStringLiteral("re8_rore_vid/") + file, content);
                record[QLatin1String(digestKey)] =
                    form == QLatin1String("bad") ? PackageBuilder::sha1("other") : PackageBuilder::sha1(content);
            };
            if (name == QLatin1String("app")) {
                add(QStringLiteral("app_v") + version, "new program", "CHECKSUM/APPFS_SHA1SUM");
                record[QStringLiteral("VERSION/APPFS_VERSION")] = version;
                for (const char *lan : {"zh", "en", "sp", "jp", "por", "zh_jt"})
                    maker.add(QStringLiteral("re8_rore_vid/Ostlin_%1.qm").arg(QLatin1String(lan)), lan);
                maker.add(QStringLiteral("re8_rore_vid/sysUpdate"), "#!/bin/sh\n");
            } else if (name == QLatin1String("kernel")) {
                add(QStringLiteral("system_v") + version, "kernel image", "CHECKSUM/LINUX_SHA1SUM");
                add(QStringLiteral("board.dtb"), "device tree", "CHECKSUM/DTB_SHA1SUM");
                record[QStringLiteral("VERSION/LINUX_VERSION")] = version;
            } else if (name == QLatin1String("rootfs")) {
                maker.add(QStringLiteral("rootfs/etc/issue"), "root file system");
                add(QStringLiteral("rootfs_opt_v") + version, maker.bzip2Archive(QStringLiteral("rootfs")),
                    "CHECKSUM/ROOTFS_SHA1SUM");
                record[QStringLiteral("VERSION/ROOTFS_VERSION")] = version;
            } else if (name == QLatin1String("timing")) {
                add(QStringLiteral("time1.bin"), "timing", "CHECKSUM/TIMINGFS_SHA1SUM");
                record[QStringLiteral("VERSION/TIMINGFS_VERSION")] = version;
            }
        }
        if (script)
            maker.add(QStringLiteral("re8_rore_vid/update.sh"), "touch \"$0.ran\"\n");
        {
            QSettings ini(maker.stage(QStringLiteral("re8_rore_vid/info_kv93.ini")), QSettings::IniFormat);
            for (auto it = record.cbegin(); it != record.cend(); ++it)
                ini.setValue(it.key(), it.value());
        }
        QVERIFY(PackageBuilder::put(maker.sign(maker.archive())));
    }

    // Replaces the placeholders of an expected command.
    QString expand(QString text) const
    {
        return text.replace(QStringLiteral("%SYS%"), Paths::sysRoot())
            .replace(QStringLiteral("%PKG%"), pkg(QString()))
            .replace(QStringLiteral("%APP%"), fx->env->appDir());
    }

private Q_SLOTS:
    void init()
    {
        IFunWidget::m_ishaveNewver = false;
        fx = std::make_unique<MainWindowFixture>();
        SystemConfig::GetInstance()->setDbKey(DbKey);
        // The fixture's own file has no key: the database starts anew under this one.
        DbConnection::closeThisThread();
        QFile::remove(app(QStringLiteral("AppDatabase.db")));
        dbm = std::make_unique<DbManage>();
        QCOMPARE(dbm->openDb(), 2);
        dbm->CreateAllTable();
        rowsBefore = {addSample(QStringLiteral("before-1")), addSample(QStringLiteral("before-2"))};
        rowsBefore.sort();
        dbm->commitExecToDb();
        window = fx->makeAndRun();
        window->setDbManage(dbm.get());
        screen = DeviceInfoWidget::GetInstance();
        connect(screen, &IFunWidget::sendCmd, this, [this](int cmd, const QVariant &v) { commands << qMakePair(cmd, v); });
        fx->request(IFunWidget::WGT_INFO);
        runner().clear();
        runner().endStartsAtOnce(true);
    }
    void cleanup()
    {
        TestAccess::setFileOpsHook({});
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
        ModalAnswerer::clear();
        fx.reset();
        dbm.reset();
        window = nullptr;
        screen = nullptr;
        IFunWidget::m_ishaveNewver = false;
    }

    // Without a package the installation ends as a failed check: the notice, the recovery, the database back and
    // open, no reboot.
    void missingPackage()
    {
        install();
        QCOMPARE(answers.shown, (QStringList{QStringLiteral("升級包下載成功，是否進行升級？"),
                                             QStringLiteral("檢查未通過，壓縮文件錯誤！")}));
        QCOMPARE(bar()->format(), QStringLiteral("檢查未通過，壓縮文件錯誤！"));
        QVERIFY(!called(QStringLiteral("reboot")));
        QCOMPARE(commands.mid(0, 2), (Commands{{Cmd_setBackBtnVisible, false}, {Cmd_setHomeBtnEnabled, false}}));
        QCOMPARE(commands.mid(2), (Commands{{Cmd_reopenDatabase, 0}, {Cmd_setBackBtnVisible, true}, {Cmd_setHomeBtnEnabled, true}}));
        QVERIFY(dbm->isOpen());
        QCOMPARE(sampleKeys(), rowsBefore);
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("AppDatabase_backup.db"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update/Backup"))));
    }

    // Package and outcome: the commands each component asks for, the notice, the reboot, the versions recorded
    // and the root-file-system flag.
    void outcomes_data()
    {
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<QString>("failing");      // a command scripted to exit 1 ("program arg1")
        QTest::addColumn<QStringList>("calls");    // every command, in order
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("recorded"); // installed record: "KEY=value" (empty value: absent)
        QTest::addColumn<bool>("rootfsFlag");

        const QStringList appCalls{"mkdir -p %SYS%/mnt/mmcblk1p2", "mount %SYS%/dev/mmcblk1p2 %SYS%/mnt/mmcblk1p2/",
                                   "cp %PKG%Ambrel %SYS%/mnt/mmcblk1p2/app/.Ambrel.new",
                                   "mv %SYS%/mnt/mmcblk1p2/app/.Ambrel.new %SYS%/mnt/mmcblk1p2/app/Ambrel",
                                   "umount %SYS%/mnt/mmcblk1p2/"};
        // The image and the device tree go under temporary names and are renamed together once all are copied.
        const QString dtb = QStringLiteral("%SYS%/mnt/mmcblk1p1/imx6ul-14x14-evk-emmc-c-7-1024x600.dtb");
        const QStringList kernelCopies{"mkdir -p %SYS%/mnt/mmcblk1p1", "mount %SYS%/dev/mmcblk1p1 %SYS%/mnt/mmcblk1p1/",
                                       "cp %PKG%zImage-emmc %SYS%/mnt/mmcblk1p1/zImage.new",
                                       "cp %PKG%zImage-emmc %SYS%/mnt/mmcblk1p1/zImagebak.new"};
        const QStringList kernelCalls = kernelCopies + QStringList{
            "cp %PKG%imx6ul-14x14-evk-emmc-c-7-1024x600.dtb " + dtb + ".new",
            "mv %SYS%/mnt/mmcblk1p1/zImage.new %SYS%/mnt/mmcblk1p1/zImage", "mv " + dtb + ".new " + dtb,
            "mv %SYS%/mnt/mmcblk1p1/zImagebak.new %SYS%/mnt/mmcblk1p1/zImagebak", "umount %SYS%/mnt/mmcblk1p1/"};
        const QString unpack = QStringLiteral("tar -xjvf %PKG%rootfs-emmc.tar.bz2 -C %APP%/update/new/rootfs/");
        const QString failed = QStringLiteral("檢查未通過，壓縮文件錯誤！");

        QTest::newRow("application only") << QStringList{"app"} << QString() << appCalls + QStringList{"reboot"}
                                          << QString() << QStringList{"APPFS_VERSION=1.0.2", "LINUX_VERSION="} << false;
        QTest::newRow("kernel only") << QStringList{"kernel"} << QString() << kernelCalls + QStringList{"reboot"}
                                     << QString() << QStringList{"LINUX_VERSION=1.0.2", "APPFS_VERSION="} << false;
        QTest::newRow("timing file only") << QStringList{"timing"} << QString() << QStringList{"reboot"} << QString()
                                          << QStringList{"TIMINGFS_VERSION=1.0.2"} << false;
        QTest::newRow("root file system only") << QStringList{"rootfs"} << QString() << QStringList{unpack, "reboot"}
                                               << QString() << QStringList{"ROOTFS_VERSION=1.0.2"} << true;
        // A failed unpack ends the installation as failed: nothing more is installed, nothing reboots, and what was
        // replaced before it stays recorded.
        QTest::newRow("root file system unpack fails") << QStringList{"rootfs"} << "tar -xjvf"
                                                       << QStringList{unpack} << failed
                                                       << QStringList{"ROOTFS_VERSION="} << false;
        QTest::newRow("root file system unpack fails after the kernel")
            << QStringList{"kernel", "rootfs", "app", "timing"} << "tar -xjvf" << kernelCalls + QStringList{unpack}
            << failed << QStringList{"LINUX_VERSION=1.0.2", "ROOTFS_VERSION=", "APPFS_VERSION=", "TIMINGFS_VERSION="}
            << false;
        QTest::newRow("application mount fails") << QStringList{"kernel", "app", "timing"} << "mount %SYS%/dev/mmcblk1p2"
                                                 << kernelCalls + appCalls.mid(0, 2) + QStringList{"reboot"} << QString()
                                                 << QStringList{"APPFS_VERSION=", "LINUX_VERSION=1.0.2", "TIMINGFS_VERSION=1.0.2"}
                                                 << false;
        // The installed pair stays: no device tree goes over, the temporary copies go.
        const QStringList kernelDropped = kernelCopies + QStringList{
            "rm -f %SYS%/mnt/mmcblk1p1/zImage.new " + dtb + ".new %SYS%/mnt/mmcblk1p1/zImagebak.new",
            "umount %SYS%/mnt/mmcblk1p1/"};
        QTest::newRow("kernel copy fails") << QStringList{"kernel", "app"} << "cp %PKG%zImage-emmc"
                                           << kernelDropped + appCalls + QStringList{"reboot"} << QString()
                                           << QStringList{"LINUX_VERSION=", "APPFS_VERSION=1.0.2"} << false;
        QTest::newRow("wrong application digest") << QStringList{"app:bad"} << QString() << QStringList() << failed
                                                  << QStringList{"APPFS_VERSION="} << false;
        QTest::newRow("every component installed") << QStringList{"app:installed", "kernel:installed"} << QString()
                                                   << QStringList() << QStringLiteral("程式是最新版本！")
                                                   << QStringList{"APPFS_VERSION=1.0.0", "LINUX_VERSION=1.0.0"} << false;
    }
    void outcomes()
    {
        QFETCH(QStringList, components);
        QFETCH(QString, failing);
        QFETCH(QStringList, calls);
        QFETCH(QString, notice);
        QFETCH(QStringList, recorded);
        QFETCH(bool, rootfsFlag);
        QByteArray installedBefore;
        if (components.first().endsWith(QLatin1String(":installed"))) {
            fx->env->writeFile(QStringLiteral("update/old/info_kv93.ini"),
                               "[VERSION]\nAPPFS_VERSION=1.0.0\nLINUX_VERSION=1.0.0\n");
            installedBefore = TestEnv::readFile(app(QStringLiteral("update/old/info_kv93.ini")));
        }
        PackageBuilder maker;
        makePackage(maker, components);
        if (!failing.isEmpty())
            runner().setOutput(expand(failing), "failed", 1);

        install();

        QStringList expected;
        for (const QString &c : std::as_const(calls))
            expected << expand(c);
        QCOMPARE(callTexts(), expected);
        QCOMPARE(notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        for (const QString &entry : std::as_const(recorded)) {
            const QString key = entry.section(QLatin1Char('='), 0, 0);
            QCOMPARE(installed(qPrintable(QStringLiteral("VERSION/") + key)), entry.section(QLatin1Char('='), 1));
        }
        QCOMPARE(QFileInfo::exists(app(QStringLiteral("update/root_update_flg_file"))), rootfsFlag);
        if (rootfsFlag)
            QCOMPARE(TestEnv::readFile(app(QStringLiteral("update/root_update_flg_file"))).trimmed(), QByteArray("1"));
        if (!installedBefore.isEmpty())
            QCOMPARE(TestEnv::readFile(app(QStringLiteral("update/old/info_kv93.ini"))), installedBefore);

        // Whatever the outcome: the package and the working folder are gone, the database is back and open with
        // every row, and the navigation is unlocked at the end.
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update.tar"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update/Backup"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("AppDatabase_backup.db"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update/install_journal"))));
        // What a failed unpack unpacked is gone.
        if (failing.startsWith(QLatin1String("tar")))
            QVERIFY(!QFileInfo::exists(app(QStringLiteral("update/new"))));
        QVERIFY(dbm->isOpen());
        QCOMPARE(sampleKeys(), rowsBefore);
        QCOMPARE(commands.mid(commands.size() - 3),
                 (Commands{{Cmd_reopenDatabase, 0}, {Cmd_setBackBtnVisible, true}, {Cmd_setHomeBtnEnabled, true}}));
    }

    // An application-only package on an instrument without an installed record, end to end: the files in the app
    // dir, the record, the flags, the rows, and the order of syncs and reboot; a package folder left by an earlier
    // upgrade is gone before the unpack, an older set-aside database survives under a dated name, and a worker's
    // write while the database is aside reaches no file and crashes nothing.
    void applicationOnly()
    {
        fx->env->writeFile(QStringLiteral("update/new/re8_rore_vid/app_v9.9.9"), "left by an earlier upgrade");
        fx->env->writeFile(QStringLiteral("AppDatabase_backup.db"), "older copy");
        SystemConfig::GetInstance()->setShutdownFlag(1);
        PackageBuilder maker;
        makePackage(maker, {QStringLiteral("app")});
        ConnectionHolder worker;
        QString workerKey = QStringLiteral("unset");
        bool asideThen = false;
        // The write comes from the installer's own thread at its first command after the unpack (the mount point's
        // mkdir): the database is aside then whatever the host's load, where a timer of the GUI thread could come
        // before the installer set it aside or after it put it back.
        RunnerWithHook hooked;
        hooked.endStartsAtOnce(true);
        std::atomic_bool wrote{false};
        hooked.before = [&](const QString &program) {
            if (program != QLatin1String("mkdir") || wrote.exchange(true))
                return;
            asideThen = !QFileInfo::exists(app(QStringLiteral("AppDatabase.db")));
            worker.run([&] { workerKey = addSample(QStringLiteral("during")); });
        };
        CommandRunner::setInstance(&hooked);
        const auto restore = qScopeGuard([this] { CommandRunner::setInstance(&runner()); });
        SeamJournal::clear();
        SeamJournal::setEnabled(true);

        install();
        SeamJournal::setEnabled(false);

        QVERIFY(notices().isEmpty());
        QVERIFY(asideThen);
        QVERIFY(workerKey.isEmpty());
        QVERIFY(!QFileInfo::exists(pkg(QStringLiteral("app_v9.9.9"))));
        for (const char *lan : {"zh", "en", "sp", "jp", "por", "zh_jt"})
            QCOMPARE(TestEnv::readFile(app(QStringLiteral("lan/Ostlin_%1.qm").arg(QLatin1String(lan)))), QByteArray(lan));
        const QFileInfo updater(app(QStringLiteral("update/sysUpdate")));
        QVERIFY(updater.isFile() && updater.isExecutable());
        QCOMPARE(installed("VERSION/APPFS_VERSION"), QStringLiteral("1.0.2"));
        QCOMPARE(SystemConfig::GetInstance()->getShutdownFlag(), 0);
        QCOMPARE(TestEnv::readFile(app(QStringLiteral("AppDatabase_backup_20240305120000.db"))), QByteArray("older copy"));
        QVERIFY(dbm->isOpen());
        QCOMPARE(sampleKeys(), rowsBefore);

        const QStringList journal = SeamJournal::entries();
        QVERIFY(!journal.isEmpty());
        QCOMPARE(journal.last(), QStringLiteral("run reboot"));
        const int renamed = journal.indexOf(QRegularExpression(QStringLiteral("run mv .*")));
        QVERIFY(renamed >= 0);
        QVERIFY(journal.lastIndexOf(QStringLiteral("sync")) > renamed);
        QVERIFY(journal.indexOf(QRegularExpression(QStringLiteral(".*--no-same-owner.*"))) >= 0);
        QCOMPARE(commands.mid(0, 2), (Commands{{Cmd_setBackBtnVisible, false}, {Cmd_setHomeBtnEnabled, false}}));
    }

    // A root file system whose tree does not fit what a small app dir has left: refused before any step with the
    // room notice, or, when the room goes while the tree unpacks, ended there as failed with that notice (the
    // kernel installed before it stays, recorded). Either way nothing reboots, nothing is left in update/new, the
    // database is back and open with every row, and a result row is stored afterwards.
    void aTreeThatDoesNotFitLeavesRoom_data()
    {
        QTest::addColumn<bool>("atTheCheck");
        QTest::newRow("refused before any step") << true;
        QTest::newRow("the room goes while it unpacks") << false;
    }
    void aTreeThatDoesNotFitLeavesRoom()
    {
        QFETCH(bool, atTheCheck);
        const QString room = QStringLiteral("儀器儲存空間不足，無法升級！");
        PackageBuilder maker;
        // 16 MiB of zeros in the tree, a few hundred bytes once compressed.
        maker.add(QStringLiteral("rootfs/var/fill"), QByteArray(16 << 20, '\0'));
        makePackage(maker, {QStringLiteral("kernel"), QStringLiteral("rootfs"), QStringLiteral("app")});
        const qint64 package = QFileInfo(app(QStringLiteral("update.tar"))).size();
        QVERIFY(package < (1 << 20));
        // Free: the reserve and 8 MiB, or (while the tree unpacks) nothing at all.
        const QString appDir = fx->env->appDir();
        std::atomic<quint64> freeBytes{quint64(FileSystemStats::AppDirReserveBytes) + (8 << 20)};
        if (!atTheCheck)
            freeBytes = quint64(1) << 40;
        TestAccess::setFileSystemQuery([appDir, &freeBytes](const QString &path, FileSystemStats &out) {
            if (path != appDir)
                return false;
            out.blockSize = 4096;
            out.blocks = 1 << 30;
            out.blocksAvailable = freeBytes / 4096;
            return true;
        });
        const auto restoreQuery = qScopeGuard([] { TestAccess::setFileSystemQuery({}); });
        RunnerWithHook hooked;
        hooked.endStartsAtOnce(true);
        const QString halfTree = app(QStringLiteral("update/new/rootfs/var/half"));
        hooked.before = [&](const QString &program) {
            if (program != QLatin1String("tar"))
                return;
            QDir().mkpath(QFileInfo(halfTree).path());
            QFile half(halfTree);
            QVERIFY(half.open(QIODevice::WriteOnly) && half.write(QByteArray(4096, '\0')) == 4096);
            freeBytes = 0;
        };
        hooked.setOutput(QStringLiteral("tar"), "tar: var/fill: Cannot write: No space left on device", 2);
        CommandRunner::setInstance(&hooked);
        const auto restore = qScopeGuard([this] { CommandRunner::setInstance(&runner()); });

        install();

        QCOMPARE(notices(), QStringList{room});
        QCOMPARE(bar()->format(), room);
        QStringList calls;
        for (const auto &c : hooked.calls())
            calls << c.text();
        QVERIFY2(!calls.contains(QStringLiteral("reboot")), qPrintable(calls.join('\n')));
        QCOMPARE(calls.filter(QStringLiteral("tar -xjvf")).size(), atTheCheck ? 0 : 1);
        if (atTheCheck)
            QVERIFY2(calls.isEmpty(), qPrintable(calls.join('\n')));
        QCOMPARE(installed("VERSION/LINUX_VERSION"), atTheCheck ? QString() : QStringLiteral("1.0.2"));
        QCOMPARE(installed("VERSION/ROOTFS_VERSION"), QString());
        QCOMPARE(installed("VERSION/APPFS_VERSION"), QString());
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update/new"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update.tar"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update/root_update_flg_file"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("AppDatabase_backup.db"))));
        QCOMPARE(commands.mid(commands.size() - 3),
                 (Commands{{Cmd_reopenDatabase, 0}, {Cmd_setBackBtnVisible, true}, {Cmd_setHomeBtnEnabled, true}}));

        // The instrument goes on: the database is open with every row, and the next result is stored.
        TestAccess::setFileSystemQuery({});
        QVERIFY(dbm->isOpen());
        QCOMPARE(sampleKeys(), rowsBefore);
        const QString after = addSample(QStringLiteral("after"));
        QVERIFY(!after.isEmpty());
        QVERIFY(sampleKeys().contains(after));
    }

    // A package that fails its signature installs, unpacks, moves and runs nothing: checked before anything of the
    // app dir moves, it leaves the database in place and no working area or installed record behind.
    void refusedPackage_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("unsigned") << "unsigned";
        QTest::newRow("tampered") << "tampered";
        QTest::newRow("another key") << "another key";
    }
    void refusedPackage()
    {
        QFETCH(QString, damage);
        PackageBuilder maker;
        makePackage(maker, {QStringLiteral("app"), QStringLiteral("kernel")}, true);
        QByteArray bytes = maker.sign(maker.archive());
        if (damage == QLatin1String("unsigned")) {
            bytes = maker.archive();
        } else if (damage == QLatin1String("tampered")) {
            bytes[600] = char(bytes[600] ^ 0x20);
        } else {
            SigningKey other;
            bytes = PackageBuilder::sign(maker.archive(), other);
        }
        QVERIFY(PackageBuilder::put(bytes));

        install();
        QCOMPARE(notices(), QStringList{QStringLiteral("檢查未通過，壓縮文件錯誤！")});
        QVERIFY(callTexts().isEmpty()); // no mount, no copy, no sh, no reboot
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update/new"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update/Backup"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update/old/info_kv93.ini"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("AppDatabase_backup.db"))));
        QVERIFY(!QFileInfo::exists(app(QStringLiteral("update.tar"))));
        QCOMPARE(sampleKeys(), rowsBefore);
    }

    // The package's script runs after the verification and unpack and before the reboot, as "sh" with its path;
    // without one nothing runs.
    void updateScript_data()
    {
        QTest::addColumn<bool>("script");
        QTest::newRow("with update.sh") << true;
        QTest::newRow("without") << false;
    }
    void updateScript()
    {
        QFETCH(bool, script);
        PackageBuilder maker;
        makePackage(maker, {QStringLiteral("timing")}, script);
        SeamJournal::clear();
        SeamJournal::setEnabled(true);
        install();
        SeamJournal::setEnabled(false);
        const QStringList journal = SeamJournal::entries();
        const QString sh = QStringLiteral("run sh ") + pkg(QStringLiteral("update.sh")) + QStringLiteral(" (started)");
        const QStringList expected = script ? QStringList{QStringLiteral("sh ") + pkg(QStringLiteral("update.sh")),
                                                          QStringLiteral("reboot")}
                                            : QStringList{QStringLiteral("reboot")};
        QCOMPARE(callTexts(), expected);
        if (script) {
            const int unpacked = journal.indexOf(QRegularExpression(QStringLiteral(".*--no-same-owner.*")));
            QVERIFY(unpacked >= 0);
            QVERIFY(journal.indexOf(sh) > unpacked);
            QVERIFY(journal.indexOf(sh) < journal.indexOf(QStringLiteral("run reboot")));
        }
    }

    // A failed copy of the settings file in the preparation ends as a failed check, with the recovery.
    void preparationFails()
    {
        PackageBuilder maker;
        makePackage(maker, {QStringLiteral("app")});
        const QString target = app(QStringLiteral("update/Backup/SystemConfig.ini"));
        TestAccess::setFileOpsHook([target](FileOps::Step, const QString &path) { return path != target; });
        install();
        TestAccess::setFileOpsHook({});
        QCOMPARE(notices(), QStringList{QStringLiteral("檢查未通過，壓縮文件錯誤！")});
        QVERIFY(callTexts().isEmpty());
        QCOMPARE(installed("VERSION/APPFS_VERSION"), QString());
        QVERIFY(dbm->isOpen());
        QCOMPARE(sampleKeys(), rowsBefore);
    }

    // With the host's runner: the script would leave a marker and leaves none; the mounts, the partition copies
    // and the reboot appear in the journal only, and the screen stays on its last step.
    void onAHost()
    {
        PackageBuilder maker;
        makePackage(maker, {QStringLiteral("app"), QStringLiteral("kernel")}, true);
        qputenv("VETPCR_HW", "sim");
        CommandRunner::setInstance(nullptr);
        SeamJournal::clear();
        SeamJournal::setEnabled(true);
        install();
        SeamJournal::setEnabled(false);
        CommandRunner::setInstance(&runner());
        qunsetenv("VETPCR_HW");

        QVERIFY(!QFileInfo::exists(pkg(QStringLiteral("update.sh.ran"))));
        const QStringList journal = SeamJournal::entries();
        for (const QString &expected : {QStringLiteral("run mount %SYS%/dev/mmcblk1p1 %SYS%/mnt/mmcblk1p1/"),
                                        QStringLiteral("run cp %PKG%zImage-emmc %SYS%/mnt/mmcblk1p1/zImage.new (started)"),
                                        QStringLiteral("run mv %SYS%/mnt/mmcblk1p1/zImage.new %SYS%/mnt/mmcblk1p1/zImage"),
                                        QStringLiteral("run mv %SYS%/mnt/mmcblk1p2/app/.Ambrel.new %SYS%/mnt/mmcblk1p2/app/Ambrel"),
                                        QStringLiteral("run reboot")})
            QVERIFY2(journal.contains(expand(expected)), qPrintable(expand(expected)));
        QVERIFY(QDir(Paths::sys(QStringLiteral("/mnt/mmcblk1p1"))).isEmpty());
        QVERIFY(!QFileInfo::exists(Paths::sys(QStringLiteral("/mnt/mmcblk1p2/app"))));
        QVERIFY(bar()->format().startsWith(QStringLiteral("升級完成，準備重啓")));
        QCOMPARE(installed("VERSION/APPFS_VERSION"), QStringLiteral("1.0.2"));
    }
};

VETPCR_TEST_MAIN(TestUpgradeInstall)
#include "tst_upgradeinstall.moc"
