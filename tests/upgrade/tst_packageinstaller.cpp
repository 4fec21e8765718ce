// The package installation without any screen: started on its own thread, it reports the bar, the notice, the
// database reopen and its end by signals, in the order the screen shows them.

#include "TestEnv.h"

#include "upgrade/PackageInstaller.h"
#include "upgrade/UpgradePackage.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

class TestPackageInstaller : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void refusedPackage_data()
    {
        QTest::addColumn<QByteArray>("package"); // null: no package at all
        QTest::newRow("no package") << QByteArray();
        QTest::newRow("unsigned package") << QByteArray("not a signed package");
    }
    // A package that is missing or refused ends as a failed check: the bar's steps, the notice, the recovery (the
    // package removed, the database asked back) and the end, all from the installer's own thread.
    void refusedPackage()
    {
        QFETCH(QByteArray, package);
        if (!package.isNull())
            env->writeFile(QStringLiteral("update.tar"), package);

        PackageInstaller installer;
        QStringList seen;
        QSet<QThread *> threads;
        const auto note = [&](const QString &what) {
            seen << what;
            threads << QThread::currentThread();
        };
        connect(&installer, &PackageInstaller::barShown, this, [&] { note(QStringLiteral("shown")); }, Qt::DirectConnection);
        connect(&installer, &PackageInstaller::progressStarted, this,
                [&](int s, const QString &c) { note(QStringLiteral("start %1 %2").arg(s).arg(c)); }, Qt::DirectConnection);
        connect(&installer, &PackageInstaller::progressStopped, this,
                [&](const QString &t) { note(QStringLiteral("stop ") + t); }, Qt::DirectConnection);
        connect(&installer, &PackageInstaller::barHalfway, this, [&] { note(QStringLiteral("half")); }, Qt::DirectConnection);
        connect(&installer, &PackageInstaller::barFull, this, [&] { note(QStringLiteral("full")); }, Qt::DirectConnection);
        connect(&installer, &PackageInstaller::notice, this,
                [&](const QString &t) { note(QStringLiteral("notice ") + t); }, Qt::DirectConnection);
        connect(&installer, &PackageInstaller::databaseReopenAsked, this, [&] { note(QStringLiteral("reopen")); },
                Qt::DirectConnection);
        QSignalSpy finished(&installer, &PackageInstaller::finished);

        QVERIFY(installer.start());
        QVERIFY(!installer.start()); // one installation at a time
        QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 120000));
        QCOMPARE(finished.first().first().toInt(), 0);

        QCOMPARE(seen, (QStringList{"shown", "start 77 檢查壓縮文件", "half", "full", "stop 檢查壓縮文件完成",
                                    "stop 檢查未通過，壓縮文件錯誤！", "notice 檢查未通過，壓縮文件錯誤！", "reopen"}));
        QCOMPARE(threads.size(), 1);
        QVERIFY(!threads.contains(QThread::currentThread()));
        QVERIFY(!QFile::exists(UpgradePackage::packageFile()));
        // Nothing of a refused package was run, and nothing rebooted.
        for (const auto &c : env->commands().calls())
            QVERIFY2(c.program != QLatin1String("sh") && c.program != QLatin1String("reboot"), qPrintable(c.text()));
        // Its waits were the clock's, not real time.
        QVERIFY(env->clock().monotonicMs() >= 4000);
    }
};

VETPCR_TEST_MAIN(TestPackageInstaller)
#include "tst_packageinstaller.moc"
