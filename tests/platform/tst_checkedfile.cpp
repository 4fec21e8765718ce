#include "TestEnv.h"

#include "platform/CheckedFile.h"

#include <QDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The stick's checked writer and lister on a folder standing for the stick: what stands at a name decides whether a
// file is written there, and nothing a name points at is ever written, opened or listed.
class TestCheckedFile : public QObject
{
    Q_OBJECT

    static void make(const QString &kind, const QString &path, const QString &outside)
    {
        if (kind == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(outside, path));
        } else if (kind == QLatin1String("dangling link")) {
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
        QTest::newRow("new name") << "" << "" << "sub" << none;
        QTest::newRow("regular file replaced") << "folder" << "file" << "sub" << none;
        QTest::newRow("link at the name") << "folder" << "link" << "sub" << notRegular;
        QTest::newRow("dangling link at the name") << "folder" << "dangling link" << "sub" << notRegular;
        QTest::newRow("FIFO at the name") << "folder" << "fifo" << "sub" << notRegular;
        QTest::newRow("folder at the name") << "folder" << "folder" << "sub" << notRegular;
        QTest::newRow("folder is a link") << "link" << "" << "sub" << notRegular;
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
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"shot.jpg"});
        if (refusal == int(CheckedFile::Refusal::None))
            QCOMPARE(TestEnv::readFile(name), QByteArray("picture"));
        if (QFileInfo(stick + QStringLiteral("/sub")).isDir() && !QFileInfo(stick + QStringLiteral("/sub")).isSymLink()) {
            // Nothing but the name's own entry: no temporary file is left behind.
            const QStringList left = QDir(stick + QStringLiteral("/sub"))
                                         .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
            QCOMPARE(left, atName.isEmpty() && refusal != int(CheckedFile::Refusal::None) ? QStringList() : QStringList{"shot.jpg"});
        }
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
        make(QStringLiteral("link"), stick + QStringLiteral("/d.ota"), outside + QStringLiteral("/x.ota"));
        make(QStringLiteral("fifo"), stick + QStringLiteral("/e.ota"), QString());
        make(QStringLiteral("folder"), stick + QStringLiteral("/f.ota"), QString());
        QCOMPARE(CheckedFile::regularFiles(stick, {QStringLiteral("*.ota")}), (QStringList{"A.OTA", "b.ota"}));
        QCOMPARE(CheckedFile::regularFiles(stick), (QStringList{"A.OTA", "b.ota", "c.txt"}));
        QVERIFY(QFile::link(outside, env.app(QStringLiteral("linked"))));
        QVERIFY(CheckedFile::regularFiles(env.app(QStringLiteral("linked"))).isEmpty());
    }
};

VETPCR_TEST_MAIN(TestCheckedFile)
#include "tst_checkedfile.moc"
