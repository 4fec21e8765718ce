// A server that answers with 300 MB: the package question (command 43) and the ping (42), each with the answer's
// length announced and without it (the answer then ends when the connection closes). For each: the process's peak
// resident memory while the client meets the answer, the growth of the day's debug log, and the time from the
// command to its one failed result. Goals: at most 150 MB, at most 1 MB of log, within 5 s. The server is a thread
// of this program on 127.0.0.1 that writes the answer in 1 MiB pieces as fast as the client takes them and counts
// the requests; the client is the real one, in a thread of its own as in the program, writing through the
// program's debug log.
#include "BenchHttp.h"
#include "BenchTools.h"
#include "core/DebugLog.h"
#include "core/SystemConfig.h"
#include "platform/Paths.h"
#include "core/CommandEventTypes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/socket.h>

namespace {
const qint64 AnswerBytes = 300LL * 1000 * 1000;
const double RssGoalMb = 150;
const double LogGoalMb = 1;
const double TimeGoalS = 5;

using BenchTools::peakRssMb;
using BenchTools::resetPeakRss;

qint64 logBytes()
{
    qint64 total = 0;
    for (const QFileInfo &f : QDir(DebugLog::logFolder()).entryInfoList(QDir::Files))
        total += f.size();
    return total;
}

// Answers with AnswerBytes of 'x', announced or not, until the client hangs up.
void flood(int connection, bool announced)
{
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    head += announced ? "Content-Length: " + std::to_string(AnswerBytes) + "\r\n" : "Connection: close\r\n";
    head += "\r\n";
    ::send(connection, head.data(), head.size(), MSG_NOSIGNAL);
    const std::string piece(1 << 20, 'x');
    for (qint64 sent = 0; sent < AnswerBytes;) {
        const ssize_t w = ::send(connection, piece.data(),
                                 size_t(std::min<qint64>(qint64(piece.size()), AnswerBytes - sent)), MSG_NOSIGNAL);
        if (w <= 0)
            break;
        sent += w;
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir appDir;
    QTemporaryDir sysRoot;
    Paths::setAppDir(appDir.path());
    Paths::setSysRoot(sysRoot.path());
    QDir().mkpath(DebugLog::logFolder());
    qInstallMessageHandler(debugMessageHandler);

    std::atomic<bool> announced{true};
    BenchHttpServer server([&](int connection) { flood(connection, announced); });
    SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(server.port()));

    auto client = std::make_unique<BenchHttpClient>();

    struct Case
    {
        int cmd;
        bool announced;
    };
    const Case cases[] = {{Cmd_getUpgradePackageInfo, true},
                          {Cmd_getUpgradePackageInfo, false},
                          {Cmd_pingServer, true},
                          {Cmd_pingServer, false}};
    bool allMet = true;
    for (const Case &c : cases) {
        announced = c.announced;
        server.requests = 0;
        client->events = 0;
        const qint64 logBefore = logBytes();
        resetPeakRss();
        QElapsedTimer timer;
        timer.start();
        client->send(c.cmd);
        const bool ended = QTest::qWaitFor([&] { return client->events > 0; }, 180000);
        const double seconds = timer.nsecsElapsed() / 1e9;
        // A second event or a late re-send would show here.
        QTest::qWait(500);
        const double rss = peakRssMb();
        const double logMb = (logBytes() - logBefore) / 1e6;
        const bool met = ended && client->events == 1 && client->lastCode != 0 && server.requests == 1
                         && rss <= RssGoalMb && logMb <= LogGoalMb && seconds <= TimeGoalS;
        std::printf("command %d, 300 MB answer %s: result %d after %.3f s (%d event, %d request), peak RSS %.1f MB, "
                    "debug log +%.4f MB: %s\n",
                    c.cmd, c.announced ? "with its length" : "without a length", client->lastCode.load(), seconds,
                    client->events.load(), server.requests.load(), rss, logMb, met ? "goals met" : "GOAL MISSED");
        std::fflush(stdout);
        allMet = allMet && met;
    }
    std::printf("goals: peak RSS <= %.0f MB, debug log <= %.0f MB more, one failed result within %.0f s\n", RssGoalMb,
                LogGoalMb, TimeGoalS);

    client.reset();
    qInstallMessageHandler(nullptr);
    return allMet ? 0 : 1;
}
