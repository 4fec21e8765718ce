// A 'Q' storm against the PC link over a large database: how long another thread waits for the database lock while
// the registered PC asks for the database 20 times a second. The link runs on a thread of its own as in the program,
// on the system's clock; the PC is this program's main thread on 127.0.0.1 (its UDP socket and its TCP server, which
// reads whatever comes); a third thread takes the database lock every 20 ms, as a screen's query or the run's store
// does, and notes each wait. First the waits without the storm, then under it; at the end the PC stops asking and the
// last transfer must bring it the whole stream. Options: --mib N (the database's size, 200), --seconds N (the
// storm's length, 20), --rate N (requests a second, 20). Goal: the longest wait under the storm no more above the
// longest wait without it than 250 ms, or one copy and a half where a copy takes longer.
#include "BenchTools.h"
#include "FakeNetworkInterfaces.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "instrument/serialPortProc/FrameCodec.h"
#include "network/NetWorkProc.h"
#include "platform/Clock.h"
#include "platform/NetworkInterfaces.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

int option(const QStringList &args, const char *name, int fallback)
{
    const int at = int(args.indexOf(QLatin1String(name)));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

// Takes the database lock every 20 ms and notes how long each take waited, by second.
class LockProbe
{
public:
    LockProbe()
    {
        m_since.start();
        m_thread = std::thread([this] {
            while (!m_stop) {
                QElapsedTimer t;
                t.start();
                {
                    DbConnection::Locker locker(&DbConnection::lock());
                }
                const double ms = BenchTools::msSince(t);
                {
                    const std::lock_guard<std::mutex> l(m_lock);
                    const std::size_t second = std::size_t(m_since.elapsed() / 1000);
                    if (m_bySecond.size() <= second)
                        m_bySecond.resize(second + 1, 0.0);
                    m_bySecond[second] = qMax(m_bySecond[second], ms);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~LockProbe() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The longest wait of each second so far, and starts over.
    std::vector<double> take()
    {
        const std::lock_guard<std::mutex> l(m_lock);
        m_since.restart();
        return std::exchange(m_bySecond, {});
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    QElapsedTimer m_since;   // under m_lock
    std::vector<double> m_bySecond;
    std::thread m_thread;
};

double longest(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
int over(const std::vector<double> &v, double ms)
{
    return int(std::count_if(v.begin(), v.end(), [ms](double x) { return x > ms; }));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int mib = option(args, "--mib", 200);
    const int seconds = option(args, "--seconds", 20);
    const int rate = option(args, "--rate", 20);

    auto env = std::make_unique<TestEnv>();
    qInstallMessageHandler(quiet);
    // The program's own clock: the link's timers and its spacing of copies run in real time.
    Clock::setInstance(nullptr);
    TestAccess::setRealSync(true);
    {
        QFile db(env->app(QStringLiteral("AppDatabase.db")));
        if (!db.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 7 + 3);
        for (int i = 0; i < mib; ++i)
            db.write(block);
    }
    const qint64 total = 48 + qint64(mib) * 1024 * 1024;

    FakeNetworkInterfaces interfaces;
    interfaces.interfaces = {{QStringLiteral("wlan0"), QString(), true, true, {QStringLiteral("127.0.0.1")}}};
    TestAccess::setNetworkInterfaces(&interfaces);
    SystemConfig::GetInstance()->setNetworkMethod(1);
    QUdpSocket pc;
    QTcpServer server;
    if (!pc.bind(QHostAddress::LocalHost, 0) || !server.listen(QHostAddress::LocalHost, 0))
        return 1;
    TestAccess::setPcLinkPorts(0, pc.localPort(), server.serverPort());

    QThread netThread;
    netThread.setObjectName(QStringLiteral("m_netThread"));
    NetWorkProc *link = NetWorkProc::GetInstance();
    const quint16 linkPort = link->boundPort();
    link->moveToThread(&netThread);
    netThread.start();

    // The PC's end: every connection read as it comes and counted; which one, if any, brought the whole stream.
    int accepted = 0;
    int whole = 0;   // the number of the connection that brought the whole stream (from 1)
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *c = server.nextPendingConnection()) {
            const int number = ++accepted;
            auto *bytes = new qint64(0);
            QObject::connect(c, &QTcpSocket::readyRead, c, [c, bytes] { *bytes += c->readAll().size(); });
            QObject::connect(c, &QTcpSocket::disconnected, c, [&, c, bytes, number] {
                *bytes += c->readAll().size();
                if (*bytes == total)
                    whole = number;
                delete bytes;
                c->deleteLater();
            });
        }
    });
    auto sendFrame = [&](char cmd, const QByteArray &params) {
        pc.writeDatagram(Frame::build(Frame::ToHost, Frame::Command, 0, quint8(cmd), params), QHostAddress::LocalHost,
                         linkPort);
    };
    sendFrame('P', QByteArray("\x7F\0\0\x01", 4));
    QTest::qWait(200);

    // One copy on its own: the lock is held that long whatever the link does.
    double oneCopy = 1e9;
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer t;
        t.start();
        if (!NetWorkProc::takeDatabaseSnapshot(env->app(QStringLiteral("AppDatabase.db")),
                                               env->app(QStringLiteral("copy.db"))))
            return 1;
        oneCopy = qMin(oneCopy, BenchTools::msSince(t));
    }
    QFile::remove(env->app(QStringLiteral("copy.db")));

    LockProbe probe;
    QTest::qWait(5000);
    const std::vector<double> quiet5 = probe.take();
    std::printf("database of %d MiB; %d 'Q' a second for %d s\n", mib, rate, seconds);
    std::printf("one copy of the database under the lock: %.1f ms\n", oneCopy);
    std::printf("without the storm: longest wait for the lock %.1f ms (5 s)\n", longest(quiet5));
    std::fflush(stdout);

    QElapsedTimer storm;
    storm.start();
    int sent = 0;
    while (storm.elapsed() < qint64(seconds) * 1000) {
        sendFrame('Q', QByteArray());
        ++sent;
        const qint64 next = qint64(sent) * 1000 / rate;
        QTest::qWait(int(qMax<qint64>(0, next - storm.elapsed())));
    }
    const std::vector<double> stormed = probe.take();
    std::printf("under the storm (%d requests): longest wait for the lock %.1f ms; seconds with a wait over 250 ms: %d "
                "of %zu\n",
                sent, longest(stormed), over(stormed, 250), stormed.size());
    std::printf("longest wait of each second:");
    for (double ms : stormed)
        std::printf(" %.0f", ms);
    std::printf("\n");
    std::fflush(stdout);

    // The requests still waiting are taken; the last one's connection carries the whole stream.
    QElapsedTimer after;
    after.start();
    const bool ended = QTest::qWaitFor([&] { return whole > 0; }, 600000);
    std::printf("after the storm: %s %.1f s later on connection %d of %d\n",
                ended ? "the whole stream came" : "no whole stream came", after.elapsed() / 1000.0, whole, accepted);
    std::fflush(stdout);
    probe.stop();

    QMetaObject::invokeMethod(link, [] { TestAccess::reset<NetWorkProc>(); }, Qt::BlockingQueuedConnection);
    netThread.quit();
    netThread.wait();
    TestAccess::setNetworkInterfaces(nullptr);
    qInstallMessageHandler(nullptr);
    const double goal = qMax(250.0, 1.5 * oneCopy) + longest(quiet5);
    const bool met = ended && whole == accepted && longest(stormed) <= goal;
    std::printf("goal: the longest wait under the storm at most %.0f ms and the whole stream on the newest connection: "
                "%s\n",
                goal, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
