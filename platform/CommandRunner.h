#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// A program started without waiting for it ("prog &" whose end still matters): the caller polls it while it keeps
// handling events, and may stop it. Polled from the thread that started it.
class StartedProcess
{
public:
    virtual ~StartedProcess() = default;

    // False when the program could not be started at all.
    virtual bool wasStarted() const = 0;
    // True until the program has ended (false at once when it never started).
    virtual bool isRunning() = 0;
    // The exit code once it ended normally; -1 while it runs, and when it crashed, was stopped or never started.
    virtual int exitCode() = 0;
    // Standard output and standard error gathered so far.
    virtual QByteArray output() = 0;
    virtual QByteArray errorOutput() = 0;
    // Ends the program at once and waits for it.
    virtual void stop() = 0;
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
    };

    virtual ~CommandRunner() = default;

    // Runs the program and waits for it (at most timeoutMs, -1 for no limit).
    virtual Result run(const QString &program, const QStringList &args, int timeoutMs = 30000) = 0;
    // Starts the program and does not wait for it ("prog &" of a shell script).
    virtual bool startDetached(const QString &program, const QStringList &args) = 0;
    // Starts the program and hands back its process, which the caller polls and owns; never null.
    virtual std::unique_ptr<StartedProcess> start(const QString &program, const QStringList &args) = 0;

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

    // The process-wide runner: the board's or the host's, unless a test installed its own. The runner set is
    // not owned by the seam.
    static CommandRunner *instance();
    static void setInstance(CommandRunner *runner);

    // The programs that a host must never really run, since they change the machine.
    static bool changesHost(const QString &program);
};

// Runs every command through QProcess.
class ProcessCommandRunner : public CommandRunner
{
public:
    Result run(const QString &program, const QStringList &args, int timeoutMs = 30000) override;
    Result runRedirected(const QString &program, const QStringList &args, const Redirect &redirect,
                         int timeoutMs = 30000) override;
    bool startDetached(const QString &program, const QStringList &args) override;
    std::unique_ptr<StartedProcess> start(const QString &program, const QStringList &args) override;
};

// The host's runner: commands that would change the host are recorded and answered with success; the rest run.
// An archive that tar creates inside the app dir or the sys root changes nothing of the host, so that one runs.
class HostCommandRunner : public ProcessCommandRunner
{
public:
    Result run(const QString &program, const QStringList &args, int timeoutMs = 30000) override;
    Result runRedirected(const QString &program, const QStringList &args, const Redirect &redirect,
                         int timeoutMs = 30000) override;
    bool startDetached(const QString &program, const QStringList &args) override;
    std::unique_ptr<StartedProcess> start(const QString &program, const QStringList &args) override;

    // "tar -<options with c and f, without x> <archive> <inputs>..." with the archive inside the app dir or the
    // sys root and no option among the inputs.
    static bool createsArchiveInsideRoots(const QString &program, const QStringList &args);
};

// The tests' runner: records every call, runs nothing, and answers from a script.
class RecordingCommandRunner : public CommandRunner
{
public:
    struct Call
    {
        QString program;
        QStringList args;
        bool detached = false;
        bool started = false; // through start(): a process the test ends
        QString text() const; // "program arg1 arg2", for readable test failures
    };

    Result run(const QString &program, const QStringList &args, int timeoutMs = 30000) override;
    bool startDetached(const QString &program, const QStringList &args) override;
    // The process keeps running until the test ends it with finishStarted() or its owner stops it.
    std::unique_ptr<StartedProcess> start(const QString &program, const QStringList &args) override;

    // Every later start() of this program fails to start.
    void refuseStart(const QString &program);
    // The processes start() made, oldest first.
    int startedCount() const;
    bool isStartedRunning(int index) const;
    bool wasStopped(int index) const;
    // Ends a started process with the exit code and output (a process already ended is left as it is).
    void finishStarted(int index, int exitCode, const QByteArray &output = QByteArray());

    // The answer for every later call of this program (matched by program name, or by "program arg1" first).
    void setOutput(const QString &programOrPrefix, const QByteArray &output, int exitCode = 0);
    QList<Call> calls() const;
    QStringList callTexts() const;
    void clear();

private:
    struct Answer
    {
        QString key;
        QByteArray output;
        int exitCode;
    };
    struct ProcessState;
    class RecordedProcess;
    QList<Answer> m_answers;
    QList<Call> m_calls;
    QStringList m_refused;
    QList<std::shared_ptr<ProcessState>> m_started;
};
