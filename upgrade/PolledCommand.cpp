/*
 * Wraps started programs in blocking calls: run() starts one and hands it to waitForEnd(), which
 * sleeps and polls until it ends, while succeeds() leaves the waiting to the command runner.
 */
#include "PolledCommand.h"

#include "platform/Clock.h"
#include "upgrade/Logging.h"

#include <QDebug>

namespace PolledCommand {

namespace {
void pause(int ms) { Clock::instance()->sleepMs(ms); }
} // namespace

int waitForEnd(StartedProcess &process, const QString &name, int initialWaitMs)
{
    qCDebug(lcUpgrade) << name << "process id:" << process.processId();
    if (!process.wasStarted())
        return -1;
    pause(initialWaitMs);
    for (;;) {
        // Sampled before the output is read, so the pass that finds the process ended still
        // collects what it printed last; asked afterwards, that tail could be missed.
        const bool running = process.isRunning();
        const QByteArray output = process.readOutput();
        if (!output.isEmpty())
            qCDebug(lcUpgrade) << name << "output:" << output;
        if (!running)
            break;
        pause(1000);
    }
    const int exitCode = process.exitCode();
    qCDebug(lcUpgrade) << name << "exit code:" << exitCode;
    return exitCode;
}

int run(const QString &program, const QStringList &args, int initialWaitMs)
{
    return waitForEnd(*CommandRunner::instance()->start(program, args), program, initialWaitMs);
}

bool succeeds(const QString &program, const QStringList &args)
{
    return CommandRunner::instance()->run(program, args).exitCode == 0;
}

} // namespace PolledCommand
