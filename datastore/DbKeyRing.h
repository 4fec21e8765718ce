#pragma once

#include <QString>
#include <QStringList>

// The database keys kept apart from the settings file, in "config/DbKeyRing.json" under the app dir (readable by
// its owner alone): the key the database is under (current), a key it is being changed to (pending) and the one
// it was under before (previous). A key change writes the pending key before the database is re-keyed and makes
// it current only after the settings hold it, so that a power cut at any moment of the change, or a damaged
// settings file, never leaves the database under a key that is stored nowhere.
//
// The file is replaced whole (temporary file, flushed, renamed, synced): it is either the old or the new ring.
// Keys never go into a log line.
class DbKeyRing
{
public:
    struct Keys
    {
        QString current;
        QString pending;
        QString previous;
        bool operator==(const Keys &o) const
        {
            return current == o.current && pending == o.pending && previous == o.previous;
        }
    };

    static QString path();
    // An unreadable or damaged ring reads as empty.
    static Keys read();
    static bool write(const Keys &keys);

    // Notes newKey as pending; false when the ring cannot be written.
    static bool beginChange(const QString &newKey);
    // Forgets a pending key that never took effect.
    static bool abandonChange();
    // Makes key the current one (the old current becoming the previous) and clears the pending one. Writes only
    // when that changes the ring.
    static bool settle(const QString &key);

    // Every known key, newest first, without repeats or empty ones: the settings' key, then the ring's pending,
    // current and previous keys, then the key in the settings backup.
    static QStringList knownKeys();
};
