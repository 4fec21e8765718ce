// The debug log under a whole run and a flood from the network: a stepped run of the engine on the simulated
// instrument (as bench_run plays it) with the product's debug log, then 25 s of 100,000 datagrams a second from
// 127.0.0.1 at the PC link on its own thread, then a fault line. Prints the stored size of the day's log (its parts
// and its file), whether the run's last line and the fault line are in it, the folder's size against its cap, and
// the largest waits of the GUI thread: between two of its events, and inside the log's handler.
#include "FakeNetworkInterfaces.h"
#include "RunFixture.h"
#include "TestAccess.h"

#include "core/DebugLog.h"
#include "core/RepeatedFailure.h"
#include "core/SystemConfig.h"
#include "instrument/Logging.h"
#include "network/NetWorkProc.h"
#include "platform/NetworkInterfaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {

QThread *g_gui = nullptr;
std::atomic<qint64> g_handlerMaxNs{0};

void keepMax(std::atomic<qint64> &max, qint64 v)
{
    qint64 seen = max.load();
    while (v > seen && !max.compare_exchange_weak(seen, v)) {
    }
}

// The run fixture's handler (which writes the product's log), timed on the GUI thread.
void timedHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (QThread::currentThread() != g_gui) {
        RunDebugLog::handler(type, context, msg);
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    RunDebugLog::handler(type, context, msg);
    keepMax(g_handlerMaxNs, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count());
}

// The largest wall time between two events the GUI thread handles.
class GapWatch : public QObject
{
public:
    qint64 maxNs = 0;
    void reset()
    {
        maxNs = 0;
        last = std::chrono::steady_clock::now();
    }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        const auto now = std::chrono::steady_clock::now();
        maxNs = qMax<qint64>(maxNs, std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count());
        last = now;
        return false;
    }

private:
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

// Everything the day's parts and file hold, in name order.
QByteArray readDay(const QDate &day, qint64 *stored)
{
    const QString prefix = QStringLiteral("DebugLog_%1.").arg(day.toString(QStringLiteral("yyyyMMdd")));
    QByteArray all;
    *stored = 0;
    for (const QFileInfo &f : QDir(DebugLog::logFolder()).entryInfoList(QDir::Files, QDir::Name)) {
        if (!f.fileName().startsWith(prefix))
            continue;
        *stored += f.size();
        const QByteArray path = QFile::encodeName(f.filePath());
        gzFile gz = gzopen(path.constData(), "rb"); // reads a plain file as it is
        if (!gz)
            continue;
        static char buffer[1 << 20];
        int n = 0;
        while ((n = gzread(gz, buffer, sizeof buffer)) > 0)
            all.append(buffer, n);
        gzclose(gz);
    }
    return all;
}

qint64 folderSize()
{
    qint64 total = 0;
    for (const QFileInfo &f : QDir(DebugLog::logFolder()).entryInfoList(QDir::Files))
        total += f.size();
    return total;
}

QByteArray lastLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    f.seek(qMax<qint64>(0, f.size() - 4096));
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (!lines[i].isEmpty())
            return lines[i];
    return QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("VETPCR_HW", "sim");
    const TestProcess process;
    QCoreApplication app(argc, argv);
    g_gui = QThread::currentThread();
    constexpr int FloodSeconds = 25;
    constexpr int PerSecond = 100000;

    RunFixture fx;
    fx.logToFile();
    qInstallMessageHandler(timedHandler);
    GapWatch gaps;
    app.installEventFilter(&gaps);

    // ---- the whole stepped run ----
    gaps.reset();
    fx.make(PCR_ARG_DNA);
    fx.start(0xFFFF);
    const bool ended = fx.runUntil([&] { return fx.count(QStringLiteral("stopMachine")) > 0; }, 90 * 60000);
    const bool joined = fx.joinThreads();
    const QDate day = Clock::instance()->now().date();
    const QByteArray runLast = lastLine(DebugLog::logFilePath(day));
    const qint64 runLines = RunFixture::debugLines();
    std::printf("run %s: %lld debug lines; its last line: %s\n", ended ? "ended" : "NOT ended",
                static_cast<long long>(runLines), runLast.left(120).constData());
    std::printf("run: largest GUI-thread gap between events %.1f ms, largest GUI-thread time in the log %.2f ms\n",
                gaps.maxNs / 1e6, g_handlerMaxNs.load() / 1e6);
    std::fflush(stdout);

    // ---- the flood: the PC link on its own thread, as in the program ----
    FakeNetworkInterfaces interfaces;
    interfaces.interfaces = {{QStringLiteral("wlan0"), QString(), true, true, {QStringLiteral("127.0.0.1")}}};
    TestAccess::setNetworkInterfaces(&interfaces);
    SystemConfig::GetInstance()->setNetworkMethod(1);
    TestAccess::setPcLinkPorts(0, 9, 9);
    NetWorkProc *link = NetWorkProc::GetInstance();
    const quint16 port = link->boundPort();
    QThread netThread;
    link->moveToThread(&netThread);
    netThread.start();

    const QByteArray query = Frame::build(Frame::ToHost, Frame::Command, 0, 'R', QByteArray());
    std::atomic<bool> stop{false};
    std::atomic<qint64> sent{0};
    std::thread flooder([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto t0 = std::chrono::steady_clock::now();
        qint64 n = 0;
        while (!stop) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (s >= FloodSeconds)
                break;
            const qint64 due = qint64(s * PerSecond);
            if (n >= due) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            for (; n < due; ++n)
                ::sendto(fd, query.constData(), size_t(query.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        }
        sent = n;
        ::close(fd);
    });

    // The GUI thread meanwhile: events, time moving with the wall, and a line of its own now and then.
    SteppedClock &clock = fx.env->steppedClock();
    gaps.reset();
    g_handlerMaxNs = 0;
    QElapsedTimer wall;
    wall.start();
    qint64 moved = 0, ticks = 0;
    while (wall.elapsed() < FloodSeconds * 1000 + 500) {
        app.processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = wall.elapsed();
        if (now > moved) {
            clock.advance(now - moved);
            moved = now;
        }
        if (now / 100 > ticks) {
            ticks = now / 100;
            qCDebug(lcInstrument) << "bench: GUI tick" << ticks;
        }
    }
    stop = true;
    flooder.join();
    netThread.quit();
    netThread.wait();
    std::printf("flood: %lld datagrams in %d s to the PC link (%d/s asked), %d taken\n",
                static_cast<long long>(sent.load()), FloodSeconds, PerSecond, TestAccess::datagramCount(*link));
    std::printf("flood: largest GUI-thread gap between events %.1f ms, largest GUI-thread time in the log %.2f ms\n",
                gaps.maxNs / 1e6, g_handlerMaxNs.load() / 1e6);

    // ---- then a fault ----
    const QByteArray fault = "MachineLidControl TEST_ERR: lid sensor failed (bench fault after the flood)";
    qCDebug(lcInstrument, "%s", fault.constData());
    // The log ends: the parts it handed on are compressed by then.
    TestAccess::reset<DebugLog>();

    qint64 stored = 0;
    const QByteArray text = readDay(day, &stored);
    const bool hasLast = !runLast.isEmpty() && text.contains(QByteArray(runLast + '\n'));
    const bool hasFault = text.contains(fault);
    int parts = 0;
    for (const QString &name : QDir(DebugLog::logFolder()).entryList(QDir::Files))
        parts += name.endsWith(QLatin1String(".gz"));
    const qint64 folder = folderSize();
    std::printf("day's log: %.1f MiB stored in %d compressed parts and the day's file, %.1f MiB of text\n",
                stored / 1048576.0, parts, text.size() / 1048576.0);
    std::printf("run's last line in the day's log: %s\n", hasLast ? "yes" : "NO");
    std::printf("fault line in the day's log: %s\n", hasFault ? "yes" : "NO");
    std::printf("folder: %.1f MiB stored (cap %lld MiB)\n", folder / 1048576.0,
                static_cast<long long>(DebugLog::FolderCapBytes >> 20));
    std::printf("PC-link lines \"read netPort1\" of the flood in the day's log: %lld; lines carrying a count of "
                "left-out lines: %lld\n",
                static_cast<long long>(text.count("Debug: read netPort1 ")),
                static_cast<long long>(text.count("more lines like this left out")));

    TestAccess::reset<NetWorkProc>();
    TestAccess::setNetworkInterfaces(nullptr);
    return ended && joined && hasLast && hasFault && folder <= DebugLog::FolderCapBytes ? 0 : 1;
}
