#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QMutex>
#include <memory>

// A program started by CommandRunner::start() and left running: its starter polls it, reads what it printed and may
// stop it. Used from the thread that started it. A handle that goes while its program still runs stops the program.
class StartedProcess
{
public:
    virtual ~StartedProcess() = default;

    virtual qint64 processId() const = 0;  // 0 when it never started
    virtual bool wasStarted() const = 0;   // false when the program could not be started at all
    virtual bool isRunning() = 0;          // false once it ended, and when it never started
    // The program's exit code once it ended normally; -1 while it runs, and when it never started, crashed or was
    // stopped.
    virtual int exitCode() = 0;
    // What the program wrote to its standard output and standard error since the last call.
    virtual QByteArray readOutput() = 0;
    // Ends the program and waits for its end; nothing once it ended.
    virtual void stop() = 0;
};

// A process that runs nothing: it runs until finish() or stop() ends it, printing what addOutput() gave it. The
// recording runner hands these to tests; the host answers with one for a program it must not run.
class ScriptedProcess : public StartedProcess
{
public:
    explicit ScriptedProcess(qint64 pid = 0) : m_pid(pid) {}
    // A program that could not be started: it has ended, without an exit code.
    static std::shared_ptr<ScriptedProcess> refused();

    qint64 processId() const override { return m_pid; }
    bool wasStarted() const override;
    bool isRunning() override;
    int exitCode() override;
    QByteArray readOutput() override;
    void stop() override;

    void addOutput(const QByteArray &output);
    void finish(int exitCode);
    bool wasStopped() const;

private:
    mutable QMutex m_lock;
    qint64 m_pid;
    bool m_started = true;
    bool m_running = true;
    bool m_stopped = false;
    int m_exitCode = -1;
    QByteArray m_output;
};

// Runs the system's shell programs with argument lists (never shell text). The board runs them; a host records
// the ones that would change the machine and runs only harmless queries; tests install a recorder with
// scripted answers.
class CommandRunner
{
public:
    struct Result
    {
        int exitCode = -1;       // -1 when the program could not be started or did not finish
        QByteArray output;       // standard output
        QByteArray errorOutput;  // standard error
        bool started = false;
        bool outputCut = false;  // runBounded(): the program printed more than its bound, and was stopped there
    };

    virtual ~CommandRunner() = default;

    // Runs the program and waits for it (at most timeoutMs, -1 for no limit).
    virtual Result run(const QString &program, const QStringList &args, int timeoutMs = 30000) = 0;
    // Starts the program and does not wait for it ("prog &" of a shell script).
    virtual bool startDetached(const QString &program, const QStringList &args) = 0;
    // Starts the program and hands back its process, for a starter that keeps working (and handling events)
    // while the program runs. Never null: a program that could not be started is a process that has ended.
    virtual std::shared_ptr<StartedProcess> start(const QString &program, const QStringList &args) = 0;

    // What a shell line's redirect and variable assignments gave a program: its standard output written into
    // outputFile (created or emptied before the program starts, as "> file" does) and the variables of
    // environment ("NAME=value") added to the process's own.
    struct Redirect
    {
        QString outputFile;
        QStringList environment;
    };
    // Runs the program with its output in the file; the result's output stays empty. The base form runs it
    // through run() and writes what it printed.
    virtual Result runRedirected(const QString &program, const QStringList &args, const Redirect &redirect,
                                 int timeoutMs = 30000);

    // Runs the program as run() does, keeping at most outputLimit bytes of its standard output: a program that prints
    // more is stopped once it passed the bound, and the result says so (outputCut set, the output cut at the bound,
    // exit code -1). Its standard error is not kept. The base form runs it through run() and cuts what it printed.
    virtual Result runBounded(const QString &program, const QStringList &args, qint64 outputLimit,
                              int timeoutMs = 30000);

    // The process-wide runner: the board's or the host's, unless a test installed its own. The runner set is
    // not owned by the seam.
    static CommandRunner *instance();
    static void setInstance(CommandRunner *runner);

    // The programs that a host must never really run, since they change the machine.
    static bool changesHost(const QString &program);

protected:
    // A call as the seam journal records it: "run program arg1 arg2", marked " (detached)" or " (started)".
    static QString journalText(const QString &program, const QStringList &args, bool detached,
                               bool started = false);
};

// Runs every command through QProcess.
class ProcessCommandRunner : public CommandRunner
{
public:
    Result run(const QString &program, const QStringList &args, int timeoutMs = 30000) override;
    Result runRedirected(const QString &program, const QStringList &args, const Redirect &redirect,
                         int timeoutMs = 30000) override;
    // Reads the output as it comes, a pipe's worth at a time, so that no more than the bound and a pipe's worth is
    // ever held; its standard error goes nowhere.
    Result runBounded(const QString &program, const QStringList &args, qint64 outputLimit,
                      int timeoutMs = 30000) override;
    bool startDetached(const QString &program, const QStringList &args) override;
    std::shared_ptr<StartedProcess> start(const QString &program, const QStringList &args) override;
};

// The host's runner: commands that would change the host are recorded and answered with success; the rest run.
class HostCommandRunner : public ProcessCommandRunner
{
public:
    Result run(const QString &program, const QStringList &args, int timeoutMs = 30000) override;
    Result runRedirected(const QString &program, const QStringList &args, const Redirect &redirect,
                         int timeoutMs = 30000) override;
    Result runBounded(const QString &program, const QStringList &args, qint64 outputLimit,
                      int timeoutMs = 30000) override;
    bool startDetached(const QString &program, const QStringList &args) override;
    std::shared_ptr<StartedProcess> start(const QString &program, const QStringList &args) override;

    // "tar -<options with c and f, without x> <archive> <inputs>..." with the archive inside the app dir or the
    // sys root and no option among the inputs: such an archive changes nothing of the host, so that one runs.
    static bool createsArchiveInsideRoots(const QString &program, const QStringList &args);
    // "cp" or "mv" whose target lies under a mount point of the instrument's storage partitions ("/mnt/mmcblk1p1",
    // "/mnt/mmcblk1p2"): on a host nothing is mounted there, so such a copy would only leave files in the sys root
    // that stand for nothing.
    static bool writesPartition(const QString &program, const QStringList &args);
};
