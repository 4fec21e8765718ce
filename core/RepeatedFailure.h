#pragma once

#include "platform/WallStopwatch.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// A failure that comes back on every try (a write to a sysfs file that is missing, a PWM channel nobody exported)
// would write the same debug line many times a second. Its line is written the first time, then at most once a
// minute of wall time, saying how many times it failed in between. Keyed by the caller's text (usually the line
// itself); any thread.
class RepeatedFailure
{
public:
    static constexpr qint64 IntervalMs = 60000;

    // Counts one failure of key. True when its line is to be written now; heldBack then gets the number of failures
    // of key that were not written since its last line (0 the first time).
    static bool due(const QString &key, qint64 *heldBack);

    // The text added to a line that stood for held-back failures ("" when none were).
    static QString heldBackNote(qint64 heldBack);

private:
    friend class TestAccess;
    struct Entry
    {
        WallStopwatch since; // the key's last written line
        qint64 heldBack = 0;
    };
    static QMutex s_lock;
    static QHash<QString, Entry> s_entries;
};
