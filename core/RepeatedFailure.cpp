#include "RepeatedFailure.h"

#include "platform/WallStopwatch.h"

#include <QHash>
#include <QMutex>

QMutex RepeatedFailure::s_lock;
QHash<QString, RepeatedFailure::Entry> RepeatedFailure::s_entries;

bool RepeatedFailure::due(const QString &key, qint64 *heldBack)
{
    QMutexLocker l(&s_lock);
    auto it = s_entries.find(key);
    if (it == s_entries.end()) {
        s_entries.insert(key, Entry());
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

QString RepeatedFailure::heldBackNote(qint64 heldBack)
{
    return heldBack > 0 ? QStringLiteral("(failed %1 more times since its last line)").arg(heldBack) : QString();
}
