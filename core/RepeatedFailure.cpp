#include "RepeatedFailure.h"

#include "platform/WallStopwatch.h"

#include <QHash>
#include <QMutex>

QMutex RepeatedFailure::s_lock;
QHash<QString, RepeatedFailure::Entry> RepeatedFailure::s_entries;
QHash<const char *, RepeatedFailure::Traffic> RepeatedFailure::s_traffic;

namespace {
constexpr qint64 SecondMs = 1000;
} // namespace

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

bool RepeatedFailure::trafficDue(const char *kind, qint64 *leftOut)
{
    if (leftOut)
        *leftOut = 0;
    {
        QMutexLocker l(&s_lock);
        Traffic &t = s_traffic[kind];
        if (t.second.elapsedMs() >= SecondMs) {
            t.second = WallStopwatch();
            t.lines = 0;
        }
        if (t.lines < TrafficPerSecond) {
            ++t.lines;
            return true;
        }
    }
    // Past the second's share: the kind is a repeated failure of its own, written once a minute.
    return due(QStringLiteral("traffic: ") + QLatin1String(kind), leftOut);
}

QByteArray RepeatedFailure::leftOutSuffix(qint64 leftOut)
{
    return leftOut > 0 ? QByteArrayLiteral(" (") + QByteArray::number(leftOut)
                             + QByteArrayLiteral(" more lines like this left out since its last one)")
                       : QByteArray();
}

QDebug operator<<(QDebug debug, LeftOut leftOut)
{
    // Nothing at all when none were left out: the stream's trailing blank is dropped, so the line stays as it was.
    if (leftOut.count > 0) {
        // After a streamed value the stream has put its blank already.
        const bool blankBefore = debug.autoInsertSpaces();
        const QDebugStateSaver saver(debug);
        debug.noquote().nospace() << RepeatedFailure::leftOutSuffix(leftOut.count).mid(blankBefore ? 1 : 0);
    }
    return debug;
}
