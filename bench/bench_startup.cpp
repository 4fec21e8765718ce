// Start-up of the whole application (offscreen, simulated instrument): the time from the start of the process to the
// first paint of the first screen, and the process's peak resident memory, with an empty database and with one of
// 50,000 sample rows. Each start is a process of its own (this program run again with "--child"), started with
// posix_spawn and reaped with wait4 for its resource usage. The yardstick for the cost of a big database is stock
// SQLite's quick check of the same file decrypted to plain (by the cipher's own re-key), run in-process beside it.
#include "BenchSampleRows.h"
#include "BenchTools.h"

#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/DbManage.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/cipher/CipherDb.h"
#include "platform/Paths.h"
#include "shell/Startup.h"
#include "ui/IFunWidget.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace BenchSampleRows;

namespace {

constexpr int Rows = 50000;
constexpr int Starts = 5;
constexpr int Rounds = 3;

qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// ---- the child: the application's start-up, ended at the first paint of the first screen ----

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && qobject_cast<IFunWidget *>(watched)) {
            m_done = true;
            std::printf("shown %lld\n", static_cast<long long>(monotonicNs()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    bool m_done = false;
};

int child(int argc, char *argv[])
{
    std::printf("entered %lld\n", static_cast<long long>(monotonicNs()));
    QApplication app(argc, argv);
    FirstPaint probe;
    app.installEventFilter(&probe);
    Startup startup;
    return startup.exec();
}

// ---- the parent ----

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// An app dir whose database the application opens under its settings' key, with its tables and the given rows.
bool prepareAppDir(const QString &appDir, const QString &sysRoot, int rows)
{
    for (const char *dir : {"config", "debugLog", "Rawdata", "dbBackUp", "BackupFiles", "update", "lan", "print"})
        QDir().mkpath(appDir + QLatin1Char('/') + QLatin1String(dir));
    for (const char *dir : {"dev", "tmp", "sys/class/backlight/backlight.9"})
        QDir().mkpath(sysRoot + QLatin1Char('/') + QLatin1String(dir));
    QFile backlight(sysRoot + QStringLiteral("/sys/class/backlight/backlight.9/brightness"));
    if (!backlight.open(QIODevice::WriteOnly) || backlight.write("7\n") != 2)
        return false;
    backlight.close();

    Paths::setAppDir(appDir);
    Paths::setSysRoot(sysRoot);
    SystemConfig::resetInstanceForTests();
    bool ok;
    {
        DbManage manager;
        manager.openDb();
        ok = manager.isOpen();
        manager.CreateAllTable();
        if (ok && rows > 0) {
            SampleInfoAccess access;
            DbConnection::Locker locker(&DbConnection::lock());
            ok = QSqlQuery(DbConnection::forThisThread()).exec(QStringLiteral("BEGIN"));
            SampleInfoModel m;
            for (int i = 0; ok && i < rows; ++i) {
                fillResult(m, i / 16, i % 16);
                ok = access.insertModel(&m);
            }
            ok = ok && QSqlQuery(DbConnection::forThisThread()).exec(QStringLiteral("COMMIT"));
            ok = ok && access.getModelNum() == rows;
        }
    }
    DbConnection::resetForTests();
    SystemConfig::resetInstanceForTests();
    return ok;
}

struct Start
{
    double ms = -1;      // process start to first paint
    double loadMs = -1;  // process start to main()
    double peakMb = -1;
    double cpuMs = -1;   // user and system time of the whole process (it ends right after the paint)
    int status = -1;
};

Start startOnce(const std::string &self, const QString &appDir, const QString &sysRoot)
{
    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e) {
        const std::string v(*e);
        if (v.rfind("VETPCR_", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0)
            envText.push_back(v);
    }
    envText.push_back("VETPCR_APP_DIR=" + appDir.toStdString());
    envText.push_back("VETPCR_SYS_ROOT=" + sysRoot.toStdString());
    envText.push_back("VETPCR_HW=sim");
    envText.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> envp;
    for (std::string &s : envText)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string childArg = "--child";
    char *argv[] = {const_cast<char *>(self.c_str()), childArg.data(), nullptr};

    int out[2];
    Start r;
    if (pipe(out) != 0)
        return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid;
    const qint64 started = monotonicNs();
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return r;
    }
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    r.peakMb = usage.ru_maxrss / 1024.0;
    r.cpuMs = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
              + usage.ru_stime.tv_usec / 1e3;
    long long entered = 0, shown = 0;
    const size_t in = text.find("entered "), at = text.find("shown ");
    if (in != std::string::npos && std::sscanf(text.c_str() + in, "entered %lld", &entered) == 1)
        r.loadMs = (entered - started) / 1e6;
    if (at != std::string::npos && std::sscanf(text.c_str() + at, "shown %lld", &shown) == 1)
        r.ms = (shown - started) / 1e6;
    return r;
}

// A plain copy of the database: the file copied, then re-keyed to no key through the cipher. The re-key holds an
// image of the whole database in memory; it runs in a child process of its own, since the starts' children would
// otherwise inherit that high-water mark of resident memory with their start.
bool plainCopy(const QString &encrypted, const QString &plain, const QString &key)
{
    QFile::remove(plain);
    if (!QFile::copy(encrypted, plain))
        return false;
    const QByteArray path = plain.toUtf8(), passphrase = key.toUtf8();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        sqlite3 *db = nullptr;
        const bool ok = CipherDb::open(QString::fromUtf8(path), &db, SQLITE_OPEN_READWRITE, passphrase) == SQLITE_OK
                        && CipherDb::rekey(db, QByteArray()) == SQLITE_OK;
        sqlite3_close(db);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double threadCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3 + u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
}

struct Timing
{
    double ms = -1;
    double cpuMs = -1;
};

// Stock SQLite (its own default file system, no cipher) running "PRAGMA quick_check" on a fresh connection.
Timing plainQuickCheck(const QString &plain)
{
    sqlite3 *db = nullptr;
    QElapsedTimer t;
    t.start();
    const double cpu = threadCpuMs();
    bool ok = sqlite3_open_v2(plain.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt *stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK
         && sqlite3_step(stmt) == SQLITE_ROW
         && std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "ok") == 0;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (!ok)
        return {};
    return {BenchTools::msSince(t), threadCpuMs() - cpu};
}

// The median start to first paint (wall and CPU time), or -1 when a start failed.
Timing report(const char *what, const std::string &self, const QString &appDir, const QString &sysRoot)
{
    std::vector<double> ms, load, mb, cpu;
    for (int i = 0; i < Starts; ++i) {
        const Start s = startOnce(self, appDir, sysRoot);
        if (s.status != 0 || s.ms < 0) {
            std::printf("%s: start %d failed (status %d)\n", what, i + 1, s.status);
            return {};
        }
        ms.push_back(s.ms);
        load.push_back(s.loadMs);
        mb.push_back(s.peakMb);
        cpu.push_back(s.cpuMs);
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::sort(load.begin(), load.end());
    std::sort(mb.begin(), mb.end());
    std::printf("%s (%d starts)\n"
                "  process start to first paint of the first screen: first %.1f ms, median %.1f ms, max %.1f ms\n"
                "  of which process start to main() (loading, linking): median %.1f ms\n"
                "  peak resident memory: median %.1f MB, max %.1f MB\n"
                "  CPU time of the process: median %.1f ms\n",
                what, Starts, first, ms[ms.size() / 2], ms.back(), load[load.size() / 2], mb[mb.size() / 2],
                mb.back(), BenchTools::median(cpu));
    std::fflush(stdout);
    return {ms[ms.size() / 2], BenchTools::median(cpu)};
}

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
    SystemConfig::resetInstanceForTests();
    const QString key = SystemConfig::GetInstance()->getDbKey();
    SystemConfig::resetInstanceForTests();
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
