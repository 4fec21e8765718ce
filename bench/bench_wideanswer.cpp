// Answers just under the 4 MiB bound of answers that hold as many values as such a text can, and the largest sound
// answers of the widest kind, one after another after one that warms the client up: for each, the result, the
// requests the server saw, the process's peak resident memory while the client reads and handles it (over the memory
// in use just before the command, and as a whole), the memory still held once the result is out, and the time it
// took (wall and processor). Goals: no answer takes the process past 150 MB; a ping answer wider than any ping answer
// can be is refused after one request with the code of an answer past its bound; the largest sound page (a day's
// samples) is taken, and so are answers at the bound of values of that kind, of empty objects or of members that
// fill their bytes. The server is a thread of this program on 127.0.0.1 that writes the prepared answer; the client
// is the real one, in a thread of its own as in the program.
#include "BenchHttp.h"
#include "BenchTools.h"
#include "core/DebugLog.h"
#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "network/ServerJson.h"
#include "platform/Paths.h"
#include "core/CommandEventTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <ctime>
#include <memory>
#include <malloc.h>
#include <string>
#include <vector>

namespace {
// Every answer here is this long: 64 bytes under the 4 MiB bound.
const std::size_t AnswerBytes = 4 * 1024 * 1024 - 64;
const char Serial[] = "2024000001";
const double PeakGoalMb = 150;
const int PastBound = 1005;

using BenchTools::currentRssMb;
using BenchTools::msSince;
using BenchTools::peakRssMb;
using BenchTools::resetPeakRss;

std::string pingHead() { return std::string("{\"ack\":\"ping\",\"device_serial\":\"") + Serial + "\""; }

// The text padded with blanks (which JSON allows after the value) to the answer's length.
std::string padded(std::string text)
{
    if (text.size() < AnswerBytes)
        text.append(AnswerBytes - text.size(), ' ');
    return text;
}

// A sound ping answer with one more member, "w", of as many pieces as fit: each piece (and the separator before
// it) as given.
std::string pingWith(const char *open, const std::string &piece, const char *close)
{
    std::string text = pingHead() + ",\"w\":" + open;
    const std::size_t room = AnswerBytes - text.size() - std::strlen(close) - 1;
    const std::size_t pieces = (room + 1) / (piece.size() + 1);
    text.reserve(AnswerBytes);
    for (std::size_t i = 0; i < pieces; ++i) {
        if (i)
            text += ',';
        text += piece;
    }
    return padded(text + close + "}");
}

// The shortest distinct keys (of the printable ASCII characters a key holds without an escape), as many as asked
// for.
std::string pingWithKeys(int keys)
{
    std::string letters;
    for (char c = ' '; c <= '~'; ++c)
        if (c != '"' && c != '\\')
            letters += c;
    const int base = int(letters.size());
    std::string text = pingHead() + ",\"w\":{";
    text.reserve(AnswerBytes);
    for (int i = 0; i < keys; ++i) {
        std::string key;
        for (int n = i; ; n = n / base - 1) {
            key.insert(key.begin(), letters[n % base]);
            if (n < base)
                break;
        }
        if (i)
            text += ',';
        text += '"' + key + "\":0";
    }
    return padded(text + "}}");
}

// The answer of the last issue: 220,746 members of the same length, every one read as sound.
std::string pingOfLongKeys()
{
    const int keys = 220746;
    std::string text = pingHead();
    const int fillers = keys - 2;
    const std::size_t room = std::size_t(4 * 1024 * 1024) - text.size() - 1;
    const std::size_t keyLength = room / std::size_t(fillers) - 6;   // ,"k...":""
    for (int i = 0; i < fillers; ++i) {
        std::string key = std::to_string(i);
        key.insert(0, keyLength - 1 - key.size(), '0');
        text += ",\"k" + key + "\":\"\"";
    }
    return text + "}";
}

// A sound page of the sample download holding the given number of samples of one day, each as the server sends it.
std::string pageOfSamples(int samples)
{
    std::string text = std::string("{\"ack\":\"download_data\",\"data_type\":\"sample\",\"device_serial\":\"") + Serial
                       + "\",\"result\":\"success\",\"sample\":[";
    for (int s = 0; s < samples; ++s) {
        char key[16];
        std::snprintf(key, sizeof key, "20240105%03d", s + 1);
        std::string one = std::string("{\"data_key\":\"") + key + "\",\"test_type\":\"12\",\"ct\":\"23.45\","
                          "\"sample_id\":\"S" + std::to_string(s) + "\",\"hole_num\":\"" + std::to_string(s % 16)
                          + "\",\"channel\":\"1\",\"result\":\"0\",\"test_time\":\"2024-01-05 10:00:00\","
                            "\"upload_time\":\"2024-01-05 11:00:00\"";
        for (int i = 1; i <= 40; ++i)
            one += ",\"data" + std::to_string(i) + "\":\"" + std::to_string(1000 + 37 * i) + ".25\"";
        for (int i = 1; i <= 40; ++i)
            one += ",\"fitting_data" + std::to_string(i) + "\":\"" + std::to_string(1000 + 37 * i) + ".125\"";
        text += (s ? "," : "") + one + "}";
    }
    return text + "]}";
}

// A sound page of the sample download without samples and with one more member, "w", that makes the answer hold
// as many values as a page may (the client's count) in the given pieces: an array of empty objects, or an object of
// members of keys and texts as long as fill the answer's bytes.
std::string pageAtItsBound(bool members)
{
    const std::string head = std::string("{\"ack\":\"download_data\",\"data_type\":\"sample\",\"device_serial\":\"")
                             + Serial + "\",\"sample\":[],\"w\":" + (members ? "{" : "[");
    const std::string tail = members ? "}}" : "]}";
    const qint64 first = ServerJson::extentOf(QByteArray::fromStdString(head + (members ? "\"k\":\"\"" : "{}") + tail))
                             .values;
    // A member counts once (its comma), an empty object twice (its comma and its bracket).
    const qint64 pieces = (HttpFun::answerValueBound(Cmd_sampleDownload) - first) / (members ? 1 : 2) + 1;
    // Each member ,"k...":"..." as long as the bytes allow, its key and its text sharing them.
    const std::size_t each = (AnswerBytes - head.size() - tail.size()) / std::size_t(pieces);
    std::string text = head;
    text.reserve(AnswerBytes);
    for (qint64 i = 0; i < pieces; ++i) {
        if (i)
            text += ',';
        if (!members) {
            text += "{}";
            continue;
        }
        std::string key = std::to_string(i);
        const std::size_t keyLength = (each - 6) / 2;
        key.insert(0, keyLength - key.size(), '0');
        text += "\"" + key + "\":\"" + std::string(each - 6 - keyLength, 'v') + "\"";
    }
    return padded(text + tail);
}

struct Shape
{
    const char *name;
    int cmd;
    QVariant data;
    std::string text;
    int code;   // the result it must end with; -1: not judged
};

double cpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir appDir;
    QTemporaryDir sysRoot;
    Paths::setAppDir(appDir.path());
    Paths::setSysRoot(sysRoot.path());
    QDir().mkpath(DebugLog::logFolder());
    qInstallMessageHandler(debugMessageHandler);
    // The sample page stores its rows.
    DbConnection::setDatabaseFile(appDir.filePath(QStringLiteral("AppDatabase.db")), QStringLiteral("bench-key"));
    SampleInfoAccess().createTable();

    std::vector<Shape> shapes;
    shapes.push_back({"warm-up: a sound ping", Cmd_pingServer, {}, pingHead() + "}", -1});
    shapes.push_back({"220,746 keys of 13 characters", Cmd_pingServer, {}, pingOfLongKeys(), PastBound});
    shapes.push_back({"2.1 M array elements", Cmd_pingServer, {}, pingWith("[", "0", "]"), PastBound});
    shapes.push_back({"1.4 M empty objects", Cmd_pingServer, {}, pingWith("[", "{}", "]"), PastBound});
    shapes.push_back({"500 k short keys", Cmd_pingServer, {}, pingWithKeys(500000), PastBound});
    shapes.push_back({"a page at its bound: empty objects", Cmd_sampleDownload, 1, pageAtItsBound(false), 0});
    shapes.push_back({"a page at its bound: long members", Cmd_sampleDownload, 1, pageAtItsBound(true), 0});
    // Announced as the last page, so that the download ends with it.
    shapes.push_back({"a day's 999 samples in one page", Cmd_sampleDownload, 1, pageOfSamples(999), 0});

    BenchHttpServer *serverPtr = nullptr;
    std::string head;
    const std::string *answer = nullptr;
    BenchHttpServer server([&](int connection) {
        if (BenchHttpServer::sendAll(connection, head.data(), head.size()))
            BenchHttpServer::sendAll(connection, answer->data(), answer->size());
    });
    serverPtr = &server;
    SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(server.port()));
    SystemConfig::GetInstance()->setISN(QString::fromLatin1(Serial));

    auto client = std::make_unique<BenchHttpClient>();
    bool allMet = true;
    for (const Shape &shape : shapes) {
        answer = &shape.text;
        head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
               + std::to_string(shape.text.size()) + "\r\n\r\n";
        serverPtr->requests = 0;
        client->events = 0;
        ::malloc_trim(0);
        const double before = currentRssMb();
        resetPeakRss();
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = cpuMs();
        client->send(shape.cmd, shape.data);
        const bool ended = QTest::qWaitFor([&] { return client->events > 0; }, 600000);
        const double ms = msSince(wall);
        const double cpu = cpuMs() - cpuBefore;
        // The reply and the record go by deferred deletes on the client's thread.
        QTest::qWait(500);
        const double peak = peakRssMb();
        const double held = currentRssMb() - before;
        const bool judged = shape.code >= 0;
        const bool met = ended && client->events == 1 && client->lastCode == shape.code && peak <= PeakGoalMb
                         && (shape.code != PastBound || serverPtr->requests == 1);
        std::printf("%-34s %8zu bytes: result %4d (%d event, %d request), %7.0f ms, %7.0f ms of processor; resident "
                    "%.1f MB before, peak %.1f MB (+%.1f), %+.1f MB held after: %s\n",
                    shape.name, shape.text.size(), client->lastCode.load(), client->events.load(),
                    serverPtr->requests.load(), ms, cpu, before, peak, peak - before, held,
                    !judged ? "not judged" : met ? "goals met" : "GOAL MISSED");
        std::fflush(stdout);
        allMet = allMet && (met || !judged);
    }
    std::printf("goals: a peak of at most %.0f MB for every answer; the wide ping answers refused with %d after one "
                "request; the day's page taken (0)\n",
                PeakGoalMb, PastBound);

    client.reset();
    qInstallMessageHandler(nullptr);
    return allMet ? 0 : 1;
}
