// Start-up of the whole application (offscreen, simulated instrument): the time from the start of the process to the
// first paint of the first screen, and the process's peak resident memory, with an empty database and with one of
// 50,000 sample rows. Each start is a process of its own (this program run again with "--child"), started with
// posix_spawn and reaped with wait4 for its resource usage. The yardstick for the cost of a big database is stock
// SQLite's quick check of the same file decrypted to plain (by the cipher's own re-key), run in-process beside it.
#include "BenchStartup.h"
#include "TestAccess.h"

#include <QTemporaryDir>

using namespace BenchStartup;

namespace {

constexpr int Rows = 50000;
constexpr int Rounds = 3;

int parent(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0)
        return 1;
    self[len] = '\0';

    QTemporaryDir root;
    const QString emptyApp = root.filePath(QStringLiteral("empty/app")), emptySys = root.filePath(QStringLiteral("empty/sys"));
    const QString fullApp = root.filePath(QStringLiteral("full/app")), fullSys = root.filePath(QStringLiteral("full/sys"));
    if (!prepareAppDir(emptyApp, emptySys, 0) || !prepareAppDir(fullApp, fullSys, Rows)) {
        std::printf("could not prepare the databases\n");
        return 1;
    }
    std::printf("database file: empty %.1f kB, %d rows %.1f MB\n",
                QFileInfo(emptyApp + QStringLiteral("/AppDatabase.db")).size() / 1e3, Rows,
                QFileInfo(fullApp + QStringLiteral("/AppDatabase.db")).size() / 1e6);
    // The key the application opens its database under, read as the application reads it.
    Paths::setAppDir(fullApp);
    Paths::setSysRoot(fullSys);
    TestAccess::reset<SystemConfig>();
    const QString key = SystemConfig::GetInstance()->getDbKey();
    TestAccess::reset<SystemConfig>();
    const QString plain = root.filePath(QStringLiteral("plain.db"));
    if (!plainCopy(fullApp + QStringLiteral("/AppDatabase.db"), plain, key)) {
        std::printf("could not make the plain copy\n");
        return 1;
    }

    // Interleaved, so that a change of the machine's load weighs on both sides alike.
    std::vector<double> empty, full, check, emptyCpu, fullCpu, checkCpu;
    for (int round = 0; round < Rounds; ++round) {
        std::printf("-- round %d\n", round + 1);
        const Timing e = report("empty database", self, emptyApp, emptySys);
        const Timing f = report("50,000 sample rows", self, fullApp, fullSys);
        if (e.ms < 0 || f.ms < 0)
            return 1;
        empty.push_back(e.ms);
        emptyCpu.push_back(e.cpuMs);
        full.push_back(f.ms);
        fullCpu.push_back(f.cpuMs);
        for (int i = 0; i < Starts; ++i) {
            const Timing q = plainQuickCheck(plain);
            if (q.ms < 0)
                return 1;
            check.push_back(q.ms);
            checkCpu.push_back(q.cpuMs);
        }
    }
    using BenchTools::median;
    const double q = median(check), qCpu = median(checkCpu);
    std::printf("stock SQLite quick_check of the plain copy (%.1f MB): median %.1f ms, CPU %.1f ms\n",
                QFileInfo(plain).size() / 1e6, q, qCpu);
    std::printf("wall, medians of %d rounds: empty %.1f ms, 50,000 rows %.1f ms; difference %.1f ms = %.2f x the "
                "plain quick_check (goal at most 1.3)\n",
                Rounds, median(empty), median(full), median(full) - median(empty),
                (median(full) - median(empty)) / q);
    std::printf("CPU, medians of %d rounds: empty %.1f ms, 50,000 rows %.1f ms; difference %.1f ms = %.2f x the "
                "plain quick_check's CPU\n",
                Rounds, median(emptyCpu), median(fullCpu), median(fullCpu) - median(emptyCpu),
                (median(fullCpu) - median(emptyCpu)) / qCpu);
    return 0;
}

// "--prepare DIR": only fills DIR/app and DIR/sys with the 50,000-row database and ends, so that one start can be
// profiled by hand (VETPCR_APP_DIR=DIR/app VETPCR_SYS_ROOT=DIR/sys ... bench_startup --child).
int prepareOnly(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    return prepareAppDir(dir + QStringLiteral("/app"), dir + QStringLiteral("/sys"), Rows) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--prepare") == 0)
        return prepareOnly(argc, argv);
    return parent(argc, argv);
}
