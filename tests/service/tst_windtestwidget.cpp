// The switch tests inside the real main window, their commands going through the controller link to the simulated
// second controller on the manual clock, and the copy of the database and the controller's text log to a stick.
#include "ControllerBench.h"
#include "TestAccess.h"
#include "EveryDebugLine.h"
#include "tests/datastore/SampleInfoFixture.h"

#include "platform/FileOps.h"
#include "platform/Syncer.h"
#include "service/WindTestWidget.h"

#include <QSqlQuery>

namespace {
const QString Stick = QStringLiteral("/run/media/udisk11110");
const QList<const char *> Buttons = {"btnTest", "btnTest_2", "btnTest_3", "btnTest_4"};

QString stickPath(const QString &name) { return Paths::sys(Stick) + QLatin1Char('/') + name; }
QString textLog() { return Paths::app(QStringLiteral("Rawdata/Kv93soft.txt")); }
} // namespace

class TestWindTestWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<ControllerScreenFixture<WindTestWidget>> f;

    QList<bool> buttonsEnabled() const { return f->enabled(Buttons); }

    // The live database under the device key with two sample rows, made as start-up makes it.
    static void seedDatabase()
    {
        const QString live = Paths::app(QStringLiteral("AppDatabase.db"));
        DbConnection::closeEveryThread();
        DbConnection::closeThisThread();
        QFile::remove(live);
        DbConnection::setDatabaseFile(live, SystemConfig::GetInstance()->getDbKey());
        LogInfoAccess::resetRowCount();
        LogInfoAccess().createTable();
        SampleInfoAccess::resetRowCount();
        SampleInfoAccess().createTable();
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240301001"), QDate(2024, 3, 1), 1, QStringLiteral("S-1")));
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240301002"), QDate(2024, 3, 1), 1, QStringLiteral("S-2")));
    }

    // The sample ids of a database file, read under the device key on a connection of its own.
    static QStringList idsIn(const QString &path)
    {
        QStringList ids;
        {
            QSqlDatabase db = DbConnection::open(QStringLiteral("copy-check"), path,
                                                 SystemConfig::GetInstance()->getDbKey());
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT SampleId FROM SampleInfoTable ORDER BY SampleId")))
                while (query.next())
                    ids << query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy-check"));
        return ids;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ControllerScreenFixture<WindTestWidget>>(IFunWidget::WGT_WIND_SW_TEST); }
    void cleanup()
    {
        TestAccess::setFileOpsHook({});
        f.reset();
    }

    // Each switch button sends its switch byte, byte for byte as the controller receives it, and locks all four
    // buttons and the navigation until the answer.
    void switchFrames_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("switchByte");
        QTest::addColumn<QString>("label");
        QTest::newRow("air outlet") << "btnTest" << 1 << "测试出风口";
        QTest::newRow("air inlet") << "btnTest_2" << 2 << "测试进风口";
        QTest::newRow("lid lock") << "btnTest_3" << 3 << "测试开盖锁";
    }
    void switchFrames()
    {
        QFETCH(QString, button);
        QFETCH(int, switchByte);
        QFETCH(QString, label);
        f->fx->setStick(true);
        WindTestWidget *wind = f->open();
        QVERIFY(wind);
        QCOMPARE(f->fx->label("nameLabel_1")->text(), QStringLiteral("风口测试"));
        QCOMPARE(f->item<QToolButton>(qPrintable(button))->text(), label);
        QCOMPARE(buttonsEnabled(), QList<bool>(4, true));
        f->commands->clear();
        f->controller->newFrames();

        f->press(qPrintable(button));
        QCOMPARE(f->info(), QStringLiteral("测试中..."));
        QCOMPARE(wind->curStatus(), WindTestWidget::ResultAwaited);
        QCOMPARE(buttonsEnabled(), QList<bool>(4, false));
        QVERIFY(!f->fx->button("backBtn")->isVisible());
        QVERIFY(!f->fx->button("homeBtn")->isEnabled());
        const QList<QByteArray> frames = f->controller->newFrames();
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0], commandFrame(quint8(frames[0].at(5)), 0x84, QByteArray(1, char(switchByte))));
        QCOMPARE(frames[0].toHex(' ').left(14), QByteArray("fa 02 00 0a 01"));

        f->controller->sim.receive(frames[0]);
        f->controller->poll(f->clock());
        QCOMPARE(f->info(), QStringLiteral("测试成功!"));
        QCOMPARE(wind->curStatus(), WindTestWidget::TestEnded);
        QCOMPARE(buttonsEnabled(), QList<bool>(4, true));
        QVERIFY(f->fx->button("backBtn")->isVisible());
        const Commands test{{int(Cmd_testWindSw), QByteArray(1, char(switchByte))}};
        QCOMPARE(f->sent(), lockCommands(false) + test + lockCommands(true));
    }

    // The controller's result code (byte 7, signed) chooses the text; silence and a refusal end the test too.
    // Every ending leaves the test ended and the screen free.
    void outcomes_data()
    {
        QTest::addColumn<int>("code");   // -1: silent; -2: refuses the command
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("windowNotices");
        QTest::newRow("0") << 0 << "测试成功!" << QStringList();
        QTest::newRow("1") << 1 << "非法帧类型!" << QStringList();
        QTest::newRow("2") << 2 << "非法命令标识!" << QStringList();
        QTest::newRow("3") << 3 << "指令长度错误!" << QStringList();
        QTest::newRow("4") << 4 << "校验和错误!" << QStringList();
        QTest::newRow("5") << 5 << "测试失败!" << QStringList();
        QTest::newRow("0xFF") << 0xFF << "测试失败!" << QStringList();
        QTest::newRow("silent") << -1 << "测试超时!" << QStringList();
        QTest::newRow("refuses") << -2 << "测试失败!" << QStringList{"非法命令标识!"};
    }
    void outcomes()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QStringList, windowNotices);
        WindTestWidget *wind = f->open();
        SimController::Faults faults;
        faults.silent = code == -1;
        faults.ackCode = code == -2 ? 3 : -1;
        f->controller->sim.setFaults(faults);
        if (code >= 0)
            f->controller->sim.setAnswer(0x84, QByteArray(1, char(code)));
        f->commands->clear();
        f->press("btnTest_2");
        f->controller->exchange(f->clock());
        if (code == -1) {
            f->advance(10000 - 100);
            QCOMPARE(f->info(), QStringLiteral("测试中..."));
            QCOMPARE(wind->curStatus(), WindTestWidget::ResultAwaited);
            f->advance(1000);
        }
        QCOMPARE(f->info(), text);
        QCOMPARE(wind->curStatus(), WindTestWidget::TestEnded);
        QCOMPARE(f->notices, windowNotices);
        QCOMPARE(f->sent().mid(3), lockCommands(true));
        QCOMPARE(buttonsEnabled(), (QList<bool>{true, true, true, false}));   // no stick
        QVERIFY(f->fx->button("backBtn")->isVisible());
        if (code >= 0)
            QVERIFY(!capturedDebug().filter(QStringLiteral("WindTestWidget data: ")).isEmpty());
    }

    // A result that no test awaits changes nothing: neither while idle nor after a test has ended. Entering again
    // starts idle.
    void resultsNobodyAwaits()
    {
        WindTestWidget *wind = f->open();
        f->commands->clear();
        f->controller->send(3, 9, 0x84, QByteArray(1, '\0'), f->clock());
        QCOMPARE(f->controller->events, QList<int>{WS_WIND_TEST_DONE});
        QVERIFY(f->info().isEmpty());
        QCOMPARE(wind->curStatus(), WindTestWidget::TestIdle);
        QVERIFY(f->sent().isEmpty());

        f->controller->sim.setAnswer(0x84, QByteArray(1, char(4)));
        f->press("btnTest");
        f->controller->exchange(f->clock());
        QCOMPARE(f->info(), QStringLiteral("校验和错误!"));
        f->commands->clear();
        f->controller->send(3, 9, 0x84, QByteArray(1, '\0'), f->clock());
        QCOMPARE(f->info(), QStringLiteral("校验和错误!"));
        QCOMPARE(wind->curStatus(), WindTestWidget::TestEnded);
        QVERIFY(f->sent().isEmpty());

        f->fx->goBack();
        QCOMPARE(f->open(), wind);
        QVERIFY(f->info().isEmpty());
        QCOMPARE(wind->curStatus(), WindTestWidget::TestIdle);
    }

    // "测试电阻丝" needs a stick: it follows every stick event at once, during a test too, and when a test ends it is
    // freed only with a stick.
    void copyButtonFollowsTheStick()
    {
        f->open();
        QCOMPARE(buttonsEnabled(), (QList<bool>{true, true, true, false}));
        f->fx->setStick(true);
        QVERIFY(f->item("btnTest_4")->isEnabled());
        f->fx->setStick(false);
        QVERIFY(!f->item("btnTest_4")->isEnabled());

        f->controller->sim.setFaults({true});
        f->press("btnTest");
        QCOMPARE(buttonsEnabled(), QList<bool>(4, false));
        f->fx->setStick(true);
        QCOMPARE(buttonsEnabled(), (QList<bool>{false, false, false, true}));
        f->fx->setStick(false);
        QCOMPARE(buttonsEnabled(), QList<bool>(4, false));
        f->advance(11000);
        QCOMPARE(f->info(), QStringLiteral("测试超时!"));
        QCOMPARE(buttonsEnabled(), (QList<bool>{true, true, true, false}));

        f->fx->setStick(true);
        f->press("btnTest_3");
        QCOMPARE(buttonsEnabled(), QList<bool>(4, false));
        f->advance(11000);
        QCOMPARE(buttonsEnabled(), QList<bool>(4, true));
    }

    // The copy hides the back button for its length and shows nothing when it succeeds; a failed copy gives the
    // notice, keeps the log on the instrument and leaves no partial file on the stick.
    void copyToStick_data()
    {
        QTest::addColumn<bool>("logThere");
        QTest::addColumn<QString>("stick");    // "ready", "missing" or "log blocked"
        QTest::addColumn<bool>("ok");
        QTest::newRow("both files") << true << "ready" << true;
        QTest::newRow("no text log") << false << "ready" << true;
        QTest::newRow("stick folder missing") << true << "missing" << false;
        QTest::newRow("log target a folder") << true << "log blocked" << false;
    }
    void copyToStick()
    {
        QFETCH(bool, logThere);
        QFETCH(QString, stick);
        QFETCH(bool, ok);
        seedDatabase();
        const QByteArray log = "controller log line 1\ncontroller log line 2\n";
        if (logThere)
            f->fx->env->writeFile(QStringLiteral("Rawdata/Kv93soft.txt"), log);
        if (stick != QLatin1String("missing"))
            QVERIFY(QDir().mkpath(Paths::sys(Stick)));
        if (stick == QLatin1String("log blocked"))
            QVERIFY(QDir().mkpath(stickPath(QStringLiteral("Kv93soft.txt"))));
        f->fx->setStick(true);
        WindTestWidget *wind = f->open();
        QVERIFY(f->item("btnTest_4")->isEnabled());
        f->commands->clear();
        capturedDebug().clear();
        TestAccess::resetSyncCount();
        // The copy runs on a worker thread.
        EveryDebugLine everyLine;

        f->press("btnTest_4");
        QCOMPARE(f->sent(), (Commands{{int(Cmd_setBackBtnVisible), false}, {int(Cmd_setBackBtnVisible), true}}));
        QCOMPARE(Syncer::count(), 2);
        QCOMPARE(f->notices, ok ? QStringList() : QStringList{QStringLiteral("數據導出失敗！")});
        QCOMPARE(wind->curStatus(), WindTestWidget::TestIdle);
        QVERIFY(f->info().isEmpty());
        QVERIFY(f->fx->button("backBtn")->isVisible());

        QCOMPARE(QFileInfo::exists(textLog()), logThere && !ok);
        if (stick == QLatin1String("missing")) {
            QVERIFY(!QFileInfo::exists(Paths::sys(Stick)));
            return;
        }
        const QString copy = stickPath(QStringLiteral("AppDatabase.db"));
        QCOMPARE(TestEnv::readFile(copy), TestEnv::readFile(Paths::app(QStringLiteral("AppDatabase.db"))));
        QCOMPARE(idsIn(copy), (QStringList{"S-1", "S-2"}));
        const QStringList onStick = QDir(Paths::sys(Stick)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (logThere)
            QCOMPARE(onStick, (QStringList{"AppDatabase.db", "Kv93soft.txt"}));
        else
            QCOMPARE(onStick, QStringList{"AppDatabase.db"});
        if (stick == QLatin1String("log blocked"))
            QVERIFY(QFileInfo(stickPath(QStringLiteral("Kv93soft.txt"))).isDir());
        else if (logThere)
            QCOMPARE(TestEnv::readFile(stickPath(QStringLiteral("Kv93soft.txt"))), log);
        if (!logThere)
            QVERIFY(!EveryDebugLine::all().filter(QStringLiteral("no text log")).isEmpty());
    }

    // The log goes only once the syncs have run, and only when its copy is whole.
    void logRemovedOnlyAfterTheSyncs()
    {
        f->fx->env->writeFile(QStringLiteral("Rawdata/Kv93soft.txt"), "log\n");
        QVERIFY(QDir().mkpath(Paths::sys(Stick)));
        f->fx->setStick(true);
        f->open();
        QList<bool> logAtSync;
        TestAccess::setSyncHook([&logAtSync] { logAtSync << QFileInfo::exists(textLog()); });
        f->press("btnTest_4");
        TestAccess::setSyncHook({});
        QCOMPARE(logAtSync, (QList<bool>{true, true}));
        QVERIFY(!QFileInfo::exists(textLog()));
    }
};

VETPCR_TEST_MAIN(TestWindTestWidget)
#include "tst_windtestwidget.moc"
