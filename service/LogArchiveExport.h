#pragma once

#include "platform/WallStopwatch.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <memory>

class ClockTimer;
class StartedProcess;

// Archives the raw fluorescence logs and the debug logs onto the USB stick as "Data<yyyyMMddhhmmss>.tar.gz".
//
// It belongs to no screen: the screen that starts it may be left while it runs, and it then finishes alone. The
// archiver writes into a private folder of the app dir (never onto the stick, where a link or a FIFO at the name
// would take its output); it waits 30 s on the clock (the time the screen's gauge counts down), then for as long as
// the archiver still runs, keeping the event loop going throughout. Once the archiver has ended well, the archive
// is copied onto the stick through the stick's checked writer on a thread of its own (a new file, never through a
// link, FIFO or device at the name), polled on the clock. Then it syncs, writes the outcome to the debug log, says
// finished() and deletes itself; the private folder goes with it. Only a whole archive reaches the stick. The
// logs must fit into the app dir's free space beside a reserve, or nothing is archived. One export runs at a time:
// two in the same second would have two archivers writing one file.
//
// GUI thread only.
class LogArchiveExport : public QObject
{
    Q_OBJECT
public:
    LogArchiveExport();
    ~LogArchiveExport() override;

    // The export that runs now, or null.
    static LogArchiveExport *running();

    // Starts the archiver. An archiver that cannot be started finishes the export at once.
    void begin();
    QString archivePath() const { return m_archive; }

Q_SIGNALS:
    // Sent once, at the end: true when the archive is complete on the stick.
    void finished(bool ok);

private:
    void waitEnded();
    void poll();
    void end(bool started, int exitCode);
    void pollCopy();
    void finish(bool ok, const QString &outcome);

    std::shared_ptr<StartedProcess> m_process;
    ClockTimer *m_wait;
    ClockTimer *m_poll;
    ClockTimer *m_copyPoll;
    QString m_archive;                    // its place on the stick
    std::unique_ptr<QTemporaryDir> m_work; // the archiver's private folder in the app dir
    QString m_staged;                     // the archive there
    std::unique_ptr<QThread> m_copy;
    std::atomic<bool> m_copied{false};
    WallStopwatch m_took;
    bool m_ended = false;
};
