/*
 * Tests the Common utility functions: results computed from arguments alone, and results that
 * depend on the clock, a command's output, the file system root or the network interfaces. Where a
 * test has a partner ending in _data, Qt Test runs it once per row, and the row's values arrive
 * through QFETCH. init() builds a new TestEnv before each run and cleanup() drops it afterwards,
 * so a clock setting or command output given in one row does not reach the next. Fakes and
 * settings have to be in place before the call under test, because Common reads them during that
 * call or while its instance is being made.
 */
#include "TestEnv.h"
#include "TestAccess.h"
#include "FakeNetworkInterfaces.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Paths.h"

#include <QDir>
#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <atomic>

// Lets Qt Test carry the type in a data column: with the element type declared,
// QList<NetworkInterfaces::Interface> becomes a metatype too, which networkAddresses_data() needs
// for addColumn.
Q_DECLARE_METATYPE(NetworkInterfaces::Interface)

namespace {
// Filled by captureMessages and emptied in init(), so a test sees only its own messages. There is
// no lock, so it suits messages from one thread.
QStringList g_messages;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &msg) { g_messages << msg; }

// A 40-point curve at `base`, with the given points set.
QVector<double> curve(double base, const QList<QPair<int, double>> &points)
{
    // Valid indexes are 0 to 39. Index 0 has a special part, as getCtVaule adds its value to the
    // threshold; a point set there moves the level for the whole curve.
    QVector<double> c(40, base);
    for (const auto &p : points)
        c[p.first] = p.second;
    return c;
}
} // namespace

class TestCommon : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QDir().mkpath(env->app(QStringLiteral("config")));
        g_messages.clear();
    }
    void cleanup()
    {
        // Runs after a failed check as well, so an early return from a test cannot leave its
        // interface list or message handler installed. The environment goes last, once nothing can
        // log or look up interfaces through what a test put in place.
        TestAccess::setNetworkInterfaces(nullptr);
        qInstallMessageHandler(nullptr);
        env.reset();
    }

    void ctValue_data()
    {
        // With i as the index of the first point above the level, the expected result is i +
        // (level - c[i-1]) / (c[i] - c[i-1]), rounded to two decimals. Row one: i is 1, the points
        // are 100 and 160, so 1 + 40/60 gives 1.67.
        QTest::addColumn<QVector<double>>("points");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<double>("fallback");
        QTest::addColumn<double>("ct");

        // Level = threshold + curve[0]; with a base of 100 and threshold 40 the level is 140.
        QTest::newRow("crossing at index 1 lies between cycles 1 and 2")
            << curve(200, {{0, 100}, {1, 160}}) << 40 << 41.0 << 1.67;
        QTest::newRow("interpolated between index 9 and 10")
            << curve(100, {{5, 120}, {9, 130}, {10, 150}, {11, 200}}) << 40 << 41.0 << 10.5;
        // The points at 4 and 5 are 120 and 160, so 5 + 20/40 gives 5.5; the higher peak at index
        // 20 plays no part.
        QTest::newRow("first crossing wins over a later one")
            << curve(100, {{4, 120}, {5, 160}, {6, 100}, {20, 300}}) << 40 << 41.0 << 5.5;
        // The comparison is strict: 140 at index 5 does not count, 150 at index 6 does. The
        // fraction is then (140 - 140) / 10, which leaves exactly 6.
        QTest::newRow("a point equal to the level is no crossing")
            << curve(100, {{5, 140}, {6, 150}}) << 40 << 41.0 << 6.0;
        // Index 39 is the last point, so the search has to include it: 39 + 10/20 gives 39.5, the
        // largest crossing index a 40-point curve can have.
        QTest::newRow("crossing at the last index") << curve(100, {{38, 130}, {39, 150}}) << 40 << 41.0 << 39.5;
        QTest::newRow("other threshold") << curve(100, {{11, 110}, {12, 130}}) << 20 << 41.0 << 12.5;
        QTest::newRow("no crossing, threshold 40, gives the fallback")
            << curve(100, {{20, 139.9}}) << 40 << 41.0 << 41.0;
        QTest::newRow("no crossing, fallback 0") << curve(100, {}) << 40 << 0.0 << 0.0;
        // The level is 130 and the highest point only equals it. The fallback of 41 is not used
        // here: the rows show it returned for threshold 40 and 0 returned for threshold 30.
        QTest::newRow("no crossing, other threshold, gives 0") << curve(100, {{20, 130}}) << 30 << 41.0 << 0.0;
        // The level is 140, so the fraction is (140 - 127.4) / 100 = 0.126. Together with the next
        // row this tells rounding to the nearest hundredth from cutting off or always rounding up.
        QTest::newRow("rounded up: 10.126 gives 10.13")
            << curve(100, {{9, 127.4}, {10, 227.4}}) << 40 << 41.0 << 10.13;
        QTest::newRow("rounded down: 10.124 gives 10.12")
            << curve(100, {{9, 127.6}, {10, 227.6}}) << 40 << 41.0 << 10.12;
    }
    void ctValue()
    {
        QFETCH(QVector<double>, points);
        QFETCH(int, threshold);
        QFETCH(double, fallback);
        QFETCH(double, ct);
        // The fallback comes before the threshold, the reverse of the column order. Swapped
        // arguments would still compile, since int and double convert to each other.
        QCOMPARE(Common::getCtVaule(points.constData(), fallback, threshold), ct);
    }

    void ctValueLogsLevelResultAndFallback()
    {
        qInstallMessageHandler(captureMessages);
        const QVector<double> c = curve(100, {{9, 130}, {10, 150}});
        Common::getCtVaule(c.constData(), 41, 40);
        // Taken out before the checks, so that output from the checks themselves does not land in
        // g_messages.
        qInstallMessageHandler(nullptr);
        QCOMPARE(g_messages.size(), 1);
        // Runs of blanks become one, so the check depends on the words and numbers and not on the
        // spacing. Only the start is compared; text may follow it.
        const QString m = g_messages.first().simplified();
        QVERIFY2(m.startsWith(QLatin1String("threshold2 is 140 Thct is 10.5 ct is 41")), qPrintable(m));
    }

    void settingTexts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");

        const QStringList dates{"yyyy-MM-dd", "yyyy/MM/dd", "MM-dd-yyyy", "MM/dd/yyyy", "dd-MM-yyyy", "dd/MM/yyyy"};
        for (int i = 0; i < dates.size(); ++i)
            QTest::addRow("date %d", i) << "date" << i << dates[i];
        // Values outside 0 to 5 give the first date format, whereas the language, printer and mode
        // tables give an empty text for theirs.
        QTest::newRow("date 6 falls back") << "date" << 6 << "yyyy-MM-dd";
        QTest::newRow("date -1 falls back") << "date" << -1 << "yyyy-MM-dd";
        const QStringList languages{"繁體中文", "English", "Español", "简体中文", "Português", "日本語"};
        for (int i = 0; i < languages.size(); ++i)
            QTest::addRow("language %d", i) << "language" << i << languages[i];
        // QString() compares equal to any empty string, so these rows accept a null or an empty
        // result.
        QTest::newRow("language 6") << "language" << 6 << QString();
        QTest::newRow("language -1") << "language" << -1 << QString();
        QTest::newRow("printer 0") << "printer" << 0 << "記錄儀";
        QTest::newRow("printer 1") << "printer" << 1 << "印表機";
        QTest::newRow("printer 2") << "printer" << 2 << "PCL列印機";
        QTest::newRow("printer 3") << "printer" << 3 << QString();
        QTest::newRow("printer -1") << "printer" << -1 << QString();
        QTest::newRow("mode 0") << "mode" << 0 << "手動列印";
        QTest::newRow("mode 1") << "mode" << 1 << "即時列印";
        QTest::newRow("mode 2") << "mode" << 2 << QString();
        QTest::newRow("mode -1") << "mode" << -1 << QString();
        QTest::newRow("software version") << "version" << 0 << "V1.1.2.6";
    }
    void settingTexts()
    {
        QFETCH(QString, table);
        QFETCH(int, value);
        QFETCH(QString, text);
        QString got;
        // The casts deliberately let numbers through that match no tested entry, such as 6 or -1.
        // A table name not listed here ends in the version branch, so a new table needs its own
        // branch before the last else.
        if (table == QLatin1String("date"))
            got = Common::getDateFormatStr(static_cast<DateFormat>(value));
        else if (table == QLatin1String("language"))
            got = Common::getLanguageTypeStr(static_cast<LanguageType>(value));
        else if (table == QLatin1String("printer"))
            got = Common::getPrintTypeStr(static_cast<PrintType>(value));
        else if (table == QLatin1String("mode"))
            got = Common::getPrintModeStr(static_cast<PrintWay>(value));
        else
            got = Common::GetInstance()->getSoftwareVer();
        QCOMPARE(got, text);
    }

    void compareFloats_data()
    {
        QTest::addColumn<float>("a");
        QTest::addColumn<float>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("within tolerance") << 1.0f << 1.000001f << 0;
        QTest::newRow("equal") << 5.5f << 5.5f << 0;
        QTest::newRow("smaller") << 1.0f << 1.001f << -1;
        QTest::newRow("larger") << 1.001f << 1.0f << 1;
        // This row and the next bracket the tolerance: a difference of 0.00002 counts as larger,
        // one of 0.000005 as equal. The result is the sign of a compared with b.
        QTest::newRow("just above tolerance") << 0.00002f << 0.0f << 1;
        QTest::newRow("just below tolerance") << 0.0f << 0.000005f << 0;
        QTest::newRow("negatives") << -2.0f << -1.0f << -1;
    }
    void compareFloats()
    {
        QFETCH(float, a);
        QFETCH(float, b);
        QFETCH(int, result);
        QCOMPARE(Common::comparDoubleNum(a, b), result);
    }

    void exportDir_data()
    {
        QTest::addColumn<QString>("isn");
        QTest::addColumn<QString>("folder");
        QTest::newRow("ordinary serial") << "PCR2401001" << "PCR2401001";
        // A percent sign followed by a digit is what QString::arg() replaces, so this row fails if
        // the serial is treated as a format text.
        QTest::newRow("blanks, dots and percent kept") << " a.b %1 " << " a.b %1 ";
        QTest::newRow("three dots kept") << "..." << "...";
        QTest::newRow("non-Latin kept") << "序號-7" << "序號-7";
        QTest::newRow("slash") << "ab/cd" << "ab_cd";
        // Each slash turns into an underscore while the dots stay, because without slashes they
        // cannot climb. Only a name that is exactly one or two dots has its dots replaced, as the
        // next two rows show.
        QTest::newRow("climbing out") << "../../etc" << ".._.._etc";
        QTest::newRow("dot-dot") << ".." << "__";
        QTest::newRow("dot") << "." << "_";
        QTest::newRow("line feed and tab") << "a\nb\tc" << "a_b_c";
    }
    void exportDir()
    {
        QFETCH(QString, isn);
        QFETCH(QString, folder);
        SystemConfig::GetInstance()->setISN(isn);
        // The stored serial stays as entered; the replacement happens only in the folder name.
        QCOMPARE(SystemConfig::GetInstance()->getISN(), isn);
        const QString dir = Common::getExportDir();
        QCOMPARE(dir, env->sysRoot() + QStringLiteral("/run/media/udisk11110/") + folder);
        // Going one level up must give the stick's folder, which shows that the serial added
        // exactly one path level. An unreplaced ".." would end at /run/media instead.
        QCOMPARE(QDir::cleanPath(dir + QStringLiteral("/..")), env->sysRoot() + QStringLiteral("/run/media/udisk11110"));
        // Asking for the path must not create the folder.
        QVERIFY(!QFileInfo::exists(dir));
    }

    void exportDirOnTheBoard()
    {
        // With the root itself as prefix, the result must begin with one slash, not two.
        Paths::setSysRoot(QStringLiteral("/"));
        SystemConfig::GetInstance()->setISN(QStringLiteral("PCR2401001"));
        QCOMPARE(Common::getExportDir(), QStringLiteral("/run/media/udisk11110/PCR2401001"));
    }

    void waitKeepsEventsAndClock_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("msec");
        QTest::addColumn<int>("waited");
        const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0));
        // The wait runs from 23:59:59.500 to 00:00:00.500 on the next day, so a wait measured by
        // time of day alone would see the clock jump back.
        QTest::newRow("across midnight")
            << QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 500)) << 1000 << 1000;
        QTest::newRow("message box paint") << noon << 100 << 100;
        QTest::newRow("zero") << noon << 0 << 0;
        QTest::newRow("negative waits nothing") << noon << -5 << 0;
    }
    void waitKeepsEventsAndClock()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, msec);
        QFETCH(int, waited);
        env->clock().setNow(start);
        const qint64 mono = env->clock().monotonicMs();
        bool handled = false;
        // A queued call runs only when events are processed, so the flag proves that the wait
        // handles them, even for 0 and negative durations.
        QMetaObject::invokeMethod(this, [&handled] { handled = true; }, Qt::QueuedConnection);
        Common::delayMsecTimeIM(msec);
        QVERIFY(handled);
        // The slept total can be compared directly because the clock is new for each row; the
        // monotonic reading is compared as a difference from its value before the wait.
        QCOMPARE(env->clock().sleptMs(), qint64(waited));
        QCOMPARE(env->clock().monotonicMs() - mono, qint64(waited));
        QCOMPARE(env->clock().now(), start.addMSecs(waited));
    }

    void wlan0Route_data()
    {
        // The rows fix the parsing: the first line with both "default" and "wlan0" decides, it is
        // split at single blanks, and with at least five parts the third is the result. Otherwise
        // the result is 0.0.0.0.
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("gateway");
        QTest::newRow("wlan0 default")
            << QByteArray("default via 192.168.1.1 dev wlan0 proto dhcp metric 600 \n"
                          "192.168.1.0/24 dev wlan0 proto kernel scope link src 192.168.1.23 metric 600 \n")
            << "192.168.1.1";
        QTest::newRow("only eth0 default")
            << QByteArray("default via 10.0.0.1 dev eth0 \n10.0.0.0/24 dev eth0 scope link \n") << "0.0.0.0";
        QTest::newRow("non-default wlan0 line first")
            << QByteArray("192.168.1.0/24 dev wlan0 proto kernel scope link src 192.168.1.23\n"
                          "default via 10.0.0.1 dev eth0\n"
                          "default via 192.168.1.254 dev wlan0\n")
            << "192.168.1.254";
        QTest::newRow("first wlan0 default line decides")
            << QByteArray("default via 192.168.7.1 dev wlan0 metric 100\ndefault via 192.168.8.1 dev wlan0 metric 200\n")
            << "192.168.7.1";
        QTest::newRow("four parts") << QByteArray("default via 192.168.1.1 wlan0\n") << "0.0.0.0";
        QTest::newRow("short first line is not passed over")
            << QByteArray("default dev wlan0\ndefault via 192.168.1.1 dev wlan0\n") << "0.0.0.0";
        QTest::newRow("no trailing line feed") << QByteArray("default via 172.16.0.1 dev wlan0") << "172.16.0.1";
        // Two blanks in a row yield an empty part: "default", "", "via", and so on, which makes
        // "via" the third.
        QTest::newRow("empty blanks are parts")
            << QByteArray("default  via 192.168.1.1 dev wlan0\n") << "via";
        QTest::newRow("third part whatever it is")
            << QByteArray("default dev wlan0 scope link\n") << "wlan0";
        QTest::newRow("case-sensitive interface") << QByteArray("default via 192.168.1.1 dev WLAN0\n") << "0.0.0.0";
        QTest::newRow("nothing") << QByteArray() << "0.0.0.0";
    }
    void wlan0Route()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, gateway);
        env->commands().setOutput(QStringLiteral("ip route"), output);
        QCOMPARE(Common::GetInstance()->get_wlan0_route(), gateway);
        // Exactly one command may run, with this exact text. The check after it makes sure that
        // the output is not passed through a file at /opt/temp.
        QCOMPARE(env->commands().callTexts(), QStringList{QStringLiteral("ip route")});
        QVERIFY(!QFileInfo::exists(Paths::resolve(QStringLiteral("/opt/temp"))));
    }

    void wlan0RouteIgnoresExitCode()
    {
        // The last argument is the exit code: a failing command's output is still parsed.
        env->commands().setOutput(QStringLiteral("ip route"), "default via 192.168.1.1 dev wlan0 \n", 1);
        QCOMPARE(Common::get_wlan0_route(), QStringLiteral("192.168.1.1"));
    }

    // The addresses come from the installed interface list: wlan0's hardware address as read when the utility
    // object was made, the first IPv4 address of wlan0 and of eth0, empty texts when the interface or its address
    // is missing.
    void networkAddresses_data()
    {
        QTest::addColumn<QList<NetworkInterfaces::Interface>>("interfaces");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("wlanIp");
        QTest::addColumn<QString>("ethIp");
        using I = NetworkInterfaces::Interface;
        const I lo{QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), true, true, {QStringLiteral("127.0.0.1")}};
        // Two addresses, so that the test can tell the first from the last.
        const I wlan{QStringLiteral("wlan0"), QStringLiteral("0A:1B:2C:3D:4E:5F"), true, true,
                     {QStringLiteral("192.168.4.20"), QStringLiteral("10.0.0.9")}};
        const I eth{QStringLiteral("eth0"), QStringLiteral("AA:BB:CC:00:11:22"), true, false, {QStringLiteral("172.16.1.5")}};
        // Has a hardware address but no IP address: the MAC must still be reported while the IP
        // text is empty.
        const I bareWlan{QStringLiteral("wlan0"), QStringLiteral("0A:1B:2C:3D:4E:5F"), false, false, {}};
        QTest::newRow("both") << QList<I>{lo, wlan, eth} << wlan.hardwareAddress << QStringLiteral("192.168.4.20")
                              << QStringLiteral("172.16.1.5");
        QTest::newRow("wlan0 without address") << QList<I>{lo, bareWlan} << bareWlan.hardwareAddress << QString()
                                               << QString();
        QTest::newRow("none") << QList<I>{lo} << QString() << QString() << QString();
    }
    void networkAddresses()
    {
        QFETCH(QList<NetworkInterfaces::Interface>, interfaces);
        QFETCH(QString, mac);
        QFETCH(QString, wlanIp);
        QFETCH(QString, ethIp);
        FakeNetworkInterfaces fake;
        fake.interfaces = interfaces;
        // Must come before GetInstance(), because the hardware address is read while the object is
        // made. The fake stays owned by this function; only its address is handed over.
        TestAccess::setNetworkInterfaces(&fake);
        Common *c = Common::GetInstance();
        // The utility object keeps the address it read when it was made.
        fake.interfaces.clear();
        // The list is empty by now, so a non-empty result can only be the stored address. Passing
        // true in the next check reads the list again and finds nothing.
        QCOMPARE(c->getWlan0Mac(), mac);
        QCOMPARE(Common::getWlan0Mac(true), QString());
        // The IP addresses are read at the time of the call, so the interfaces have to be back
        // first.
        fake.interfaces = interfaces;
        QCOMPARE(Common::getIP(), wlanIp);
        QCOMPARE(Common::getEth0IP(), ethIp);
    }

    void oneInstanceAcrossThreads()
    {
        constexpr int Threads = 8;
        // A starting gate: each thread reports on ready and then blocks on go. Without it the
        // first thread could finish before the last one starts, and the calls would hardly
        // overlap.
        QSemaphore ready, go;
        std::atomic<Common *> seen[Threads];
        QList<QThread *> threads;
        for (int i = 0; i < Threads; ++i) {
            seen[i] = nullptr;
            // The index is captured by value because the loop changes i while the threads run;
            // everything else is shared by reference.
            threads << QThread::create([&, i] {
                ready.release();
                go.acquire();
                seen[i] = Common::GetInstance();
            });
            threads.last()->start();
        }
        // Returns once all eight threads have reported, after which eight permits free them
        // together.
        ready.acquire(Threads);
        go.release(Threads);
        for (QThread *t : threads) {
            // The limit of ten seconds turns a deadlock into a failed check instead of a hanging
            // test.
            QVERIFY(t->wait(10000));
            delete t;
        }
        Common *one = Common::GetInstance();
        QVERIFY(one);
        for (int i = 0; i < Threads; ++i)
            QCOMPARE(seen[i].load(), one);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file;
// without it the class's meta-object code would be missing at link time.
VETPCR_TEST_MAIN(TestCommon)
#include "tst_common.moc"
