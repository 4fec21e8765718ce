#pragma once

#include <QStringList>

// One ordered record of what the seams were asked to do (commands, syncs, sleeps, stores), so a test can check
// the order of steps that span several seams. Off unless a test turns it on.
class SeamJournal
{
public:
    static void setEnabled(bool on);
    static bool isEnabled();
    static void record(const QString &entry);
    static QStringList entries();
    static void clear();
};
