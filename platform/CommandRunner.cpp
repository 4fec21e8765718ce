/*
 * Runs outside programs through one replaceable runner and writes each command to the journal
 * before acting on it. The board's runner starts real processes; the host runner, used when the
 * environment is simulated, looks at the command first and answers those that would change the
 * machine with a made-up success. The base class builds the redirected and bounded runs on the
 * virtual run(), which is how the host runner's answers reach them too. Programs that go on
 * running are handed out as StartedProcess objects, either over a QProcess or scripted by the
 * caller.
 */
#include "CommandRunner.h"
#include "HostEnvironment.h"

#include "Paths.h"
#include "SeamJournal.h"
#include "platform/Logging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <atomic>
#include <utility>

namespace {
std::atomic<CommandRunner *> g_runner{nullptr};

// The choice is made at each call, while both runners are built once and live until the program
// ends.
CommandRunner *defaultRunner()
{
    static ProcessCommandRunner board;
    static HostCommandRunner host;
    if (HostEnvironment::simulated())
        return &host;
    return &board;
}


// A program of the board's runner, with standard output and error in one channel.
class QProcessStarted : public StartedProcess
{
public:
    // Blocks until the program has started or failed to. After a failure m_pid stays 0, which is
    // what wasStarted() and exitCode() go by.
    QProcessStarted(const QString &program, const QStringList &args)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, args);
        if (m_process.waitForStarted()) {
            // Kept: the process forgets its id once the program ended.
            m_pid = m_process.processId();
            // A program that reads standard input gets its end at once instead of waiting for
            // input that will not come.
            m_process.closeWriteChannel();
        }
    }
    ~QProcessStarted() override { stop(); }

    qint64 processId() const override { return m_pid; }
    bool wasStarted() const override { return m_pid != 0; }
    bool isRunning() override
    {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        // A zero wait takes in the end of the program and its output even when no event loop runs meanwhile.
        m_process.waitForFinished(0);
        return m_process.state() != QProcess::NotRunning;
    }
    int exitCode() override
    {
        // -1 stands for a program that did not start, still runs, or was ended by a signal, as
        // after stop(). isRunning() comes before exitStatus() because it takes in an end not yet
        // noticed.
        if (m_pid == 0 || isRunning() || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    QByteArray readOutput() override
    {
        // Without an event loop the pipe is read only in a wait; a wait of 0 fetches what is there
        // without blocking. Each byte is handed out once.
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(0);
        return m_process.readAll();
    }
    void stop() override
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        // Lets QProcess collect the killed program, but for 5 s at most, so the caller and the
        // destructor are not held for ever.
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    qint64 m_pid = 0;
};


// Starts the prepared process and waits for it; a program that outlives the limit is killed.
CommandRunner::Result runProcess(QProcess &p, const QString &program, const QStringList &args, int timeoutMs)
{
    CommandRunner::Result r;
    p.start(program, args);
    // A program that could not be started returns the result untouched, with started not set.
    if (!p.waitForStarted())
        return r;
    r.started = true;
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished) {
        p.kill();
        p.waitForFinished(1000);
    }
    // Read after a kill as well, so what the program printed before the limit is kept. Output sent
    // to a file does not show up here.
    r.output = p.readAllStandardOutput();
    r.errorOutput = p.readAllStandardError();
    // After a timeout the exit code stays as Result set it; a program that ended in time by a
    // signal gets -1.
    if (finished)
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Whether path lies below root; a root of "/" is never one of ours, so nothing counts as below it.
bool isInside(const QString &path, const QString &root)
{
    // Only root is made absolute and cleaned; path must come that way already. The added slash
    // keeps /opt/app2/x from counting as below /opt/app, and the root itself does not count
    // either.
    const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    return r != QLatin1String("/") && path.startsWith(r + QLatin1Char('/'));
}
} // namespace

CommandRunner *CommandRunner::instance()
{
    CommandRunner *r = g_runner.load();
    return r ? r : defaultRunner();
}

// The runner is not owned and must outlive its use; nullptr brings the default choice back.
void CommandRunner::setInstance(CommandRunner *runner) { g_runner = runner; }

// Arguments are joined by plain spaces without quoting, so the text is for reading and not for
// running. It begins with "run ", and the host runner cuts off those four characters with mid(4)
// for its log lines.
QString CommandRunner::journalText(const QString &program, const QStringList &args, bool detached, bool started)
{
    QString t = QStringLiteral("run ") + program;
    for (const QString &a : args)
        t += QLatin1Char(' ') + a;
    if (detached)
        t += QStringLiteral(" (detached)");
    if (started)
        t += QStringLiteral(" (started)");
    return t;
}

// Judges by the program alone, without its arguments. Only the last part of the path is looked up,
// so /sbin/reboot and reboot both match, and a shell matches whatever it is asked to run. Callers
// that let a harmless form through, such as "ip route", test for it themselves.
bool CommandRunner::changesHost(const QString &program)
{
    static const QStringList programs = {
        QStringLiteral("date"),     QStringLiteral("hwclock"),        QStringLiteral("ifconfig"),
        QStringLiteral("route"),    QStringLiteral("ip"),             QStringLiteral("killall"),
        QStringLiteral("reboot"),   QStringLiteral("mount"),          QStringLiteral("umount"),
        QStringLiteral("wpa_supplicant"), QStringLiteral("udhcpc"),   QStringLiteral("insmod"),
        QStringLiteral("poweroff"), QStringLiteral("ln"),             QStringLiteral("tar"),
        QStringLiteral("sh"),       QStringLiteral("bash"),
    };
    // The network init script restarts the interfaces; its plain name is too common to match on.
    if (program == QLatin1String("/etc/rc.d/init.d/networking"))
        return true;
    const QString name = QFileInfo(program).fileName();
    // The upgrade package's scripts and programs live under the app dir's update folder.
    if (program.contains(QLatin1String("/update/")) || name.endsWith(QLatin1String(".sh")))
        return true;
    return programs.contains(name);
}

CommandRunner::Result ProcessCommandRunner::run(const QString &program, const QStringList &args, int timeoutMs)
{
    // Recorded before the start, so a program that cannot be started is in the journal too.
    SeamJournal::record(journalText(program, args, false));
    QProcess p;
    return runProcess(p, program, args, timeoutMs);
}

// Serves runners that only supply run(): the output is gathered in memory first and then written
// to the file. The file is opened before the run, so a path that cannot be written runs nothing.
CommandRunner::Result CommandRunner::runRedirected(const QString &program, const QStringList &args,
                                                  const Redirect &redirect, int timeoutMs)
{
    QFile out(redirect.outputFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Result();
    Result r = run(program, args, timeoutMs);
    // A short write or a failed flush, as on a full disk, turns even a successful run into exit
    // code -1.
    if (out.write(r.output) != r.output.size() || !out.flush())
        r.exitCode = -1;
    r.output.clear();
    return r;
}

// Cuts only after the program has ended, so the whole output is in memory for a while. With a
// limit of 4, ten bytes become the first four, with outputCut set and exit code -1; exactly four
// bytes pass unchanged.
CommandRunner::Result CommandRunner::runBounded(const QString &program, const QStringList &args, qint64 outputLimit,
                                                int timeoutMs)
{
    Result r = run(program, args, timeoutMs);
    r.errorOutput.clear();
    if (r.output.size() > outputLimit) {
        r.output.truncate(qMax<qint64>(outputLimit, 0));
        r.outputCut = true;
        r.exitCode = -1;
    }
    return r;
}

// Reads while the program runs and stops it as soon as it prints too much, so a program that
// prints without end neither fills the memory nor has to reach the time limit.
CommandRunner::Result ProcessCommandRunner::runBounded(const QString &program, const QStringList &args,
                                                       qint64 outputLimit, int timeoutMs)
{
    SeamJournal::record(journalText(program, args, false));
    Result r;
    QProcess p;
    // Thrown away, so error output takes no room beside the output limit; the base version leaves
    // errorOutput empty as well.
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted())
        return r;
    r.started = true;
    p.closeWriteChannel();
    // One deadline for the whole run: a program that keeps printing does not gain time with each
    // block. A negative limit means none.
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                  : QDeadlineTimer(timeoutMs);
    bool ended = false;
    for (;;) {
        // Each wait takes in what the pipe holds; the program waits for the pipe to be read before it writes more.
        r.output += p.readAllStandardOutput();
        // With a limit of 10 and blocks of 6 and 7 bytes, the second makes 13: ten are kept and
        // the loop ends. Output of exactly the limit goes on.
        if (r.output.size() > outputLimit) {
            r.output.truncate(qMax<qint64>(outputLimit, 0));
            r.outputCut = true;
            break;
        }
        // Tested after the read, so once the end has been seen one more turn collects the last
        // output before the loop is left.
        if (ended || deadline.hasExpired())
            break;
        const int wait = deadline.isForever() ? -1 : int(qMax<qint64>(deadline.remainingTime(), 0));
        if (!p.waitForReadyRead(wait)) {
            // No more output: the program ended (what it printed last is read above), closed its output, or the
            // time ran out.
            if (p.state() != QProcess::NotRunning)
                p.waitForFinished(wait);
            ended = p.state() == QProcess::NotRunning;
            if (!ended)
                break;
        }
    }
    // Still running means the output limit or the time ended the loop. The program is killed, and
    // the exit code stays as Result set it.
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// The program writes straight into the file, so long output does not pass through memory and the
// result's output stays empty; error output is still returned.
CommandRunner::Result ProcessCommandRunner::runRedirected(const QString &program, const QStringList &args,
                                                          const Redirect &redirect, int timeoutMs)
{
    QString text = journalText(program, args, false) + QStringLiteral(" > ") + redirect.outputFile;
    // Gives the journal a line in shell order: the variables, the command, then the file.
    if (!redirect.environment.isEmpty())
        text = redirect.environment.join(QLatin1Char(' ')) + QLatin1Char(' ') + text;
    SeamJournal::record(text);
    Result r;
    // The file is made before the program starts, as a shell's redirect makes it; a file that cannot be made
    // runs nothing.
    {
        // The inner block closes this handle before QProcess opens the same file for the program.
        QFile out(redirect.outputFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return r;
    }
    QProcess p;
    // Starts from this process's environment, because a set of only the given variables would
    // leave the program without PATH and the rest.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &v : redirect.environment) {
        const qsizetype eq = v.indexOf(QLatin1Char('='));
        // Split at the first equals sign: A=b=c sets A to b=c, and A= sets it empty. Entries
        // without a sign or without a name are passed over.
        if (eq > 0)
            env.insert(v.left(eq), v.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(redirect.outputFile, QIODevice::Truncate);
    return runProcess(p, program, args, timeoutMs);
}

bool ProcessCommandRunner::startDetached(const QString &program, const QStringList &args)
{
    SeamJournal::record(journalText(program, args, true));
    // True only says that the program started; its output and exit code cannot be had later.
    return QProcess::startDetached(program, args);
}

// The returned object exists even when the start failed, so ask wasStarted(). Dropping the last
// reference kills a program that still runs.
std::shared_ptr<StartedProcess> ProcessCommandRunner::start(const QString &program, const QStringList &args)
{
    SeamJournal::record(journalText(program, args, false, true));
    return std::make_shared<QProcessStarted>(program, args);
}

CommandRunner::Result HostCommandRunner::run(const QString &program, const QStringList &args, int timeoutMs)
{
    // "ip route" only reads; every other "ip" call changes the host.
    const bool readOnlyIp = QFileInfo(program).fileName() == QLatin1String("ip") && args.size() == 1
                            && args.first() == QLatin1String("route");
    if ((!changesHost(program) && !writesPartition(program, args)) || readOnlyIp)
        return ProcessCommandRunner::run(program, args, timeoutMs);
    SeamJournal::record(journalText(program, args, false));
    qCDebug(lcPlatform, "host: not running %s", qPrintable(journalText(program, args, false).mid(4)));
    // Success without output, so callers take the path they would take after a working command.
    Result r;
    r.started = true;
    r.exitCode = 0;
    return r;
}

// The base version goes through the virtual run(), which decides again. So "ip route", which
// changesHost() reports, still runs there and its output does reach the file.
CommandRunner::Result HostCommandRunner::runRedirected(const QString &program, const QStringList &args,
                                                       const Redirect &redirect, int timeoutMs)
{
    if (!changesHost(program))
        return ProcessCommandRunner::runRedirected(program, args, redirect, timeoutMs);
    // Answered as run() answers it, without running: the output file stays empty.
    return CommandRunner::runRedirected(program, args, redirect, timeoutMs);
}

CommandRunner::Result HostCommandRunner::runBounded(const QString &program, const QStringList &args,
                                                    qint64 outputLimit, int timeoutMs)
{
    // cp and mv are not in the changesHost() list, so their target has to be tested separately.
    if (!changesHost(program) && !writesPartition(program, args))
        return ProcessCommandRunner::runBounded(program, args, outputLimit, timeoutMs);
    // Answered as run() answers it, without running.
    return CommandRunner::runBounded(program, args, outputLimit, timeoutMs);
}

bool HostCommandRunner::startDetached(const QString &program, const QStringList &args)
{
    if (!changesHost(program))
        return ProcessCommandRunner::startDetached(program, args);
    SeamJournal::record(journalText(program, args, true));
    qCDebug(lcPlatform, "host: not starting %s", qPrintable(journalText(program, args, true).mid(4)));
    // Reports a start, so the caller carries on as if the program were running.
    return true;
}

// Recognises the one form of tar that start() runs on the host: a new archive below the app dir or
// the sys root. The options must be one dashed group with c, without x, and with f last, because
// the next argument is then the archive name. So -czf passes, while -xf, --create and -cfz do not.
bool HostCommandRunner::createsArchiveInsideRoots(const QString &program, const QStringList &args)
{
    if (QFileInfo(program).fileName() != QLatin1String("tar") || args.size() < 2)
        return false;
    const QString &options = args.first();
    if (!options.startsWith(QLatin1Char('-')) || options.startsWith(QLatin1String("--"))
        || !options.contains(QLatin1Char('c')) || !options.endsWith(QLatin1Char('f'))
        || options.contains(QLatin1Char('x')))
        return false;
    // An option among the inputs could make tar run something (a checkpoint action, say).
    for (int i = 2; i < args.size(); ++i) {
        if (args.at(i).startsWith(QLatin1Char('-')))
            return false;
    }
    // Cleaned before the comparison, so a path that climbs out of a root through ".." is judged by
    // where it ends up. A relative name counts from the current folder.
    const QString archive = QDir::cleanPath(QFileInfo(args.at(1)).absoluteFilePath());
    return isInside(archive, Paths::appDir()) || isInside(archive, Paths::sysRoot());
}

// Only cp and mv are looked at, with the last argument taken as the target. A target of
// /mnt/mmcblk1p1 or /mnt/mmcblk1p1/a counts, while /mnt/mmcblk1p10 does not, because a slash must
// follow the mount point.
bool HostCommandRunner::writesPartition(const QString &program, const QStringList &args)
{
    const QString name = QFileInfo(program).fileName();
    if ((name != QLatin1String("cp") && name != QLatin1String("mv")) || args.isEmpty())
        return false;
    const QString target = QDir::cleanPath(QFileInfo(args.last()).absoluteFilePath());
    // The mount points as the system names them and as the sys root holds them.
    for (const char *mountPoint : {"/mnt/mmcblk1p1", "/mnt/mmcblk1p2"}) {
        for (const QString &root : {QString::fromLatin1(mountPoint),
                                    QDir::cleanPath(Paths::resolve(QLatin1String(mountPoint)))}) {
            if (target == root || target.startsWith(root + QLatin1Char('/')))
                return true;
        }
    }
    return false;
}

std::shared_ptr<StartedProcess> HostCommandRunner::start(const QString &program, const QStringList &args)
{
    // The archive exception holds for start() alone; run() and the other calls answer every tar
    // without running it.
    if ((!changesHost(program) && !writesPartition(program, args)) || createsArchiveInsideRoots(program, args))
        return ProcessCommandRunner::start(program, args);
    SeamJournal::record(journalText(program, args, false, true));
    qCDebug(lcPlatform, "host: not starting %s", qPrintable(journalText(program, args, false).mid(4)));
    // Answered as run() answers it: a program that ended at once, successfully.
    auto process = std::make_shared<ScriptedProcess>();
    process->finish(0);
    return process;
}

std::shared_ptr<ScriptedProcess> ScriptedProcess::refused()
{
    // The fields are set without the lock because no other thread can know the new object yet.
    auto process = std::make_shared<ScriptedProcess>();
    process->m_started = false;
    process->m_running = false;
    return process;
}

bool ScriptedProcess::wasStarted() const
{
    // One lock guards the whole scripted state, so one thread can script the process while another
    // uses it.
    QMutexLocker l(&m_lock);
    return m_started;
}

bool ScriptedProcess::isRunning()
{
    QMutexLocker l(&m_lock);
    return m_running;
}

int ScriptedProcess::exitCode()
{
    QMutexLocker l(&m_lock);
    // While running the answer is -1, the same as from a real process.
    return m_running ? -1 : m_exitCode;
}

QByteArray ScriptedProcess::readOutput()
{
    QMutexLocker l(&m_lock);
    // Taken and emptied in one step under the lock, so output added from another thread is neither
    // lost nor returned twice.
    return std::exchange(m_output, QByteArray());
}

void ScriptedProcess::stop()
{
    QMutexLocker l(&m_lock);
    // Whichever of stop() and finish() comes first decides: a stop after the end keeps the exit
    // code and does not mark the process as stopped.
    if (!m_running)
        return;
    m_running = false;
    m_stopped = true;
    m_exitCode = -1;
}

void ScriptedProcess::addOutput(const QByteArray &output)
{
    QMutexLocker l(&m_lock);
    // Not tied to m_running, so output can still be added, and read, after the end.
    m_output += output;
}

void ScriptedProcess::finish(int exitCode)
{
    QMutexLocker l(&m_lock);
    // After stop() this does nothing, so the -1 set there stays.
    if (!m_running)
        return;
    m_running = false;
    m_exitCode = exitCode;
}

bool ScriptedProcess::wasStopped() const
{
    QMutexLocker l(&m_lock);
    // True only when stop() ended a process that was still running.
    return m_stopped;
}
