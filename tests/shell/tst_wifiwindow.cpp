#include "FakeNetState.h"
#include "MainWindowFixture.h"
#include "TestAccess.h"

#include "shell/MainMenuWidget.h"
#include "platform/NetworkConfigState.h"
#include "shell/SettingWidget.h"
#include "shell/WifiConnect.h"
#include "settings/PasswordWidget.h"
#include "core/CommandEventTypes.h"

#include <QMutex>
#include <QTimer>

// The keeper and the menus as the running window has them: the worker on its own thread, the icons and commands
// 51 and 58 through the window, the tiles through the window's navigation.
class TestWifiWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<FakeNetState> net;   // outlives the window, whose worker reads it
    std::unique_ptr<MainWindowFixture> fx;
    QMutex ntpLock;
    QStringList ntpServers;
    QList<bool> ntpAnswers;
    WifiConnect *worker = nullptr;

    // One status tick on the worker's thread, then the queued icon updates on this one.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            QVERIFY(QMetaObject::invokeMethod(worker, &WifiConnect::wifiTimerHandle, Qt::BlockingQueuedConnection));
        QCoreApplication::sendPostedEvents();
    }
    int attempts()
    {
        QMutexLocker l(&ntpLock);
        return ntpServers.size();
    }

private Q_SLOTS:
    void init()
    {
        net = std::make_unique<FakeNetState>();
        fx = std::make_unique<MainWindowFixture>();
        // The real main menu in place of the fixture's probe.
        FunWidgetFactory::registerWidget<MainManu>(IFunWidget::WGT_MAINMENU, FunWidgetFactory::Lifetime::Hidden);
        ntpServers.clear();
        ntpAnswers.clear();
    }
    void cleanup()
    {
        fx.reset();
        net.reset();
    }

    void runStartsTheKeeperAndFollowsItsCommands()
    {
        SystemConfig *config = SystemConfig::GetInstance();
        config->set_time_update_type(1);
        config->set_ntp_server(QStringLiteral("ntp.example.test"));
        config->set_wlan0_genmask(QStringLiteral("255.255.255.0"));
        fx->env->commands().setOutput(QStringLiteral("ip route"), "default via 192.168.1.1 dev wlan0\n");

        MainWindow *w = fx->makeAndRun();
        worker = w->wifiConnect();
        QVERIFY(worker);
        // Nothing has ticked yet: the timer lives on this thread and no event has been handled since run().
        QTimer *timer = worker->statusTimer();
        QCOMPARE(timer->thread(), qApp->thread());
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        timer->stop();
        QCOMPARE(worker->thread()->objectName(), QStringLiteral("m_wifiThread"));
        QVERIFY(worker->thread()->isRunning());
        QVERIFY(!worker->thread()->parent() && !worker->parent());
        QVERIFY(w->workerThreads().contains(worker->thread()));

        TestAccess::setNetworkState(*worker, net.get());
        TestAccess::setNtpRequest(*worker, [this](const QString &server) {
            QMutexLocker l(&ntpLock);
            ntpServers << server;
            return ntpAnswers.isEmpty() ? false : ntpAnswers.takeFirst();
        });

        net->set({"wlan0", "eth0"});
        tick();   // the route fix-up
        QCOMPARE(fx->label("netLabel")->styleSheet(), MainWindowFixture::iconSheet(":/wifi4"));
        QCOMPARE(fx->label("netLabel_2")->styleSheet(), MainWindowFixture::iconSheet(":/lis"));
        QVERIFY(fx->env->commands().callTexts().contains(QStringLiteral("route add default gw 192.168.1.1")));
        QCOMPARE(attempts(), 0);
        tick();
        QCOMPARE(attempts(), 1);

        // Paused: neither attempts nor counting. The clock is held the moment the command comes, before the keeper
        // takes the pause, and let go with the resume.
        w->sendCtlCmdSlot(Cmd_ntpOnOff, false);
        QVERIFY(worker->clockHold()->held());
        tick(100);
        QCOMPARE(attempts(), 1);
        w->sendCtlCmdSlot(Cmd_ntpOnOff, true);
        QVERIFY(!worker->clockHold()->held());
        {
            QMutexLocker l(&ntpLock);
            ntpAnswers = {true};
        }
        tick(61);
        QCOMPARE(attempts(), 1);
        tick();
        QCOMPARE(attempts(), 2);

        // The success ended the cycle; command 58 starts another, whose first tick only resets.
        tick(200);
        QCOMPARE(attempts(), 2);
        w->sendCtlCmdSlot(Cmd_getNetTime, true);
        tick();
        QCOMPARE(attempts(), 2);
        tick();
        QCOMPARE(attempts(), 3);
        QCOMPARE(ntpServers, QStringList(3, QStringLiteral("ntp.example.test")));

        net->set({});
        tick();
        QCOMPARE(fx->label("netLabel")->styleSheet(), MainWindowFixture::iconSheet(":/wifi1"));
        QCOMPARE(fx->label("netLabel_2")->styleSheet(), MainWindowFixture::iconSheet(":/lis1"));

        // The worker ends with its thread.
        QPointer<WifiConnect> alive = worker;
        QPointer<QThread> thread = worker->thread();
        w->stopWorkerThreads();
        QVERIFY(alive.isNull());
        QVERIFY(thread.isNull());
    }

    void menusLeadThroughTheWindow()
    {
        MainWindow *w = fx->makeAndRun();
        w->wifiConnect()->statusTimer()->stop();
        fx->request(IFunWidget::WGT_MAINMENU);
        QCOMPARE(w->currentFunWidget(), MainManu::GetInstance());
        QCOMPARE(fx->label("nameLabel_1")->text(), QStringLiteral("主菜单"));

        // The small tile names no screen: the menu stays.
        QTest::mouseClick(MainManu::GetInstance()->findChild<QToolButton *>(QStringLiteral("btnCal")), Qt::LeftButton);
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINMENU));
        QCOMPARE(w->currentFunWidget(), MainManu::GetInstance());

        QTest::mouseClick(MainManu::GetInstance()->findChild<QToolButton *>(QStringLiteral("btnSetting")), Qt::LeftButton);
        QCOMPARE(w->currentFunWidget(), SettingWidget::GetInstance());
        QCOMPARE(fx->label("nameLabel_1")->text(), QStringLiteral("設定"));

        QTest::mouseClick(SettingWidget::GetInstance()->findChild<QToolButton *>(QStringLiteral("btnMaintenance")),
                          Qt::LeftButton);
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_Password));
        auto *gate = qobject_cast<PasswordWidget *>(w->currentFunWidget());
        QVERIFY(gate);
        QCOMPARE(gate->targetWidget(), int(IFunWidget::WGT_MAINTENANCE));

        // The gate leads on with the code the instrument was given.
        SystemConfig::GetInstance()->setMaintenanceCode(QStringLiteral("Nv4kT8q"));
        fx->enterCode(QStringLiteral("Nv4kT8q"));
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINTENANCE));
    }
};

VETPCR_TEST_MAIN(TestWifiWindow)
#include "tst_wifiwindow.moc"
