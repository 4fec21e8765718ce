/*
 * Runs FileOpt against real files in a TestEnv that is rebuilt around each test. The line tests
 * share the FileOpt from GetInstance, which carries the open file from call to call, so they close
 * it before opening the next one. Free space is tested twice, with numbers fed in through
 * TestAccess and with the real disk. The export test builds up a stick step by step, from no mount
 * folder to a complete one.
 */
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/FileOpt.h"
#include "platform/FileSystemStats.h"
#include "platform/Paths.h"

#include <QDir>
#include <QtTest>

class TestFileOpt : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        // The fixed time 2024-03-05 09:08:07 returns in the export test as the digits
        // 20240305090807 of the file name.
        env = std::make_unique<TestEnv>(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)));
    }
    void cleanup()
    {
        // Runs even when a check has ended the test early, so the numbers fed in by udiskSize
        // cannot reach realQueries, which needs the real disk.
        TestAccess::setFileSystemQuery({});
        env.reset();
    }

    void writeLines_data()
    {
        QTest::addColumn<QStringList>("elements");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("two") << QStringList{"a", "b"} << QByteArray("a\nb");
        // A newline goes between elements and not after the last one, so a file that should end in
        // a newline needs an empty last element.
        QTest::newRow("trailing empty ends the line") << QStringList{"a", "b", ""} << QByteArray("a\nb\n");
        // An empty element writes no separator while nothing precedes it, so leading blank lines
        // are lost.
        QTest::newRow("leading empties add nothing") << QStringList{"", "", "a"} << QByteArray("a");
        // "\r\n" inside an element counts as one line break and the separator is added to it:
        // "a\n", "\n", "b\n".
        QTest::newRow("crlf inside elements") << QStringList{"a\r\n", "b\r\n"} << QByteArray("a\n\nb\n");
        QTest::newRow("lone cr") << QStringList{"a\rb"} << QByteArray("a\nb");
        QTest::newRow("empty list") << QStringList{} << QByteArray();
        QTest::newRow("utf-8") << QStringList{QStringLiteral("網路")} << QStringLiteral("網路").toUtf8();
    }
    void writeLines()
    {
        QFETCH(QStringList, elements);
        QFETCH(QByteArray, written);
        FileOpt *f = FileOpt::GetInstance();
        const QString path = env->app(QStringLiteral("interfaces"));
        QVERIFY(f->openFile(path, QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f->addData(elements));
        // Closed before reading back, so that buffered data cannot be missing from the comparison.
        f->closeFile();
        QCOMPARE(TestEnv::readFile(path), written);
    }

    void lineRoundTripAndReading()
    {
        FileOpt *f = FileOpt::GetInstance();
        const QString path = env->app(QStringLiteral("interfaces"));
        env->writeFile(QStringLiteral("interfaces"), "auto eth0\r\niface eth0 inet dhcp\n");
        QVERIFY(f->openFile(path, QIODevice::ReadOnly));
        const QStringList lines = f->getAllLineData();
        f->closeFile();
        // Lines are split at "\n" alone: the "\r" stays on the first line, and the closing newline
        // leaves an empty last element.
        QCOMPARE(lines, QStringList({"auto eth0\r", "iface eth0 inet dhcp", ""}));

        env->writeFile(QStringLiteral("interfaces"), "x\ny\n");
        QVERIFY(f->openFile(path, QIODevice::ReadOnly));
        QCOMPARE(f->getLineData(1), QStringLiteral("y"));
        f->closeFile();
        // Opened afresh so that the lookup starts at the top of the file. Index 7 lies beyond the
        // elements "x", "y" and "", and gives an empty string instead of an error.
        QVERIFY(f->openFile(path, QIODevice::ReadOnly));
        QCOMPARE(f->getLineData(7), QString());
        f->closeFile();

        // Lines read back and written again give the same file.
        QVERIFY(f->openFile(path, QIODevice::ReadOnly));
        const QStringList again = f->getAllLineData();
        f->closeFile();
        // Truncate empties the file, so the lines must have been read completely before this. The
        // empty last element in the list brings back the closing newline.
        QVERIFY(f->openFile(path, QIODevice::WriteOnly | QIODevice::Truncate));
        f->addData(again);
        f->closeFile();
        QCOMPARE(TestEnv::readFile(path), QByteArray("x\ny\n"));

        // Nothing open: reads find one empty element, writes do nothing and still succeed.
        QCOMPARE(f->getAllLineData(), QStringList(QString()));
        // A true result therefore does not show that anything was written; callers have to check
        // openFile.
        QVERIFY(f->addLineData(QStringLiteral("lost")));
        QVERIFY(f->addLineData(QString()));
    }

    void udiskSize_data()
    {
        QTest::addColumn<quint64>("blockSize");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<int>("kib");
        QTest::newRow("4096-byte blocks") << quint64(4096) << quint64(1000) << 4000;
        // The result is in KiB, block size times available blocks over 1024: 512 * 2048 / 1024 =
        // 1024.
        QTest::newRow("512-byte blocks") << quint64(512) << quint64(2048) << 1024;
        QTest::newRow("1024-byte blocks") << quint64(1024) << quint64(77) << 77;
        QTest::newRow("one block") << quint64(4096) << quint64(1) << 4;
        // 2^12 * 2^40 bytes are 2^42 KiB, too many for an int, so the result stops at INT_MAX.
        QTest::newRow("huge stick") << quint64(4096) << (quint64(1) << 40) << INT_MAX;
    }
    void udiskSize()
    {
        QFETCH(quint64, blockSize);
        QFETCH(quint64, available);
        QFETCH(int, kib);
        // Captures by value, because the query stays installed until cleanup, after the locals of
        // this test are gone.
        TestAccess::setFileSystemQuery([=](const QString &, FileSystemStats &out) {
            out.blockSize = blockSize;
            // Twice the available blocks, so that a size worked out from the total would come out
            // doubled and fail.
            out.blocks = available * 2;
            out.blocksAvailable = available;
            return true;
        });
        QCOMPARE(FileOpt::getUdiskSize("/run/media/udisk11110"), kib);
    }

    void realQueries()
    {
        // A missing folder gives 0, the same answer as a full stick.
        QCOMPARE(FileOpt::getUdiskSize(QFile::encodeName(env->app("nowhere")).constData()), 0);
        QVERIFY(FileOpt::getUdiskSize(QFile::encodeName(env->appDir()).constData()) > 0);
        env->writeFile(QStringLiteral("f.csv"), "12345");
        // This size is in bytes, unlike the KiB of getUdiskSize.
        QCOMPARE(FileOpt::getTmpFileSize(QFile::encodeName(env->app("f.csv")).constData()), 5);
        QCOMPARE(FileOpt::getTmpFileSize(QFile::encodeName(env->app("none")).constData()), 0);
    }

    void exportToStick()
    {
        const QString mount = Paths::sys(QStringLiteral("/run/media/udisk11110"));
        const QString folder = mount + QStringLiteral("/SN42");
        env->writeFile(QStringLiteral("log.csv"), "a,b\n");
        const QString source = env->app(QStringLiteral("log.csv"));

        // Stick not mounted: the folder's parent is missing.
        QVERIFY(!FileOpt::exportToUdisk(folder, QStringLiteral("Log"), source));
        // Creates the mount folder alone; the SN42 folder below it is made by the export itself.
        QDir().mkpath(mount);
        // Mounted folder but no device node: copied, still reported as failed.
        QVERIFY(!FileOpt::exportToUdisk(folder, QStringLiteral("Log"), source));
        // Proves that the copy was made, and frees its name: the later export has the same time in
        // its name and would be refused.
        QVERIFY(QFile::remove(folder + QStringLiteral("/Log20240305090807.csv")));

        QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
        // An empty ordinary file is enough to stand for the device node. Its name equals that of
        // the mount folder.
        QFile node(Paths::sys(QStringLiteral("/dev/udisk11110")));
        QVERIFY(node.open(QIODevice::WriteOnly));
        node.close();
        QVERIFY(!FileOpt::exportToUdisk(folder, QStringLiteral("Log"), env->app("missing.csv")));
        QVERIFY(FileOpt::exportToUdisk(folder, QStringLiteral("Log"), source));
        QCOMPARE(TestEnv::readFile(folder + QStringLiteral("/Log20240305090807.csv")), QByteArray("a,b\n"));
        // Same second, same type word: the existing file is not overwritten and the export fails.
        env->writeFile(QStringLiteral("log.csv"), "changed\n");
        QVERIFY(!FileOpt::exportToUdisk(folder, QStringLiteral("Log"), source));
        QCOMPARE(TestEnv::readFile(folder + QStringLiteral("/Log20240305090807.csv")), QByteArray("a,b\n"));
        // A refused export leaves the source file where it was.
        QVERIFY(QFile::exists(source));
    }
};

VETPCR_TEST_MAIN(TestFileOpt)
#include "tst_fileopt.moc"
