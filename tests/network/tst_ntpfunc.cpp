#include "TestAccess.h"
#include "TestEnv.h"
#include "FakeNetworkInterfaces.h"

#include "ChronyPeer.h"
#include "core/RepeatedFailure.h"
#include "core/SystemConfig.h"
#include "network/NtpFunc.h"
#include "platform/NetworkInterfaces.h"
#include "shell/WifiConnect.h"
#include "FakeNetState.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
QStringList &captured()
{
    static QStringList lines;
    return lines;
}
std::mutex capturedLock;
void capture(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    const std::lock_guard<std::mutex> l(capturedLock);
    captured() << msg;
}
// The lines of start_ntp that carry the text.
QStringList ntpLines(const QString &text)
{
    const std::lock_guard<std::mutex> l(capturedLock);
    QStringList found;
    for (const QString &line : std::as_const(captured()))
        if (line.startsWith(QStringLiteral("start_ntp")) && line.contains(text))
            found << line;
    return found;
}

constexpr uint32_t NtpToUnix = 2208988800u;
// A clock that reads a month after the program was built, as a working instrument's does.
const QDateTime ClockStart(NtpFunc::buildDate().addDays(30), QTime(12, 0, 0));
// What "date -s" gets for the clock moved by whole seconds.
QString dateArgument(qint64 seconds)
{
    return ClockStart.addSecs(seconds).toString(QStringLiteral("yyyy.MM.dd-hh:mm:ss"));
}

// An NTP timestamp (as it travels) for seconds since 1970.
ntptime ntpTime(double unixSeconds)
{
    const double whole = std::floor(unixSeconds);
    return ntptime{htonl(uint32_t(int64_t(whole) + NtpToUnix)),
                   htonl(uint32_t((unixSeconds - whole) * 4294967296.0))};
}
double unixSecondsOf(const QDateTime &t) { return double(t.toMSecsSinceEpoch()) / 1000.0; }

// A server written here: it takes one request on 127.0.0.1 and answers with what the test makes of it (nothing
// for an empty answer; several datagrams, in order, for a list). It runs on a thread of its own, since the client
// blocks the test's thread.
class CraftedPeer
{
public:
    using Answer = std::function<QByteArray(const QByteArray &request)>;
    using Answers = std::function<QList<QByteArray>(const QByteArray &request)>;

    explicit CraftedPeer(Answer answer)
        : CraftedPeer(Answers([answer](const QByteArray &request) {
              const QByteArray one = answer(request);
              return one.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{one};
          }))
    {
    }
    explicit CraftedPeer(Answers answers) : m_answers(std::move(answers))
    {
        m_fd = loopbackUdpSocket(0, &m_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~CraftedPeer() { stop(); }

    quint16 port() const { return m_port; }
    // Stops serving; afterwards requests() holds everything that reached the peer.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0) {
            unsigned char buffer[1500];
            ssize_t n;
            while ((n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0)
                m_requests << QByteArray(reinterpret_cast<char *>(buffer), int(n));
            ::close(m_fd);
            m_fd = -1;
        }
    }
    QList<QByteArray> requests() const { return m_requests; }

private:
    void serve()
    {
        while (!m_stop && m_requests.isEmpty()) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            unsigned char buffer[1500];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (n < 0)
                continue;
            m_requests << QByteArray(reinterpret_cast<char *>(buffer), int(n));
            for (const QByteArray &reply : m_answers(m_requests.last()))
                ::sendto(m_fd, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr *>(&from), length);
        }
    }

    Answers m_answers;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic_bool m_stop{false};
    QList<QByteArray> m_requests;   // written by the peer's thread until stop() has joined it
    std::thread m_thread;
};

// The reply of a synchronised stratum-2 server whose clock is ahead of the client's by the offset, to the request.
ntphdr goodReply(const QByteArray &request, const QDateTime &clientTime, double offset)
{
    ntphdr reply{};
    reply.li_vn_mode = 0x1C;   // leap indicator 0, version 3, mode 4
    reply.stratum = 2;
    reply.poll = 4;
    std::memcpy(&reply.originate, request.constData() + 40, 8);
    reply.receive = ntpTime(unixSecondsOf(clientTime) + offset);
    reply.transmit = reply.receive;
    reply.reference = reply.receive;
    return reply;
}
QByteArray bytesOf(const ntphdr &h) { return QByteArray(reinterpret_cast<const char *>(&h), sizeof h); }

NtpFunc::Options towards(quint16 serverPort, int replyWaitMs = 5000)
{
    NtpFunc::Options o;
    o.serverPort = serverPort;
    o.localPort = 0;
    o.replyWaitMs = replyWaitMs;
    return o;
}

// A client whose host-name lookups come from a table and are counted.
class ListedNames : public NtpFunc
{
public:
    using NtpFunc::NtpFunc;
    QMap<QString, in_addr_t> names;
    mutable int lookups = 0;

protected:
    in_addr_t lookupHost(const char *name) const override
    {
        ++lookups;
        return names.value(QString::fromLatin1(name), INADDR_NONE);
    }
};

const QByteArray routeViaLoopback = "default via 127.0.0.1 dev wlan0\n";
} // namespace

// The SNTP client against a real chronyd and against a server written here, with the Wi-Fi address on 127.0.0.1,
// the test clock a month after the build date and the clock commands recorded.
class TestNtpFunc : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    FakeNetworkInterfaces interfaces;

    void wifiOn(const QStringList &addresses = {QStringLiteral("127.0.0.1")})
    {
        interfaces.interfaces = {{QStringLiteral("lo"), QString(), true, true, {QStringLiteral("127.0.0.1")}},
                                 {QStringLiteral("wlan0"), QStringLiteral("02:00:00:00:00:01"), true, true, addresses}};
    }
    QStringList commandTexts() const { return env->commands().callTexts(); }

public:
    static void initMain()
    {
        // "date -s" takes local time; a zone away from UTC shows the conversion.
        qputenv("TZ", "Asia/Taipei");
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>(ClockStart);
        wifiOn();
        TestAccess::setNetworkInterfaces(&interfaces);
        captured().clear();
        qInstallMessageHandler(capture);
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        TestAccess::setNetworkInterfaces(nullptr);
        env.reset();
    }

    void againstChrony()
    {
        ChronyPeer chrony;
        if (!ChronyPeer::requireIn(chrony))
            return;
        NtpFunc ntp(towards(chrony.port()));
        QVERIFY(ntp.start_ntp(QStringLiteral("127.0.0.1")));

        const QStringList commands = commandTexts();
        QCOMPARE(commands.size(), 2);
        QVERIFY2(commands[0].startsWith(QStringLiteral("date -s ")), qPrintable(commands[0]));
        QCOMPARE(commands[1], QStringLiteral("hwclock -w"));
        const QDateTime set = QDateTime::fromString(commands[0].mid(8), QStringLiteral("yyyy.MM.dd-hh:mm:ss"));
        QVERIFY2(set.isValid(), qPrintable(commands[0]));
        const qint64 off = set.secsTo(QDateTime::currentDateTime());
        QVERIFY2(qAbs(off) <= 2, qPrintable(QStringLiteral("%1 is %2 s from the host's clock").arg(commands[0]).arg(off)));
        QCOMPARE(ntpLines(QStringLiteral("ERR:")), QStringList());
        QCOMPARE(ntpLines(QStringLiteral("ERR_INFO: localIp \"127.0.0.1\" localPort 0")).size(), 1);
    }

    // Without its local reference chronyd answers as an unsynchronised server, whose time is not taken: the
    // exchange waits on for a sound reply until its wait ends.
    void unsynchronisedChronyIsRefused()
    {
        ChronyPeer chrony(false);
        if (!ChronyPeer::requireIn(chrony))
            return;
        NtpFunc ntp(towards(chrony.port(), 2000));
        QVERIFY(!ntp.start_ntp(QStringLiteral("127.0.0.1")));
        QCOMPARE(commandTexts(), QStringList());
        QCOMPARE(ntpLines(QStringLiteral("ERR: reply error")).size(), 1);
        QCOMPARE(ntpLines(QStringLiteral("ERR: timeout error")).size(), 1);
    }

    // The time keeper with the real client: its cycle ends with the first success.
    void keeperCycleEndsAfterChronyAnswers()
    {
        ChronyPeer chrony;
        if (!ChronyPeer::requireIn(chrony))
            return;
        SystemConfig::GetInstance()->set_time_update_type(1);
        SystemConfig::GetInstance()->set_ntp_server(QStringLiteral("127.0.0.1"));
        env->commands().setOutput(QStringLiteral("ip route"), routeViaLoopback);
        FakeNetState net;
        net.set({QStringLiteral("wlan0")});
        TestAccess::reset<WifiConnect>();
        WifiConnect keeper;
        keeper.statusTimer()->stop();
        TestAccess::setNetworkState(keeper, &net);
        NtpFunc ntp(towards(chrony.port()));
        QList<bool> results;
        TestAccess::setNtpRequest(keeper, [&](const QString &server) {
            results << ntp.start_ntp(server);
            return results.last();
        });
        connect(&keeper, &WifiConnect::sendWifiStaru, &keeper, &WifiConnect::NtpUpdateTime);
        for (int i = 0; i < 300; ++i)
            keeper.wifiTimerHandle();
        QCOMPARE(results, QList<bool>{true});
        QCOMPARE(commandTexts().filter(QRegularExpression(QStringLiteral("^(date|hwclock) "))).size(), 2);
    }

    // The run began while the exchange waited for its answer: the main window held the clock, so the answer sets
    // nothing and the exchange fails. With the hold ended, the next exchange sets the clock.
    void anAnswerAfterARunBeganSetsNoClock()
    {
        ClockHold hold;
        CraftedPeer during([&](const QByteArray &request) {
            hold.hold(true);   // as the main window does at a run's start
            return bytesOf(goodReply(request, ClockStart, 3.7));
        });
        NtpFunc ntp(towards(during.port()));
        ntp.setClockHold(&hold);
        QVERIFY(!ntp.start_ntp(QStringLiteral("127.0.0.1")));
        QCOMPARE(commandTexts(), QStringList());
        QCOMPARE(hold.turnedAway(), 1);
        QCOMPARE(ntpLines(QStringLiteral("ERR: clock held while a run is under way")).size(), 1);

        hold.hold(false);
        CraftedPeer after([&](const QByteArray &request) { return bytesOf(goodReply(request, ClockStart, 3.7)); });
        NtpFunc again(towards(after.port()));
        again.setClockHold(&hold);
        QVERIFY(again.start_ntp(QStringLiteral("127.0.0.1")));
        QCOMPARE(commandTexts(),
                 (QStringList{QStringLiteral("date -s ") + dateArgument(3), QStringLiteral("hwclock -w")}));
        QCOMPARE(hold.turnedAway(), 1);
    }

    // The keeper's attempt whose answer came after a run began is not counted: paused, the keeper neither tries nor
    // counts; once the run is over it tries again at its next tick and sets the clock, which ends its cycle.
    void theKeeperTriesAgainAfterTheRun()
    {
        SystemConfig::GetInstance()->set_time_update_type(1);
        SystemConfig::GetInstance()->set_ntp_server(QStringLiteral("127.0.0.1"));
        env->commands().setOutput(QStringLiteral("ip route"), routeViaLoopback);
        FakeNetState net;
        net.set({QStringLiteral("wlan0")});
        TestAccess::reset<WifiConnect>();
        WifiConnect keeper;
        keeper.statusTimer()->stop();
        TestAccess::setNetworkState(keeper, &net);
        bool runBegins = true;
        QList<bool> results;
        TestAccess::setNtpRequest(keeper, [&](const QString &server) {
            CraftedPeer peer([&](const QByteArray &request) {
                if (runBegins)
                    keeper.clockHold()->hold(true);
                return bytesOf(goodReply(request, ClockStart, 3.7));
            });
            NtpFunc ntp(towards(peer.port()));
            ntp.setClockHold(keeper.clockHold().get());
            results << ntp.start_ntp(server);
            return results.last();
        });
        connect(&keeper, &WifiConnect::sendWifiStaru, &keeper, &WifiConnect::NtpUpdateTime);
        const auto clockCommands = [this] {
            return commandTexts().filter(QRegularExpression(QStringLiteral("^(date|hwclock) ")));
        };

        keeper.wifiTimerHandle();   // the route
        keeper.wifiTimerHandle();
        QCOMPARE(results, QList<bool>{false});
        QCOMPARE(clockCommands(), QStringList());
        // The pause the main window sent at the run's start reaches the keeper after the exchange.
        keeper.NtpUpdateTimeOnOff(false);
        for (int i = 0; i < 100; ++i)
            keeper.wifiTimerHandle();
        QCOMPARE(results.size(), 1);

        // The run is over.
        runBegins = false;
        keeper.clockHold()->hold(false);
        keeper.NtpUpdateTimeOnOff(true);
        keeper.wifiTimerHandle();
        QCOMPARE(results, (QList<bool>{false, true}));
        QCOMPARE(clockCommands(),
                 (QStringList{QStringLiteral("date -s ") + dateArgument(3), QStringLiteral("hwclock -w")}));
        for (int i = 0; i < 300; ++i)
            keeper.wifiTimerHandle();
        QCOMPARE(results.size(), 2);
    }

    void offsets_data()
    {
        QTest::addColumn<int>("clockMs");
        QTest::addColumn<double>("offset");
        QTest::addColumn<qint64>("moved");   // whole seconds
        QTest::newRow("+3.7 s") << 0 << 3.7 << qint64(3);
        QTest::newRow("-0.4 s") << 0 << -0.4 << qint64(0);
        QTest::newRow("-2.9 s") << 0 << -2.9 << qint64(-2);
        QTest::newRow("clock fraction dropped") << 900 << 0.4 << qint64(0);
        QTest::newRow("a day back") << 0 << -86400.2 << qint64(-86400);
    }
    // The offset moves the clock's whole seconds, truncated toward zero, and the local result goes to "date".
    void offsets()
    {
        QFETCH(int, clockMs);
        QFETCH(double, offset);
        QFETCH(qint64, moved);
        const QString date = dateArgument(moved);
        env->clock().advance(clockMs);
        const QDateTime clientTime = env->clock().now();
        CraftedPeer peer([&](const QByteArray &request) { return bytesOf(goodReply(request, clientTime, offset)); });
        NtpFunc ntp(towards(peer.port()));
        QVERIFY(ntp.start_ntp(QStringLiteral("127.0.0.1")));
        QCOMPARE(commandTexts(), (QStringList{QStringLiteral("date -s ") + date, QStringLiteral("hwclock -w")}));
        QCOMPARE(ntpLines(QStringLiteral("ERR_INFO:")).size(), 3);
    }

    void replyChecks_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("accepted");
        // Each row changes one thing in a sound reply (5 s ahead), which the server sends just ahead of a sound one
        // (9 s ahead): a reply refused does not end the exchange, so the clock takes the second. A refused first
        // reply is also what a stranger sends who guesses at the answer in the server's name.
        QTest::newRow("sound reply") << QByteArray() << 0 << true;
        QTest::newRow("47 bytes") << QByteArray("length") << 47 << false;
        QTest::newRow("longer than a header") << QByteArray("length") << 68 << true;
        QTest::newRow("leap indicator 1") << QByteArray("li_vn_mode") << 0x5C << true;
        QTest::newRow("leap indicator 3") << QByteArray("li_vn_mode") << 0xDC << false;
        QTest::newRow("version 4") << QByteArray("li_vn_mode") << 0x24 << true;
        QTest::newRow("version 2") << QByteArray("li_vn_mode") << 0x14 << false;
        QTest::newRow("version 5") << QByteArray("li_vn_mode") << 0x2C << false;
        QTest::newRow("mode 3 (client)") << QByteArray("li_vn_mode") << 0x1B << false;
        QTest::newRow("mode 5 (broadcast)") << QByteArray("li_vn_mode") << 0x1D << false;
        QTest::newRow("stratum 1") << QByteArray("stratum") << 1 << true;
        QTest::newRow("stratum 15") << QByteArray("stratum") << 15 << true;
        QTest::newRow("stratum 0 (kiss-o'-death)") << QByteArray("stratum") << 0 << false;
        QTest::newRow("stratum 16") << QByteArray("stratum") << 16 << false;
        QTest::newRow("transmit time 0") << QByteArray("transmit") << 0 << false;
        QTest::newRow("receive time 0") << QByteArray("receive") << 0 << false;
        QTest::newRow("originate seconds differ") << QByteArray("originate.seconds") << 1 << false;
        QTest::newRow("originate fraction differs in its last bit") << QByteArray("originate.fraction") << 1 << false;
    }
    void replyChecks()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, value);
        QFETCH(bool, accepted);
        env->clock().advance(250);   // a fraction in the request, so that its last bit can differ
        const QDateTime clientTime = env->clock().now();
        CraftedPeer peer([&](const QByteArray &request) -> QList<QByteArray> {
            ntphdr reply = goodReply(request, clientTime, 5);
            if (field == "li_vn_mode")
                reply.li_vn_mode = uint8_t(value);
            else if (field == "stratum")
                reply.stratum = uint8_t(value);
            else if (field == "transmit")
                reply.transmit = ntptime{0, 0};
            else if (field == "receive")
                reply.receive = ntptime{0, 0};
            else if (field == "originate.seconds")
                reply.originate.seconds = htonl(ntohl(reply.originate.seconds) ^ uint32_t(value));
            else if (field == "originate.fraction")
                reply.originate.fraction = htonl(ntohl(reply.originate.fraction) ^ uint32_t(value));
            QByteArray bytes = bytesOf(reply);
            if (field == "length")
                bytes.resize(value, '\0');
            return {bytes, bytesOf(goodReply(request, clientTime, 9))};
        });
        NtpFunc ntp(towards(peer.port()));
        QVERIFY(ntp.start_ntp(QStringLiteral("127.0.0.1")));
        QCOMPARE(commandTexts(), (QStringList{"date -s " + dateArgument(accepted ? 5 : 9), "hwclock -w"}));
        QCOMPARE(ntpLines(QStringLiteral("ERR: reply error")).size(), accepted ? 0 : 1);
    }

    // On top of a sound reply: no time before the build date, and no step of more than a year from a clock that
    // reads the build date or later. A clock before the build date (dead battery) takes any time after it. A time
    // refused does not end the exchange: the server sends a sound one just behind it, which the clock takes.
    void plausibleTimes_data()
    {
        QTest::addColumn<QDateTime>("clock");
        QTest::addColumn<QDateTime>("server");   // the time the reply gives; invalid: the largest timestamp
        QTest::addColumn<bool>("accepted");
        const QDateTime built(NtpFunc::buildDate(), QTime(0, 0), Qt::UTC);
        const QDateTime working = built.addDays(30);
        const QDateTime deadBattery(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("a day ahead") << working << working.addDays(1) << true;
        QTest::newRow("364 days ahead") << working << working.addDays(364) << true;
        QTest::newRow("367 days ahead") << working << working.addDays(367) << false;
        QTest::newRow("364 days back") << working << working.addDays(-364) << false;   // before the build date
        QTest::newRow("a day before the build date") << built.addDays(3) << built.addDays(-1) << false;
        QTest::newRow("from the build date, 360 days back")
            << built.addDays(400) << built.addDays(40) << true;
        QTest::newRow("367 days back") << built.addDays(800) << built.addDays(433) << false;
        QTest::newRow("largest timestamp") << working << QDateTime() << false;
        QTest::newRow("dead battery, years ahead") << deadBattery << working << true;
        QTest::newRow("dead battery, 1999") << deadBattery << QDateTime(QDate(1999, 6, 15), QTime(0, 0), Qt::UTC)
                                            << false;
        // A 32-bit time_t (the board's) ends at 2038-01-19 03:14:07 UTC: a later time is refused, not wrapped.
        const QDateTime lastOf32Bits = QDateTime::fromSecsSinceEpoch(0x7fffffff, Qt::UTC);
        QTest::newRow("dead battery, the last second of 32 bits") << deadBattery << lastOf32Bits << true;
        QTest::newRow("dead battery, past the last second of 32 bits")
            << deadBattery << lastOf32Bits.addSecs(1) << (sizeof(time_t) >= 8);
        QTest::newRow("a clock in 2037, a day past 2038-01-19")
            << lastOf32Bits.addDays(-200) << lastOf32Bits.addDays(1) << (sizeof(time_t) >= 8);
    }
    void plausibleTimes()
    {
        QFETCH(QDateTime, clock);
        QFETCH(QDateTime, server);
        QFETCH(bool, accepted);
        env->clock().setNow(clock.toLocalTime());
        const QDateTime built(NtpFunc::buildDate(), QTime(0, 0), Qt::UTC);
        const QDateTime sound = clock >= built ? clock.addDays(1) : built.addDays(30);
        CraftedPeer peer([&](const QByteArray &request) {
            QList<QByteArray> answers;
            for (const QDateTime &time : {server, sound}) {
                ntphdr reply = goodReply(request, clock, 0);
                reply.receive = reply.transmit = time.isValid() ? ntpTime(unixSecondsOf(time)) : ntptime{~0u, ~0u};
                answers << bytesOf(reply);
            }
            return answers;
        });
        NtpFunc ntp(towards(peer.port()));
        QVERIFY(ntp.start_ntp(QStringLiteral("127.0.0.1")));
        const QDateTime set = accepted ? server : sound;
        QCOMPARE(commandTexts(), (QStringList{QStringLiteral("date -s ")
                                                  + set.toLocalTime().toString(QStringLiteral("yyyy.MM.dd-hh:mm:ss")),
                                              QStringLiteral("hwclock -w")}));
        QCOMPARE(ntpLines(QStringLiteral("ERR: reply refused:")).size(), accepted ? 0 : 1);
        if (!accepted && server.isValid() && server.toSecsSinceEpoch() > 0x7fffffff)
            QCOMPARE(ntpLines(QStringLiteral("ERR: reply refused: time past 2038-01-19 03:14:07 UTC")).size(), 1);
    }

    void clockCommandResults_data()
    {
        QTest::addColumn<int>("dateExit");
        QTest::addColumn<int>("hwclockExit");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("programs");
        QTest::newRow("both succeed") << 0 << 0 << true << QStringList{"date", "hwclock"};
        QTest::newRow("date fails") << 1 << 0 << false << QStringList{"date"};
        QTest::newRow("hwclock fails") << 0 << 1 << true << QStringList{"date", "hwclock"};
    }
    // Only a clock that "date" set counts; a failed hwclock is logged.
    void clockCommandResults()
    {
        QFETCH(int, dateExit);
        QFETCH(int, hwclockExit);
        QFETCH(bool, result);
        QFETCH(QStringList, programs);
        env->commands().setOutput(QStringLiteral("date"), QByteArray(), dateExit);
        env->commands().setOutput(QStringLiteral("hwclock"), QByteArray(), hwclockExit);
        const QDateTime clientTime = env->clock().now();
        CraftedPeer peer([&](const QByteArray &request) { return bytesOf(goodReply(request, clientTime, 1)); });
        NtpFunc ntp(towards(peer.port()));
        QCOMPARE(ntp.start_ntp(QStringLiteral("127.0.0.1")), result);
        QStringList ran;
        for (const RecordingCommandRunner::Call &call : env->commands().calls())
            ran << call.program;
        QCOMPARE(ran, programs);
        QCOMPARE(ntpLines(QStringLiteral("ERR: date error")).size(), dateExit ? 1 : 0);
        QCOMPARE(ntpLines(QStringLiteral("hwclock error")).size(), hwclockExit ? 1 : 0);
    }

    void silentServerTimesOut_data()
    {
        QTest::addColumn<bool>("refusedReply");
        QTest::newRow("no reply") << false;
        QTest::newRow("only a reply that is refused") << true;
    }
    // The only real waits of these tests: without a sound reply the exchange ends when its wait does.
    void silentServerTimesOut()
    {
        QFETCH(bool, refusedReply);
        const QDateTime clientTime = env->clock().now();
        CraftedPeer peer([&](const QByteArray &request) {
            ntphdr reply = goodReply(request, clientTime, 5);
            reply.originate.seconds = htonl(ntohl(reply.originate.seconds) - 1);
            return refusedReply ? bytesOf(reply) : QByteArray();
        });
        NtpFunc ntp(towards(peer.port(), refusedReply ? 2000 : 200));
        QVERIFY(!ntp.start_ntp(QStringLiteral("127.0.0.1")));
        peer.stop();
        QCOMPARE(peer.requests().size(), 1);
        QCOMPARE(peer.requests().first().size(), 48);
        QCOMPARE(ntpLines(QStringLiteral("ERR: reply error")).size(), refusedReply ? 1 : 0);
        QCOMPARE(ntpLines(QStringLiteral("ERR: timeout error")).size(), 1);
        QCOMPARE(commandTexts(), QStringList());
    }

    void strangersAreNotAnswers_data()
    {
        QTest::addColumn<int>("strangers");   // sockets on other ports of 127.0.0.1
        QTest::addColumn<int>("each");        // datagrams each of them sends
        QTest::newRow("one datagram queued before the exchange") << 1 << 1;
        QTest::newRow("a flood from 64 other ports") << 64 << 8;
    }
    // Between the bind and the connect anyone can send to the local port. Each stranger here sends what would be a
    // sound answer to the request about to go out (whose time the client's clock makes), only 1000 s ahead; the
    // server answers 7 s ahead. The server's answer is taken, and the strangers' lines stay within the log's
    // bound on traffic (those of a second, and one that counts the rest).
    void strangersAreNotAnswers()
    {
        QFETCH(int, strangers);
        QFETCH(int, each);
        const QDateTime clientTime = env->clock().now();
        QByteArray request(48, '\0');
        const ntptime sendTime = ntpTime(unixSecondsOf(clientTime));
        std::memcpy(request.data() + 40, &sendTime, sizeof sendTime);
        const QByteArray strangersAnswer = bytesOf(goodReply(request, clientTime, 1000));

        QList<int> sockets;
        for (int i = 0; i < strangers; ++i) {
            sockets << loopbackUdpSocket();
            QVERIFY(sockets.last() >= 0);
        }
        int sent = 0;
        TestAccess::setNtpBoundHook([&](quint16 port) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            for (int k = 0; k < each; ++k)
                for (int fd : std::as_const(sockets))
                    sent += ::sendto(fd, strangersAnswer.constData(), size_t(strangersAnswer.size()), 0,
                                     reinterpret_cast<const sockaddr *>(&to), sizeof to) == strangersAnswer.size();
        });
        CraftedPeer peer([&](const QByteArray &request) { return bytesOf(goodReply(request, clientTime, 7)); });
        NtpFunc ntp(towards(peer.port()));
        const bool result = ntp.start_ntp(QStringLiteral("127.0.0.1"));
        for (int fd : std::as_const(sockets))
            ::close(fd);
        QCOMPARE(sent, strangers * each);
        QVERIFY(result);
        QCOMPARE(commandTexts(), (QStringList{"date -s " + dateArgument(7), "hwclock -w"}));
        const int lines = ntpLines(QStringLiteral("datagram before the request")).size();
        QVERIFY2(lines >= 1 && lines <= RepeatedFailure::TrafficPerSecond + 1, qPrintable(QString::number(lines)));
    }

    void noWifiAddress_data()
    {
        QTest::addColumn<bool>("wlan0");
        QTest::newRow("no wlan0") << false;
        QTest::newRow("wlan0 without IPv4") << true;
    }
    void noWifiAddress()
    {
        QFETCH(bool, wlan0);
        wifiOn({});
        if (!wlan0)
            interfaces.interfaces.removeLast();
        CraftedPeer peer([&](const QByteArray &request) { return bytesOf(goodReply(request, ClockStart, 1)); });
        NtpFunc ntp(towards(peer.port()));
        QVERIFY(!ntp.start_ntp(QStringLiteral("127.0.0.1")));
        peer.stop();
        QCOMPARE(peer.requests().size(), 0);
        QCOMPARE(ntpLines(QStringLiteral("ERR: bind error")).size(), 1);
        QCOMPARE(commandTexts(), QStringList());
    }

    // The fixed local port serves one exchange at a time.
    void localPortTaken()
    {
        // Held by something else already serves as well.
        const int holder = loopbackUdpSocket(40001);
        if (holder < 0 && errno != EADDRINUSE)
            QFAIL(qPrintable(QStringLiteral("cannot hold port 40001: %1").arg(QString::fromLocal8Bit(strerror(errno)))));
        CraftedPeer peer([&](const QByteArray &request) { return bytesOf(goodReply(request, ClockStart, 1)); });
        NtpFunc::Options options;
        options.serverPort = peer.port();
        NtpFunc ntp(options);
        const bool result = ntp.start_ntp(QStringLiteral("127.0.0.1"));
        if (holder >= 0)
            ::close(holder);
        QVERIFY(!result);
        peer.stop();
        QCOMPARE(peer.requests().size(), 0);
        QCOMPARE(ntpLines(QStringLiteral("ERR: bind error")).size(), 1);
        QCOMPARE(ntpLines(QStringLiteral("localPort 40001")).size(), 1);
    }

    void serverNames_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("lookups");
        QTest::newRow("dotted address") << "127.0.0.1" << true << 0;
        QTest::newRow("name") << "time.example.test" << true << 1;
        QTest::newRow("name that does not resolve") << "nowhere.example.test" << false << 1;
        QTest::newRow("empty") << "" << false << 0;
    }
    void serverNames()
    {
        QFETCH(QString, server);
        QFETCH(bool, result);
        QFETCH(int, lookups);
        CraftedPeer peer([&](const QByteArray &request) { return bytesOf(goodReply(request, ClockStart, 1)); });
        ListedNames ntp(towards(peer.port()));
        ntp.names.insert(QStringLiteral("time.example.test"), htonl(INADDR_LOOPBACK));
        QCOMPARE(ntp.start_ntp(server), result);
        QCOMPARE(ntp.lookups, lookups);
        peer.stop();
        QCOMPARE(peer.requests().size(), result ? 1 : 0);
        QCOMPARE(ntpLines(QStringLiteral("ERR: connect error")).size(), result ? 0 : 1);
    }

    void inetHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<quint32>("address");   // host byte order
        QTest::newRow("dotted") << "10.1.2.3" << quint32(0x0A010203);
        QTest::newRow("localhost, looked up") << "localhost" << quint32(INADDR_LOOPBACK);
        QTest::newRow("not an address") << "256.1.1.1.invalid" << quint32(INADDR_NONE);
        QTest::newRow("empty") << "" << quint32(INADDR_NONE);
    }
    void inetHost()
    {
        QFETCH(QString, host);
        QFETCH(quint32, address);
        class NoDns : public NtpFunc
        {
        protected:
            // Only the hosts file: no test waits on a name server.
            in_addr_t lookupHost(const char *name) const override
            {
                return QByteArray(name) == "localhost" ? NtpFunc::lookupHost(name) : INADDR_NONE;
            }
        } ntp;
        QCOMPARE(ntohl(ntp.inet_host(host.toLatin1().constData())), address);
    }

    // The request: 1B 00 04 FA, zeros, then the test clock's time as the transmit timestamp, fraction included.
    void request()
    {
        env->clock().advance(250);
        NtpFunc ntp;
        QByteArray buffer(1500, char(0xAB));
        unsigned int size = 47;
        QCOMPARE(ntp.get_ntp_packet(buffer.data(), &size), -1);
        QCOMPARE(size, 47u);
        QCOMPARE(buffer, QByteArray(1500, char(0xAB)));

        size = 1500;
        QCOMPARE(ntp.get_ntp_packet(buffer.data(), &size), 0);
        QCOMPARE(size, 48u);
        const uint32_t seconds = uint32_t(ClockStart.toSecsSinceEpoch() + NtpToUnix);
        QByteArray expected = QByteArray::fromHex("1B0004FA") + QByteArray(36, '\0');
        for (uint32_t word : {seconds, 0x40000000u})
            for (int shift = 24; shift >= 0; shift -= 8)
                expected += char((word >> shift) & 0xFF);
        expected += QByteArray(1500 - 48, '\0');
        QCOMPARE(buffer.toHex(), expected.toHex());
    }

    void offsetFromTimestamps_data()
    {
        QTest::addColumn<double>("t1");
        QTest::addColumn<double>("t2");
        QTest::addColumn<double>("t3");
        QTest::addColumn<double>("t4");
        QTest::addColumn<double>("offset");
        const double now = unixSecondsOf(ClockStart);
        QTest::newRow("symmetric delay") << now << now + 10.5 << now + 10.6 << now + 0.1 << 10.5;
        QTest::newRow("server behind") << now << now - 3.25 << now - 3.25 << now << -3.25;
        // Seconds fields past 2036 wrap to small values; taken as unsigned they still count forward.
        const double after2036 = 4294967296.0 - NtpToUnix + 16;
        QTest::newRow("after the 2036 wrap") << after2036 << after2036 + 5 << after2036 + 5 << after2036 << 5.0;
    }
    void offsetFromTimestamps()
    {
        QFETCH(double, t1);
        QFETCH(double, t2);
        QFETCH(double, t3);
        QFETCH(double, t4);
        QFETCH(double, offset);
        ntphdr reply{};
        reply.originate = ntpTime(t1);
        reply.receive = ntpTime(t2);
        reply.transmit = ntpTime(t3);
        const timeval arrival{time_t(std::floor(t4)), suseconds_t(std::lround((t4 - std::floor(t4)) * 1e6))};
        QVERIFY2(std::fabs(NtpFunc::get_offset(&reply, &arrival) - offset) < 2e-6,
                 qPrintable(QString::number(NtpFunc::get_offset(&reply, &arrival), 'f', 6)));
    }
};

VETPCR_TEST_MAIN(TestNtpFunc)
#include "tst_ntpfunc.moc"
