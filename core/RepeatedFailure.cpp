#include "RepeatedFailure.h"

#include "platform/WallStopwatch.h"

#include <QHash>
#include <QMutex>

namespace RepeatedFailure {

namespace {

struct Entry
{
    WallStopwatch since; // the key's last written line
    qint64 heldBack = 0;
};

QMutex g_lock;
QHash<QString, Entry> g_entries;

} // namespace

bool due(const QString &key, qint64 *heldBack)
{
    QMutexLocker l(&g_lock);
    auto it = g_entries.find(key);
    if (it == g_entries.end()) {
        g_entries.insert(key, Entry());
        if (heldBack)
            *heldBack = 0;
        return true;
    }
    if (it->since.elapsedMs() < IntervalMs) {
        ++it->heldBack;
        return false;
    }
    if (heldBack)
        *heldBack = it->heldBack;
    it->heldBack = 0;
    it->since = WallStopwatch();
    return true;
}

QString heldBackNote(qint64 heldBack)
{
    return heldBack > 0 ? QStringLiteral("(failed %1 more times since its last line)").arg(heldBack) : QString();
}

void resetForTests()
{
    QMutexLocker l(&g_lock);
    g_entries.clear();
}

} // namespace RepeatedFailure
