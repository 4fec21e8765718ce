/*
 * Stands in for real programs: each call is written to the journal and kept in a list, and its
 * result comes from answers set beforehand. run() gives the answer back directly, while start()
 * hands out a scripted process that the test ends later, or that has ended already when so
 * configured. One lock guards the script and the records; the test's action is called outside it.
 */
#include "RecordingCommandRunner.h"

#include "platform/SeamJournal.h"

#include <QMutexLocker>

QString RecordingCommandRunner::Call::text() const
{
    return args.isEmpty() ? program : program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
}

CommandRunner::Result RecordingCommandRunner::run(const QString &program, const QStringList &args, int)
{
    SeamJournal::record(journalText(program, args, false));
    // Comes before the lock and the record, so the action may use this runner: an answer it sets
    // applies to this very call, while calls() does not show the call yet.
    called({program, args, false});
    QMutexLocker l(&m_recordLock);
    m_calls.append({program, args, false});
    return answerFor(program, args);
}

void RecordingCommandRunner::onCall(std::function<void(const Call &)> action)
{
    QMutexLocker l(&m_recordLock);
    m_onCall = std::move(action);
}

void RecordingCommandRunner::called(const Call &call)
{
    std::function<void(const Call &)> action;
    {
        QMutexLocker l(&m_recordLock);
        action = m_onCall;
    }
    if (action)
        action(call);
}

CommandRunner::Result RecordingCommandRunner::answerFor(const QString &program, const QStringList &args) const
{
    Result r;
    r.started = true;
    r.exitCode = 0;
    const QString withFirst = args.isEmpty() ? program : program + QLatin1Char(' ') + args.first();
    // The longer key wins whatever the order of setting: with answers for "ip" and "ip addr", the
    // call "ip addr show" gets the second and "ip link" the first. Later arguments play no part.
    for (const QString &key : {withFirst, program}) {
        for (const Answer &a : m_answers) {
            if (a.key == key) {
                r.output = a.output;
                r.exitCode = a.exitCode;
                return r;
            }
        }
    }
    return r;
}

bool RecordingCommandRunner::startDetached(const QString &program, const QStringList &args)
{
    SeamJournal::record(journalText(program, args, true));
    // Neither the test's action nor the refusals are consulted for a detached call.
    QMutexLocker l(&m_recordLock);
    m_calls.append({program, args, true});
    return true;
}

std::shared_ptr<StartedProcess> RecordingCommandRunner::start(const QString &program, const QStringList &args)
{
    SeamJournal::record(journalText(program, args, false, true));
    called({program, args, false, true});
    QMutexLocker l(&m_recordLock);
    m_calls.append({program, args, false, true});
    // Numbers run 90000, 90001 and so on by position in the list, where a refused process takes a
    // place too.
    auto process = m_refused.contains(program) ? ScriptedProcess::refused()
                                               : std::make_shared<ScriptedProcess>(90000 + m_started.size());
    if (m_endStartsAtOnce && process->wasStarted()) {
        const Result answer = answerFor(program, args);
        // Output goes in before the end, so a process seen as finished already has it.
        process->addOutput(answer.output);
        process->finish(answer.exitCode);
    }
    m_started.append(process);
    return process;
}

void RecordingCommandRunner::endStartsAtOnce(bool on)
{
    QMutexLocker l(&m_recordLock);
    m_endStartsAtOnce = on;
}

void RecordingCommandRunner::refuseStart(const QString &program)
{
    QMutexLocker l(&m_recordLock);
    m_refused << program;
}

int RecordingCommandRunner::startedCount() const
{
    QMutexLocker l(&m_recordLock);
    return int(m_started.size());
}

void RecordingCommandRunner::finishStarted(int index, int exitCode, const QByteArray &output)
{
    // A copy of the list shares its processes, so they can be ended here without holding the lock.
    const QList<std::shared_ptr<ScriptedProcess>> started = startedProcesses();
    if (index < 0 || index >= started.size() || !started.at(index)->isRunning())
        return;
    started.at(index)->addOutput(output);
    started.at(index)->finish(exitCode);
}

QList<std::shared_ptr<ScriptedProcess>> RecordingCommandRunner::startedProcesses() const
{
    QMutexLocker l(&m_recordLock);
    return m_started;
}

void RecordingCommandRunner::setOutput(const QString &programOrPrefix, const QByteArray &output, int exitCode)
{
    QMutexLocker l(&m_recordLock);
    // Put in front because the search takes the first match: a newer answer for the same key
    // replaces the older one.
    m_answers.prepend({programOrPrefix, output, exitCode});
}

QList<RecordingCommandRunner::Call> RecordingCommandRunner::calls() const
{
    QMutexLocker l(&m_recordLock);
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
    QMutexLocker l(&m_recordLock);
    // Answers, refusals, the action and the ending mode stay in force; indexes for finishStarted()
    // begin at 0 again.
    m_calls.clear();
    m_started.clear();
}
