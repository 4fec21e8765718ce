#pragma once

#include <QThread>

// Counts the history's runs and reads the sample ids ahead (SampleInfoAccess::countAhead()) on a thread of its own,
// with that thread's own connection, so that the first visit of the history screen and the first search by id after
// a start find them kept instead of walking half a million index entries while the user waits. Started once the
// first screen is on, and again after each reopen of the database; it ends by itself when done. It works in short
// slices, each under the database lock: an operation of another thread that comes meanwhile waits for one slice at
// most, and what it keeps is current when it lets go.
// When it fails nothing is kept and the screens count as they would without it.
class SampleCountAhead : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;
    // Waits for the counting to end.
    ~SampleCountAhead() override;

protected:
    void run() override;
};
