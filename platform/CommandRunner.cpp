#include "CommandRunner.h"

#include "Paths.h"
#include "SeamJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <atomic>

namespace {
std::atomic<CommandRunner *> g_runner{nullptr};

CommandRunner *defaultRunner()
{
    static ProcessCommandRunner board;
    static HostCommandRunner host;
    if (qEnvironmentVariable("VETPCR_HW") == QLatin1String("sim"))
        return &host;
    return &board;
}

QString journalText(const QString &program, const QStringList &args, bool detached)
{
    QString t = QStringLiteral("run ") + program;
    for (const QString &a : args)
        t += QLatin1Char(' ') + a;
    if (detached)
        t += QStringLiteral(" (detached)");
    return t;
}

QMutex g_recordLock;

// Starts the prepared process and waits for it; a program that outlives the limit is killed.
CommandRunner::Result runProcess(QProcess &p, const QString &program, const QStringList &args, int timeoutMs)
{
    CommandRunner::Result r;
    p.start(program, args);
    if (!p.waitForStarted())
        return r;
    r.started = true;
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished) {
        p.kill();
        p.waitForFinished(1000);
    }
    r.output = p.readAllStandardOutput();
    r.errorOutput = p.readAllStandardError();
    if (finished)
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}
// A started QProcess. The process's state is taken from its file descriptors at every poll, so it is current
// whether or not the caller's thread has handled its events since.
class QProcessStarted : public StartedProcess
{
public:
    QProcessStarted(const QString &program, const QStringList &args)
    {
        m_process.start(program, args);
        m_started = m_process.waitForStarted();
    }
    ~QProcessStarted() override
    {
        if (m_process.state() != QProcess::NotRunning)
            stop();
    }
    bool wasStarted() const override { return m_started; }
    bool isRunning() override
    {
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(0);
        return m_process.state() != QProcess::NotRunning;
    }
    int exitCode() override
    {
        if (!m_started || m_stopped || isRunning())
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QByteArray output() override
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    QByteArray errorOutput() override
    {
        m_error += m_process.readAllStandardError();
        return m_error;
    }
    void stop() override
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_stopped = true;
        m_process.kill();
        m_process.waitForFinished(1000);
    }

private:
    QProcess m_process;
    bool m_started = false;
    bool m_stopped = false;
    QByteArray m_output;
    QByteArray m_error;
};

// What the host answers for a program it must not run: started, and already ended with success.
class AnsweredProcess : public StartedProcess
{
public:
    bool wasStarted() const override { return true; }
    bool isRunning() override { return false; }
    int exitCode() override { return 0; }
    QByteArray output() override { return QByteArray(); }
    QByteArray errorOutput() override { return QByteArray(); }
    void stop() override {}
};

bool isInside(const QString &path, const QString &root)
{
    const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    return r != QLatin1String("/") && path.startsWith(r + QLatin1Char('/'));
}
} // namespace

CommandRunner *CommandRunner::instance()
{
    CommandRunner *r = g_runner.load();
    return r ? r : defaultRunner();
}

void CommandRunner::setInstance(CommandRunner *runner) { g_runner = runner; }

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
    SeamJournal::record(journalText(program, args, false));
    QProcess p;
    return runProcess(p, program, args, timeoutMs);
}

CommandRunner::Result CommandRunner::runRedirected(const QString &program, const QStringList &args,
                                                  const Redirect &redirect, int timeoutMs)
{
    QFile out(redirect.outputFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Result();
    Result r = run(program, args, timeoutMs);
    if (out.write(r.output) != r.output.size() || !out.flush())
        r.exitCode = -1;
    r.output.clear();
    return r;
}

CommandRunner::Result ProcessCommandRunner::runRedirected(const QString &program, const QStringList &args,
                                                          const Redirect &redirect, int timeoutMs)
{
    QString text = journalText(program, args, false) + QStringLiteral(" > ") + redirect.outputFile;
    if (!redirect.environment.isEmpty())
        text = redirect.environment.join(QLatin1Char(' ')) + QLatin1Char(' ') + text;
    SeamJournal::record(text);
    Result r;
    // The file is made before the program starts, as a shell's redirect makes it; a file that cannot be made
    // runs nothing.
    {
        QFile out(redirect.outputFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return r;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &v : redirect.environment) {
        const qsizetype eq = v.indexOf(QLatin1Char('='));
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
    return QProcess::startDetached(program, args);
}

std::unique_ptr<StartedProcess> ProcessCommandRunner::start(const QString &program, const QStringList &args)
{
    SeamJournal::record(journalText(program, args, false) + QStringLiteral(" (started)"));
    return std::make_unique<QProcessStarted>(program, args);
}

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
    const QString archive = QDir::cleanPath(QFileInfo(args.at(1)).absoluteFilePath());
    return isInside(archive, Paths::appDir()) || isInside(archive, Paths::sysRoot());
}

CommandRunner::Result HostCommandRunner::run(const QString &program, const QStringList &args, int timeoutMs)
{
    // "ip route" only reads; every other "ip" call changes the host.
    const bool readOnlyIp = QFileInfo(program).fileName() == QLatin1String("ip") && args.size() == 1
                            && args.first() == QLatin1String("route");
    if (!changesHost(program) || readOnlyIp)
        return ProcessCommandRunner::run(program, args, timeoutMs);
    SeamJournal::record(journalText(program, args, false));
    qDebug("host: not running %s", qPrintable(journalText(program, args, false).mid(4)));
    Result r;
    r.started = true;
    r.exitCode = 0;
    return r;
}

CommandRunner::Result HostCommandRunner::runRedirected(const QString &program, const QStringList &args,
                                                       const Redirect &redirect, int timeoutMs)
{
    if (!changesHost(program))
        return ProcessCommandRunner::runRedirected(program, args, redirect, timeoutMs);
    // Answered as run() answers it, without running: the output file stays empty.
    return CommandRunner::runRedirected(program, args, redirect, timeoutMs);
}

bool HostCommandRunner::startDetached(const QString &program, const QStringList &args)
{
    if (!changesHost(program))
        return ProcessCommandRunner::startDetached(program, args);
    SeamJournal::record(journalText(program, args, true));
    qDebug("host: not starting %s", qPrintable(journalText(program, args, true).mid(4)));
    return true;
}

std::unique_ptr<StartedProcess> HostCommandRunner::start(const QString &program, const QStringList &args)
{
    if (!changesHost(program) || createsArchiveInsideRoots(program, args))
        return ProcessCommandRunner::start(program, args);
    SeamJournal::record(journalText(program, args, false) + QStringLiteral(" (started)"));
    qDebug("host: not starting %s", qPrintable(journalText(program, args, false).mid(4)));
    return std::make_unique<AnsweredProcess>();
}

QString RecordingCommandRunner::Call::text() const
{
    return args.isEmpty() ? program : program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
}

CommandRunner::Result RecordingCommandRunner::run(const QString &program, const QStringList &args, int)
{
    SeamJournal::record(journalText(program, args, false));
    QMutexLocker l(&g_recordLock);
    m_calls.append({program, args, false});
    Result r;
    r.started = true;
    r.exitCode = 0;
    const QString withFirst = args.isEmpty() ? program : program + QLatin1Char(' ') + args.first();
    for (const Answer &a : m_answers) {
        if (a.key == withFirst) {
            r.output = a.output;
            r.exitCode = a.exitCode;
            return r;
        }
    }
    for (const Answer &a : m_answers) {
        if (a.key == program) {
            r.output = a.output;
            r.exitCode = a.exitCode;
            return r;
        }
    }
    return r;
}

bool RecordingCommandRunner::startDetached(const QString &program, const QStringList &args)
{
    SeamJournal::record(journalText(program, args, true));
    QMutexLocker l(&g_recordLock);
    m_calls.append({program, args, true});
    return true;
}

// Shared by the runner and the handle, so that either may outlive the other.
struct RecordingCommandRunner::ProcessState
{
    bool started = true;
    bool running = true;
    bool stopped = false;
    int exitCode = -1;
    QByteArray output;
};

class RecordingCommandRunner::RecordedProcess : public StartedProcess
{
public:
    explicit RecordedProcess(std::shared_ptr<ProcessState> state) : m_state(std::move(state)) {}
    bool wasStarted() const override
    {
        QMutexLocker l(&g_recordLock);
        return m_state->started;
    }
    bool isRunning() override
    {
        QMutexLocker l(&g_recordLock);
        return m_state->running;
    }
    int exitCode() override
    {
        QMutexLocker l(&g_recordLock);
        return m_state->running || m_state->stopped ? -1 : m_state->exitCode;
    }
    QByteArray output() override
    {
        QMutexLocker l(&g_recordLock);
        return m_state->output;
    }
    QByteArray errorOutput() override { return QByteArray(); }
    void stop() override
    {
        QMutexLocker l(&g_recordLock);
        if (!m_state->running)
            return;
        m_state->running = false;
        m_state->stopped = true;
    }

private:
    std::shared_ptr<ProcessState> m_state;
};

std::unique_ptr<StartedProcess> RecordingCommandRunner::start(const QString &program, const QStringList &args)
{
    SeamJournal::record(journalText(program, args, false) + QStringLiteral(" (started)"));
    QMutexLocker l(&g_recordLock);
    Call call{program, args, false};
    call.started = true;
    m_calls.append(call);
    auto state = std::make_shared<ProcessState>();
    if (m_refused.contains(program)) {
        state->started = false;
        state->running = false;
    }
    m_started.append(state);
    return std::make_unique<RecordedProcess>(state);
}

void RecordingCommandRunner::refuseStart(const QString &program)
{
    QMutexLocker l(&g_recordLock);
    m_refused << program;
}

int RecordingCommandRunner::startedCount() const
{
    QMutexLocker l(&g_recordLock);
    return int(m_started.size());
}

bool RecordingCommandRunner::isStartedRunning(int index) const
{
    QMutexLocker l(&g_recordLock);
    return index >= 0 && index < m_started.size() && m_started.at(index)->running;
}

bool RecordingCommandRunner::wasStopped(int index) const
{
    QMutexLocker l(&g_recordLock);
    return index >= 0 && index < m_started.size() && m_started.at(index)->stopped;
}

void RecordingCommandRunner::finishStarted(int index, int exitCode, const QByteArray &output)
{
    QMutexLocker l(&g_recordLock);
    if (index < 0 || index >= m_started.size() || !m_started.at(index)->running)
        return;
    ProcessState &state = *m_started.at(index);
    state.running = false;
    state.exitCode = exitCode;
    state.output = output;
}

void RecordingCommandRunner::setOutput(const QString &programOrPrefix, const QByteArray &output, int exitCode)
{
    QMutexLocker l(&g_recordLock);
    m_answers.prepend({programOrPrefix, output, exitCode});
}

QList<RecordingCommandRunner::Call> RecordingCommandRunner::calls() const
{
    QMutexLocker l(&g_recordLock);
    return m_calls;
}

QStringList RecordingCommandRunner::callTexts() const
{
    QStringList out;
    for (const Call &c : calls())
        out << c.text();
    return out;
}

void RecordingCommandRunner::clear()
{
    QMutexLocker l(&g_recordLock);
    m_calls.clear();
}
