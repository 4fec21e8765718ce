#include "FakeNetState.h"
#include "FakeNetworkInterfaces.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "platform/NetworkInterfaces.h"
#include "platform/NetworkConfigState.h"
#include "shell/WifiConnect.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
const QByteArray routeVia192 = "default via 192.168.1.1 dev wlan0 proto dhcp metric 600\n"
                               "192.168.1.0/24 dev wlan0 proto kernel scope link src 192.168.1.20\n";

// The worker wired to itself as the main window wires it, with a fake network and a fake SNTP server that
// answers from a script (no answer once the script is used up).
struct Rig
{
    FakeNetState net;
    WifiConnect worker;
    int ticks = 0;
    QList<int> attemptTicks;     // the tick number of every SNTP request
    QStringList servers;
    QList<bool> answers;

    Rig()
    {
        worker.statusTimer()->stop();   // ticks come from the test only
        TestAccess::setNetworkState(worker, &net);
        TestAccess::setNtpRequest(worker, [this](const QString &server) {
            attemptTicks << ticks;
            servers << server;
            return answers.isEmpty() ? false : answers.takeFirst();
        });
        QObject::connect(&worker, &WifiConnect::sendWifiStaru, &worker, &WifiConnect::NtpUpdateTime);
    }
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            ++ticks;
            worker.wifiTimerHandle();
        }
    }
};

int routeQueries(RecordingCommandRunner &commands)
{
    return commands.callTexts().count(QStringLiteral("ip route"));
}
} // namespace

class TestWifiConnect : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    void automaticTime(int type = 1)
    {
        SystemConfig::GetInstance()->set_time_update_type(type);
        SystemConfig::GetInstance()->set_ntp_server(QStringLiteral("ntp.example.test"));
        SystemConfig::GetInstance()->set_wlan0_genmask(QStringLiteral("255.255.255.0"));
        env->commands().setOutput(QStringLiteral("ip route"), routeVia192);
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
    }
    void cleanup()
    {
        env.reset();
    }

    void statusEverySecond_data()
    {
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<bool>("wifi");
        QTest::addColumn<bool>("ethernet");
        QTest::newRow("none") << QStringList() << false << false;
        QTest::newRow("wlan0") << QStringList{"lo", "wlan0"} << true << false;
        QTest::newRow("eth0") << QStringList{"eth0"} << false << true;
        QTest::newRow("both") << QStringList{"eth0", "wlan0"} << true << true;
        QTest::newRow("names must match exactly") << QStringList{"wlan01", "eth0:1", "WLAN0"} << false << false;
    }
    // Both states go out on every tick, changed or not, Wi-Fi first; the source is refreshed once.
    void statusEverySecond()
    {
        QFETCH(QStringList, active);
        QFETCH(bool, wifi);
        QFETCH(bool, ethernet);
        Rig rig;
        QCOMPARE(rig.worker.statusTimer()->interval(), 1000);
        rig.net.set(active);
        QStringList order;
        QList<bool> wifiStates, ethStates;
        connect(&rig.worker, &WifiConnect::sendWifiStaru, this, [&](bool s) { order << "wifi"; wifiStates << s; });
        connect(&rig.worker, &WifiConnect::sendEthernetStaru, this, [&](bool s) { order << "eth"; ethStates << s; });
        rig.tick(3);
        QCOMPARE(order, (QStringList{"wifi", "eth", "wifi", "eth", "wifi", "eth"}));
        QCOMPARE(wifiStates, (QList<bool>{wifi, wifi, wifi}));
        QCOMPARE(ethStates, (QList<bool>{ethernet, ethernet, ethernet}));
        QCOMPARE(rig.net.updates, 1);
    }

    // The timer's timeout is what drives the tick.
    void timerDrivesTheTick()
    {
        Rig rig;
        QSignalSpy wifi(&rig.worker, &WifiConnect::sendWifiStaru);
        QVERIFY(QMetaObject::invokeMethod(rig.worker.statusTimer(), "timeout", Qt::DirectConnection));
        QCOMPARE(wifi.size(), 1);
    }

    void manualTimeNeverSyncs()
    {
        automaticTime(0);
        Rig rig;
        rig.net.set({"wlan0", "eth0"});
        QSignalSpy wifi(&rig.worker, &WifiConnect::sendWifiStaru);
        QSignalSpy eth(&rig.worker, &WifiConnect::sendEthernetStaru);
        rig.tick(400);
        QCOMPARE(rig.attemptTicks, QList<int>());
        QCOMPARE(wifi.size(), 400);
        QCOMPARE(eth.size(), 400);
        // The route is still fixed up: it does not depend on the time source.
        QCOMPARE(routeQueries(env->commands()), 1);
    }

    void ethernetAloneNeverSyncs()
    {
        automaticTime();
        Rig rig;
        rig.net.set({"eth0"});
        rig.tick(400);
        QCOMPARE(rig.attemptTicks, QList<int>());
        QCOMPARE(env->commands().calls().size(), 0);
    }

    void routeFixUp_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QStringList>("commands");
        const QString ipRoute = QStringLiteral("ip route");
        QTest::newRow("mask and gateway")
            << "255.255.255.0" << routeVia192
            << QStringList{ipRoute, "ifconfig wlan0 netmask 255.255.255.0", "route add default gw 192.168.1.1"};
        QTest::newRow("no mask set") << "" << routeVia192 << QStringList{ipRoute};
        QTest::newRow("mask with extra words") << "255.255.255.0 up" << routeVia192 << QStringList{ipRoute};
        QTest::newRow("mask as an option") << "-a" << routeVia192 << QStringList{ipRoute};
        QTest::newRow("mask out of range") << "255.255.256.0" << routeVia192 << QStringList{ipRoute};
        // A default route without a gateway address: the mask is still set, no gateway is added.
        QTest::newRow("route without gateway")
            << "255.255.0.0" << QByteArray("default dev wlan0 scope link\n")
            << QStringList{ipRoute, "ifconfig wlan0 netmask 255.255.0.0"};
    }
    // The first Wi-Fi-up tick with a gateway fixes up once and makes no attempt; the route is not asked again.
    void routeFixUp()
    {
        QFETCH(QString, mask);
        QFETCH(QByteArray, route);
        QFETCH(QStringList, commands);
        automaticTime();
        SystemConfig::GetInstance()->set_wlan0_genmask(mask);
        env->commands().setOutput(QStringLiteral("ip route"), route);
        Rig rig;
        rig.tick(3);   // Wi-Fi down: nothing is asked
        QCOMPARE(env->commands().calls().size(), 0);

        rig.net.set({"wlan0"});
        rig.tick();
        QCOMPARE(env->commands().callTexts(), commands);
        QVERIFY(!WifiConnect::init_wlan_mask);
        QCOMPARE(rig.attemptTicks, QList<int>());
        rig.tick(200);
        QCOMPARE(env->commands().callTexts(), commands);
        QCOMPARE(rig.attemptTicks.value(0), 5);
        QCOMPARE(rig.servers.value(0), QStringLiteral("ntp.example.test"));
    }

    // Without a default route through wlan0 every Wi-Fi-up tick asks again and no attempt is made.
    void noAttemptBeforeTheGatewayAppears()
    {
        automaticTime();
        env->commands().setOutput(QStringLiteral("ip route"), "default via 10.0.0.1 dev eth0\n");
        Rig rig;
        rig.net.set({"wlan0", "eth0"});
        rig.tick(100);
        QCOMPARE(routeQueries(env->commands()), 100);
        QVERIFY(WifiConnect::init_wlan_mask);
        QCOMPARE(rig.attemptTicks, QList<int>());

        env->commands().setOutput(QStringLiteral("ip route"), routeVia192);
        rig.tick(2);
        QCOMPARE(routeQueries(env->commands()), 101);
        QCOMPARE(rig.attemptTicks, QList<int>{102});
    }

    // A server that never answers: six attempts 62 ticks apart, then none.
    void sixFailuresEndTheCycle()
    {
        automaticTime();
        Rig rig;
        rig.net.set({"wlan0"});
        rig.tick(1000);
        QCOMPARE(rig.attemptTicks, (QList<int>{2, 64, 126, 188, 250, 312}));
    }

    void successEndsTheCycleAndRestartStartsANewOne()
    {
        automaticTime();
        Rig rig;
        rig.net.set({"wlan0"});
        rig.answers = {false, true};
        rig.tick(500);
        QCOMPARE(rig.attemptTicks, (QList<int>{2, 64}));

        // The tick that sees the restart only resets; the one after it asks at once.
        rig.worker.ntp_get_net_time(true);
        rig.tick();
        QCOMPARE(rig.attemptTicks.size(), 2);
        rig.tick();
        QCOMPARE(rig.attemptTicks, (QList<int>{2, 64, 502}));
        rig.tick(62);
        QCOMPARE(rig.attemptTicks, (QList<int>{2, 64, 502, 564}));

        // A withdrawn request starts nothing.
        rig.answers = {true};
        rig.tick(62);
        QCOMPARE(rig.attemptTicks.size(), 5);
        rig.worker.ntp_get_net_time(true);
        rig.worker.ntp_get_net_time(false);
        rig.tick(300);
        QCOMPARE(rig.attemptTicks.size(), 5);
    }

    // A restart while Wi-Fi is down waits for the next Wi-Fi-up tick.
    void restartWaitsForWifi()
    {
        automaticTime();
        Rig rig;
        rig.net.set({"wlan0"});
        rig.answers = {true};
        rig.tick(2);
        rig.net.set({"eth0"});
        rig.worker.ntp_get_net_time(true);
        rig.tick(100);
        rig.net.set({"wlan0"});
        rig.tick(2);
        QCOMPARE(rig.attemptTicks, (QList<int>{2, 104}));
    }

    // The time source is read at the start and at each restart, not in between.
    void timeSourceChangeTakesEffectAtRestart()
    {
        automaticTime(0);
        Rig rig;
        rig.net.set({"wlan0"});
        rig.tick(10);
        SystemConfig::GetInstance()->set_time_update_type(1);
        rig.tick(100);
        QCOMPARE(rig.attemptTicks, QList<int>());
        rig.worker.ntp_get_net_time(true);
        rig.tick(2);
        QCOMPARE(rig.attemptTicks, QList<int>{112});

        SystemConfig::GetInstance()->set_time_update_type(0);
        rig.worker.ntp_get_net_time(true);
        rig.tick(300);
        QCOMPARE(rig.attemptTicks, QList<int>{112});
    }

    void interruptions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sync paused") << "pause";
        QTest::newRow("Wi-Fi down") << "wifi";
    }
    // Neither attempts nor counting while paused or without Wi-Fi: the wait for the next attempt goes on where
    // it stopped.
    void interruptions()
    {
        QFETCH(QString, kind);
        automaticTime();
        Rig rig;
        rig.net.set({"wlan0"});
        rig.tick(32);   // fix-up, attempt at 2, then 30 counted ticks
        QCOMPARE(rig.attemptTicks, QList<int>{2});
        if (kind == QLatin1String("pause"))
            rig.worker.NtpUpdateTimeOnOff(false);
        else
            rig.net.set({"eth0"});
        rig.tick(200);
        QCOMPARE(rig.attemptTicks, QList<int>{2});
        if (kind == QLatin1String("pause"))
            rig.worker.NtpUpdateTimeOnOff(true);
        else
            rig.net.set({"wlan0"});
        rig.tick(31);
        QCOMPARE(rig.attemptTicks, QList<int>{2});
        rig.tick();
        QCOMPARE(rig.attemptTicks, (QList<int>{2, 264}));
    }
    // The board's answer: an interface counts as connected only while it is both up and running.
    void systemStateReadsTheInterfaceList()
    {
        FakeNetworkInterfaces fake;
        auto iface = [](const char *name, bool up, bool running) {
            NetworkInterfaces::Interface i;
            i.name = QString::fromLatin1(name);
            i.up = up;
            i.running = running;
            return i;
        };
        fake.interfaces = {iface("lo", true, true), iface("eth0", true, false), iface("wlan0", true, true),
                           iface("usb0", false, true), iface("can0", false, false)};
        TestAccess::setNetworkInterfaces(&fake);
        const QStringList active = InterfaceConfigState().activeConfigurations();
        TestAccess::setNetworkInterfaces(nullptr);
        QCOMPARE(active, (QStringList{"lo", "wlan0"}));
    }
};

VETPCR_TEST_MAIN(TestWifiConnect)
#include "tst_wificonnect.moc"
