#include "FileSizeLimit.h"
#include "TestAccess.h"
#include "TestEnv.h"
#include "TmpfsChild.h"

#include "core/SystemConfig.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"

#include <QDir>
#include <QSignalSpy>
#include <QSettings>
#include <QtTest>

namespace {
QStringList g_messages;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &msg) { g_messages << msg; }

QByteArray ini(const QString &isn, const QString &extra = QString())
{
    return QStringLiteral("[ISNConfig]\nISN=%1\n%2").arg(isn, extra).toUtf8();
}

// What the store's settings file holds for a key, read by a fresh parser.
QString fileValue(const QString &key)
{
    QSettings s(SystemConfig::settingsPath(), QSettings::IniFormat);
    return s.value(key).toString();
}
} // namespace

class TestSystemConfig : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QDir().mkpath(env->app(QStringLiteral("config")));
        g_messages.clear();
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        TestAccess::setFileOpsHook({});
        env.reset();
    }

    void startUpFiles_data()
    {
        QTest::addColumn<QByteArray>("settings");   // "<none>" for no file
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QString>("isn");            // serial number read after start
        QTest::addColumn<QByteArray>("backupAfter"); // "<none>" when no backup may exist

        const QByteArray none("<none>");
        QTest::newRow("missing settings copied from backup")
            << none << ini("A0001") << "A0001" << ini("A0001");
        QTest::newRow("malformed settings replaced by backup")
            << QByteArray("[ISNConfig\nISN=garbage\n") << ini("A0002") << "A0002" << ini("A0002");
        QTest::newRow("marker restored from backup, backup refreshed")
            << ini("1234567890") << ini("A0003") << "A0003" << QByteArray();
        // Same size on both sides: a cached parse of the old file must not survive the restore.
        QTest::newRow("marker against a serial of the same length")
            << ini("1234567890") << ini("SN00000042") << "SN00000042" << QByteArray();
        QTest::newRow("neither file: marker stored, no backup") << none << none << "1234567890" << none;
        QTest::newRow("real serial refreshes the backup") << ini("B0009") << ini("A0001") << "B0009" << QByteArray();
        QTest::newRow("serial key lost replaced by backup")
            << QByteArray("[DateConfig]\nDateFormat=2\n") << ini("A0005") << "A0005" << QByteArray();
    }
    void startUpFiles()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, backup);
        QFETCH(QString, isn);
        QFETCH(QByteArray, backupAfter);
        if (settings != "<none>")
            env->writeFile(QStringLiteral("config/SystemConfig.ini"), settings);
        if (backup != "<none>")
            env->writeFile(QStringLiteral("config/SystemConfig_backup.ini"), backup);

        SystemConfig *cfg = SystemConfig::GetInstance();
        QCOMPARE(cfg->getISN(), isn);
        QCOMPARE(fileValue(QStringLiteral("ISNConfig/ISN")), isn);
        if (backupAfter == "<none>") {
            QVERIFY(!QFile::exists(SystemConfig::backupPath()));
        } else {
            // The backup is a byte copy of the settings file as the start left it.
            QCOMPARE(TestEnv::readFile(SystemConfig::backupPath()), TestEnv::readFile(SystemConfig::settingsPath()));
        }
    }

    // A settings write cut short leaves the settings class's lock file; an empty one would hold every later write
    // for half a minute. One cut before its rename leaves its temporary copy, the whole settings with the database
    // key in it, which would stay for good. Both go at the start; the other files of the folder stay.
    void leftoverLockFilesGoAtStart()
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini("A0001"));
        env->writeFile(QStringLiteral("config/SystemConfig.ini.lock"), QByteArray());
        env->writeFile(QStringLiteral("config/SystemConfig_backup.ini.lock"), QByteArray());
        env->writeFile(QStringLiteral("config/SystemConfig.ini.aB3dE9"), ini("A0001") + "[DbConfig]\nKey=k3y\n");
        env->writeFile(QStringLiteral("config/SystemConfig_backup.ini.Zz0901"), ini("A0001"));
        env->writeFile(QStringLiteral("config/LogInfo_Ch.ini"), "[LogInfo]\n");
        env->writeFile(QStringLiteral("config/SystemConfig.ini.notes"), "kept\n");
        SystemConfig *cfg = SystemConfig::GetInstance();
        QVERIFY(!QFile::exists(SystemConfig::settingsPath() + QStringLiteral(".lock")));
        QVERIFY(!QFile::exists(SystemConfig::backupPath() + QStringLiteral(".lock")));
        QCOMPARE(QDir(env->app(QStringLiteral("config"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"LogInfo_Ch.ini", "SystemConfig.ini", "SystemConfig.ini.notes",
                              "SystemConfig_backup.ini"}));
        cfg->setDateFormat(2);
        QCOMPARE(fileValue(QStringLiteral("DateConfig/DateFormat")), QStringLiteral("2"));
    }

    // A serial number emptied by the user is a setting, not damage: the settings made after it survive the check
    // that every run makes and a restart, the file keeps the empty serial, and nothing is restored.
    void emptySerialKeepsLaterSettings()
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini("A0001"));
        SystemConfig *cfg = SystemConfig::GetInstance();
        cfg->setISN(QString());
        cfg->setServerAddress(QStringLiteral("127.0.0.1"), QStringLiteral("80"));
        cfg->setDateFormat(3);
        qInstallMessageHandler(captureMessages);
        g_messages.clear();
        cfg->checkConfigFile();
        TestAccess::reset<SystemConfig>();
        cfg = SystemConfig::GetInstance();
        cfg->checkConfigFile();
        qInstallMessageHandler(nullptr);
        QVERIFY2(g_messages.filter(QStringLiteral("restored from its backup")).isEmpty(),
                 qPrintable(g_messages.join(QLatin1Char('\n'))));
        QCOMPARE(fileValue(QStringLiteral("ISNConfig/ISN")), QString());
        QCOMPARE(fileValue(QStringLiteral("ServerConfig/Port")), QStringLiteral("80"));
        QCOMPARE(cfg->getDateFormat(), 3);
        // The backup follows the file as it stands.
        QVERIFY(cfg->refreshBackup());
        QCOMPARE(TestEnv::readFile(SystemConfig::backupPath()), TestEnv::readFile(SystemConfig::settingsPath()));
    }

    void markerOnBothSidesLosesChangesAtEveryCheck()
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini("1234567890"));
        env->writeFile(QStringLiteral("config/SystemConfig_backup.ini"), ini("1234567890"));
        SystemConfig *cfg = SystemConfig::GetInstance();
        cfg->setDateFormat(3);
        QCOMPARE(cfg->getDateFormat(), 3);
        cfg->checkConfigFile();
        QCOMPARE(cfg->getDateFormat(), 0);
        QVERIFY(!TestEnv::readFile(SystemConfig::backupPath()).contains("DateFormat"));
    }

    // A save on a full medium (a file size limit, or a real tmpfs filled up, in a user and mount namespace of its
    // own), or on one that fails to flush the new file after its bytes reached it (read back, they look whole): the
    // setter says it did not save, the file keeps every byte it held (the server address among them), no new file
    // is left beside it, and the store goes on reading the old values; once the medium takes writes again the same
    // save goes through.
    void saveOnAFullMedium_data()
    {
        QTest::addColumn<QString>("medium");
        QTest::newRow("file size limit") << "file size limit";
        QTest::newRow("full tmpfs") << "full tmpfs";
        QTest::newRow("failed flush") << "failed flush";
    }
    void saveOnAFullMedium()
    {
        QFETCH(QString, medium);
        const bool tmpfs = medium == QLatin1String("full tmpfs");
        const QString tmpfsApp = TmpfsChild::folder();
        if (tmpfs && tmpfsApp.isEmpty()) {
            // This row runs again in a child of its own, with a 64 KiB tmpfs as its app dir.
            const TmpfsChild::Result child = TmpfsChild::run(QStringLiteral("saveOnAFullMedium"), QStringLiteral("64k"),
                                                             "TestSystemConfig::saveOnAFullMedium(full tmpfs)");
            if (!child.mounted)
                QSKIP(qPrintable(QStringLiteral("no tmpfs in a user and mount namespace here (unshare -rm): ")
                                 + QString::fromLocal8Bit(child.output.left(200))));
            QVERIFY2(child.passed, child.output.constData());
            return;
        }
        if (!tmpfsApp.isEmpty()) {
            if (!tmpfs)
                QSKIP("the child runs the tmpfs row only");
            Paths::setAppDir(tmpfsApp);
            QDir().mkpath(Paths::app(QStringLiteral("config")));
        }
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini("A1"));
        QFile::copy(env->app(QStringLiteral("config/SystemConfig.ini")), SystemConfig::settingsPath());
        SystemConfig *cfg = SystemConfig::GetInstance();
        cfg->setServerAddress(QStringLiteral("192.168.7.7"), QStringLiteral("8081"));
        QVERIFY(SystemConfig::lastWriteSaved());
        const QByteArray before = TestEnv::readFile(SystemConfig::settingsPath());
        const QStringList files = QDir(QFileInfo(SystemConfig::settingsPath()).path()).entryList(QDir::Files | QDir::Hidden);
        QSignalSpy failed(cfg, &SystemConfig::saveFailed);

        std::unique_ptr<FileSizeLimit> limit;
        const QString filler = Paths::app(QStringLiteral("filler"));
        if (tmpfs) {
            QFile fill(filler);
            QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray page(4096, 'f');
            while (fill.write(page) == page.size()) {
            }
        } else if (medium == QLatin1String("failed flush")) {
            TestAccess::setFileOpsHook([settings = QFileInfo(SystemConfig::settingsPath())](FileOps::Step step,
                                                                                             const QString &path) {
                return step != FileOps::Step::Flush || QFileInfo(path) != settings;
            });
        } else {
            limit = std::make_unique<FileSizeLimit>(rlim_t(before.size() / 2));
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            cfg->setServerAddress(QStringLiteral("10.0.0.1"), QStringLiteral("9090"));
            QVERIFY(!SystemConfig::lastWriteSaved());
            cfg->setTestTemp(42);
            QVERIFY(!SystemConfig::lastWriteSaved());
        }
        QCOMPARE(failed.size(), 4);
        QCOMPARE(TestEnv::readFile(SystemConfig::settingsPath()), before);
        QCOMPARE(QDir(QFileInfo(SystemConfig::settingsPath()).path()).entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(cfg->getServerAddress(), QStringLiteral("192.168.7.7:8081"));

        limit.reset();
        TestAccess::setFileOpsHook({});
        QFile::remove(filler);
        cfg->setServerAddress(QStringLiteral("10.0.0.1"), QStringLiteral("9090"));
        QVERIFY(SystemConfig::lastWriteSaved());
        QCOMPARE(cfg->getServerAddress(), QStringLiteral("10.0.0.1:9090"));
        QCOMPARE(fileValue(QStringLiteral("ServerConfig/Port")), QStringLiteral("9090"));
    }

    void settersWriteThroughWithTheirSyncs()
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini("A1"));
        SystemConfig *cfg = SystemConfig::GetInstance();
        TestAccess::resetSyncCount();
        cfg->setDateFormat(4);
        QCOMPARE(Syncer::count(), 2);
        QCOMPARE(fileValue(QStringLiteral("DateConfig/DateFormat")), QStringLiteral("4"));
        cfg->setTestTemp(100);
        QCOMPARE(Syncer::count(), 4);
        QVERIFY(TestEnv::readFile(SystemConfig::settingsPath()).contains("testTemp=100\n"));
        // Only the owner may read the file.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(SystemConfig::settingsPath()) & others, QFileDevice::Permissions());
    }

    void refusedValues()
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini("A1", "[DateConfig]\nDateFormat=2\n"));
        SystemConfig *cfg = SystemConfig::GetInstance();
        const QByteArray before = TestEnv::readFile(SystemConfig::settingsPath());
        qInstallMessageHandler(captureMessages);
        TestAccess::resetSyncCount();
        cfg->setDateFormat(6);
        cfg->setDateFormat(-1);
        cfg->setTestTemp(100.5);
        cfg->setTestTemp(-1);
        qInstallMessageHandler(nullptr);
        QCOMPARE(Syncer::count(), 0);
        QCOMPARE(TestEnv::readFile(SystemConfig::settingsPath()), before);
        const QString msg = QStringLiteral("void SystemConfig::setDateFormat(int) error: DateFormat is invalid!!");
        QCOMPARE(g_messages, QStringList({msg, msg}));
    }

    void readPatterns_data()
    {
        QTest::addColumn<QString>("stored");     // value in the file, "<missing>" for none
        QTest::addColumn<int>("dateFormat");
        QTest::addColumn<QString>("fileAfter");
        QTest::newRow("missing gets default, stored") << "<missing>" << 0 << "0";
        QTest::newRow("out of range repaired") << "9" << 0 << "0";
        QTest::newRow("negative repaired") << "-2" << 0 << "0";
        QTest::newRow("not a number reads 0, not rewritten") << "abc" << 0 << "abc";
        QTest::newRow("in range kept") << "5" << 5 << "5";
    }
    void readPatterns()
    {
        QFETCH(QString, stored);
        QFETCH(int, dateFormat);
        QFETCH(QString, fileAfter);
        QString extra;
        if (stored != QLatin1String("<missing>"))
            extra = QStringLiteral("[DateConfig]\nDateFormat=%1\n").arg(stored);
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini("A1", extra));
        QCOMPARE(SystemConfig::GetInstance()->getDateFormat(), dateFormat);
        QCOMPARE(fileValue(QStringLiteral("DateConfig/DateFormat")), fileAfter);
    }

    void realsAndTexts()
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini("A1", "[Temp]\ntestTemp=x1\n"));
        SystemConfig *cfg = SystemConfig::GetInstance();
        QCOMPARE(cfg->getTestTemp(), 0.0); // unparsable real reads 0 and stays
        QCOMPARE(fileValue(QStringLiteral("Temp/testTemp")), QStringLiteral("x1"));
        QLocale::setDefault(QLocale(QLocale::German));
        cfg->setTestTemp(0.1);
        QLocale::setDefault(QLocale::c());
        QVERIFY(TestEnv::readFile(SystemConfig::settingsPath()).contains("testTemp=0.1\n"));
        QCOMPARE(cfg->getTestTemp(), 0.1);

        const struct { double v; const char *text; } reals[] = {
            {0.35, "0.35"}, {100, "100"}, {1.08, "1.08"}, {0.00001, "1e-05"}, {35, "35"}, {2468.1357, "2468.14"},
            {-70, "-70"}};
        for (const auto &r : reals)
            QCOMPARE(SystemConfig::realText(r.v), QString::fromLatin1(r.text));

        // A missing real is stored as its default.
        TestAccess::reset<SystemConfig>();
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini("A1"));
        QCOMPARE(SystemConfig::GetInstance()->getTestTemp(), 35.0);
        QCOMPARE(fileValue(QStringLiteral("Temp/testTemp")), QStringLiteral("35"));
    }

    void concurrentCallers()
    {
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini("A1"));
        SystemConfig *cfg = SystemConfig::GetInstance();
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([cfg, t] {
                for (int i = 0; i < 20; ++i) {
                    cfg->setDateFormat((t + i) % 6);
                    const int f = cfg->getDateFormat();
                    if (f < 0 || f > 5)
                        qFatal("bad value");
                }
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        QCOMPARE(cfg->getISN(), QStringLiteral("A1"));
    }
};

VETPCR_TEST_MAIN(TestSystemConfig)
#include "tst_systemconfig.moc"
