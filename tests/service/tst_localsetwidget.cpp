// The fan, lamp, run-length and export screen inside the real main window, on the simulated instrument and the
// manual clock, reached as a service engineer reaches it: settings menu, access gate, maintenance menu.
#include "tests/datastore/ClearedDataProbe.h"
#include "TestAccess.h"
#include "ManualClock.h"
#include "RefusedSettingsFile.h"
#include "RecordingCommandRunner.h"
#include "UnkeptNumbers.h"
#include "tests/datastore/ConnectionHolder.h"
#include "tests/shell/MainWindowFixture.h"

#include "datastore/DbManage.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "platform/SeamJournal.h"
#include "platform/Syncer.h"
#include "platform/Sysfs.h"
#include "service/LocalSetWidget.h"
#include "service/LogArchiveExport.h"
#include "settings/MaintenanceWidget.h"
#include "shell/SettingWidget.h"
#include "sim/SimInstrument.h"
#include "core/CommandEventTypes.h"
#include "ui/widgets/ProgressWater.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QSpinBox>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <optional>

namespace {
const QString Code = QStringLiteral("Tm7q2Wx");
const QString Stick = QStringLiteral("/run/media/udisk11110");

QByteArray sysFile(const QString &boardPath)
{
    const QString path = Paths::sys(boardPath);
    return QFileInfo::exists(path) ? TestEnv::readFile(path).trimmed() : QByteArray("<none>");
}

QByteArray fanDuty() { return sysFile(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/duty_cycle")); }

} // namespace

class TestLocalSetWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> fx;
    std::unique_ptr<SimInstrument> sim;
    MainWindow *w = nullptr;
    QStringList notices;
    // Syncs made on the GUI thread, where the export ends. The main window's worker threads sync on their own
    // schedule (the network check writes a setting it finds missing), which a busy host can put anywhere in a case.
    std::atomic_int guiSyncs{0};

    ManualClock &clock() { return fx->env->clock(); }
    void advance(qint64 ms) { clock().advance(ms); }

    void makeSim()
    {
        SimScenario quiet = SimScenario::builtIn();
        quiet.noise = false;
        sim = std::make_unique<SimInstrument>(quiet);
    }

    // Settings menu, gate, maintenance menu, then its "风扇与指示灯" tile.
    LocalSetWidget *open()
    {
        if (!w) {
            w = fx->makeAndRun();
            SystemConfig::GetInstance()->setMaintenanceCode(Code);
        }
        fx->request(IFunWidget::WGT_MAINMENU);
        fx->request(IFunWidget::WGT_SETTING);
        QTest::mouseClick(w->currentFunWidget()->findChild<QToolButton *>(QStringLiteral("btnMaintenance")),
                          Qt::LeftButton);
        fx->enterCode(Code);
        QTest::mouseClick(MaintenanceWidget::GetInstance()->findChild<QToolButton *>(QStringLiteral("fanAndLightBtn")),
                          Qt::LeftButton);
        return qobject_cast<LocalSetWidget *>(w->currentFunWidget());
    }

    template <class W = QWidget>
    W *item(const char *name) const
    {
        return w->currentFunWidget()->findChild<W *>(QLatin1String(name));
    }
    void press(const char *name) { QTest::mouseClick(item<QToolButton>(name), Qt::LeftButton); }

    QList<bool> lockableEnabled() const
    {
        QList<bool> out;
        for (const char *name : {"nu_speedSpinBox", "btnTest", "LightChooseComboBox", "agingTestComboBox", "turnOn"})
            out << item(name)->isEnabled();
        return out;
    }

    // Notices are kept and confirmed; questions are answered with the given button.
    void answerBoxes(const char *questionButton = "saveBtn")
    {
        ModalAnswerer::install([this, questionButton](QDialog *box) {
            const QString text = box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            auto *no = box->findChild<QAbstractButton *>(QStringLiteral("cancelBtn"));
            if (no && no->isVisible()) {
                notices << QStringLiteral("? ") + text;
                box->findChild<QAbstractButton *>(QLatin1String(questionButton))->click();
            } else {
                notices << text;
                box->findChild<QAbstractButton *>(QStringLiteral("saveBtn"))->click();
            }
        });
    }

    QString archiveNow() const
    {
        return Paths::sys(Stick) + QStringLiteral("/Data")
               + Clock::instance()->now().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".tar.gz");
    }

    // Steps the clock while a real archiver runs, until the export has ended.
    bool finishRealExport()
    {
        QElapsedTimer limit;
        limit.start();
        while (LogArchiveExport::running() && limit.elapsed() < 60000) {
            advance(100);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return !LogArchiveExport::running();
    }

    void seedLogs()
    {
        fx->env->writeFile(QStringLiteral("Rawdata/RawData_20240305110000.txt"), "1,2,3\n");
        fx->env->writeFile(QStringLiteral("debugLog/DebugLog_20240305.txt"), "[2024-03-05] Debug: x\n");
        // A part of the day that passed its cap.
        fx->env->writeFile(QStringLiteral("debugLog/DebugLog_20240305.0001.txt.gz"), "part");
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<MainWindowFixture>();
        Sysfs::layBoardTree();
        QDir().mkpath(Paths::sys(Stick));
        MainWindowFixture::touch(Paths::sys(QStringLiteral("/dev/udisk11110")));
        notices.clear();
        TestAccess::setSyncHook([this] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++guiSyncs;
        });
    }
    void cleanup()
    {
        TestAccess::setSyncHook({});
        ModalAnswerer::clear();
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
        CommandRunner::setInstance(&fx->env->commands());
        delete LogArchiveExport::running();
        w = nullptr;
        fx.reset();
        sim.reset();
    }

    // Every entry starts free: the controls enabled and both navigation commands sent with true. "运行" and
    // "开灯" lock, "停止" and "关灯" unlock whichever test was started, and neither undoes the other test.
    void lock_data()
    {
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QByteArray>("duty");   // the fan's
        QTest::addColumn<bool>("lampLit");
        QTest::newRow("运行") << QStringList{"btnTest"} << false << QByteArray("18000") << false;
        QTest::newRow("开灯") << QStringList{"turnOn"} << false << QByteArray("<none>") << true;
        QTest::newRow("运行 停止") << QStringList{"btnTest", "btnstop"} << true << QByteArray("36000") << false;
        QTest::newRow("运行 关灯") << QStringList{"btnTest", "turnOff"} << true << QByteArray("18000") << false;
        QTest::newRow("开灯 关灯") << QStringList{"turnOn", "turnOff"} << true << QByteArray("<none>") << false;
        QTest::newRow("开灯 停止") << QStringList{"turnOn", "btnstop"} << true << QByteArray("<none>") << true;
    }
    void lock()
    {
        QFETCH(QStringList, presses);
        QFETCH(bool, free);
        QFETCH(QByteArray, duty);
        QFETCH(bool, lampLit);
        makeSim();
        // The screen the tile will show, made early so that the entry's own commands are seen.
        QSignalSpy commands(LocalSetWidget::GetInstance(), &IFunWidget::sendCmd);
        LocalSetWidget *screen = open();
        QCOMPARE(screen, LocalSetWidget::GetInstance());
        QCOMPARE(fx->label("nameLabel_1")->text(), QStringLiteral("设置"));
        QCOMPARE(screen->curStatus(), LocalSetWidget::TestIdle);
        QCOMPARE(commands.size(), 2);
        QCOMPARE(commands.at(0), (QVariantList{int(Cmd_setBackBtnVisible), true}));
        QCOMPARE(commands.at(1), (QVariantList{int(Cmd_setHomeBtnEnabled), true}));
        item<QSpinBox>("nu_speedSpinBox")->setValue(50);

        for (const QString &name : presses) {
            commands.clear();
            press(name.toLatin1().constData());
            const bool freeNow = name == QLatin1String("btnstop") || name == QLatin1String("turnOff");
            QCOMPARE(commands.size(), 2);
            QCOMPARE(commands.at(0), (QVariantList{int(Cmd_setBackBtnVisible), freeNow}));
            QCOMPARE(commands.at(1), (QVariantList{int(Cmd_setHomeBtnEnabled), freeNow}));
        }
        QCOMPARE(screen->curStatus(), free ? LocalSetWidget::TestIdle : LocalSetWidget::TestRunning);
        QCOMPARE(lockableEnabled(), QList<bool>(5, free));
        QCOMPARE(fx->button("backBtn")->isVisible(), free);
        QCOMPARE(fx->button("homeBtn")->isEnabled(), free);
        // The other controls stay usable throughout.
        for (const char *name : {"btnstop", "turnOff", "btnTest_2", "exportData_2"})
            QVERIFY2(item(name)->isEnabled(), name);
        QCOMPARE(fanDuty(), duty);
        QCOMPARE(sim->state().lampRed, lampLit);
    }

    // The fan's duty, from the sys root's files: the older fan's table, the newer fan's all or nothing, "停止" and
    // leaving. Every row starts from a board on which the fan channel was never exported.
    void fanDuties_data()
    {
        QTest::addColumn<int>("funVer");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("then");   // "", "停止" or "leave"
        QTest::addColumn<QByteArray>("duty");
        for (const auto &r : {std::pair{0, "36000"}, {10, "32400"}, {50, "18000"}, {80, "7199"}, {90, "3599"},
                              {100, "0"}})
            QTest::addRow("old fan %d", r.first) << 0 << r.first << QString() << QByteArray(r.second);
        QTest::newRow("new fan 0") << 1 << 0 << QString() << QByteArray("0");
        QTest::newRow("new fan 10") << 1 << 10 << QString() << QByteArray("40000");
        QTest::newRow("new fan 100") << 1 << 100 << QString() << QByteArray("40000");
        QTest::newRow("old fan stop") << 0 << 50 << "停止" << QByteArray("36000");
        QTest::newRow("new fan stop") << 1 << 50 << "停止" << QByteArray("0");
        QTest::newRow("old fan leave") << 0 << 50 << "leave" << QByteArray("30600");
        QTest::newRow("new fan leave") << 1 << 50 << "leave" << QByteArray("40000");
    }
    void fanDuties()
    {
        QFETCH(int, funVer);
        QFETCH(int, value);
        QFETCH(QString, then);
        QFETCH(QByteArray, duty);
        SystemConfig::GetInstance()->setFunVer(funVer);
        QVERIFY(!Sysfs::exists(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0")));
        LocalSetWidget *screen = open();
        item<QSpinBox>("nu_speedSpinBox")->setValue(value);
        press("btnTest");
        // The newer fan at 0 gets no duty, yet the test is on.
        QCOMPARE(screen->curStatus(), LocalSetWidget::TestRunning);
        if (!then.isEmpty())
            press("btnstop");
        if (then == QLatin1String("leave"))
            fx->button("homeBtn")->click();   // home is locked while the test runs
        QCOMPARE(sysFile(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/period")), QByteArray("40000"));
        QCOMPARE(fanDuty(), duty);
        QCOMPARE(sysFile(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/enable")), QByteArray("1"));
    }

    // The heat-sink label follows the simulated heat sink every 500 ms with two decimals; after "停止" it keeps
    // the last reading.
    void heatSinkTemperature()
    {
        makeSim();
        open();
        QLabel *label = item<QLabel>("RadTempLabel");
        QVERIFY(label->text().isEmpty());
        sim->setTemperatures(25, 25, 37.5);
        press("btnTest");
        advance(499);
        QVERIFY(label->text().isEmpty());
        advance(1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$")).match(label->text()).hasMatch(),
                 qPrintable(label->text()));
        QVERIFY2(qAbs(label->text().toDouble() - sim->state().sink) < 0.05, qPrintable(label->text()));
        sim->setTemperatures(25, 25, 45);
        advance(500);
        QVERIFY2(qAbs(label->text().toDouble() - sim->state().sink) < 0.05, qPrintable(label->text()));
        press("btnstop");
        const QString last = label->text();
        sim->setTemperatures(25, 25, 30);
        advance(2000);
        QCOMPARE(label->text(), last);
    }

    // The lamp lines' value files and the simulated lamps after each sequence.
    void lamps_data()
    {
        QTest::addColumn<QStringList>("steps");       // "on <index>" or "off"
        QTest::addColumn<QByteArray>("values");       // 114, 116, 113
        QTest::newRow("red") << QStringList{"on 0"} << QByteArray("100");
        QTest::newRow("green") << QStringList{"on 1"} << QByteArray("010");
        QTest::newRow("blue") << QStringList{"on 2"} << QByteArray("001");
        QTest::newRow("off leaves green") << QStringList{"on 2", "off"} << QByteArray("010");
        QTest::newRow("red after off") << QStringList{"on 2", "off", "on 0"} << QByteArray("100");
    }
    void lamps()
    {
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, values);
        makeSim();
        open();
        SeamJournal::clear();
        SeamJournal::setEnabled(true);
        for (const QString &step : steps) {
            if (step == QLatin1String("off")) {
                press("turnOff");
            } else {
                SeamJournal::clear();
                item<QComboBox>("LightChooseComboBox")->setCurrentIndex(step.mid(3).toInt());
                press("turnOn");
            }
        }
        const QByteArray files = sysFile(QStringLiteral("/sys/class/gpio/gpio114/value"))
                                 + sysFile(QStringLiteral("/sys/class/gpio/gpio116/value"))
                                 + sysFile(QStringLiteral("/sys/class/gpio/gpio113/value"));
        QCOMPARE(files, values);
        const SimInstrument::State s = sim->state();
        QCOMPARE(QByteArray() + char('0' + s.lampRed) + char('0' + s.lampGreen) + char('0' + s.lampBlue), values);
        if (steps.last().startsWith(QLatin1String("on"))) {
            // All three go dark before the chosen one is lit: only one lamp shows.
            const QStringList writes = SeamJournal::entries().filter(QStringLiteral("/value="));
            QCOMPARE(writes.size(), 4);
            QVERIFY(writes.at(0).endsWith(QLatin1String("gpio114/value=0")));
            QVERIFY(writes.at(1).endsWith(QLatin1String("gpio116/value=0")));
            QVERIFY(writes.at(2).endsWith(QLatin1String("gpio113/value=0")));
            QVERIFY(writes.at(3).endsWith(QLatin1String("/value=1")));
        }
    }

    // The screen never exports the lamp lines: on a board whose start scripts did not, a press changes nothing and
    // only the controller's failure lines are written.
    void lampLinesMissing()
    {
        for (int line : {113, 114, 116})
            QVERIFY(Sysfs::removeSimulated(QStringLiteral("/sys/class/gpio/gpio%1").arg(line)));
        LocalSetWidget *screen = open();
        capturedDebug().clear();
        press("turnOn");
        QCOMPARE(screen->curStatus(), LocalSetWidget::TestRunning);
        press("turnOff");
        for (int line : {113, 114, 116})
            QVERIFY(!QFileInfo::exists(Paths::sys(QStringLiteral("/sys/class/gpio/gpio%1").arg(line))));
        // Seven writes fail, each line's failure reported once (repeats within the minute are held back).
        QCOMPARE(capturedDebug().filter(QStringLiteral("Unable to value a pin")),
                 (QStringList{"Unable to value a pin 114", "Unable to value a pin 116", "Unable to value a pin 113"}));
    }

    // The stored run length selects its item; "设置" stores what the combo shows.
    void runLength_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("chosen");   // -1: left as shown
        QTest::addColumn<int>("stores");
        QTest::addColumn<bool>("refused");   // the settings file cannot be replaced: the save fails
        QTest::newRow("40") << 40 << 0 << -1 << 40 << false;
        QTest::newRow("400") << 400 << 1 << -1 << 400 << false;
        QTest::newRow("45") << 45 << 2 << -1 << 45 << false;
        QTest::newRow("0 becomes 45") << 0 << 2 << -1 << 45 << false;
        QTest::newRow("choose 400") << 40 << 0 << 1 << 400 << false;
        QTest::newRow("choose 45") << 400 << 1 << 2 << 45 << false;
        QTest::newRow("choose 40") << 45 << 2 << 0 << 40 << false;
        QTest::newRow("choose 400, refused") << 40 << 0 << 1 << 40 << true;
    }
    void runLength()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(int, chosen);
        QFETCH(int, stores);
        QFETCH(bool, refused);
        SystemConfig::GetInstance()->setRunMode(stored);
        open();
        auto *combo = item<QComboBox>("agingTestComboBox");
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QStringLiteral("45個循環"));
        QCOMPARE(combo->currentIndex(), shown);
        if (chosen >= 0)
            combo->setCurrentIndex(chosen);
        // A run length the settings file refused is said, and the list shows the stored one again.
        answerBoxes();
        {
            std::unique_ptr<RefusedSettingsFile> refusal;
            if (refused)
                refusal = std::make_unique<RefusedSettingsFile>();
            press("btnTest_2");
        }
        QCOMPARE(notices, refused ? QStringList{QStringLiteral("保存失敗！")} : QStringList());
        QCOMPARE(combo->currentIndex(), refused || chosen < 0 ? shown : chosen);
        QCOMPARE(SystemConfig::GetInstance()->getRunMode(), stores);
    }

    // With the host's runner, real tar makes the archive of both folders, which reaches the stick, while the gauge
    // counts 29 down to 0; one sync follows its end. A second press meanwhile starts nothing.
    void exportWithTar()
    {
        seedLogs();
        HostCommandRunner host;
        CommandRunner::setInstance(&host);
        open();
        QVERIFY(item("exportData")->isEnabled());
        auto *gauge = item<ProgressWater>("progressWater");
        const QString archive = archiveNow();
        guiSyncs = 0;
        press("exportData");
        QVERIFY(LogArchiveExport::running());
        press("exportData");
        QList<int> shown;
        for (int tick = 0; tick < 31; ++tick) {
            advance(1000);
            shown << gauge->getValue();
        }
        QList<int> expected;
        for (int v = 29; v >= 0; --v)
            expected << v;
        expected << 0;
        QCOMPARE(shown, expected);
        QVERIFY(finishRealExport());
        QCOMPARE(int(guiSyncs), 1);
        QVERIFY(notices.isEmpty());
        QVERIFY(capturedDebug().contains(QStringLiteral("export: an export is still running; press ignored")));

        QProcess list;
        list.start(QStringLiteral("tar"), {QStringLiteral("-tzf"), archive});
        QVERIFY(list.waitForFinished(30000));
        QCOMPARE(list.exitCode(), 0);
        const QStringList members = QString::fromLocal8Bit(list.readAllStandardOutput()).split(QLatin1Char('\n'));
        QVERIFY(!members.filter(QStringLiteral("Rawdata/RawData_20240305110000.txt")).isEmpty());
        QVERIFY(!members.filter(QStringLiteral("debugLog/DebugLog_20240305.txt")).isEmpty());
        QVERIFY(!members.filter(QStringLiteral("debugLog/DebugLog_20240305.0001.txt.gz")).isEmpty());
        QCOMPARE(QDir(Paths::sys(Stick)).entryList(QDir::Files), QStringList{QFileInfo(archive).fileName()});
    }

    // Scripted ends of the archiver: 0 and 1 are done, and the archive it left in its private folder reaches the
    // stick; anything else, or no start, puts nothing on the stick and gives the notice. Either way the private
    // folder is gone. An archiver still running after 30 s is waited for and synced after.
    void exportOutcomes_data()
    {
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("endsAtMs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("ok");
        QTest::newRow("exit 0") << true << 12000 << 0 << true;
        QTest::newRow("exit 1") << true << 12000 << 1 << true;
        QTest::newRow("exit 2") << true << 12000 << 2 << false;
        QTest::newRow("never starts") << false << 0 << -1 << false;
        QTest::newRow("ends at 45 s") << true << 45000 << 0 << true;
        QTest::newRow("fails at 45 s") << true << 45000 << 2 << false;
    }
    void exportOutcomes()
    {
        QFETCH(bool, starts);
        QFETCH(int, endsAtMs);
        QFETCH(int, exitCode);
        QFETCH(bool, ok);
        RecordingCommandRunner &runner = fx->env->commands();
        if (!starts)
            runner.refuseStart(QStringLiteral("tar"));
        open();
        answerBoxes();
        const QString archive = archiveNow();
        guiSyncs = 0;
        press("exportData");

        const QList<RecordingCommandRunner::Call> calls = runner.calls();
        QCOMPARE(calls.last().program, QStringLiteral("tar"));
        // The archive goes into a private folder of the app dir, never straight onto the stick.
        const QString staged = calls.last().args.value(1);
        QVERIFY2(staged.startsWith(fx->env->app(QStringLiteral("logExport-"))), qPrintable(staged));
        QCOMPARE(QFileInfo(staged).fileName(), QFileInfo(archive).fileName());
        QCOMPARE(calls.last().args, (QStringList{QStringLiteral("-zcvf"), staged, fx->env->app(QStringLiteral("Rawdata")),
                                                 fx->env->app(QStringLiteral("debugLog"))}));
        QVERIFY(calls.last().started);
        if (starts) {
            advance(endsAtMs - 100);
            QCOMPARE(int(guiSyncs), 0);
            QVERIFY(notices.isEmpty());
            // What the archiver would have left, whole or not.
            QFile written(staged);
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write("an archive");
            written.close();
            runner.finishStarted(0, exitCode);
            advance(qMax(30000, endsAtMs) - (endsAtMs - 100) + 200);
            QVERIFY(finishRealExport());
        }
        QVERIFY(!LogArchiveExport::running());
        QCOMPARE(int(guiSyncs), 1);
        QCOMPARE(notices, ok ? QStringList() : QStringList{QStringLiteral("數據導出失敗！")});
        QCOMPARE(QFileInfo::exists(archive), ok);
        if (ok)
            QCOMPARE(TestEnv::readFile(archive), QByteArray("an archive"));
        QVERIFY(!QFileInfo::exists(QFileInfo(staged).path()));
        QCOMPARE(runner.startedCount(), 1);
        if (exitCode == 1)
            QVERIFY(!capturedDebug().filter(QStringLiteral("a file changed while it was archived")).isEmpty());
    }

    // Real tar with the stick's folder gone while the flag is still set: the notice, and nothing left behind.
    // Event 27 during the wait disables the button at once.
    void exportToAMissingStick()
    {
        seedLogs();
        HostCommandRunner host;
        CommandRunner::setInstance(&host);
        open();
        answerBoxes();
        QVERIFY(QDir(Paths::sys(Stick)).removeRecursively());
        press("exportData");
        advance(5000);
        w->serialEventSlot(WS_UDISK_CHECK, false);
        QVERIFY(!item("exportData")->isEnabled());
        advance(25000);
        QVERIFY(finishRealExport());
        QCOMPARE(notices, QStringList{QStringLiteral("數據導出失敗！")});
        QVERIFY(!QFileInfo::exists(Paths::sys(Stick)));
        w->serialEventSlot(WS_UDISK_CHECK, true);
        QVERIFY(item("exportData")->isEnabled());
    }

    // Leaving during the export stops nothing: it ends, syncs and logs alone, and the screen that is gone shows no
    // notice (an unexpected box would fail the test).
    void leavingDuringTheExport()
    {
        open();
        guiSyncs = 0;
        press("exportData");
        advance(10000);
        fx->goBack();
        fx->flushDeletes();
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINTENANCE));
        advance(25000);
        QVERIFY(LogArchiveExport::running());
        QCOMPARE(int(guiSyncs), 0);
        fx->env->commands().finishStarted(0, 2);
        advance(200);
        QVERIFY(!LogArchiveExport::running());
        QCOMPARE(int(guiSyncs), 1);
        QVERIFY(!capturedDebug().filter(QStringLiteral("export: failed")).isEmpty());
    }

    // "删除数据" with "是" clears the instrument's data for good: every connection sees an empty table, no database
    // backup is left, no file under the app dir holds a cleared sample id (set-aside copies, raw data and debug
    // logs included), and the next start finds nothing to restore. "否" changes nothing.
    void deleteData_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("kept"); // whether the record of the numbers handed out can keep the rows' numbers
        QTest::newRow("是") << true << true;
        QTest::newRow("否") << false << true;
        // The rows may be all that proves their numbers were handed out: nothing goes, and the screen says so.
        QTest::newRow("是, the numbers not kept") << true << false;
    }
    void deleteData()
    {
        QFETCH(bool, yes);
        QFETCH(bool, kept);
        const QString path = fx->env->app(QStringLiteral("AppDatabase.db"));
        DbConnection::closeEveryThread();
        DbConnection::closeThisThread();
        QVERIFY(QFile::remove(path));
        DbManage db;
        QVERIFY(db.openDb() != -1);
        db.CreateAllTable();
        w = fx->makeAndRun();
        w->setDbManage(&db);
        SystemConfig::GetInstance()->setMaintenanceCode(Code);
        for (int commit = 0; commit < 2; ++commit) {
            SampleInfoModel row;
            row.m_sampleId = QStringLiteral("DELETED-S%1").arg(commit);
            row.m_date = clock().now().date();
            row.m_time = clock().now().time();
            row.m_isDone = 1;
            QVERIFY(SampleInfoAccess().addModel(&row));
            db.commitExecToDb();
            advance(1000);
        }
        const QDir backups(fx->env->app(QStringLiteral("dbBackUp")));
        QVERIFY(!backups.entryList({QStringLiteral("AppDatabase*")}, QDir::Files).isEmpty());

        const QStringList ids{QStringLiteral("DELETED-S0"), QStringLiteral("DELETED-S1")};
        QVERIFY(QDir().mkpath(fx->env->app(QStringLiteral("aside"))));
        QVERIFY(DbManage::copyLiveDatabase(fx->env->app(QStringLiteral("aside"))));
        QVERIFY(QFile::rename(fx->env->app(QStringLiteral("aside/AppDatabase.db")),
                              fx->env->app(QStringLiteral("AppDatabase_backup_20240301101010.db"))));
        fx->env->writeFile(QStringLiteral("Rawdata/RawData_20240305100000.txt"), "DELETED-S1 curve 1 2 3\n");
        fx->env->writeFile(QStringLiteral("debugLog/DebugLog_20240301.txt"), "sample DELETED-S0 Ct 21.0\n");
        const QString key = SystemConfig::GetInstance()->getDbKey();
        const QStringList holdingBefore = ClearedDataProbe::filesHolding(fx->env->appDir(), ids, key);
        QVERIFY2(holdingBefore.size() >= 5, qPrintable(holdingBefore.join(QStringLiteral(", "))));

        ConnectionHolder worker;
        QCOMPARE(worker.rows(), 2);
        QCOMPARE(sampleRows(), 2);

        open();
        answerBoxes(yes ? "saveBtn" : "cancelBtn");
        {
            std::optional<UnkeptNumbers> unkept;
            if (!kept)
                unkept.emplace();
            press("exportData_2");
        }
        QCOMPARE(notices, kept ? QStringList{QStringLiteral("? 确定删除数据?")}
                               : (QStringList{QStringLiteral("? 确定删除数据?"), QStringLiteral("刪除數據庫失敗！")}));
        const int left = yes && kept ? 0 : 2;
        QCOMPARE(sampleRows(), left);
        QCOMPARE(worker.rows(), left);
        QCOMPARE(backups.entryList({QStringLiteral("AppDatabase*")}, QDir::Files).isEmpty(), left == 0);
        const QStringList holding = ClearedDataProbe::filesHolding(fx->env->appDir(), ids, key);
        if (left == 0)
            QVERIFY2(holding.isEmpty(), qPrintable(holding.join(QStringLiteral(", "))));
        else
            QCOMPARE(holding, holdingBefore);
        QVERIFY(db.isOpen());

        // The next start: a new manager opens the folder as it is.
        worker.stop();
        w->setDbManage(nullptr);
        db.closeDb();
        DbConnection::closeEveryThread();
        DbConnection::closeThisThread();
        DbManage next;
        QVERIFY(next.openDb() != -1);
        QCOMPARE(sampleRows(), left);
    }
};

VETPCR_TEST_MAIN(TestLocalSetWidget)
#include "tst_localsetwidget.moc"
