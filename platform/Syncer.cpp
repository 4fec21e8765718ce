#include "Syncer.h"
#include "HostEnvironment.h"

#include "Paths.h"
#include "SeamJournal.h"

#include <QFile>
#include <QReadWriteLock>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic_int g_count{0};
std::atomic_int g_real{-1}; // -1: not decided yet
// Read-held for the whole of a hook's call, so that a set waits until no thread is still inside the old hook.
QReadWriteLock g_hookLock(QReadWriteLock::Recursive);
std::function<void()> g_hook;
} // namespace

void Syncer::sync()
{
    {
        QReadLocker l(&g_hookLock);
        if (g_hook)
            g_hook();
    }
    ++g_count;
    SeamJournal::record(QStringLiteral("sync"));
    if (g_real == -1)
        g_real = HostEnvironment::simulated() ? 2 : 1;
    if (g_real == 0)
        return;
    if (g_real == 1) {
        ::sync();
        return;
    }
    // On a host, flush only what belongs to the application rather than every disk of the machine.
    const QByteArray dir = QFile::encodeName(Paths::appDir());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

int Syncer::count() { return g_count; }
void Syncer::resetCount() { g_count = 0; }
void Syncer::setReal(bool real) { g_real = real ? 2 : 0; }
void Syncer::setHook(std::function<void()> hook)
{
    QWriteLocker l(&g_hookLock);
    g_hook = std::move(hook);
}
