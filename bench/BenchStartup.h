#pragma once

// The pieces of the start-up benchmarks: the application's start in a process of its own, ended at the first paint
// of the first screen (this program run again with "--child"), started with posix_spawn and reaped with wait4 for
// its resource usage; an app dir with a database of sample rows; and the yardstick for the cost of a big database,
// stock SQLite's quick check of the same file decrypted to plain (by the cipher's own re-key).
#include "BenchSampleRows.h"
#include "BenchTools.h"
#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/DbManage.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/cipher/CipherDb.h"
#include "platform/Paths.h"
#include "shell/Startup.h"
#include "TestAccess.h"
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

namespace BenchStartup {

using namespace BenchSampleRows;

constexpr int Starts = 5;

inline qint64 monotonicNs()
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

inline int child(int argc, char *argv[])
{
    std::printf("entered %lld\n", static_cast<long long>(monotonicNs()));
    QApplication app(argc, argv);
    FirstPaint probe;
    app.installEventFilter(&probe);
    Startup startup;
    return startup.exec();
}

// ---- the parent ----

inline void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// An app dir whose database the application opens under its settings' key, with its tables and the given rows,
// stored through the sample table's own insert in transactions of `batch` rows (all in one by default).
inline bool prepareAppDir(const QString &appDir, const QString &sysRoot, int rows, int batch = 0)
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
    TestAccess::reset<SystemConfig>();
    if (batch <= 0)
        batch = std::max(rows, 1);
    bool ok;
    {
        DbManage manager;
        manager.openDb();
        ok = manager.isOpen();
        manager.CreateAllTable();
        if (ok && rows > 0) {
            SampleInfoAccess access;
            DbConnection::Locker locker(&DbConnection::lock());
            SampleInfoModel m;
            ok = true;
            for (int from = 0; ok && from < rows; from += batch) {
                ok = QSqlQuery(DbConnection::forThisThread()).exec(QStringLiteral("BEGIN"));
                for (int i = from; ok && i < rows && i < from + batch; ++i) {
                    fillResult(m, i / 16, i % 16);
                    ok = access.insertModel(&m);
                }
                ok = ok && QSqlQuery(DbConnection::forThisThread()).exec(QStringLiteral("COMMIT"));
                if (batch < rows) {
                    std::printf("  %d of %d rows stored\n", std::min(rows, from + batch), rows);
                    std::fflush(stdout);
                }
            }
            ok = ok && access.getModelNum() == rows;
        }
    }
    TestAccess::reset<DbConnection>();
    TestAccess::reset<SystemConfig>();
    return ok;
}

struct Start
{
    double ms = -1;      // process start to first paint
    double loadMs = -1;  // process start to main()
    double peakMb = -1;
    double cpuMs = -1;   // user and system time of the whole process (it ends right after the paint)
    int status = -1;
    std::string output; // what the child printed
};

inline Start startOnce(const std::string &self, const QString &appDir, const QString &sysRoot,
                       const char *mode = "--child")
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
    std::string childArg = mode;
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
    r.output = text;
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
inline bool plainCopy(const QString &encrypted, const QString &plain, const QString &key)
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

inline double threadCpuMs()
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
inline Timing plainQuickCheck(const QString &plain)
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
inline Timing report(const char *what, const std::string &self, const QString &appDir, const QString &sysRoot)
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

} // namespace BenchStartup
