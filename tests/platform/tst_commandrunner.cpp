#include "TestEnv.h"

#include "platform/CommandRunner.h"
#include "platform/Paths.h"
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
        QVERIFY(process->processId() > 0 && process->wasStarted());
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

    // A bounded run keeps the output up to its bound: a program that prints past it is stopped there and has no exit
    // code, whatever its standard error held; one that stays within it ends as run() ends it, its standard error
    // left out. The host (for a program it does not run) and the recorder cut what run() answers the same way.
    void boundedRunStopsAtItsBound_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("within its bound") << "printf 'a\\nb\\n'; head -c 300000 /dev/zero >&2; exit 3"
                                          << qint64(4) << QByteArray("a\nb\n") << false << 3;
        QTest::newRow("a byte past its bound") << "printf 'a\\nbc'" << qint64(3) << QByteArray("a\nb") << true << -1;
        QTest::newRow("without an end") << "yes line" << qint64(1 << 20) << QByteArray() << true << -1;
        QTest::newRow("closes its output and runs on") << "exec >&-; sleep 0.3; exit 4" << qint64(10) << QByteArray()
                                                       << false << 4;
    }
    void boundedRunStopsAtItsBound()
    {
        QFETCH(QString, script);
        QFETCH(qint64, bound);
        QFETCH(QByteArray, output);
        QFETCH(bool, cut);
        QFETCH(int, exitCode);
        ProcessCommandRunner board;
        const CommandRunner::Result r =
            board.runBounded(QStringLiteral("sh"), {QStringLiteral("-c"), script}, bound, 20000);
        QVERIFY(r.started);
        QCOMPARE(r.outputCut, cut);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(r.errorOutput.isEmpty());
        if (output.isEmpty() && cut) {
            QCOMPARE(r.output.size(), bound);
            QVERIFY(r.output.startsWith("line\nline\n"));
        } else {
            QCOMPARE(r.output, output);
        }
    }
    void boundedRunOfTheHostAndTheRecorder()
    {
        RecordingCommandRunner recorder;
        recorder.setOutput(QStringLiteral("tar"), QByteArray(100, 'n'));
        const CommandRunner::Result recorded = recorder.runBounded(QStringLiteral("tar"), {}, 99);
        QVERIFY(recorded.outputCut && recorded.exitCode == -1 && recorded.output == QByteArray(99, 'n'));
        QCOMPARE(recorder.callTexts(), QStringList{QStringLiteral("tar")});
        HostCommandRunner host;
        const CommandRunner::Result hostTar = host.runBounded(QStringLiteral("tar"), {QStringLiteral("-tf")}, 10);
        QVERIFY(hostTar.started && !hostTar.outputCut && hostTar.exitCode == 0 && hostTar.output.isEmpty());
    }

    void programThatCannotStart()
    {
        ProcessCommandRunner board;
        const auto process = board.start(QStringLiteral("/nonexistent/program"), {});
        QCOMPARE(process->processId(), 0);
        QVERIFY(!process->wasStarted());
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

    // The host runs tar only when it creates an archive inside the app dir or the sys root with nothing that could
    // make it run another program; everything else that changes the host is answered without running.
    void hostArchives_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("runs");
        const QString inSys = QStringLiteral("%SYS%/run/media/udisk11110/Data.tar.gz");
        QTest::newRow("create in sys root") << QStringList{"-zcvf", inSys, "%APP%/Rawdata"} << true;
        QTest::newRow("create in app dir") << QStringList{"-cf", "%APP%/x.tar", "%APP%/debugLog"} << true;
        QTest::newRow("outside the roots") << QStringList{"-zcvf", "/tmp/x.tar.gz", "%APP%/Rawdata"} << false;
        QTest::newRow("climbing out") << QStringList{"-zcvf", "%SYS%/../x.tar.gz", "%APP%/Rawdata"} << false;
        QTest::newRow("extract") << QStringList{"-xf", inSys} << false;
        QTest::newRow("option among inputs")
            << QStringList{"-zcvf", inSys, "--checkpoint-action=exec=sh", "%APP%/Rawdata"} << false;
        QTest::newRow("long option first") << QStringList{"--create", inSys} << false;
    }
    void hostArchives()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, runs);
        TestEnv env;
        args.replaceInStrings(QStringLiteral("%SYS%"), Paths::sysRoot());
        args.replaceInStrings(QStringLiteral("%APP%"), Paths::appDir());
        QCOMPARE(HostCommandRunner::createsArchiveInsideRoots(QStringLiteral("tar"), args), runs);
        QVERIFY(!HostCommandRunner::createsArchiveInsideRoots(QStringLiteral("sh"), args));
        if (runs)
            return;
        // Answered as a success that ran nothing.
        HostCommandRunner host;
        const auto p = host.start(QStringLiteral("tar"), args);
        QVERIFY(p->wasStarted());
        QVERIFY(!p->isRunning());
        QCOMPARE(p->exitCode(), 0);
    }

    // On a host a copy or rename onto a storage partition's mount point is recorded, never run; one beside them
    // runs.
    void hostPartitionWrites_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("boot partition") << "cp" << "%SYS%/mnt/mmcblk1p1/zImage" << true;
        QTest::newRow("root partition, rename") << "mv" << "%SYS%/mnt/mmcblk1p2/app/Ambrel" << true;
        QTest::newRow("mount point itself") << "cp" << "%SYS%/mnt/mmcblk1p2" << true;
        QTest::newRow("climbing in") << "cp" << "%SYS%/mnt/x/../mmcblk1p1/zImage" << true;
        QTest::newRow("a similar name") << "cp" << "%SYS%/mnt/mmcblk1p10/zImage" << false;
        QTest::newRow("app dir") << "cp" << "%APP%/lan/x.qm" << false;
    }
    void hostPartitionWrites()
    {
        QFETCH(QString, program);
        QFETCH(QString, target);
        QFETCH(bool, recorded);
        TestEnv env;
        target.replace(QStringLiteral("%SYS%"), Paths::sysRoot()).replace(QStringLiteral("%APP%"), Paths::appDir());
        QDir().mkpath(QFileInfo(target).absolutePath());
        env.writeFile(QStringLiteral("source"), "image");
        const QStringList args{env.app(QStringLiteral("source")), target};
        QCOMPARE(HostCommandRunner::writesPartition(program, args), recorded);
        QVERIFY(!HostCommandRunner::writesPartition(QStringLiteral("mkdir"), {QStringLiteral("-p"), target}));

        HostCommandRunner host;
        QCOMPARE(host.run(program, args).exitCode, 0);
        const QString written = QFileInfo(target).isDir() ? QDir(target).filePath(QStringLiteral("source")) : target;
        QCOMPARE(QFileInfo::exists(written), !recorded);
        const auto started = host.start(QStringLiteral("cp"), {env.app(QStringLiteral("source")), target});
        QVERIFY(waitForEnd(*started));
        QCOMPARE(started->exitCode(), 0);
    }

    // A recorder that ends its processes at once answers them as run() would.
    void recorderEndsStartsAtOnce()
    {
        RecordingCommandRunner runner;
        runner.endStartsAtOnce(true);
        runner.setOutput(QStringLiteral("cp /a"), "no room", 1);
        const auto failed = runner.start(QStringLiteral("cp"), {QStringLiteral("/a"), QStringLiteral("/b")});
        const auto copied = runner.start(QStringLiteral("cp"), {QStringLiteral("/c"), QStringLiteral("/b")});
        QVERIFY(!failed->isRunning() && !copied->isRunning());
        QCOMPARE(failed->exitCode(), 1);
        QCOMPARE(failed->readOutput(), QByteArray("no room"));
        QCOMPARE(copied->exitCode(), 0);
        runner.refuseStart(QStringLiteral("tar"));
        QVERIFY(!runner.start(QStringLiteral("tar"), {})->wasStarted());
    }

    // A refused program never starts but is recorded; finishStarted ends a running process once.
    void recorderRefusesAndFinishes()
    {
        RecordingCommandRunner runner;
        const auto a = runner.start(QStringLiteral("tar"), {QStringLiteral("-zcvf")});
        runner.finishStarted(0, 2, "out");
        QVERIFY(!a->isRunning());
        QCOMPARE(a->exitCode(), 2);
        QCOMPARE(a->readOutput(), QByteArray("out"));
        runner.finishStarted(0, 0); // ended already: keeps its code
        QCOMPARE(a->exitCode(), 2);

        runner.refuseStart(QStringLiteral("tar"));
        const auto b = runner.start(QStringLiteral("tar"), {});
        QVERIFY(!b->wasStarted() && !b->isRunning());
        QCOMPARE(b->exitCode(), -1);
        QVERIFY(runner.start(QStringLiteral("cp"), {})->wasStarted());
        QCOMPARE(runner.startedCount(), 3);
        QCOMPARE(runner.callTexts(), (QStringList{"tar -zcvf", "tar", "cp"}));
    }
};

VETPCR_TEST_MAIN(TestCommandRunner)
#include "tst_commandrunner.moc"
