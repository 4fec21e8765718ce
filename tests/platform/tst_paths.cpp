/*
 * These tests drive path mapping, the seam journal, the host command runner and the file
 * operations against a TestEnv that a test makes as a local. Paths turns board paths such as
 * "/app" into folders of that environment, and the file tests then write there, call FileOps and
 * read the result back. The journal is static state, so its test clears it, switches it on for
 * three calls and switches it off before comparing. The medium that fills up and the folder that
 * moves mid-walk are staged through FileSizeLimit and a FileOps hook, both taken away again before
 * the final checks.
 */
#include "FileSizeLimit.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/SeamJournal.h"
#include "platform/Syncer.h"

#include <QtTest>

class TestPaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resolve()
    {
        // Made first, because the expected values below are built from its appDir() and sysRoot().
        TestEnv env;
        QCOMPARE(Paths::resolve(QStringLiteral("/app/config/SystemConfig.ini")),
                 env.appDir() + QStringLiteral("/config/SystemConfig.ini"));
        // The bare folder name maps to appDir() itself, with no trailing slash.
        QCOMPARE(Paths::resolve(QStringLiteral("/app")), env.appDir());
        // "/application" begins with the letters "/app" but is another folder, so a plain prefix
        // test would send it to the wrong root.
        QCOMPARE(Paths::resolve(QStringLiteral("/application")), env.sysRoot() + QStringLiteral("/application"));
        QCOMPARE(Paths::resolve(QStringLiteral("/sys/class/gpio")), env.sysRoot() + QStringLiteral("/sys/class/gpio"));
        QCOMPARE(Paths::app(QStringLiteral("/debugLog")), env.appDir() + QStringLiteral("/debugLog"));
        // With "/" as root the path must come back unchanged; plain joining would give
        // "//dev/lp0".
        Paths::setSysRoot(QStringLiteral("/"));
        QCOMPARE(Paths::sys(QStringLiteral("/dev/lp0")), QStringLiteral("/dev/lp0"));
    }

    void journalOrdersSeams()
    {
        TestEnv env;
        // Entries left by earlier code would otherwise stand in front of the three expected ones.
        SeamJournal::clear();
        SeamJournal::setEnabled(true);
        env.clock().sleepMs(3000);
        Syncer::sync();
        env.commands().startDetached(QStringLiteral("/app/update/sysUpdate"), {});
        // Recording ends before the comparison, so nothing called later can add an entry.
        SeamJournal::setEnabled(false);
        QCOMPARE(SeamJournal::entries(),
                 QStringList({QStringLiteral("sleep 3000"), QStringLiteral("sync"),
                              QStringLiteral("run /app/update/sysUpdate (detached)")}));
        // The stepped clock counts the 3000 ms as slept, and the sync counter confirms the
        // journal's single "sync".
        QCOMPARE(env.clock().sleptMs(), 3000);
        QCOMPARE(Syncer::count(), 1);
    }

    void hostNeverRunsMachineChangingCommands()
    {
        HostCommandRunner host;
        const CommandRunner::Result r = host.run(QStringLiteral("reboot"), {});
        QCOMPARE(r.exitCode, 0); // recorded and answered, not run
        QVERIFY(CommandRunner::changesHost(QStringLiteral("/app/update/sysUpdate")));
        QVERIFY(CommandRunner::changesHost(QStringLiteral("killall")));
        // An init script is recognised by its path here, while killall above is recognised by its
        // bare name.
        QVERIFY(CommandRunner::changesHost(QStringLiteral("/etc/rc.d/init.d/networking")));
        QVERIFY(!CommandRunner::changesHost(QStringLiteral("sha1sum")));
        // The argument holds a space: it must reach echo as one argument and not be split or
        // quoted on the way.
        const CommandRunner::Result echo = host.run(QStringLiteral("echo"), {QStringLiteral("a b")});
        QCOMPARE(echo.output, QByteArray("a b\n"));
    }

    void copyReplacing()
    {
        TestEnv env;
        env.writeFile(QStringLiteral("a"), "new");
        env.writeFile(QStringLiteral("b"), "old");
        QVERIFY(FileOps::copyReplacing(env.app(QStringLiteral("a")), env.app(QStringLiteral("b")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(TestEnv::readFile(env.app(QStringLiteral("b"))), QByteArray("new"));
        // On Unix Qt also reports the current user's own rights as ReadUser and WriteUser. They
        // are masked out so that the comparison sees just the owner, group and other bits.
        QCOMPARE(QFile::permissions(env.app(QStringLiteral("b"))) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A failed copy leaves the target as it was.
        QVERIFY(!FileOps::copyReplacing(env.app(QStringLiteral("missing")), env.app(QStringLiteral("b"))));
        QCOMPARE(TestEnv::readFile(env.app(QStringLiteral("b"))), QByteArray("new"));
        // entryList sorts by name by default, so the order of the two names is fixed.
        QCOMPARE(QDir(env.appDir()).entryList(QDir::Files), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    }

    // A medium that fills up part-way: the write is cut short, the call fails, the old file stays whole and no
    // temporary file is left behind.
    void replacingFailsWhenTheMediumFills()
    {
        TestEnv env;
        const QByteArray big(12 * 1024, 'n');   // less than a file's write buffer
        env.writeFile(QStringLiteral("a"), big);
        env.writeFile(QStringLiteral("b"), "old");
        {
            // The limit is 6144 bytes for a 12288-byte source, so both calls run out half-way. The
            // block ends the limit before the checks below.
            FileSizeLimit limit(big.size() / 2);
            QVERIFY(!FileOps::copyReplacing(env.app(QStringLiteral("a")), env.app(QStringLiteral("b"))));
            QVERIFY(!FileOps::writeReplacing(env.app(QStringLiteral("b")), big, QFileDevice::ReadOwner));
        }
        QCOMPARE(TestEnv::readFile(env.app(QStringLiteral("b"))), QByteArray("old"));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // fail the comparison.
        QCOMPARE(QDir(env.appDir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    }

    // A removal stays inside the tree it was given: when a folder of the tree is moved elsewhere while the walk is in
    // it, the walk stops as it climbs back, so the folder it then stands in is never taken for the tree's own (what
    // lies there stays, under the tree's names too); the rest of the tree goes at the next call.
    void removeTreeStaysInsideTheTree()
    {
        TestEnv env;
        const QString tree = env.app(QStringLiteral("tree"));
        const QString outside = Paths::sys(QStringLiteral("/outside"));
        for (const QString &name : {QStringLiteral("x"), QStringLiteral("y")}) {
            // Makes tree/b/x/f and tree/b/y/f, while outside gets folders x and y as well. A walk
            // that climbed into outside by mistake would therefore find names it expects in b.
            env.writeFile(QStringLiteral("tree/b/%1/f").arg(name), "tree");
            QVERIFY(QDir().mkpath(outside + QLatin1Char('/') + name));
            QFile precious(outside + QLatin1Char('/') + name + QStringLiteral("/precious"));
            QVERIFY(precious.open(QIODevice::WriteOnly) && precious.write("kept") == 4);
        }
        QString moved;
        // The hook acts once: at the first removal of an "f" it moves that file's folder, x or y,
        // to outside/moved while the walk is in it. The moved string records that this happened
        // and blocks a second rename. Returning true lets the step go on.
        TestAccess::setFileOpsHook([&moved, outside](FileOps::Step step, const QString &path) {
            if (moved.isEmpty() && step == FileOps::Step::Remove && path.endsWith(QLatin1String("/f"))) {
                moved = QFileInfo(path).path();
                QDir().rename(moved, outside + QStringLiteral("/moved"));
            }
            return true;
        });
        const bool removed = FileOps::removeTree(tree);
        // Cleared before the second removal; the hook also refers to the local variable moved and
        // must not outlive it.
        TestAccess::setFileOpsHook({});
        QVERIFY(!moved.isEmpty());
        // Either result is accepted, as long as the return value tells truthfully whether the tree
        // is gone.
        QCOMPARE(removed, !QFileInfo::exists(tree));
        for (const char *name : {"/x/precious", "/y/precious"})
            QCOMPARE(TestEnv::readFile(outside + QLatin1String(name)), QByteArray("kept"));
        QVERIFY(FileOps::removeTree(tree));
        QVERIFY(!QFileInfo::exists(tree));
        // The moved folder itself is still there beside x and y: once outside the tree, it is no
        // longer the tree's to delete.
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("moved"), QStringLiteral("x"), QStringLiteral("y")}));
        for (const char *name : {"/x/precious", "/y/precious"})
            QCOMPARE(TestEnv::readFile(outside + QLatin1String(name)), QByteArray("kept"));
    }
};

VETPCR_TEST_MAIN(TestPaths)
#include "tst_paths.moc"
