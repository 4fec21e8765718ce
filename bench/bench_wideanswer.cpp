// One JSON answer just under the 4 MiB bound of answers, as wide as such an answer gets with short members: a ping
// answer of 220,746 keys, sound in every member the client reads. For three answers one after another, after one
// that warms the client up: the growth of the process's peak resident memory while the client reads and handles
// the answer, and the memory it still holds once the result is out (both over the memory in use just before the
// command). Goals: a peak of at most the answer's text twice over plus the parsed answer held once, and nothing held
// afterwards. The server is a thread of this program on 127.0.0.1 that writes the prepared answer; the client is
// the real one, in a thread of its own as in the program.
#include "BenchHttp.h"
#include "BenchTools.h"
#include "core/DebugLog.h"
#include "core/SystemConfig.h"
#include "platform/Paths.h"
#include "core/CommandEventTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <json/json.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <malloc.h>
#include <string>

namespace {
const int Keys = 220746;
const qint64 Bound = 4 * 1024 * 1024;
const char Serial[] = "2024000001";

using BenchTools::currentRssMb;
using BenchTools::peakRssMb;
using BenchTools::resetPeakRss;

// {"ack":"ping","device_serial":"2024000001","k000000000001":"",...}: every filler member as long as the others,
// the whole just under the bound.
std::string wideAnswer()
{
    std::string text = std::string("{\"ack\":\"ping\",\"device_serial\":\"") + Serial + "\"";
    const int fillers = Keys - 2;
    const std::size_t room = std::size_t(Bound) - text.size() - 1;
    const std::size_t each = room / std::size_t(fillers);   // ,"k...":""
    const std::size_t keyLength = each - 6;
    for (int i = 0; i < fillers; ++i) {
        std::string key = std::to_string(i);
        key.insert(0, keyLength - 1 - key.size(), '0');
        text += ",\"k" + key + "\":\"\"";
    }
    return text + "}";
}

} // namespace

// The classic reader, as the client uses it.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir appDir;
    QTemporaryDir sysRoot;
    Paths::setAppDir(appDir.path());
    Paths::setSysRoot(sysRoot.path());
    QDir().mkpath(DebugLog::logFolder());
    qInstallMessageHandler(debugMessageHandler);

    const std::string answer = wideAnswer();
    const double answerMb = answer.size() / 1048576.0;
    // What the parsed answer holds, measured on its own before the client runs.
    double parsedMb = 0;
    {
        const double before = currentRssMb();
        Json::Value root;
        Json::Reader().parse(answer.data(), answer.data() + answer.size(), root, false);
        parsedMb = currentRssMb() - before;
        if (root.size() != Keys) {
            std::printf("the answer holds %u keys, not %d\n", root.size(), Keys);
            return 1;
        }
    }
    // What that measurement took goes back, so that the client's figures start from the memory it needs itself.
    ::malloc_trim(0);

    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                             + std::to_string(answer.size()) + "\r\n\r\n";
    BenchHttpServer server([&](int connection) {
        if (BenchHttpServer::sendAll(connection, head.data(), head.size()))
            BenchHttpServer::sendAll(connection, answer.data(), answer.size());
    });
    SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(server.port()));
    SystemConfig::GetInstance()->setISN(QString::fromLatin1(Serial));

    auto client = std::make_unique<BenchHttpClient>();

    const double peakGoal = 2 * answerMb + parsedMb;
    const double heldGoal = 1;
    std::printf("answer: %d keys, %zu bytes (%.2f MiB); parsed on its own: %.1f MB\n", Keys, answer.size(), answerMb,
                parsedMb);
    bool allMet = true;
    // The first answer also pays for what the client makes once (its first connection, its thread's allocator):
    // shown, not judged.
    for (int round = 0; round <= 3; ++round) {
        server.requests = 0;
        client->events = 0;
        const double before = currentRssMb();
        resetPeakRss();
        client->send(Cmd_pingServer);
        const bool ended = QTest::qWaitFor([&] { return client->events > 0; }, 60000);
        // The reply and the record go by deferred deletes on the client's thread.
        QTest::qWait(500);
        const double peak = peakRssMb() - before;
        const double held = currentRssMb() - before;
        const bool met = ended && client->events == 1 && client->lastCode == 0 && server.requests == 1
                         && peak <= peakGoal && held <= heldGoal;
        std::printf("answer %d: result %d (%d event, %d request); resident %.1f MB before, peak %.1f MB (+%.1f), "
                    "%.1f MB after (+%.1f): %s\n",
                    round, client->lastCode.load(), client->events.load(), server.requests.load(), before,
                    before + peak, peak, before + held, held,
                    round == 0 ? "not judged" : met ? "goals met" : "GOAL MISSED");
        std::fflush(stdout);
        allMet = allMet && (met || round == 0);
    }
    std::printf("goals: peak at most +%.1f MB (the answer twice, the parsed answer once), at most +%.1f MB held "
                "after\n",
                peakGoal, heldGoal);

    client.reset();
    qInstallMessageHandler(nullptr);
    return allMet ? 0 : 1;
}
