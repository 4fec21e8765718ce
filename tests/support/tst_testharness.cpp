#include "TestEnv.h"
#include "TmpfsChild.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <cstdlib>

namespace {
// What the environment held before the application object was made.
QString g_appDirAtStart;
QString g_sysRootAtStart;

bool isFreshTemporaryFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable() && path.startsWith(QDir::tempPath() + QLatin1Char('/'));
}
} // namespace

class TestTestHarness : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object exists.
    static void initMain()
    {
        g_appDirAtStart = qEnvironmentVariable("VETPCR_APP_DIR");
        g_sysRootAtStart = qEnvironmentVariable("VETPCR_SYS_ROOT");
    }

private Q_SLOTS:
    // The executable's own folders are in place before the application object, and the path seam uses them
    // whenever no TestEnv is alive, before one and after it.
    void ownRootsBeforeTheApplication()
    {
        QVERIFY2(isFreshTemporaryFolder(g_appDirAtStart), qPrintable(g_appDirAtStart));
        QVERIFY2(isFreshTemporaryFolder(g_sysRootAtStart), qPrintable(g_sysRootAtStart));
        QVERIFY(g_appDirAtStart != g_sysRootAtStart);
        QCOMPARE(Paths::appDir(), g_appDirAtStart);
        QCOMPARE(Paths::resolve(QStringLiteral("/app/config/SystemConfig.ini")),
                 g_appDirAtStart + QStringLiteral("/config/SystemConfig.ini"));
        QCOMPARE(Paths::resolve(QStringLiteral("/dev/lp0")), g_sysRootAtStart + QStringLiteral("/dev/lp0"));
        {
            TestEnv env;
            QCOMPARE(Paths::appDir(), env.appDir());
            QCOMPARE(Paths::sysRoot(), env.sysRoot());
        }
        QCOMPARE(Paths::appDir(), g_appDirAtStart);
        QCOMPARE(Paths::sysRoot(), g_sysRootAtStart);
    }

    // A box that no test answers fails its test at once, naming the box's text; the other cases go on, and a box
    // that is answered passes. The child gets folders of its own, not its parent's.
    void unexpectedBoxesFailTheirTestAtOnce()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(HARNESS_CHILD), QStringList());
        QVERIFY2(child.waitForFinished(60000), "a box without an answerer blocked the test");
        const QString output = QString::fromUtf8(child.readAll());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 2, qPrintable(output));   // the number of failed cases

        const QRegularExpression failed(
            QStringLiteral("FAIL!  : HarnessChild::(\\w+)\\(\\) a box opened that no answerer was installed for: \"([^\"]*)\""));
        QStringList failures;
        for (auto it = failed.globalMatch(output); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            failures << m.captured(1) + QLatin1Char(' ') + m.captured(2);
        }
        QCOMPARE(failures, (QStringList{QStringLiteral("unexpectedMessageBox Delete sample 7? 刪除樣本？"),
                                        QStringLiteral("unexpectedPrompt Upgrade to 2.0? 升級到 2.0？")}));
        QVERIFY2(output.contains(QStringLiteral("PASS   : HarnessChild::answeredBox()")), qPrintable(output));

        const QRegularExpressionMatch appDir = QRegularExpression(QStringLiteral("app dir: (\\S+)")).match(output);
        QVERIFY2(appDir.hasMatch(), qPrintable(output));
        QVERIFY(appDir.captured(1).startsWith(QDir::tempPath() + QLatin1Char('/')));
        QVERIFY(appDir.captured(1) != g_appDirAtStart);
    }

    // A test function run again on a tmpfs of its own passes only when its child passes: a child that fails, aborts
    // or crashes is a failure of the test, never a skip. Only a tmpfs that cannot be had skips, which the passing
    // child shows first.
    void tmpfsChildEnds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("passes") << "pass";
        QTest::newRow("fails") << "fail";
        QTest::newRow("aborts") << "abort";
        QTest::newRow("crashes") << "crash";
    }
    void tmpfsChildEnds()
    {
        QFETCH(QString, end);
        if (!TmpfsChild::folder().isEmpty()) {
            QVERIFY(QFileInfo(TmpfsChild::folder()).isDir());
            if (end == QLatin1String("fail"))
                QFAIL("the child fails");
            if (end == QLatin1String("abort"))
                std::abort();
            if (end == QLatin1String("crash")) {
                // A crash made on purpose: the signal's own action, so that no crash handler (a sanitizer's among
                // them) reports it as a fault of the program.
                std::signal(SIGSEGV, SIG_DFL);
                std::raise(SIGSEGV);
            }
            return;
        }
        const auto runChild = [](const QByteArray &tag) {
            return TmpfsChild::run(QStringLiteral("tmpfsChildEnds:") + QString::fromLatin1(tag), QStringLiteral("64k"),
                                   "TestTestHarness::tmpfsChildEnds(" + tag + ')');
        };
        const TmpfsChild::Result passing = runChild("passes");
        if (!passing.mounted)
            QSKIP(qPrintable(QStringLiteral("no tmpfs in a user and mount namespace here (unshare -rm): ")
                             + QString::fromLocal8Bit(passing.output.left(200))));
        QVERIFY2(passing.passed, passing.output.constData());
        if (end == QLatin1String("pass"))
            return;
        const TmpfsChild::Result child = runChild(QTest::currentDataTag());
        QVERIFY2(child.mounted, child.output.constData());
        QVERIFY2(!child.passed, child.output.constData());
    }
};

VETPCR_TEST_MAIN(TestTestHarness)
#include "tst_testharness.moc"
