#pragma once

#include "platform/CommandRunner.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>

// Unpacks a tar archive into a folder of the app dir with the real "tar", on the board and on a host alike. The
// command seam records every tar on a host, since tar could write anywhere; this one writes only below the app dir,
// so it may run everywhere, tests included.
//
// Only the first `length` bytes of the file reach tar: they are handed to it on its standard input ("-f -"), from a
// mapping of the file, in blocks, so the rest of the file (a signature behind the archive) is never read and the
// archive is never copied whole into memory. tar runs as "tar -x --no-same-owner -f - -C <folder>".
//
// The returned process is a handle as CommandRunner::start() gives: poll isRunning(), then exitCode() (0 when tar
// unpacked everything); readOutput() gives what tar printed; stop() ends it. The feeding runs in a thread of its own,
// so the starter may wait with or without handling events. A folder outside the app dir, a file that cannot be read
// or mapped, a length beyond the file's end or a tar that cannot start gives a process that never started
// (wasStarted() false, exitCode() -1).
class TarUnpacker
{
public:
    using Starter = std::function<std::shared_ptr<StartedProcess>(const QString &archive, qint64 length,
                                                                  const QString &folder)>;

    static std::shared_ptr<StartedProcess> start(const QString &archive, qint64 length, const QString &folder);

    // Waits, without handling events, until the process has ended (the feeding runs on in its own thread).
    static void waitForEnd(StartedProcess &process);

private:
    friend class TestAccess;
    // What starts in place of tar (none: tar).
    static QMutex s_starterLock;
    static Starter s_starter;
};
