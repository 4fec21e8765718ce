#pragma once

#include "platform/CommandRunner.h"

#include <QList>
#include <QMutex>

#include <functional>

// The tests' runner: records every call, runs nothing, and answers from a script.
class RecordingCommandRunner : public CommandRunner
{
public:
    struct Call
    {
        QString program;
        QStringList args;
        bool detached = false;
        bool started = false; // by start(): the test ends its process
        QString text() const; // "program arg1 arg2", for readable test failures
    };

    Result run(const QString &program, const QStringList &args, int timeoutMs = 30000) override;
    bool startDetached(const QString &program, const QStringList &args) override;
    // Records the call; its process runs until the test finishes or the starter stops it.
    std::shared_ptr<StartedProcess> start(const QString &program, const QStringList &args) override;

    // Every later start() of this program fails to start.
    void refuseStart(const QString &program);
    // The processes of start(), oldest first, refused ones included.
    QList<std::shared_ptr<ScriptedProcess>> startedProcesses() const;
    int startedCount() const;
    // Ends the index-th started process with this exit code, unless it ended already.
    void finishStarted(int index, int exitCode, const QByteArray &output = QByteArray());

    // The answer for every later call of this program (matched by program name, or by "program arg1" first).
    void setOutput(const QString &programOrPrefix, const QByteArray &output, int exitCode = 0);
    // From now on a process of start() has ended as soon as it is handed out, with the exit code and output that
    // run() would answer for the same call (for tests of a flow that starts many programs).
    void endStartsAtOnce(bool on);
    // Called with every later call of run() and start(), in the caller's thread, before it is answered: a test
    // stands in there for what the program would have done to the files (an unpack that wrote part of its tree).
    void onCall(std::function<void(const Call &)> action);
    QList<Call> calls() const;
    QStringList callTexts() const;
    void clear(); // forgets the calls and the started processes

private:
    struct Answer
    {
        QString key;
        QByteArray output;
        int exitCode;
    };
    // The scripted answer of a call, or success with no output; called with the record lock held.
    Result answerFor(const QString &program, const QStringList &args) const;

    void called(const Call &call);

    std::function<void(const Call &)> m_onCall;
    QList<Answer> m_answers;
    bool m_endStartsAtOnce = false;
    QList<Call> m_calls;
    QList<std::shared_ptr<ScriptedProcess>> m_started;
    QStringList m_refused;
    mutable QMutex m_recordLock;
};
