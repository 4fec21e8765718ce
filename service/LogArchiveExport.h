#pragma once

#include "platform/WallStopwatch.h"

#include <QObject>
#include <QString>
#include <memory>

class ClockTimer;
class StartedProcess;

// Archives the raw fluorescence logs and the debug logs onto the USB stick as "Data<yyyyMMddhhmmss>.tar.gz".
//
// It belongs to no screen: the screen that starts it may be left while it runs, and it then finishes alone. It
// waits 30 s on the clock (the time the screen's gauge counts down), then for as long as the archiver still runs,
// keeping the event loop going throughout; once the archiver has ended it syncs, writes the outcome to the debug
// log, says finished() and deletes itself. An archive that did not end well is removed from the stick, so that no
// truncated archive passes for an export. One export runs at a time: two in the same second would have two
// archivers writing one file.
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

    std::shared_ptr<StartedProcess> m_process;
    ClockTimer *m_wait;
    ClockTimer *m_poll;
    QString m_archive;
    WallStopwatch m_took;
    bool m_refused = false; // a link stood in the archive's place: it is not the export's to remove
    bool m_ended = false;
};
