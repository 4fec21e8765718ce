// Answers that never end, and a PC that stops reading. For each case: the time from the command to its one result,
// the process's peak resident memory, the CPU time the process spends in the 10 s after the result, and what the
// other end saw of its connections. The server runs in a child process (this program with "--serve"), so that
// memory and CPU are the application's alone; it writes each answer as fast as loopback takes it, or stalls inside
// the header. The client is the real one, writing through the program's debug log; the 60 s of each attempt and
// the PC link's 10 s without progress run on a stepped clock, so the stalled cases take seconds, not minutes.
// Goals: under 150 MB, under 0.5 s of CPU in the 10 s after the result, every connection closed by the client, and
// a stalled transfer that the PC sees reset.
#include "BenchTools.h"
#include "FakeNetworkInterfaces.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "tests/network/HostileServer.h"

#include "core/DebugLog.h"
#include "core/SystemConfig.h"
#include "instrument/serialPortProc/FrameCodec.h"
#include "network/HttpFun.h"
#include "network/NetWorkProc.h"
#include "network/UpgradeInfo.h"
#include "platform/NetworkInterfaces.h"
#include "core/CommandEventTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>

namespace {
const double RssGoalMb = 150;
const double CpuGoalS = 0.5;
const int QuietWindowMs = 10000;

using BenchTools::peakRssMb;
using BenchTools::resetPeakRss;
double cpuSeconds()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The child: serves one kind of answer, and reports its counts on standard output whenever they change, until its
// standard input closes.
int serve(HostileServer::Kind kind)
{
    HostileServer server(kind);
    std::printf("port %d\n", server.port());
    std::fflush(stdout);
    std::thread watch([&server] {
        std::string last;
        for (;;) {
            const std::string now = "requests " + std::to_string(server.requests()) + " closed "
                                    + std::to_string(server.closedByClient()) + " written "
                                    + std::to_string(server.written());
            if (now != last) {
                std::printf("%s\n", now.c_str());
                std::fflush(stdout);
                last = now;
            }
            if (std::fgetc(stdin) == EOF)
                break;
        }
    });
    watch.join();
    std::_Exit(0);
}

// The parent's view of the child.
class ServerProcess
{
public:
    explicit ServerProcess(HostileServer::Kind kind)
    {
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(kind)});
        m_process.waitForStarted();
        (void)QTest::qWaitFor([this] { return poll(), m_port > 0; }, 10000);
    }
    ~ServerProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    quint16 port() const { return m_port; }
    // Asks for and reads the child's counts.
    void poll()
    {
        m_process.write("\n");
        m_process.waitForBytesWritten(100);
        m_buffer += m_process.readAllStandardOutput();
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = m_buffer.left(end).split(' ');
            m_buffer.remove(0, end + 1);
            if (words.size() == 2 && words.at(0) == "port")
                m_port = quint16(words.at(1).toInt());
            if (words.size() == 6) {
                requests = words.at(1).toInt();
                closed = words.at(3).toInt();
                written = words.at(5).toLongLong();
            }
        }
    }
    int requests = 0;
    int closed = 0;
    qint64 written = 0;

private:
    QProcess m_process;
    QByteArray m_buffer;
    quint16 m_port = 0;
};

struct Figures
{
    double seconds = 0, rss = 0, cpu = 0;
};

// Lets the event loop run for the quiet window and measures the CPU time spent in it; poll is given the time
// passed in the window.
double cpuInQuietWindow(const std::function<void(qint64)> &poll)
{
    const double before = cpuSeconds();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < QuietWindowMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
        if (poll)
            poll(t.elapsed());
    }
    return cpuSeconds() - before;
}

const char *kindName(HostileServer::Kind kind)
{
    switch (kind) {
    case HostileServer::EndlessChunks: return "endless chunks at full speed";
    case HostileServer::EndlessHeaderLines: return "endless header lines at full speed";
    case HostileServer::OneHugeHeaderLine: return "one endless header line";
    case HostileServer::StalledHeader: return "a header that stalls";
    }
    return "?";
}

bool httpCase(TestEnv &env, int cmd, HostileServer::Kind kind, int expectedCode)
{
    ServerProcess server(kind);
    if (server.port() == 0) {
        std::printf("the server did not start\n");
        return false;
    }
    SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(server.port()));
    if (cmd == Cmd_DownloadOtaFile)
        UpgradeInfo::GetInstance()->setUpdatePackageInfo(0, {"V9.9.9.9", "00", "JU87_ZX_YT", "1", "/p", "1000", "t",
                                                             "1"});
    HttpFun http;
    int code = -1;
    int results = 0;
    QObject::connect(&http, &HttpFun::signal_sendHttpEvent, &http, [&](int event, QVariant value) {
        if (event == cmd) {
            code = value.toList().value(0).toInt();
            ++results;
        }
    });

    resetPeakRss();
    QElapsedTimer timer;
    timer.start();
    http.slot_sendHttpRequest(cmd, QVariant());
    int stepped = 0;
    while (results == 0 && timer.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        server.poll();
        // A stalled attempt's 60 s pass once the server holds it.
        if (kind == HostileServer::StalledHeader && server.requests > stepped) {
            ++stepped;
            env.clock().advance(60000);
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // What the server still wrote after the first second past the result: nothing, once its connection is closed.
    qint64 writtenAtOneSecond = -1;
    const double cpu = cpuInQuietWindow([&](qint64 ms) {
        server.poll();
        if (ms >= 1000 && writtenAtOneSecond < 0)
            writtenAtOneSecond = server.written;
    });
    server.poll();
    const qint64 lateBytes = server.written - writtenAtOneSecond;
    const double rss = peakRssMb();
    const bool met = results == 1 && code == expectedCode && rss < RssGoalMb && cpu < CpuGoalS
                     && server.closed == server.requests && lateBytes == 0;
    std::printf("command %d, %s: result %d after %.3f s%s; peak RSS %.1f MB; CPU %.3f s in the %d s after; "
                "server: %d request(s), %d closed by the client, %lld bytes written from 1 s after the result: %s\n",
                cmd, kindName(kind), code, seconds,
                kind == HostileServer::StalledHeader ? " (3 x 60 s stepped)" : "", rss, cpu, QuietWindowMs / 1000,
                server.requests, server.closed, static_cast<long long>(lateBytes), met ? "goals met" : "GOAL MISSED");
    std::fflush(stdout);
    return met;
}

// A PC that takes the database connection and reads nothing: the transfer is cut after 10 s without progress, and
// the PC, reading what reached it afterwards, must meet a reset.
bool stalledPcCase(TestEnv &env)
{
    const qint64 total = 48 + 24 * 1024 * 1024;
    env.writeFile(QStringLiteral("AppDatabase.db"), QByteArray(int(total - 48), 'x'));
    FakeNetworkInterfaces interfaces;
    interfaces.interfaces = {{QStringLiteral("wlan0"), QString(), true, true, {QStringLiteral("127.0.0.1")}}};
    TestAccess::setNetworkInterfaces(&interfaces);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int small = 64 * 1024;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    TestAccess::setPcLinkPorts(0, 9, ntohs(addr.sin_port));
    TestAccess::reset<NetWorkProc>();
    NetWorkProc *link = NetWorkProc::GetInstance();
    const QHostAddress pc(QHostAddress::LocalHost);
    link->netDataTranslate(Frame::build(Frame::ToHost, Frame::Command, 0, 'P', QByteArray("\x7F\0\0\x01", 4)), pc);

    resetPeakRss();
    QElapsedTimer timer;
    timer.start();
    link->netDataTranslate(Frame::build(Frame::ToHost, Frame::Command, 0, 'Q', QByteArray()), pc);
    int pcEnd = -1;
    (void)QTest::qWaitFor([&] { return (pcEnd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0; }, 10000);
    ::close(listener);
    // The link writes until the PC's buffers are full; then its 10 s without progress pass on the stepped clock.
    int queued = 0, before = -1;
    while (link->transferRunning() && timer.elapsed() < 60000) {
        QTest::qWait(200);
        ::ioctl(pcEnd, FIONREAD, &queued);
        if (queued > 0 && queued == before)
            env.clock().advance(NetWorkProc::TransferStallMs);
        before = queued;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuInQuietWindow({});
    qint64 got = 0;
    ssize_t n;
    char piece[4096];
    while ((n = ::recv(pcEnd, piece, sizeof piece, 0)) > 0)
        got += n;
    const int readError = n < 0 ? errno : 0;
    ::close(pcEnd);
    const double rss = peakRssMb();
    const bool reset = n < 0 && readError == ECONNRESET;
    const bool met = !link->transferRunning() && reset && got < total && rss < RssGoalMb && cpu < CpuGoalS;
    std::printf("PC link, a PC that stops reading: transfer cut after %.3f s (10 s stepped); peak RSS %.1f MB; CPU "
                "%.3f s in the %d s after; the PC read %lld of %lld bytes, then %s: %s\n",
                seconds, rss, cpu, QuietWindowMs / 1000, static_cast<long long>(got), static_cast<long long>(total),
                reset ? "a reset" : n == 0 ? "an orderly end" : std::strerror(readError),
                met ? "goals met" : "GOAL MISSED");
    std::fflush(stdout);
    TestAccess::reset<NetWorkProc>();
    TestAccess::setNetworkInterfaces(nullptr);
    return met;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--serve") == 0)
        return serve(HostileServer::Kind(std::atoi(argv[2])));

    QCoreApplication app(argc, argv);
    TestEnv env;
    QDir().mkpath(DebugLog::logFolder());
    qInstallMessageHandler(debugMessageHandler);

    bool allMet = true;
    for (int cmd : {int(Cmd_getUpgradePackageInfo), int(Cmd_DownloadOtaFile)}) {
        for (HostileServer::Kind kind : {HostileServer::EndlessChunks, HostileServer::EndlessHeaderLines,
                                         HostileServer::OneHugeHeaderLine, HostileServer::StalledHeader})
            allMet = httpCase(env, cmd, kind, kind == HostileServer::StalledHeader ? 1006 : 1005) && allMet;
    }
    allMet = stalledPcCase(env) && allMet;
    std::printf("goals: peak RSS < %.0f MB, CPU < %.1f s in the %d s after the result, every connection closed by "
                "the client with nothing written after the result, the stalled transfer reset\n",
                RssGoalMb, CpuGoalS, QuietWindowMs / 1000);
    qInstallMessageHandler(nullptr);
    return allMet ? 0 : 1;
}
