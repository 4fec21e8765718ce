// Start-up of the whole application (offscreen, simulated instrument): the time from the start of the process to the
// first paint of the first screen, and the process's peak resident memory, with an empty database and with one of
// 50,000 sample rows. Each start is a process of its own (this program run again with "--child"), started with
// posix_spawn and reaped with wait4 for its resource usage.
#include "BenchSampleRows.h"

#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/DbManage.h"
#include "datastore/SampleInfoAccess.h"
#include "platform/Paths.h"
#include "shell/Startup.h"
#include "ui/IFunWidget.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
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
    long long entered = 0, shown = 0;
    const size_t in = text.find("entered "), at = text.find("shown ");
    if (in != std::string::npos && std::sscanf(text.c_str() + in, "entered %lld", &entered) == 1)
        r.loadMs = (entered - started) / 1e6;
    if (at != std::string::npos && std::sscanf(text.c_str() + at, "shown %lld", &shown) == 1)
        r.ms = (shown - started) / 1e6;
    return r;
}

void report(const char *what, const std::string &self, const QString &appDir, const QString &sysRoot)
{
    std::vector<double> ms, load, mb;
    for (int i = 0; i < Starts; ++i) {
        const Start s = startOnce(self, appDir, sysRoot);
        if (s.status != 0 || s.ms < 0) {
            std::printf("%s: start %d failed (status %d)\n", what, i + 1, s.status);
            return;
        }
        ms.push_back(s.ms);
        load.push_back(s.loadMs);
        mb.push_back(s.peakMb);
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::sort(load.begin(), load.end());
    std::sort(mb.begin(), mb.end());
    std::printf("%s (%d starts)\n"
                "  process start to first paint of the first screen: first %.1f ms, median %.1f ms, max %.1f ms\n"
                "  of which process start to main() (loading, linking): median %.1f ms\n"
                "  peak resident memory: median %.1f MB, max %.1f MB\n",
                what, Starts, first, ms[ms.size() / 2], ms.back(), load[load.size() / 2], mb[mb.size() / 2],
                mb.back());
    std::fflush(stdout);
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
    report("empty database", self, emptyApp, emptySys);
    report("50,000 sample rows", self, fullApp, fullSys);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    return parent(argc, argv);
}
