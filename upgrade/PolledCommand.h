#pragma once

#include "platform/CommandRunner.h"

#include <QString>
#include <QStringList>

// The upgrade engines' way of running a long program: started through the command seam, then polled once a second
// on the program's clock. The waits are the clock's sleeps and block the calling thread: the engines call it on
// their worker threads, never in the GUI thread.
namespace PolledCommand {

// Waits initialWaitMs, then polls the process once a second until it ends, logging what it printed. Its exit
// code; -1 when it could not start, crashed or was stopped. No time limit: a long unpack or script is never cut
// short.
int waitForEnd(StartedProcess &process, const QString &name, int initialWaitMs);

// Starts the program through the command seam and waits for its end as above.
int run(const QString &program, const QStringList &args, int initialWaitMs);

// Runs the program through the command seam and waits for it; true when it ended with exit code 0.
bool succeeds(const QString &program, const QStringList &args);

} // namespace PolledCommand
