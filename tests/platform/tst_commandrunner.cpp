#include "TestEnv.h"

#include "platform/CommandRunner.h"
#include "platform/SeamJournal.h"

#include <QtTest>

#include <cerrno>
#include <signal.h>

namespace {
// Real programs end on their own time: wait for that, bounded.
bool waitForEnd(StartedProcess &process) { return QTest::qWaitFor([&] { return !process.isRunning(); }, 20000); }

bool processExists(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH; }
} // namespace

// The started-process handle of the command seam: the board's runner with real programs, the host's answer for
// programs it must not run, and the tests' recorder.
class TestCommandRunner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The end, the exit code and both output channels of a real program, each read once.
    void startedProgramReportsItsEnd()
    {
        ProcessCommandRunner board;
        const auto process = board.start(QStringLiteral("sh"),
                                         {QStringLiteral("-c"), QStringLiteral("printf out; printf err >&2; exit 3")});
        QVERIFY(process->processId() > 0);
        QVERIFY(waitForEnd(*process));
        QCOMPARE(process->exitCode(), 3);
        const QByteArray output = process->readOutput();
        QVERIFY2(output.contains("out") && output.contains("err"), output.constData());
        QCOMPARE(process->readOutput(), QByteArray());
        process->stop(); // nothing once it ended
        QCOMPARE(process->exitCode(), 3);
    }

    // The arguments reach the program as they are: no shell reads them.
    void argumentsAreNotShellText()
    {
        ProcessCommandRunner board;
        const QString odd = QStringLiteral("-a b;c $(touch x) 'q' \"d\"\nnext");
        const auto process = board.start(QStringLiteral("printf"), {QStringLiteral("%s"), odd});
        QVERIFY(waitForEnd(*process));
        QCOMPARE(process->exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process->readOutput()), odd);
    }

    // stop() ends a program that would run on, and so does dropping the last handle of one.
    void stopAndDropEndTheProgram()
    {
        ProcessCommandRunner board;
        const auto stopped = board.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(stopped->isRunning());
        QCOMPARE(stopped->exitCode(), -1);
        const qint64 pid = stopped->processId();
        stopped->stop();
        QVERIFY(!stopped->isRunning());
        QCOMPARE(stopped->exitCode(), -1);
        QCOMPARE(stopped->processId(), pid);
        QVERIFY(!processExists(pid));

        auto dropped = board.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        const qint64 droppedPid = dropped->processId();
        QVERIFY(processExists(droppedPid));
        dropped.reset();
        QVERIFY(!processExists(droppedPid));
    }

    void programThatCannotStart()
    {
        ProcessCommandRunner board;
        const auto process = board.start(QStringLiteral("/nonexistent/program"), {});
        QCOMPARE(process->processId(), 0);
        QVERIFY(!process->isRunning());
        QCOMPARE(process->exitCode(), -1);
    }

    // The host answers a program that would change it as run() does (ended, successfully) and starts the rest.
    void hostStartsOnlyHarmlessPrograms()
    {
        SeamJournal::clear();
        SeamJournal::setEnabled(true);
        HostCommandRunner host;
        const auto tar = host.start(QStringLiteral("tar"), {QStringLiteral("-xf"), QStringLiteral("/x.tar")});
        QVERIFY(!tar->isRunning());
        QCOMPARE(tar->exitCode(), 0);
        const auto echo = host.start(QStringLiteral("echo"), {QStringLiteral("hi")});
        QVERIFY(waitForEnd(*echo));
        QCOMPARE(echo->readOutput(), QByteArray("hi\n"));
        SeamJournal::setEnabled(false);
        QCOMPARE(SeamJournal::entries(), (QStringList{QStringLiteral("run tar -xf /x.tar (started)"),
                                                      QStringLiteral("run echo hi (started)")}));
    }

    // The recorder runs nothing: its process runs until the test ends it, or until its starter stops it.
    void recorderKeepsProcessesRunning()
    {
        TestEnv env;
        CommandRunner *runner = CommandRunner::instance();
        const auto first = runner->start(QStringLiteral("cp"), {QStringLiteral("/a b"), QStringLiteral("/c")});
        const auto second = runner->start(QStringLiteral("tar"), {});
        QCOMPARE(env.commands().calls().size(), 2);
        const RecordingCommandRunner::Call call = env.commands().calls().first();
        QVERIFY(call.started && !call.detached);
        QCOMPARE(call.args, (QStringList{QStringLiteral("/a b"), QStringLiteral("/c")}));

        const auto processes = env.commands().startedProcesses();
        QCOMPARE(processes.size(), 2);
        QCOMPARE(processes[0].get(), static_cast<StartedProcess *>(first.get()));
        QVERIFY(first->processId() > 0 && first->processId() != second->processId());
        QVERIFY(first->isRunning());
        processes[0]->addOutput("12%");
        QCOMPARE(first->readOutput(), QByteArray("12%"));
        QCOMPARE(first->exitCode(), -1);
        processes[0]->finish(1);
        QVERIFY(!first->isRunning());
        QCOMPARE(first->exitCode(), 1);
        QVERIFY(!processes[0]->wasStopped());

        second->stop();
        QVERIFY(processes[1]->wasStopped());
        processes[1]->finish(0); // too late: a stopped process stays stopped
        QCOMPARE(second->exitCode(), -1);
    }
};

VETPCR_TEST_MAIN(TestCommandRunner)
#include "tst_commandrunner.moc"
