/*
 * Keeps a process-wide list of texts in the order in which record() obtains the lock.
 */
#include "SeamJournal.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace {
std::atomic_bool g_enabled{false};
QMutex g_lock;
QStringList g_entries;
} // namespace

void SeamJournal::setEnabled(bool on) { g_enabled = on; }
bool SeamJournal::isEnabled() { return g_enabled; }

void SeamJournal::record(const QString &entry)
{
    // Tested before locking, so a disabled journal costs one atomic read. Disabling keeps earlier
    // entries; clear() removes them.
    if (!g_enabled)
        return;
    QMutexLocker l(&g_lock);
    g_entries << entry;
}

QStringList SeamJournal::entries()
{
    QMutexLocker l(&g_lock);
    return g_entries;
}

void SeamJournal::clear()
{
    QMutexLocker l(&g_lock);
    g_entries.clear();
}
