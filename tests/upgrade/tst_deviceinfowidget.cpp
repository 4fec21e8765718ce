#include "TestAccess.h"
#include "EveryDebugLine.h"
#include "GuiStallProbe.h"
#include "tests/shell/MainWindowFixture.h"
#include "RecordingCommandRunner.h"

#include "instrument/serialPortProc/SerialPortProc.h"
#include "network/UpgradeInfo.h"
#include "platform/Clock.h"
#include "platform/FileSystemStats.h"
#include "platform/Syncer.h"
#include "core/CommandEventTypes.h"
#include "ui/PromptDialog.h"
#include "upgrade/DeviceInfoWidget.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QSemaphore>
#include <QProgressBar>
#include <QSettings>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
using Commands = QList<QPair<int, QVariant>>;

const QString StickFolder = QStringLiteral("/run/media/udisk11110");

struct Box
{
    QString kind;  // "prompt", "question" or "notice"
    QString text;
    QString barText; // the bar's text when the box came up
};

QVariant answer(int code, const QString &text = QString()) { return QVariantList{code, text}; }
} // namespace

// The device information screen in the real main window: its values, its button, and the upgrade's start from a
// USB stick (copy through the command seam, on the test clock) or from the server.
class TestDeviceInfoWidget : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx;
    MainWindow *window = nullptr;
    DeviceInfoWidget *screen = nullptr;
    Commands commands;
    QStringList barAtCommand; // the bar's text as each command went out
    QList<Box> boxes;
    QStringList replies;  // "yes" or "no" for each prompt and question, in order; none left answers "yes"
    std::function<void()> onBox;
    QList<ClockTimer *> timers;
    QMutex openedLock;
    QStringList opened;                         // what the checked reader opened, on whichever thread
    std::function<void(const QString &)> onOpen; // run on the reading thread once a file is open

    QToolButton *updateBtn() const { return screen->findChild<QToolButton *>(QStringLiteral("updateBtn")); }
    QProgressBar *bar() const { return screen->findChild<QProgressBar *>(QStringLiteral("upgradeBar")); }
    QString value(const char *label) const { return screen->findChild<QLabel *>(QLatin1String(label))->text(); }
    QString stick(const QString &name = QString()) const
    {
        return Paths::sys(StickFolder) + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }
    QString package() const { return fx->env->app(QStringLiteral("update.tar")); }
    QStringList noticeTexts() const
    {
        QStringList out;
        for (const Box &b : boxes)
            if (b.kind == QLatin1String("notice"))
                out << b.text;
        return out;
    }

    void answerBoxes()
    {
        ModalAnswerer::install([this](QDialog *box) {
            const bool prompt = qobject_cast<PromptDialog *>(box) != nullptr;
            const bool question = !prompt && !box->findChild<QToolButton *>(QStringLiteral("saveBtn"))->isHidden();
            const QString kind = prompt ? QStringLiteral("prompt") : question ? QStringLiteral("question") : QStringLiteral("notice");
            boxes << Box{kind, box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text(), bar()->format()};
            if (onBox)
                onBox();
            const bool yes = replies.isEmpty() || replies.takeFirst() == QLatin1String("yes");
            const char *button = prompt ? (yes ? "yesBtn" : "cancelBtn") : question ? (yes ? "saveBtn" : "cancelBtn") : "yesBtn";
            box->findChild<QToolButton *>(QLatin1String(button))->click();
        });
    }

    // Runs fn once the test clock has moved ms further.
    void at(qint64 ms, std::function<void()> fn)
    {
        auto *timer = new ClockTimer;
        timer->setSingleShot(true);
        connect(timer, &ClockTimer::timeout, this, std::move(fn));
        timer->start(ms);
        timers << timer;
    }

    // Screen 7 in a window that has started up; what it sends is recorded from its first show on.
    void open()
    {
        if (!window)
            window = fx->makeAndRun();
        screen = DeviceInfoWidget::GetInstance();
        connect(screen, &IFunWidget::sendCmd, this, [this](int cmd, const QVariant &v) {
            commands << qMakePair(cmd, v);
            barAtCommand << bar()->format();
        });
        fx->request(IFunWidget::WGT_INFO);
        QCOMPARE(window->currentFunWidget(), static_cast<IFunWidget *>(screen));
    }
    void putOnStick(const QString &name, const QByteArray &content = "package")
    {
        QDir().mkpath(stick());
        QFile f(stick(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void click()
    {
        commands.clear();
        barAtCommand.clear();
        boxes.clear();
        QTest::mouseClick(updateBtn(), Qt::LeftButton);
        // The stick's copy runs on a thread of its own, polled on the screen's clock timers: the clock is moved
        // until the copy has ended.
        QVERIFY(QTest::qWaitFor(
            [this] {
                if (!screen || !screen->isCopying())
                    return true;
                fx->env->clock().advance(500);
                return false;
            },
            120000));
        waitForInstallation();
    }
    // An installation that the click or an answer started runs on the installer's thread, its sleeps on the test
    // clock: only its real work is waited for.
    void waitForInstallation()
    {
        QVERIFY(QTest::qWaitFor([this] { return !screen || !screen->isInstalling(); }, 120000));
    }
    // The stick's files opened through the checked reader, in order.
    QStringList copies()
    {
        QMutexLocker l(&openedLock);
        QStringList out;
        for (const QString &path : std::as_const(opened))
            if (path.startsWith(stick()))
                out << path;
        return out;
    }
    // No "cp" or any other program copied from the stick.
    void nothingCopiedByAProgram() const
    {
        for (const auto &c : fx->env->commands().calls())
            QVERIFY2(c.program != QLatin1String("cp"), qPrintable(c.text()));
    }
    int installs() const
    {
        int n = 0;
        for (const auto &c : commands)
            n += c.first == Cmd_reopenDatabase;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        {
            QMutexLocker l(&openedLock);
            opened.clear();
        }
        TestAccess::setCheckedFileHook([this](const QString &path) {
            {
                QMutexLocker l(&openedLock);
                opened << path;
            }
            if (onOpen)
                onOpen(path);
        });
        onOpen = nullptr;
        IFunWidget::m_ishaveNewver = false;
        fx = std::make_unique<MainWindowFixture>();
        commands.clear();
        boxes.clear();
        replies.clear();
        onBox = nullptr;
        answerBoxes();
    }
    void cleanup()
    {
        qDeleteAll(timers);
        timers.clear();
        TestAccess::setFileSystemQuery({});
        fx.reset();
        TestAccess::setCheckedFileHook({});
        onOpen = nullptr;
        window = nullptr;
        screen = nullptr;
        IFunWidget::m_ishaveNewver = false;
    }

    // ---- the values and the button ----

    void values_data()
    {
        QTest::addColumn<int>("sensor");
        QTest::addColumn<int>("fan");
        QTest::addColumn<int>("lid");
        QTest::addColumn<int>("runMode");
        QTest::addColumn<QStringList>("shown"); // sensor, fan, lid, run mode
        QTest::newRow("defaults") << 0 << 0 << 0 << 40 << QStringList{"V1.0", "V1.0", "V1.0", "正常程式"};
        QTest::newRow("sensor 2, ageing") << 2 << 1 << 1 << 400 << QStringList{"V1.2", "V1.1", "V1.1", "老化程式"};
        QTest::newRow("run mode 45") << 1 << 0 << 3 << 45 << QStringList{"V1.1", "V1.0", "V1.3", "45個循環"};
        QTest::newRow("run mode 0") << 0 << 2 << 0 << 0 << QStringList{"V1.0", "V1.2", "V1.0", "45個循環"};
    }
    // The rows show the settings as they are at each show; each show asks the controller (command 5) and, unless an
    // offer is known, the server (command 43).
    void values()
    {
        QFETCH(int, sensor);
        QFETCH(int, fan);
        QFETCH(int, lid);
        QFETCH(int, runMode);
        QFETCH(QStringList, shown);
        SystemConfig *config = SystemConfig::GetInstance();
        config->setISN(QStringLiteral("JU8700123"));
        config->set_instrument_name(QStringLiteral("Bench 2"));
        config->setSensorVer(sensor);
        config->setFunVer(fan);
        config->setLidSensorVer(lid);
        config->setRunMode(runMode);
        open();
        const QStringList rows = {value("isnLabel1"), value("nameLabel1"), value("softLabel1"), value("kernelLabel1"),
                                  value("sensorVerLabel1"), value("sensorVerLabel1_2"), value("sensorVerLabel2"),
                                  value("AgingTestVerLabel")};
        QCOMPARE(rows, QStringList({"JU8700123", "Bench 2", "V1.1.2.6", "V1.0"}) + shown);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("nameLabel_1"))->text(), QStringLiteral("資訊"));
        QCOMPARE(commands, (Commands{{Cmd_ctl81, QByteArray()}, {Cmd_getUpgradePackageInfo, 0}}));
        QCOMPARE(commands.first().second.metaType(), QMetaType::fromType<QByteArray>());
        QVERIFY(bar()->isHidden());

        // Shown again with an offer known: no question to the server.
        fx->request(IFunWidget::WGT_MEASURE);
        IFunWidget::m_ishaveNewver = true;
        commands.clear();
        fx->request(IFunWidget::WGT_INFO);
        QCOMPARE(commands, (Commands{{Cmd_ctl81, QByteArray()}}));
    }

    // The button follows the stick and the server's offer; a failed answer clears the offer but leaves the button.
    void buttonFollowsStickAndOffer()
    {
        open();
        QVERIFY(!updateBtn()->isEnabled());
        fx->setStick(true);
        QVERIFY(updateBtn()->isEnabled());
        fx->setStick(false);
        QVERIFY(!updateBtn()->isEnabled());

        window->httpEventSlot(Cmd_getUpgradePackageInfo, answer(0));
        QVERIFY(IFunWidget::m_ishaveNewver);
        QVERIFY(updateBtn()->isEnabled());
        window->httpEventSlot(Cmd_getUpgradePackageInfo, answer(1014, QStringLiteral("latest")));
        QVERIFY(!IFunWidget::m_ishaveNewver);
        QVERIFY(updateBtn()->isEnabled());
        QVERIFY(boxes.isEmpty()); // the window's own offer notice is for the other screens
    }

    // ---- the stick ----

    void stickSelection_data()
    {
        QTest::addColumn<QStringList>("files");    // regular files on the stick; null: no stick folder
        QTest::addColumn<QString>("copied");       // the file copied, or empty
        QTest::addColumn<QString>("notice");       // the notice, when nothing is copied
        QTest::newRow("first in name order") << QStringList{"B_MQ_SOC_y.ota", "A_MQ_SOC_x.ota", "A_MQ_SOC.txt"}
                                             << "A_MQ_SOC_x.ota" << QString();
        QTest::newRow("name case matters") << QStringList{"mq_soc.ota"} << QString() << "未檢測到升級包！";
        QTest::newRow("flag without folder") << QStringList() << QString() << "未檢測到USB！";
        const QString odd = QStringLiteral("-x MQ_SOC 'q' \"d\";$(reboot)\nz.ota");
        QTest::newRow("odd name") << QStringList{odd} << odd << QString();
    }
    // The package is the first readable "*.ota" in name order whose name holds "MQ_SOC"; it is opened by its
    // whole path and copied in-process, whatever the name holds.
    void stickSelection()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, copied);
        QFETCH(QString, notice);
        for (const QString &name : std::as_const(files))
            putOnStick(name);
        open();
        fx->setStick(true);
        click();

        QCOMPARE(boxes.value(0).kind, QStringLiteral("prompt"));
        if (copied.isEmpty()) {
            QVERIFY(copies().isEmpty());
            QCOMPARE(noticeTexts(), QStringList{notice});
            QVERIFY(!updateBtn()->isEnabled());
            return;
        }
        QCOMPARE(boxes.value(1).text, QStringLiteral("檢測到USB升級包，是否進行升級？"));
        QCOMPARE(copies(), QStringList{stick(copied)});
        nothingCopiedByAProgram();
        // Nothing reached a shell.
        for (const auto &c : fx->env->commands().calls())
            QVERIFY2(c.program != QLatin1String("sh") && c.program != QLatin1String("reboot"), qPrintable(c.text()));
    }

    // Only regular files are candidates: a folder, a link (which could name the settings file), a FIFO or a device
    // with a package's name is passed over for the next regular file.
    void onlyRegularFiles()
    {
        QDir().mkpath(stick(QStringLiteral("a_MQ_SOC.ota")));
        QVERIFY(QFile::link(fx->env->app(QStringLiteral("config/SystemConfig.ini")), stick(QStringLiteral("b_MQ_SOC.ota"))));
        QCOMPARE(::mkfifo(QFile::encodeName(stick(QStringLiteral("c_MQ_SOC.ota"))).constData(), 0644), 0);
        const bool device = ::mknod(QFile::encodeName(stick(QStringLiteral("d_MQ_SOC.ota"))).constData(),
                                    S_IFCHR | 0644, makedev(1, 3)) == 0;
        if (!device)
            qInfo("no device node on this file system: that case is not covered here");
        putOnStick(QStringLiteral("e_MQ_SOC.ota"));
        open();
        fx->setStick(true);
        click();
        QCOMPARE(copies(), QStringList{stick(QStringLiteral("e_MQ_SOC.ota"))});
        nothingCopiedByAProgram();
    }

    // Cancelling the prompt changes nothing; declining the question leaves the button disabled until the next show,
    // stick event or offer.
    void cancelAndDecline_data()
    {
        QTest::addColumn<QString>("renewal");
        QTest::newRow("next show") << "show";
        QTest::newRow("stick event") << "stick";
        QTest::newRow("offer") << "offer";
    }
    void cancelAndDecline()
    {
        QFETCH(QString, renewal);
        putOnStick(QStringLiteral("A_MQ_SOC.ota"));
        open();
        fx->setStick(true);

        replies = {"no"};
        click();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(updateBtn()->isEnabled());
        QVERIFY(commands.isEmpty());

        replies = {"yes", "no"};
        click();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(copies().isEmpty());
        QVERIFY(commands.isEmpty());
        QVERIFY(!updateBtn()->isEnabled());

        if (renewal == QLatin1String("show")) {
            fx->request(IFunWidget::WGT_MEASURE);
            fx->request(IFunWidget::WGT_INFO);
        } else if (renewal == QLatin1String("stick")) {
            window->serialEventSlot(WS_UDISK_CHECK, true);
        } else {
            window->httpEventSlot(Cmd_getUpgradePackageInfo, answer(0));
        }
        QVERIFY(updateBtn()->isEnabled());
    }

    // The copy locks the navigation under its caption, stays the only upgrade while stick events and offers come
    // in, and once it ends is flushed, completed on the bar and installed once.
    void usbCopy()
    {
        putOnStick(QStringLiteral("A_MQ_SOC.ota"));
        open();
        fx->setStick(true);
        QStringList during;
        at(2500, [&] {
            during << bar()->format() << QString::number(bar()->value()) << QString::number(bar()->maximum());
            window->serialEventSlot(WS_UDISK_CHECK, true);
            window->httpEventSlot(Cmd_getUpgradePackageInfo, answer(0));
            during << (updateBtn()->isEnabled() ? "enabled" : "disabled");
            during << (fx->button("homeBtn")->isEnabled() ? "home" : "no home");
        });
        const int syncs = Syncer::count();
        click();

        QCOMPARE(during, (QStringList{"複製壓縮文件 %p%...", "2", "15", "disabled", "no home"}));
        const Commands sent = commands;
        QCOMPARE(sent.mid(0, 2), (Commands{{Cmd_setBackBtnVisible, false}, {Cmd_setHomeBtnEnabled, false}}));
        // The installation follows the completed copy once, under its own lock; the copied package is not signed,
        // so it ends as a failed check.
        QCOMPARE(sent.mid(2), (Commands{{Cmd_setBackBtnVisible, false}, {Cmd_setHomeBtnEnabled, false},
                                        {Cmd_reopenDatabase, 0}, {Cmd_setBackBtnVisible, true}, {Cmd_setHomeBtnEnabled, true}}));
        QCOMPARE(barAtCommand.value(2), QStringLiteral("複製壓縮文件完成"));
        QCOMPARE(installs(), 1);
        QVERIFY(Syncer::count() > syncs);
        QVERIFY(!bar()->isHidden());
        QCOMPARE(bar()->format(), QStringLiteral("檢查未通過，壓縮文件錯誤！"));
        QCOMPARE(bar()->value(), 100);
        QVERIFY(fx->button("homeBtn")->isEnabled());
        QCOMPARE(noticeTexts(), QStringList{"檢查未通過，壓縮文件錯誤！"});
        QVERIFY(!updateBtn()->isEnabled()); // until the next show, stick event or offer
    }

    // A stick pulled during the copy stops it: the bar and a notice say so, the navigation is unlocked and nothing
    // is installed.
    void stickPulledDuringCopy()
    {
        putOnStick(QStringLiteral("A_MQ_SOC.ota"));
        open();
        fx->setStick(true);
        // The copy is held on its thread until the stick is gone.
        QSemaphore pulled;
        onOpen = [&pulled](const QString &) { pulled.acquire(); };
        at(2500, [this, &pulled] {
            fx->setStick(false);
            pulled.release();
        });
        click();

        QCOMPARE(copies().size(), 1);
        QCOMPARE(bar()->format(), QStringLiteral("USB異常拔出"));
        QCOMPARE(noticeTexts(), QStringList{"USB異常拔出"});
        QCOMPARE(commands, (Commands{{Cmd_setBackBtnVisible, false}, {Cmd_setHomeBtnEnabled, false},
                                               {Cmd_setBackBtnVisible, true}, {Cmd_setHomeBtnEnabled, true}}));
        QCOMPARE(installs(), 0);
    }

    // A package that does not fit the app dir's free space is not copied: the upgrade ends with the room notice. It
    // must leave room for its members (as large as itself at most) and then the reserve the database import keeps;
    // its whole unpack is weighed once it is in place. The package of an earlier attempt, which the copy replaces,
    // counts as free.
    void packageMustFit_data()
    {
        QTest::addColumn<quint64>("freeBytes");
        QTest::addColumn<int>("earlierPackage");
        QTest::addColumn<bool>("copied");
        const quint64 needed = 2 * 8192 + quint64(FileSystemStats::AppDirReserveBytes);
        QTest::newRow("larger than free") << quint64(4096) << 0 << false;
        QTest::newRow("as large as free") << quint64(8192) << 0 << false;
        QTest::newRow("room for the copy but not its unpack and the reserve") << quint64(8193) << 0 << false;
        QTest::newRow("one byte short of the reserve") << needed - 1 << 0 << false;
        QTest::newRow("the reserve left") << needed << 0 << true;
        QTest::newRow("fits with the earlier package's room") << needed - 5000 << 5000 << true;
    }
    void packageMustFit()
    {
        QFETCH(quint64, freeBytes);
        QFETCH(int, earlierPackage);
        QFETCH(bool, copied);
        EveryDebugLine lines; // the copy logs on its own thread
        putOnStick(QStringLiteral("A_MQ_SOC.ota"), QByteArray(8192, 'p'));
        if (earlierPackage)
            fx->env->writeFile(QStringLiteral("update.tar"), QByteArray(earlierPackage, 'o'));
        const QString appDir = fx->env->appDir();
        TestAccess::setFileSystemQuery([appDir, freeBytes](const QString &path, FileSystemStats &out) {
            if (path != appDir)
                return false;
            out.blockSize = 1;
            out.blocks = 1 << 30;
            out.blocksAvailable = freeBytes;
            return true;
        });
        open();
        fx->setStick(true);
        click();
        QCOMPARE(copies().size(), 1);
        QCOMPARE(EveryDebugLine::all().filter(QStringLiteral("package not copied, too large for the app dir")).isEmpty(), copied);
        QCOMPARE(installs(), copied ? 1 : 0);
        if (!copied) {
            QCOMPARE(noticeTexts(), QStringList{"儀器儲存空間不足，無法升級！"});
            QCOMPARE(bar()->format(), QStringLiteral("儀器儲存空間不足，無法升級！"));
            QCOMPARE(commands.mid(2), (Commands{{Cmd_setBackBtnVisible, true}, {Cmd_setHomeBtnEnabled, true}}));
        }
    }

    // Hostile packages on the stick: each ends in the check's failure notice with nothing installed, the live
    // database byte for byte as it was, nothing of the upgrade's working area made in the app dir, the navigation
    // free again and the GUI thread answering throughout. A file swapped for a link to an endless device after its
    // check gives only the bytes of the file that was checked; one that grows is refused.
    void hostileStickPackage_data()
    {
        QTest::addColumn<QString>("attack");
        QTest::addColumn<QString>("debugLine");
        QTest::newRow("swapped for a link to /dev/zero after its check") << "swap" << "package copied: 7 bytes";
        QTest::newRow("grown after its check") << "grow" << "changed its size while it was read";
        QTest::newRow("unsigned") << "unsigned" << "升级包校验失败";
    }
    void hostileStickPackage()
    {
        QFETCH(QString, attack);
        QFETCH(QString, debugLine);
        EveryDebugLine lines; // the copy and the installation log on their own threads
        putOnStick(QStringLiteral("A_MQ_SOC.ota")); // "package": 7 bytes, unsigned
        const QString file = stick(QStringLiteral("A_MQ_SOC.ota"));
        if (attack == QLatin1String("swap")) {
            onOpen = [file](const QString &path) {
                if (path == file && QFile::remove(file))
                    QFile::link(QStringLiteral("/dev/zero"), file);
            };
        } else if (attack == QLatin1String("grow")) {
            onOpen = [file](const QString &path) {
                QFile f(file);
                if (path == file && f.open(QIODevice::Append))
                    f.write(QByteArray(1 << 20, 'z'));
            };
        }
        open();
        const QString database = fx->env->app(QStringLiteral("AppDatabase.db"));
        const QByteArray before = TestEnv::readFile(database);
        QVERIFY(!before.isEmpty());
        fx->setStick(true);
        GuiStallProbe probe;
        click();

        QVERIFY2(probe.worstMs() <= GuiStallProbe::BoundMs, qPrintable(QString::number(probe.worstMs())));
        QCOMPARE(noticeTexts(), QStringList{"檢查未通過，壓縮文件錯誤！"});
        QVERIFY2(!EveryDebugLine::all().filter(debugLine).isEmpty(), qPrintable(debugLine));
        QCOMPARE(copies(), QStringList{file});
        nothingCopiedByAProgram();
        QCOMPARE(TestEnv::readFile(database), before);
        QVERIFY(!QFileInfo::exists(fx->env->app(QStringLiteral("AppDatabase_backup.db"))));
        QVERIFY(!QFileInfo::exists(fx->env->app(QStringLiteral("update"))));
        QVERIFY(!QFileInfo::exists(package()));
        QVERIFY(fx->button("homeBtn")->isEnabled());
    }

    // A stick of 100,000 files is listed off the GUI thread: the screen keeps answering, and the package is found.
    void manyFilesOnTheStick()
    {
        QVERIFY(QDir().mkpath(stick()));
        const QByteArray folder = QFile::encodeName(stick());
        for (int i = 0; i < 100000; ++i) {
            const QByteArray name = folder + "/f" + QByteArray::number(i) + ".txt";
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        putOnStick(QStringLiteral("Z_MQ_SOC.ota"));
        open();
        fx->setStick(true);
        GuiStallProbe probe;
        click();
        QVERIFY2(probe.worstMs() <= GuiStallProbe::BoundMs, qPrintable(QString::number(probe.worstMs())));
        QCOMPARE(copies(), QStringList{stick(QStringLiteral("Z_MQ_SOC.ota"))});
    }

    // ---- the server ----

    // With no stick package and an offer: the question, then the download with its bar and command 46.
    void downloadStarts()
    {
        IFunWidget::m_ishaveNewver = true;
        open();
        click();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].text, QStringLiteral("升級提示：\n1.升級時請勿斷電;\n2.使用USB升級，升級時請勿拔出;\n"
                                               "3.升級完成後，儀器會自動重啓;\n4.預計耗時3分鍾;"));
        QCOMPARE(boxes[1].text, QStringLiteral("檢測到網絡升級包，是否進行升級？"));
        QVERIFY(!bar()->isHidden());
        QCOMPARE(bar()->format(), QStringLiteral("正在下載升級包... 0%"));
        QCOMPARE(bar()->value(), 0);
        QCOMPARE(commands, (Commands{{Cmd_DownloadOtaFile, 0}}));
        QTRY_COMPARE(fx->httpRequests().last(), int(Cmd_DownloadOtaFile));

        // While it downloads, an offer keeps the button disabled; leaving drops the download, and the next show
        // lets the button follow the flags again.
        window->httpEventSlot(Cmd_getUpgradePackageInfo, answer(0));
        QVERIFY(!updateBtn()->isEnabled());
        fx->request(IFunWidget::WGT_MEASURE);
        QTRY_COMPARE(fx->httpRequests().last(), int(Cmd_StopCurrRequest));
        fx->request(IFunWidget::WGT_INFO);
        QVERIFY(updateBtn()->isEnabled());
        QVERIFY(bar()->isHidden());
    }

    void downloadProgress_data()
    {
        QTest::addColumn<QVariant>("progress");
        QTest::addColumn<int>("shown"); // -1: the bar is left as it was
        QTest::newRow("37") << QVariant::fromValue<quint64>(37) << 37;
        QTest::newRow("100") << QVariant::fromValue<quint64>(100) << 100;
        QTest::newRow("101") << QVariant::fromValue<quint64>(101) << -1;
        QTest::newRow("-1") << QVariant(-1) << -1;
        QTest::newRow("2^63") << QVariant::fromValue<quint64>(quint64(1) << 63) << -1;
        QTest::newRow("2^32 + 37") << QVariant::fromValue<quint64>((quint64(1) << 32) + 37) << -1;
        QTest::newRow("2^64 - 1") << QVariant::fromValue<quint64>(~quint64(0)) << -1;
    }
    void downloadProgress()
    {
        QFETCH(QVariant, progress);
        QFETCH(int, shown);
        IFunWidget::m_ishaveNewver = true;
        open();
        click();
        window->httpEventSlot(Http_otaDownloadProgress, progress);
        QCOMPARE(bar()->value(), shown < 0 ? 0 : shown);
        QCOMPARE(bar()->format(), shown < 0 ? QStringLiteral("正在下載升級包... 0%")
                                            : QStringLiteral("正在下載升級包%1%...").arg(shown));
    }

    // A failed download shows the client's message on the bar and in a notice.
    void downloadFails()
    {
        IFunWidget::m_ishaveNewver = true;
        open();
        click();
        boxes.clear();
        window->httpEventSlot(Cmd_DownloadOtaFile, answer(1008, QStringLiteral("file length error")));
        QCOMPARE(bar()->format(), QStringLiteral("file length error"));
        QCOMPARE(noticeTexts(), QStringList{"file length error"});
        QCOMPARE(installs(), 0);
        QVERIFY(!updateBtn()->isEnabled());
        window->serialEventSlot(WS_UDISK_CHECK, false);
        QVERIFY(updateBtn()->isEnabled()); // no longer busy: the flags decide again
    }

    // A downloaded package: the bar says so, then the question; "是" installs, "否" leaves package and bar.
    void downloadSucceeds_data()
    {
        QTest::addColumn<bool>("install");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void downloadSucceeds()
    {
        QFETCH(bool, install);
        IFunWidget::m_ishaveNewver = true;
        open();
        click();
        // The client starts its download with an empty file: the package is put in place after that.
        QTRY_VERIFY(QFile::exists(package()));
        fx->env->writeFile(QStringLiteral("update.tar"), "downloaded");
        boxes.clear();
        commands.clear();
        replies = {install ? "yes" : "no"};
        window->httpEventSlot(Cmd_DownloadOtaFile, answer(0, QStringLiteral("ok")));
        waitForInstallation();
        QCOMPARE(boxes.size(), install ? 2 : 1);
        QCOMPARE(boxes[0].kind, QStringLiteral("question"));
        QCOMPARE(boxes[0].text, QStringLiteral("升級包下載成功，是否進行升級？"));
        QCOMPARE(boxes[0].barText, QStringLiteral("升級包下載成功"));
        QCOMPARE(bar()->value(), 100);
        QCOMPARE(installs(), install ? 1 : 0);
        if (install) {
            // An unsigned file: the installation refuses it and removes it.
            QCOMPARE(noticeTexts(), QStringList{"檢查未通過，壓縮文件錯誤！"});
            QVERIFY(!QFile::exists(package()));
            return;
        }
        QCOMPARE(bar()->format(), QStringLiteral("升級包下載成功"));
        QCOMPARE(TestEnv::readFile(package()), QByteArray("downloaded"));
    }

    // End to end with a real server on 127.0.0.1: the screen's question finds a newer package, the click downloads
    // it with progress on the bar, and the question follows.
    void downloadFromServer()
    {
        HttpPeer server;
        QVERIFY(server.port() > 0);
        SystemConfig *config = SystemConfig::GetInstance();
        config->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(server.port()));
        const QByteArray content = QByteArray(3000, 'a') + QByteArray(3000, 'b');
        const QString sha1 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
        const auto offer = [&](const char *version) {
            return QStringLiteral(R"({"ack":"download_data","data_type":"upgrade_package_info",)"
                                  R"("device_serial":"%1","upgrade_package_info":{"version":"%2",)"
                                  R"("md5":"%3","project":"JU87_ZX_YT","property":"2","file_path":"/p.tar",)"
                                  R"("file_size":"%4","upload_time":"t","create_user_id":"u"}})")
                .arg(config->getISN(), QLatin1String(version), sha1, QString::number(content.size()))
                .toUtf8();
        };
        // The start-up's question finds the running version; the screen's own question finds the newer one.
        server.answerJson(QStringLiteral("/package/version"), offer("V1.1.2.6"));
        server.answerJson(QStringLiteral("/package/version"), offer("V1.1.2.7"));
        server.stream(QStringLiteral("/package/download"), {content.left(3000), content.mid(3000)});
        window = fx->makeAndRun();
        QVERIFY(server.waitForRequests(1, 20000));

        open();
        QTRY_VERIFY_WITH_TIMEOUT(updateBtn()->isEnabled(), 20000);
        QVERIFY(IFunWidget::m_ishaveNewver);
        QVERIFY(boxes.isEmpty());

        click();
        QCOMPARE(bar()->format(), QStringLiteral("正在下載升級包... 0%"));
        QVERIFY(server.waitForRequests(3, 20000));
        QCOMPARE(server.requests().last().path, QStringLiteral("/package/download"));
        server.next();
        QTRY_COMPARE_WITH_TIMEOUT(bar()->format(), QStringLiteral("正在下載升級包50%..."), 20000);
        QCOMPARE(bar()->value(), 50);

        replies = {"no"};
        server.next();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 3, 20000);
        QCOMPARE(boxes[2].text, QStringLiteral("升級包下載成功，是否進行升級？"));
        QCOMPARE(bar()->format(), QStringLiteral("升級包下載成功"));
        QCOMPARE(TestEnv::readFile(package()), content);
    }
};

VETPCR_TEST_MAIN(TestDeviceInfoWidget)
#include "tst_deviceinfowidget.moc"
