// The started processes of the command seam: the board's real ones, the host's rule for archives, and the
// recorder's, which run until the test ends them.
#include "TestEnv.h"

#include "platform/CommandRunner.h"
#include "platform/Paths.h"

#include <QElapsedTimer>

namespace {
// Polls as a caller does between event slices, until the process ends (a real program: real time passes).
bool ends(StartedProcess &p)
{
    QElapsedTimer limit;
    limit.start();
    while (p.isRunning() && limit.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !p.isRunning();
}
} // namespace

class TestCommandRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startedOnTheBoard_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("exit 0") << "echo" << QStringList{"hi"} << true << 0 << QByteArray("hi\n");
        QTest::newRow("exit 1") << "false" << QStringList() << true << 1 << QByteArray();
        QTest::newRow("no such program") << "/nonexistent/tar" << QStringList() << false << -1 << QByteArray();
    }
    void startedOnTheBoard()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(bool, started);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        ProcessCommandRunner board;
        std::unique_ptr<StartedProcess> p = board.start(program, args);
        QCOMPARE(p->wasStarted(), started);
        QVERIFY(ends(*p));
        QCOMPARE(p->exitCode(), exitCode);
        QCOMPARE(p->output(), output);
    }

    void stoppedOnTheBoard()
    {
        ProcessCommandRunner board;
        std::unique_ptr<StartedProcess> p = board.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(p->wasStarted());
        QVERIFY(p->isRunning());
        QCOMPARE(p->exitCode(), -1);
        p->stop();
        QVERIFY(!p->isRunning());
        QCOMPARE(p->exitCode(), -1);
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
        std::unique_ptr<StartedProcess> p = host.start(QStringLiteral("tar"), args);
        QVERIFY(p->wasStarted());
        QVERIFY(!p->isRunning());
        QCOMPARE(p->exitCode(), 0);
    }

    // The recorder's process runs until the test ends it or its owner stops it; a refused program never starts.
    void recorded()
    {
        RecordingCommandRunner runner;
        std::unique_ptr<StartedProcess> a = runner.start(QStringLiteral("tar"), {QStringLiteral("-zcvf")});
        std::unique_ptr<StartedProcess> b = runner.start(QStringLiteral("cp"), {});
        QVERIFY(a->isRunning() && b->isRunning());
        QCOMPARE(a->exitCode(), -1);
        runner.finishStarted(0, 2, "out");
        QVERIFY(!a->isRunning());
        QCOMPARE(a->exitCode(), 2);
        QCOMPARE(a->output(), QByteArray("out"));
        b->stop();
        QVERIFY(!runner.isStartedRunning(1));
        QVERIFY(runner.wasStopped(1));
        QCOMPARE(b->exitCode(), -1);
        runner.finishStarted(1, 0);   // ended already: stays stopped
        QCOMPARE(b->exitCode(), -1);

        runner.refuseStart(QStringLiteral("tar"));
        std::unique_ptr<StartedProcess> c = runner.start(QStringLiteral("tar"), {});
        QVERIFY(!c->wasStarted() && !c->isRunning());
        QCOMPARE(runner.startedCount(), 3);
        QCOMPARE(runner.callTexts(), (QStringList{"tar -zcvf", "cp", "tar"}));
        QVERIFY(runner.calls().at(0).started);
        a.reset();
        QVERIFY(!runner.isStartedRunning(0));
    }
};

VETPCR_TEST_MAIN(TestCommandRunner)
#include "tst_commandrunner.moc"
