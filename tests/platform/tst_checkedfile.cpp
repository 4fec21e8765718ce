/*
 * Puts a file, link, FIFO or folder at a name, calls CheckedFile on that name and compares the
 * refusal it reports with the one the row expects. Beside the name stands a victim file that the
 * links lead to; after a write or open its content must be unchanged, which shows that no link was
 * followed. The data rows pair what stands at the name with the expected outcome, and each row
 * works in its own TestEnv.
 */
#include "TestEnv.h"

#include "platform/CheckedFile.h"

#include <QDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The stick's checked writer and lister on a folder standing for the stick: what stands at a name decides whether a
// file is written there, and nothing a name points at is ever written, opened or listed.
class TestCheckedFile : public QObject
{
    Q_OBJECT

    static void make(const QString &kind, const QString &path, const QString &outside)
    {
        // A kind not named here, such as "" or "device", makes nothing, which the rows for a free
        // name and for /dev/null rely on. A failed check returns from this helper only: the test
        // is marked failed, but its body runs on.
        if (kind == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Three bytes: the size 3 and the content "oldnew" expected in openRegular come from
            // here.
            f.write("old");
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(outside, path));
        } else if (kind == QLatin1String("hard link")) {
            // A hard link is a regular file by type, and only its link count of 2 tells it from a
            // file with one name.
            QCOMPARE(::link(QFile::encodeName(outside).constData(), QFile::encodeName(path).constData()), 0);
        } else if (kind == QLatin1String("dangling link")) {
            // The target does not exist. An open that followed the link with O_CREAT would make
            // it, so the tests look for that stray file.
            QVERIFY(QFile::link(outside + QStringLiteral(".new"), path));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        }
    }

private Q_SLOTS:
    void writeNew_data()
    {
        QTest::addColumn<QString>("folder");   // what stands at "sub": "" nothing, "folder", "link"
        QTest::addColumn<QString>("atName");   // what stands at the name: "", "file", "link", "dangling link", "fifo", "folder"
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("refusal");
        const int none = int(CheckedFile::Refusal::None);
        const int notRegular = int(CheckedFile::Refusal::NotRegular);
        // The folder "sub" is missing too, so writeNew has to make it before the file.
        QTest::newRow("new name") << "" << "" << "sub" << none;
        QTest::newRow("regular file replaced") << "folder" << "file" << "sub" << none;
        QTest::newRow("link at the name") << "folder" << "link" << "sub" << notRegular;
        QTest::newRow("dangling link at the name") << "folder" << "dangling link" << "sub" << notRegular;
        QTest::newRow("FIFO at the name") << "folder" << "fifo" << "sub" << notRegular;
        QTest::newRow("folder at the name") << "folder" << "folder" << "sub" << notRegular;
        // Through this link the name is the victim itself, so a write that followed it would
        // replace "victim" with "picture".
        QTest::newRow("folder is a link") << "link" << "" << "sub" << notRegular;
        // From the stick, "sub/.." is the stick again and the next ".." its parent, so the file
        // would land beside the stick.
        QTest::newRow("climbing out") << "" << "" << "sub/../.." << notRegular;
    }
    void writeNew()
    {
        QFETCH(QString, folder);
        QFETCH(QString, atName);
        QFETCH(QString, relative);
        QFETCH(int, refusal);
        TestEnv env;
        const QString stick = env.app(QStringLiteral("stick"));
        const QString outside = env.app(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(stick));
        QVERIFY(QDir().mkpath(outside));
        const QString victim = outside + QStringLiteral("/shot.jpg");
        env.writeFile(QStringLiteral("outside/shot.jpg"), "victim");
        if (folder == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(stick + QStringLiteral("/sub")));
        else if (folder == QLatin1String("link"))
            QVERIFY(QFile::link(outside, stick + QStringLiteral("/sub")));
        const QString name = stick + QStringLiteral("/sub/shot.jpg");
        make(atName, name, victim);

        QCOMPARE(int(CheckedFile::writeNew(stick, relative, QStringLiteral("shot.jpg"), "picture")), refusal);

        QCOMPARE(TestEnv::readFile(victim), QByteArray("victim"));
        // System makes the listing show FIFOs and dangling links, Hidden the dot files, so a stray
        // entry of those kinds fails the comparison too.
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"shot.jpg"});
        if (refusal == int(CheckedFile::Refusal::None))
            QCOMPARE(TestEnv::readFile(name), QByteArray("picture"));
        // isDir follows links, so the link has to be ruled out apart; otherwise the outside folder
        // would be listed here.
        if (QFileInfo(stick + QStringLiteral("/sub")).isDir() && !QFileInfo(stick + QStringLiteral("/sub")).isSymLink()) {
            // Nothing but the name's own entry: no temporary file is left behind.
            const QStringList left = QDir(stick + QStringLiteral("/sub"))
                                         .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
            // A refused row keeps the entry that make put there, so "shot.jpg" is still listed.
            // Only the climbing row, with nothing at the name, expects an empty folder.
            QCOMPARE(left, atName.isEmpty() && refusal != int(CheckedFile::Refusal::None) ? QStringList() : QStringList{"shot.jpg"});
        }
    }

    // A file of the instrument's own folders is opened only where the name holds a plain file of one name, or is
    // free and may be made: nothing is written through a link or into a device, and no open waits on a FIFO.
    void openRegular_data()
    {
        QTest::addColumn<QString>("atName"); // as writeNew's; "device": the name is /dev/null
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QByteArray>("after"); // what the name holds once "new" is written; "-": not a file
        const int none = int(CheckedFile::Refusal::None);
        const int notRegular = int(CheckedFile::Refusal::NotRegular);
        const int append = O_WRONLY | O_APPEND | O_CREAT;
        QTest::newRow("free name, made") << "" << append << none << QByteArray("new");
        QTest::newRow("free name, not made") << "" << int(O_WRONLY | O_APPEND) << int(CheckedFile::Refusal::Missing)
                                             << QByteArray("-");
        QTest::newRow("plain file, appended") << "file" << append << none << QByteArray("oldnew");
        QTest::newRow("plain file, truncated") << "file" << int(O_WRONLY | O_CREAT | O_TRUNC) << none
                                               << QByteArray("new");
        QTest::newRow("plain file, read") << "file" << int(O_RDONLY) << none << QByteArray("old");
        QTest::newRow("link") << "link" << append << notRegular << QByteArray("-");
        QTest::newRow("link, read") << "link" << int(O_RDONLY) << notRegular << QByteArray("-");
        QTest::newRow("dangling link") << "dangling link" << append << notRegular << QByteArray("-");
        // Reading the name gives "victim" because both names share one file; an append would have
        // changed both.
        QTest::newRow("second name of a file") << "hard link" << append << notRegular << QByteArray("victim");
        QTest::newRow("FIFO without a reader") << "fifo" << append << notRegular << QByteArray("-");
        // A plain blocking open for reading would wait here for a writer and hang the test.
        QTest::newRow("FIFO, read") << "fifo" << int(O_RDONLY) << notRegular << QByteArray("-");
        QTest::newRow("folder") << "folder" << append << notRegular << QByteArray("-");
        QTest::newRow("device") << "device" << int(O_WRONLY | O_TRUNC) << notRegular << QByteArray("-");
    }
    void openRegular()
    {
        QFETCH(QString, atName);
        QFETCH(int, flags);
        QFETCH(int, refusal);
        QFETCH(QByteArray, after);
        TestEnv env;
        const QString victim = env.app(QStringLiteral("victim.txt"));
        env.writeFile(QStringLiteral("victim.txt"), "victim");
        const QString name =
            atName == QLatin1String("device") ? QStringLiteral("/dev/null") : env.app(QStringLiteral("log.txt"));
        make(atName, name, victim);

        // No row expects Changed, so a call that leaves the reason unset fails the comparison. The
        // size of -1 serves the same end.
        CheckedFile::Refusal why = CheckedFile::Refusal::Changed;
        qint64 size = -1;
        const int fd = CheckedFile::openRegularAt(AT_FDCWD, QFile::encodeName(name).constData(), flags, &why, &size);
        QCOMPARE(int(why), refusal);
        QCOMPARE(fd >= 0, refusal == int(CheckedFile::Refusal::None));
        if (fd >= 0) {
            // The size is the one at opening, before "new" is written: 3 for the "old" file, 0
            // when it was truncated or just made.
            QCOMPARE(size, qint64(atName == QLatin1String("file") && !(flags & O_TRUNC) ? 3 : 0));
            // O_RDONLY is 0 on Linux and cannot be tested as a bit, so the access mode is masked
            // out and compared.
            if ((flags & O_ACCMODE) != O_RDONLY)
                QCOMPARE(::write(fd, "new", 3), ssize_t(3));
            ::close(fd);
            if (atName.isEmpty()) // made for the owner alone
                QCOMPARE(QFileInfo(name).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        }
        QCOMPARE(TestEnv::readFile(victim), QByteArray("victim"));
        QVERIFY(!QFile::exists(victim + QStringLiteral(".new")));
        // Read back by name after the close. For "-" only the free name is checked further, and it
        // must still be free.
        if (after != "-")
            QCOMPARE(TestEnv::readFile(name), after);
        else if (atName.isEmpty())
            QVERIFY(!QFileInfo::exists(name));
    }

    // Only regular files are listed, in name order, the patterns matched case aside; a folder that is a link lists
    // nothing.
    void regularFiles()
    {
        TestEnv env;
        const QString stick = env.app(QStringLiteral("stick"));
        const QString outside = env.app(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        env.writeFile(QStringLiteral("outside/x.ota"), "x");
        env.writeFile(QStringLiteral("stick/b.ota"), "b");
        env.writeFile(QStringLiteral("stick/A.OTA"), "a");
        env.writeFile(QStringLiteral("stick/c.txt"), "c");
        // The link leads to a regular file with a matching name, so a lister that followed links
        // would include it.
        make(QStringLiteral("link"), stick + QStringLiteral("/d.ota"), outside + QStringLiteral("/x.ota"));
        make(QStringLiteral("fifo"), stick + QStringLiteral("/e.ota"), QString());
        make(QStringLiteral("folder"), stick + QStringLiteral("/f.ota"), QString());
        // The names d.ota, e.ota and f.ota match the pattern as well; they are left out for their
        // type alone.
        QCOMPARE(CheckedFile::regularFiles(stick, {QStringLiteral("*.ota")}), (QStringList{"A.OTA", "b.ota"}));
        QCOMPARE(CheckedFile::regularFiles(stick), (QStringList{"A.OTA", "b.ota", "c.txt"}));
        // The folder behind the link holds x.ota, so an empty list means the link was refused, not
        // that there was nothing to find.
        QVERIFY(QFile::link(outside, env.app(QStringLiteral("linked"))));
        QVERIFY(CheckedFile::regularFiles(env.app(QStringLiteral("linked"))).isEmpty());
    }
};

VETPCR_TEST_MAIN(TestCheckedFile)
#include "tst_checkedfile.moc"
