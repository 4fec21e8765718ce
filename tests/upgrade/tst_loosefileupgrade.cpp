// The older loose-file flow without any screen: the stick's files staged and verified on the flow's worker thread,
// each offered by a question answered here, its steps' commands through the recording runner and its waits on the
// stepped clock, in a temporary app dir and sys root. Nothing is run for real: no sh, no reboot.

#include "EveryDebugLine.h"
#include "FileSizeLimit.h"
#include "PackageBuilder.h"
#include "RecordingCommandRunner.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "platform/FileSystemStats.h"
#include "platform/Paths.h"
#include "platform/SeamJournal.h"
#include "upgrade/LooseFileUpgrade.h"

#include <QProcess>
#include <QSet>
#include <QThread>
#include <QtTest>

namespace {
const QString StickFolder = QStringLiteral("/run/media/udisk11110");

QByteArray bytes(int size, quint32 seed = 5) { return randomBytes(size, seed); }

// What GNU tar lists of a compressed archive, as the flow asks it ("tar --quoting-style=escape -tjf").
QByteArray listedByTar(const QByteArray &archive)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("--quoting-style=escape"), QStringLiteral("-tjf"), QStringLiteral("-")});
    tar.write(archive);
    tar.closeWriteChannel();
    tar.waitForFinished(60000);
    return tar.readAllStandardOutput();
}
} // namespace

class TestLooseFileUpgrade : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<PackageBuilder> maker;
    SteppedClock *clock = nullptr;

    // What the flow reported, in order: "question ...", "notice ...", "accepted", "image N <staged payload>",
    // "finished"; the captions of its steps, and the threads they came from.
    QStringList dialogue;
    QStringList captions;
    QSet<QThread *> stepThreads;
    QSet<QThread *> dialogueThreads;

    static QString stick(const QString &name) { return Paths::sys(StickFolder) + QLatin1Char('/') + name; }
    static void putOnStick(const QString &name, const QByteArray &content)
    {
        QDir().mkpath(Paths::sys(StickFolder));
        QFile f(stick(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), content.size());
    }
    void putSigned(const QString &name, const QByteArray &payload) { putOnStick(name, maker->sign(payload)); }

    // The flow run to its end, each question answered from replies ("是" or "否"; none left answers "否").
    void runFlow(LooseFileUpgrade &flow, QStringList replies)
    {
        connect(&flow, &LooseFileUpgrade::question, this, [&flow, &replies, this](const QString &text) {
            dialogue << QStringLiteral("question ") + text;
            dialogueThreads << QThread::currentThread();
            flow.answer(!replies.isEmpty() && replies.takeFirst() == QStringLiteral("是"));
        });
        connect(&flow, &LooseFileUpgrade::notice, this, [this](const QString &text) {
            dialogue << QStringLiteral("notice ") + text;
            dialogueThreads << QThread::currentThread();
        });
        connect(&flow, &LooseFileUpgrade::itemAccepted, this, [this] { dialogue << QStringLiteral("accepted"); });
        connect(&flow, &LooseFileUpgrade::controllerImageReady, this, [this](int mcu, const QString &image) {
            dialogue << QStringLiteral("image %1 %2").arg(mcu).arg(QString::fromLatin1(TestEnv::readFile(image).toHex()));
            dialogueThreads << QThread::currentThread();
        });
        connect(&flow, &LooseFileUpgrade::finished, this, [this] {
            dialogue << QStringLiteral("finished");
            dialogueThreads << QThread::currentThread();
        });
        connect(
            &flow, &LooseFileUpgrade::progressStarted, this,
            [this](int seconds, const QString &caption) {
                captions << QStringLiteral("%1 %2").arg(seconds).arg(caption);
                stepThreads << QThread::currentThread();
            },
            Qt::DirectConnection);
        QVERIFY(flow.start());
        QVERIFY(!flow.start()); // one flow at a time
        QVERIFY(clock->runUntil([&flow] { return !flow.isRunning(); }, 3600 * 1000));
        QCOMPARE(flow.state(), LooseFileUpgrade::State::Idle);
        QVERIFY(dialogueThreads.size() == 1 && dialogueThreads.contains(QThread::currentThread()));
    }

    // The commands, flushes and waits of the journal, in order (a polled command's zero first wait left out).
    static QStringList stepsJournal()
    {
        QStringList journal;
        for (const QString &e : SeamJournal::entries())
            if (e.startsWith(QLatin1String("run ")) || e == QLatin1String("sync")
                || (e.startsWith(QLatin1String("sleep ")) && e != QLatin1String("sleep 0")))
                journal << e;
        return journal;
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        clock = &env->steppedClock();
        maker = std::make_unique<PackageBuilder>();
        QVERIFY(maker->installKey());
        env->commands().endStartsAtOnce(true);
        dialogue.clear();
        captions.clear();
        stepThreads.clear();
        dialogueThreads.clear();
    }
    void cleanup()
    {
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
        TestAccess::setFileSystemQuery({});
        maker.reset();
        env.reset();
    }

    // An accepted item: its staged copy, without the signature, installed by its steps' commands after their least
    // waits (work), then the shutdown flag cleared and the reboot as the last command. %b and %r stand for the boot
    // and root mount points, %B and %R their devices, %s the staged file, %a the app dir.
    void acceptedItem_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("besideUnsigned"); // a candidate beside it that is not the maker's
        QTest::addColumn<QStringList>("onBoot"); // files found on the boot partition after the unpack
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("steps");  // the captions, with their estimates
        QTest::addColumn<QStringList>("work");
        const QStringList rootMount = {"run mkdir -p %r", "run mount -t ext3 %R %r/"};
        const QStringList bootMount = {"run mkdir -p %b", "run mount -t vfat %B %b"};
        const QStringList rootRelease = {"run umount %r/", "run rmdir %r", "sync"};
        QTest::newRow("timing file") << "time1.bin" << "Ambrel" << QStringList() << "是否进行时序文件升级？"
                                     << QStringList{"10 升级时序文件", "3 升级完成,准备重启"}
                                     << rootMount + QStringList{"run cp %s %r/app/timeSeqFile/", "sleep 10000"} + rootRelease;
        QTest::newRow("application") << "Ambrel" << "" << QStringList() << "是否进行APP升级？"
                                     << QStringList{"10 升级APP", "3 升级完成,准备重启"}
                                     << rootMount
                                            + QStringList{"run cp %s %r/app/.Ambrel.new (started)", "sync",
                                                          "run mv %r/app/.Ambrel.new %r/app/Ambrel",
                                                          "run bash %a/config/fileproce.sh (started)", "sleep 10000"}
                                            + rootRelease;
        QTest::newRow("device tree") << "imx6ul-14x14-evk-emmc-c-7-1024x600.dtb" << "" << QStringList() << "是否进行设备树升级？"
                                     << QStringList{"10 升级设备树", "3 升级完成,准备重启"}
                                     << bootMount
                                            + QStringList{"run cp %s %b (started)", "sleep 10000", "run umount %b/",
                                                          "run rmdir %b", "sync"};
        QTest::newRow("root file system") << "rootfs-emmc.tar.bz2" << "time1.bin" << QStringList() << "是否进行文件系统升级？"
                                          << QStringList{"610 升级文件系统", "3 升级完成,准备重启"}
                                          << rootMount
                                                 + QStringList{"run tar --quoting-style=escape -tjf %s",
                                                               "run tar -jxvf %s -C %r/ (started)",
                                                               "run bash %a/config/fileproce.sh (started)", "sleep 610000"}
                                                 + rootRelease;
        const QStringList systemStart = bootMount
                                        + QStringList{"run cp %s %b (started)", "sleep 11000", "sync",
                                                      "run tar -jxvf %b/VN_UPDATE.OTA -C %b (started)", "sleep 540000", "sync"};
        QTest::newRow("system archive") << "VN_UPDATE.OTA" << "" << QStringList() << "是否进行系统升级？"
                                        << QStringList{"11 拷贝文件到系统中去", "540 解压缩文件VN_UPDATE.OTA",
                                                       "3 升级完成,准备重启"}
                                        << systemStart;
        QTest::newRow("system archive with kernel and root file system")
            << "VN_UPDATE.OTA" << "" << QStringList{"zImage-emmc", "rootfs-emmc.tar.bz2"} << "是否进行系统升级？"
            << QStringList{"11 拷贝文件到系统中去", "540 解压缩文件VN_UPDATE.OTA", "3 升级内核", "500 升级文件系统",
                           "3 升级完成,准备重启"}
            << systemStart
                   + QStringList{"run mv %b/zImage-emmc %b/zImage", "run rm %b/VN_UPDATE.OTA", "sleep 3000", "sync"}
                   + rootMount
                   + QStringList{"run tar --quoting-style=escape -tjf %b/rootfs-emmc.tar.bz2",
                                 "run tar -jxvf %b/rootfs-emmc.tar.bz2 -C %r/ (started)", "sleep 500000",
                                 "run rm %b/rootfs-emmc.tar.bz2", "run umount %b/", "run umount %r", "run rmdir %b",
                                 "run rmdir %r", "sync"};
    }
    void acceptedItem()
    {
        QFETCH(QString, file);
        QFETCH(QString, besideUnsigned);
        QFETCH(QStringList, onBoot);
        QFETCH(QString, question);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, work);
        const QString boot = Paths::resolve(QStringLiteral("/mnt/mmcblk1p1"));
        const QString root = Paths::resolve(QStringLiteral("/mnt/mmcblk1p2"));
        // The recording runner unpacks nothing: what the unpack would have left is put there by hand.
        for (const QString &name : std::as_const(onBoot)) {
            QDir().mkpath(boot);
            QFile f(boot + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QByteArray payload = bytes(3000);
        putSigned(file, payload);
        if (!besideUnsigned.isEmpty())
            putOnStick(besideUnsigned, "unsigned");
        QByteArray stagedAtQuestion;
        LooseFileUpgrade flow;
        connect(&flow, &LooseFileUpgrade::question, this, [&] {
            stagedAtQuestion = TestEnv::readFile(LooseFileUpgrade::staged(file));
            // A stick that changes the file after its check changes nothing of what is installed.
            putOnStick(file, "changed");
            SeamJournal::clear();
            SeamJournal::setEnabled(true);
        });
        runFlow(flow, {"是"});
        SeamJournal::setEnabled(false);

        QCOMPARE(dialogue, (QStringList{"question " + question, "accepted", "finished"}));
        QCOMPARE(stagedAtQuestion, payload);
        QCOMPARE(captions, steps);
        QVERIFY(!stepThreads.contains(QThread::currentThread()));
        QStringList expected;
        for (QString line : std::as_const(work))
            expected << line.replace(QLatin1String("%b"), boot)
                            .replace(QLatin1String("%r"), root)
                            .replace(QLatin1String("%B"), Paths::resolve(QStringLiteral("/dev/mmcblk1p1")))
                            .replace(QLatin1String("%R"), Paths::resolve(QStringLiteral("/dev/mmcblk1p2")))
                            .replace(QLatin1String("%s"), LooseFileUpgrade::staged(file))
                            .replace(QLatin1String("%a"), env->appDir());
        // Then the shutdown flag is stored (flushed as every setting is), at least 3 s pass, and the reboot comes last.
        const QStringList journal = stepsJournal();
        QCOMPARE(journal.mid(0, expected.size()), expected);
        QStringList rest = journal.mid(expected.size());
        rest.removeAll(QStringLiteral("sync"));
        QCOMPARE(rest, (QStringList{"sleep 3000", "run reboot"}));
        QCOMPARE(SystemConfig::GetInstance()->getShutdownFlag(), 0);
        // The waits were the clock's, not real time; nothing is left staged.
        QVERIFY(env->steppedClock().monotonicMs() >= 13000);
        QVERIFY(!QFileInfo::exists(LooseFileUpgrade::stagingFolder()));
        for (const auto &c : env->commands().calls())
            QVERIFY2(c.program != QLatin1String("sh"), qPrintable(c.text()));
    }

    // Files that are missing, not the maker's, not plain files of their own, too large, or that cannot be copied
    // are never offered: no question, no command, nothing left staged. A controller image put there to be flashed
    // is said to be refused.
    void notOffered_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("no stick folder") << "nofolder" << QStringList{"notice 未检测到USB!"};
        QTest::newRow("no candidate") << "other" << QStringList();
        QTest::newRow("unsigned") << "unsigned" << QStringList();
        QTest::newRow("link to a signed file") << "link" << QStringList();
        QTest::newRow("a folder by the name") << "folder" << QStringList();
        QTest::newRow("larger than the app dir's room") << "large" << QStringList();
        QTest::newRow("copy fails") << "copyfails" << QStringList();
        QTest::newRow("controller image unsigned") << "mcu" << QStringList{"notice MCU固件文件錯誤！"};
        QTest::newRow("a link in the staging folder's place") << "staging link" << QStringList();
    }
    void notOffered()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, said);
        const QString name = form == QLatin1String("mcu") ? QStringLiteral("mcu_update.bin") : QStringLiteral("Ambrel");
        std::unique_ptr<FileSizeLimit> limit;
        if (form == QLatin1String("other")) {
            putSigned(QStringLiteral("Ambrel.bak"), bytes(100));
        } else if (form == QLatin1String("unsigned") || form == QLatin1String("mcu")) {
            putOnStick(name, bytes(9000));
        } else if (form == QLatin1String("link")) {
            putSigned(QStringLiteral("signed.bin"), bytes(100));
            QVERIFY(QFile::link(stick(QStringLiteral("signed.bin")), stick(name)));
        } else if (form == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(stick(name)));
        } else if (form == QLatin1String("large")) {
            putSigned(name, bytes(5000));
            TestAccess::setFileSystemQuery([](const QString &, FileSystemStats &out) {
                out.blockSize = 1024;
                out.blocksAvailable = 4;
                return true;
            });
        } else if (form == QLatin1String("staging link")) {
            // What the link leads to is no staging folder: it stays whole, while the flow stages nothing into it.
            putOnStick(name, bytes(9000));
            QVERIFY(QDir().mkpath(Paths::sys(QStringLiteral("/elsewhere"))));
            QFile kept(Paths::sys(QStringLiteral("/elsewhere/kept")));
            QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("kept") == 4);
            QVERIFY(QDir().mkpath(QFileInfo(LooseFileUpgrade::stagingFolder()).path()));
            QVERIFY(QFile::link(Paths::sys(QStringLiteral("/elsewhere")), LooseFileUpgrade::stagingFolder()));
        } else if (form == QLatin1String("copyfails")) {
            putSigned(name, bytes(200000));
            // A full medium: the staged copy cannot be written whole.
            limit = std::make_unique<FileSizeLimit>(64 * 1024);
        }
        LooseFileUpgrade flow;
        runFlow(flow, {"是"});
        limit.reset();
        QCOMPARE(dialogue, said + QStringList{"finished"});
        QVERIFY(captions.isEmpty());
        QVERIFY2(env->commands().calls().isEmpty(), qPrintable(env->commands().callTexts().join(", ")));
        QVERIFY(!QFileInfo::exists(LooseFileUpgrade::stagingFolder()));
        if (form == QLatin1String("staging link"))
            QCOMPARE(QDir(Paths::sys(QStringLiteral("/elsewhere"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("kept")});
    }

    // A stick file is staged only when its copy, in whole blocks, leaves the app dir the reserve that every unpack
    // leaves: with one block less than that the file is refused before anything is copied (the stick's file is
    // never opened) and is not offered.
    void stagingKeepsTheReserve_data()
    {
        QTest::addColumn<qint64>("spare"); // bytes the app dir has beyond the staged copy's blocks and the reserve
        QTest::addColumn<bool>("offered");
        QTest::newRow("the reserve left whole") << qint64(0) << true;
        QTest::newRow("a block within the reserve") << qint64(-4096) << false;
    }
    void stagingKeepsTheReserve()
    {
        QFETCH(qint64, spare);
        QFETCH(bool, offered);
        putSigned(QStringLiteral("Ambrel"), bytes(10000));
        const qint64 copyBlocks = (QFileInfo(stick(QStringLiteral("Ambrel"))).size() + 4095) / 4096 * 4096;
        const QString appDir = env->appDir();
        const quint64 free = quint64(copyBlocks + FileSystemStats::AppDirReserveBytes + spare);
        TestAccess::setFileSystemQuery([appDir, free](const QString &path, FileSystemStats &out) {
            out.blockSize = 4096;
            out.blocks = 1 << 30;
            out.blocksAvailable = path == appDir ? free / 4096 : 1 << 20;
            return true;
        });
        QStringList opened;
        QMutex openedLock;
        TestAccess::setCheckedFileHook([&](const QString &path) {
            QMutexLocker l(&openedLock);
            opened << path;
        });
        bool stagedFolderAtQuestion = false;
        LooseFileUpgrade flow;
        connect(&flow, &LooseFileUpgrade::question, this,
                [&] { stagedFolderAtQuestion = QFileInfo::exists(LooseFileUpgrade::staged(QStringLiteral("Ambrel"))); });
        runFlow(flow, {"否"});
        TestAccess::setCheckedFileHook({});
        if (offered) {
            QCOMPARE(dialogue, (QStringList{"question 是否进行APP升级？", "finished"}));
            QVERIFY(stagedFolderAtQuestion);
        } else {
            QCOMPARE(dialogue, QStringList{"finished"});
            QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QLatin1Char(' '))));
        }
        QVERIFY(!QFileInfo::exists(LooseFileUpgrade::stagingFolder()));
    }

    // Declined questions install nothing; the flow goes on to the next item in its order, and the second
    // controller's image is offered only when the main one's is not.
    void declined()
    {
        for (const char *name : {"mcu_update.bin", "mcu_update2.bin", "VN_UPDATE.OTA", "Ambrel", "rootfs-emmc.tar.bz2",
                                 "time1.bin", "imx6ul-14x14-evk-emmc-c-7-1024x600.dtb"})
            putSigned(QLatin1String(name), bytes(9000));
        LooseFileUpgrade flow;
        runFlow(flow, {});
        QCOMPARE(dialogue, (QStringList{"question 是否进行主MCU升级？", "question 是否进行系统升级？",
                                        "question 是否进行APP升级？", "question 是否进行文件系统升级？",
                                        "question 是否进行时序文件升级？", "question 是否进行设备树升级？", "finished"}));
        QVERIFY(env->commands().calls().isEmpty());
        QVERIFY(!QFileInfo::exists(LooseFileUpgrade::stagingFolder()));
    }

    // A failing command of a step stops nothing: the steps go on and the flow reboots, as no step looks at a
    // command's result.
    void failingCommand()
    {
        putSigned(QStringLiteral("time1.bin"), bytes(100));
        env->commands().setOutput(QStringLiteral("cp"), "cp: cannot create", 1);
        env->commands().setOutput(QStringLiteral("mount"), "mount: failed", 32);
        LooseFileUpgrade flow;
        runFlow(flow, {"是"});
        const QStringList calls = env->commands().callTexts();
        QVERIFY(!calls.isEmpty());
        QCOMPARE(calls.last(), QStringLiteral("reboot"));
        QCOMPARE(dialogue.last(), QStringLiteral("finished"));
    }

    // The flow's unpacks are fenced. A root file system, or a system archive with the root file system inside it,
    // whose tree does not fit the room that the app dir's partition has left past its reserve, or whose headers
    // cannot be weighed, is refused before anything is copied or unpacked; an unpack that fails ends its item.
    // Either way the item ends with its notice and without the reboot, and a system archive that did not unpack whole
    // leaves nothing of it on the boot partition: no kernel image cut short is moved into place.
    void unpackFenced_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("tooLarge");    // else: its unpack fails
        QTest::addColumn<QString>("tree");     // what the root file system holds
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("work"); // every command, in order
        const QString room = QStringLiteral("儀器儲存空間不足，無法升級！");
        const QString failed = QStringLiteral("檢查未通過，壓縮文件錯誤！");
        const QStringList bootOnly = {"mkdir -p %b", "mount -t vfat %B %b", "umount %b/", "rmdir %b"};
        // zeros: 16 MiB of zeros; links: GNU tar's archive of links with long targets; sparse: GNU tar's archive
        // of a sparse file whose regions take 40 MiB, 5 MiB of them archived; pax: an extended header longer than
        // the count reads, whose records behind it make a hidden 16 MiB file of a member that says "decoy", size 0;
        // solaris: Solaris's extended header giving a member that says size 0 its 16 MiB; label: an extended header
        // giving a volume label no size, so that tar unpacks the 16 MiB file the label's own size covers; unknown: a
        // kind of header the count does not weigh (tar unpacks it as a file).
        const char *trees[][2] = {{"zeros", "larger than the room"},
                                  {"links", "of long links larger than the room"},
                                  {"sparse gnu", "of a sparse file (gnu) larger than the room"},
                                  {"sparse posix", "of a sparse file (posix 1.0) larger than the room"},
                                  {"pax", "with an extended header past the count's reach"},
                                  {"solaris", "with a Solaris extended header, larger than the room"},
                                  {"label", "with an extended header before a volume label, larger than the room"},
                                  {"unknown", "with a kind of header the count does not weigh"}};
        for (const auto &t : trees) {
            QTest::addRow("root file system %s", t[1])
                << "rootfs-emmc.tar.bz2" << true << t[0] << room << QStringList();
            QTest::addRow("system archive whose root file system is %s", t[1])
                << "VN_UPDATE.OTA" << true << t[0] << room << bootOnly;
        }
        QTest::newRow("root file system unpack fails")
            << "rootfs-emmc.tar.bz2" << false << "zeros" << failed
            << QStringList{"mkdir -p %r", "mount -t ext3 %R %r/", "tar --quoting-style=escape -tjf %s",
                           "tar -jxvf %s -C %r/", "bash %a/config/fileproce.sh", "umount %r/", "rmdir %r"};
        QTest::newRow("system archive unpack fails")
            << "VN_UPDATE.OTA" << false << "zeros" << failed
            << QStringList{"mkdir -p %b", "mount -t vfat %B %b", "cp %s %b", "tar -jxvf %b/VN_UPDATE.OTA -C %b",
                           "rm -f %b/zImage-emmc %b/rootfs-emmc.tar.bz2 %b/VN_UPDATE.OTA", "umount %b/", "rmdir %b"};
    }
    void unpackFenced()
    {
        QFETCH(QString, file);
        QFETCH(bool, tooLarge);
        QFETCH(QString, tree);
        QFETCH(QString, notice);
        QFETCH(QStringList, work);
        const QString boot = Paths::resolve(QStringLiteral("/mnt/mmcblk1p1"));
        const QString root = Paths::resolve(QStringLiteral("/mnt/mmcblk1p2"));
        maker->add(QStringLiteral("rootfs/etc/issue"), "board\n");
        QByteArray rootfs;
        if (tree == QLatin1String("links")) {
            // 2100 links whose 200-byte targets take a block each: 8.6 MB unpacked, its headers' sizes all 0.
            QDir().mkpath(maker->stage(QStringLiteral("rootfs/lib")));
            for (int i = 0; i < 2100; ++i)
                QVERIFY(QFile::link(QString(200, QLatin1Char('t')),
                                    maker->stage(QStringLiteral("rootfs/lib/l%1").arg(i))));
        } else if (tree.startsWith(QLatin1String("sparse"))) {
            // 80 MiB with a region of two pages every 16 KiB.
            QVERIFY(maker->addSparse(QStringLiteral("rootfs/var/sparse"), 80 << 20, 16 << 10));
            const QStringList form = tree.endsWith(QLatin1String("gnu"))
                                         ? QStringList{QStringLiteral("--format=gnu")}
                                         : QStringList{QStringLiteral("--format=posix"),
                                                       QStringLiteral("--sparse-version=1.0")};
            rootfs = maker->bzip2Archive(QStringLiteral("rootfs"),
                                         QStringList{QStringLiteral("--sparse"), QStringLiteral("--hole-detection=raw")}
                                             + form);
        } else if (tree == QLatin1String("pax")) {
            rootfs = bzip2(paxHeaderPastOneMiB("usr/lib/hidden", 16 << 20));
        } else if (tree == QLatin1String("solaris")) {
            rootfs = bzip2(ustarMember("PaxHeaders/hidden", paxRecord("size", QByteArray::number(16 << 20)), 'X')
                           + ustarHeader("usr/lib/hidden", '0', 0) + QByteArray(16 << 20, '\0')
                           + QByteArray(1024, '\0'));
        } else if (tree == QLatin1String("label")) {
            const QByteArray hidden = ustarHeader("usr/lib/hidden", '0', 16 << 20) + QByteArray(16 << 20, '\0');
            rootfs = bzip2(ustarMember("PaxHeaders/label", paxRecord("size", "0"), 'x')
                           + ustarHeader("label", 'V', hidden.size()) + hidden + QByteArray(1024, '\0'));
        } else if (tree == QLatin1String("unknown")) {
            rootfs = bzip2(ustarMember("usr/lib/odd", "odd", 'Z') + QByteArray(1024, '\0'));
        } else {
            // A tree of 16 MiB of zeros: a few hundred bytes once compressed.
            maker->add(QStringLiteral("rootfs/var/fill"), QByteArray(16 << 20, '\0'));
        }
        if (rootfs.isEmpty())
            rootfs = maker->bzip2Archive(QStringLiteral("rootfs"));
        QVERIFY(rootfs.startsWith("BZh") && (tree != QLatin1String("zeros") || rootfs.size() < 4096));
        if (file == QLatin1String("VN_UPDATE.OTA")) {
            maker->add(QStringLiteral("system/zImage-emmc"), "kernel image");
            maker->add(QStringLiteral("system/rootfs-emmc.tar.bz2"), rootfs);
            putSigned(file, maker->bzip2Archive(QStringLiteral("system")));
        } else {
            putSigned(file, rootfs);
        }
        if (tooLarge) {
            // The app dir's partition has its reserve and 8 MiB left; the boot partition plenty.
            const QString appDir = env->appDir();
            TestAccess::setFileSystemQuery([appDir](const QString &path, FileSystemStats &out) {
                out.blockSize = 4096;
                out.blocks = 1 << 30;
                out.blocksAvailable = path == appDir ? (FileSystemStats::AppDirReserveBytes + (8 << 20)) / 4096 : 1 << 20;
                return true;
            });
        } else {
            env->commands().setOutput(QStringLiteral("tar -jxvf"), "tar: Unexpected EOF in archive", 2);
            env->commands().setOutput(QStringLiteral("tar --quoting-style=escape"), listedByTar(rootfs));
            // What a cut-short unpack of the system archive leaves on the boot partition.
            QDir().mkpath(boot);
            QFile image(boot + QStringLiteral("/zImage-emmc"));
            QVERIFY(image.open(QIODevice::WriteOnly) && image.write("half") == 4);
            // On the root partition: a file the tree replaces is there before; the unpack that fails rewrites it and
            // makes a folder and a file that were not there.
            QDir().mkpath(root + QStringLiteral("/etc"));
            QFile before(root + QStringLiteral("/etc/issue"));
            QVERIFY(before.open(QIODevice::WriteOnly) && before.write("old\n") == 4);
            before.close();
            env->commands().onCall([root](const RecordingCommandRunner::Call &call) {
                if (call.program != QLatin1String("tar") || !call.args.contains(root + QLatin1Char('/')))
                    return;
                QDir().mkpath(root + QStringLiteral("/var"));
                for (const char *name : {"/var/fill", "/etc/issue"}) {
                    QFile f(root + QLatin1String(name));
                    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        f.write("half");
                }
            });
        }
        LooseFileUpgrade flow;
        QString staged;
        connect(&flow, &LooseFileUpgrade::question, this, [&] { staged = LooseFileUpgrade::staged(file); });
        runFlow(flow, {"是"});

        QCOMPARE(dialogue, (QStringList{"question " + QString(file == QLatin1String("VN_UPDATE.OTA")
                                                                   ? QStringLiteral("是否进行系统升级？")
                                                                   : QStringLiteral("是否进行文件系统升级？")),
                                        "accepted", "notice " + notice, "finished"}));
        QStringList expected;
        for (QString line : std::as_const(work))
            expected << line.replace(QLatin1String("%b"), boot)
                            .replace(QLatin1String("%r"), root)
                            .replace(QLatin1String("%B"), Paths::resolve(QStringLiteral("/dev/mmcblk1p1")))
                            .replace(QLatin1String("%R"), Paths::resolve(QStringLiteral("/dev/mmcblk1p2")))
                            .replace(QLatin1String("%s"), staged)
                            .replace(QLatin1String("%a"), env->appDir());
        QCOMPARE(env->commands().callTexts(), expected);
        for (const QString &caption : std::as_const(captions))
            QVERIFY2(!caption.contains(QStringLiteral("重启")), qPrintable(caption));
        QVERIFY(!QFileInfo::exists(LooseFileUpgrade::stagingFolder()));
        if (!tooLarge && file == QLatin1String("rootfs-emmc.tar.bz2")) {
            // What the failed unpack made is gone again; what was there before stays, as the unpack left it.
            QVERIFY(!QFileInfo::exists(root + QStringLiteral("/var")));
            QCOMPARE(TestEnv::readFile(root + QStringLiteral("/etc/issue")), QByteArray("half"));
        }
    }

    // A root file system whose unpack failed has what tar made of it removed again by the names tar itself lists:
    // a sparse member by its real name (not the stand-in its header names), names that tar prints quoted, and the
    // folders they made. What was there before stays as the unpack left it, and nothing is removed through a link or
    // outside the partition, whatever the listing names.
    void cleanUpByTarsNames()
    {
        const QString root = Paths::resolve(QStringLiteral("/mnt/mmcblk1p2"));
        const QString outside = Paths::sys(QStringLiteral("/elsewhere"));
        const QString escaped = Paths::resolve(QStringLiteral("/mnt/escaped")); // "../escaped" of the partition
        maker->add(QStringLiteral("rootfs/etc/issue"), "board\n");
        maker->add(QStringLiteral("rootfs/usr/share/odd\nname \\ \xc3\xa9"), "odd");
        QVERIFY(maker->addSparse(QStringLiteral("rootfs/var/lib/sparse"), 1 << 20, 16 << 10));
        const QByteArray rootfs = maker->bzip2Archive(
            QStringLiteral("rootfs"), {QStringLiteral("--sparse"), QStringLiteral("--hole-detection=raw"),
                                       QStringLiteral("--format=posix"), QStringLiteral("--sparse-version=1.0")});
        QVERIFY(rootfs.startsWith("BZh"));
        QByteArray listing = listedByTar(rootfs);
        QVERIFY2(listing.contains("./var/lib/sparse\n") && listing.contains("odd\\nname \\\\ "), listing.constData());
        // Names no unpack of this archive makes: through a link that stands on the partition, and out of it.
        listing += "lnk/made\n../escaped\n";
        putSigned(QStringLiteral("rootfs-emmc.tar.bz2"), rootfs);
        // Before: a file the tree replaces, and a link to a folder elsewhere.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/etc")) && QDir().mkpath(outside));
        QFile before(root + QStringLiteral("/etc/issue"));
        QVERIFY(before.open(QIODevice::WriteOnly) && before.write("old\n") == 4);
        before.close();
        QVERIFY(QFile::link(outside, root + QStringLiteral("/lnk")));
        env->commands().setOutput(QStringLiteral("tar --quoting-style=escape"), listing);
        env->commands().setOutput(QStringLiteral("tar -jxvf"), "tar: Unexpected EOF in archive", 2);
        // The unpack: GNU tar itself makes the tree, then fails; what the listing names beyond it appears as well.
        env->commands().onCall([root, outside, escaped](const RecordingCommandRunner::Call &call) {
            if (call.program != QLatin1String("tar") || !call.args.contains(root + QLatin1Char('/')))
                return;
            QProcess tar;
            tar.start(QStringLiteral("tar"), {QStringLiteral("-xjf"), call.args.at(1), QStringLiteral("-C"), root});
            tar.waitForFinished(60000);
            for (const QString &made : QStringList{outside + QStringLiteral("/made"), escaped}) {
                QFile f(made);
                if (f.open(QIODevice::WriteOnly))
                    f.write("x");
            }
        });
        LooseFileUpgrade flow;
        runFlow(flow, {"是"});

        QCOMPARE(dialogue, (QStringList{"question 是否进行文件系统升级？", "accepted",
                                        "notice 檢查未通過，壓縮文件錯誤！", "finished"}));
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
                 (QStringList{"etc", "lnk"}));
        QCOMPARE(QDir(root + QStringLiteral("/etc")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"issue"});
        QCOMPARE(TestEnv::readFile(root + QStringLiteral("/etc/issue")), QByteArray("board\n"));
        QVERIFY(QFileInfo(root + QStringLiteral("/lnk")).isSymLink());
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/made")));
        QVERIFY(QFileInfo::exists(escaped));
    }

    // tar's listing of the root file system is read up to a bound of its own, what the count's names take quoted and
    // a margin: a listing past it (names tar lists that the count did not read) is stopped there. After a failed
    // unpack what the names before the bound made is removed; the rest stays, and the clean-up says so.
    void listingPastItsBound()
    {
        const QString root = Paths::resolve(QStringLiteral("/mnt/mmcblk1p2"));
        maker->add(QStringLiteral("rootfs/etc/issue"), "board\n");
        const QByteArray rootfs = maker->bzip2Archive(QStringLiteral("rootfs"));
        QByteArray listing = listedByTar(rootfs);
        QVERIFY2(listing.contains("./etc/issue\n"), listing.constData());
        // Its three names take a few dozen bytes, the margin 64 KiB.
        for (int i = 0; listing.size() < 200 << 10; ++i)
            listing += "./more" + QByteArray::number(i) + '\n';
        listing += "./beyond\n";
        putSigned(QStringLiteral("rootfs-emmc.tar.bz2"), rootfs);
        env->commands().setOutput(QStringLiteral("tar --quoting-style=escape"), listing);
        env->commands().setOutput(QStringLiteral("tar -jxvf"), "tar: Unexpected EOF in archive", 2);
        env->commands().onCall([root](const RecordingCommandRunner::Call &call) {
            if (call.program != QLatin1String("tar") || !call.args.contains(root + QLatin1Char('/')))
                return;
            QDir().mkpath(root + QStringLiteral("/etc"));
            for (const char *name : {"/etc/issue", "/beyond"}) {
                QFile f(root + QLatin1String(name));
                if (f.open(QIODevice::WriteOnly))
                    f.write("half");
            }
        });
        EveryDebugLine lines; // the steps log on the flow's worker thread
        LooseFileUpgrade flow;
        runFlow(flow, {"是"});

        QCOMPARE(dialogue, (QStringList{"question 是否进行文件系统升级？", "accepted",
                                        "notice 檢查未通過，壓縮文件錯誤！", "finished"}));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/etc")));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/beyond")));
        const QStringList logged = EveryDebugLine::all();
        QVERIFY2(!logged.filter(QStringLiteral("passed its bound")).isEmpty(), qPrintable(logged.join('\n')));
        QVERIFY2(!logged.filter(QStringLiteral("what it made of the others stays")).isEmpty(),
                 qPrintable(logged.join('\n')));
    }

    // A controller image is handed over staged, without its signature, from the flow's own thread, after its
    // step's caption; the sending is the screen's, and nothing is run or rebooted.
    void controllerImage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mcu");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("caption");
        QTest::newRow("main") << "mcu_update.bin" << 1 << "是否进行主MCU升级？" << "100 升级MCU";
        QTest::newRow("second") << "mcu_update2.bin" << 2 << "是否进行次MCU升级？" << "100 升级次MCU";
    }
    void controllerImage()
    {
        QFETCH(QString, file);
        QFETCH(int, mcu);
        QFETCH(QString, question);
        QFETCH(QString, caption);
        const QByteArray image = bytes(8200, 9);
        putSigned(file, image);
        LooseFileUpgrade flow;
        runFlow(flow, {"是"});
        QCOMPARE(dialogue, (QStringList{"question " + question, "accepted",
                                        QStringLiteral("image %1 ").arg(mcu) + QString::fromLatin1(image.toHex()),
                                        "finished"}));
        QCOMPARE(captions, QStringList{caption});
        QVERIFY(env->commands().calls().isEmpty());
        QVERIFY(!QFileInfo::exists(LooseFileUpgrade::stagingFolder()));
    }
};

VETPCR_TEST_MAIN(TestLooseFileUpgrade)
#include "tst_loosefileupgrade.moc"
