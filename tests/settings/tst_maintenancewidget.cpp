#include "TestAccess.h"
#include "tests/shell/MainWindowFixture.h"

#include "platform/SeamJournal.h"
#include "platform/Syncer.h"
#include "settings/MaintenanceWidget.h"
#include "shell/SettingWidget.h"

namespace {
const QString Code = QStringLiteral("Tm7q2Wx");
const QString Serial = QStringLiteral("A123456789");

QByteArray fileBytes(const QString &path)
{
    return QFileInfo::exists(path) ? TestEnv::readFile(path) : QByteArray("<none>");
}

// A screen that notes, at the moment it is set up, what the settings backup holds.
class RecordingScreen : public IFunWidget
{
public:
    explicit RecordingScreen(int type) : m_type(type) {}
    void initWidget() override
    {
        SeamJournal::record(QStringLiteral("init %1").arg(m_type));
        backupAtInit = fileBytes(SystemConfig::backupPath());
        settingsAtInit = fileBytes(SystemConfig::settingsPath());
        backupPermissions = QFileInfo(SystemConfig::backupPath()).permissions();
    }
    QString getNameStr() override { return QString(); }

    int m_type;
    QByteArray backupAtInit;
    QByteArray settingsAtInit;
    QFileDevice::Permissions backupPermissions;
};
} // namespace

class TestMaintenanceWidget : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx;
    MainWindow *w = nullptr;

    QToolButton *menuButton(const char *name) const
    {
        return MaintenanceWidget::GetInstance()->findChild<QToolButton *>(QLatin1String(name));
    }
    // Settings menu, gate, code: the way a user reaches the menu.
    void openMenu()
    {
        fx->request(IFunWidget::WGT_MAINMENU);
        fx->request(IFunWidget::WGT_SETTING);
        if (auto *menu = qobject_cast<SettingWidget *>(w->currentFunWidget()))
            QTest::mouseClick(menu->findChild<QToolButton *>(QStringLiteral("btnMaintenance")), Qt::LeftButton);
        else
            fx->request(IFunWidget::WGT_Password, IFunWidget::WGT_MAINTENANCE);
        fx->enterCode(Code);
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINTENANCE));
    }
    RecordingScreen *recordAt(int type)
    {
        auto *screen = new RecordingScreen(type);
        m_recorders << screen;
        FunWidgetFactory::registerWidget(
            IFunWidget::WidgetType(type), [screen] { return static_cast<IFunWidget *>(screen); },
            FunWidgetFactory::Lifetime::Hidden);
        return screen;
    }
    QList<QPointer<RecordingScreen>> m_recorders;

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<MainWindowFixture>();
        w = fx->makeAndRun();
        SystemConfig::GetInstance()->setMaintenanceCode(Code);
        SystemConfig::GetInstance()->setISN(Serial);
    }
    void cleanup()
    {
        TestAccess::setSyncHook({});
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
        w = nullptr;
        fx.reset();
        for (const QPointer<RecordingScreen> &r : std::as_const(m_recorders))
            delete r.data();
        m_recorders.clear();
    }

    // Each tile opens its screen; back returns to the menu, and back from the menu to the settings menu.
    void buttonsOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<int>("screen");
        QTest::newRow("light sources") << "ledBtn" << "光源测试" << QRect(34, 10, 315, 151) << 20;
        QTest::newRow("serial number") << "isnBtn" << "仪器序列号" << QRect(357, 10, 315, 151) << 22;
        QTest::newRow("temperature") << "tempsetBtn" << "温控系统参数配置" << QRect(680, 10, 315, 151) << 24;
        QTest::newRow("fan and lamps") << "fanAndLightBtn" << "风扇与指示灯" << QRect(34, 165, 315, 151) << 17;
        QTest::newRow("crosstalk") << "famhexledBtn" << "串扰系数校正" << QRect(357, 165, 315, 151) << 25;
        QTest::newRow("other tests") << "screentestBtn" << "其它测试" << QRect(680, 165, 315, 151) << 26;
        QTest::newRow("cooling check") << "coolingcheckBtn" << "制冷片性能检查" << QRect(34, 320, 315, 151) << 32;
    }
    void buttonsOpenTheirScreens()
    {
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(QRect, place);
        QFETCH(int, screen);
        openMenu();
        QCOMPARE(fx->label("nameLabel_1")->text(), QStringLiteral("调试"));
        QCOMPARE(MaintenanceWidget::GetInstance()->findChildren<QToolButton *>().size(), 7);
        QToolButton *tile = menuButton(button.toLatin1().constData());
        QCOMPARE(tile->text(), label);
        QCOMPARE(tile->geometry(), place);

        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(w->currentFunWidgetId(), screen);
        QCOMPARE(w->backStack(), (QList<int>{0, 3, 16}));
        fx->goBack();
        QCOMPARE(w->currentFunWidget(), MaintenanceWidget::GetInstance());
        fx->goBack();
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_SETTING));
        QCOMPARE(w->backStack(), QList<int>{0});
    }

    // However the menu is left, the backup is a whole, owner-only copy of the settings file before the next
    // screen is set up, including what was changed while the menu was open.
    void leavingRefreshesTheBackup_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("next");
        QTest::newRow("button") << "button" << int(IFunWidget::WGT_LOCATING_SET);
        QTest::newRow("back") << "back" << int(IFunWidget::WGT_SETTING);
        QTest::newRow("home") << "home" << int(IFunWidget::WGT_MAINMENU);
    }
    void leavingRefreshesTheBackup()
    {
        QFETCH(QString, way);
        QFETCH(int, next);
        RecordingScreen *recorder = recordAt(next);
        openMenu();
        // An old backup, readable by everyone.
        fx->env->writeFile(QStringLiteral("config/SystemConfig_backup.ini"), "[ISNConfig]\nISN=OLD\n");
        QFile::setPermissions(SystemConfig::backupPath(), QFileDevice::Permissions(0x6644));
        SystemConfig::GetInstance()->setBacklight(3);   // as a service screen might

        SeamJournal::clear();
        SeamJournal::setEnabled(true);
        TestAccess::setSyncHook([] { SeamJournal::record(QStringLiteral("sync")); });
        if (way == QLatin1String("button"))
            QTest::mouseClick(menuButton("fanAndLightBtn"), Qt::LeftButton);
        else if (way == QLatin1String("back"))
            fx->goBack();
        else
            fx->button("homeBtn")->click();
        TestAccess::setSyncHook({});

        QCOMPARE(w->currentFunWidget(), recorder);
        QVERIFY(recorder->settingsAtInit.contains("lightValue=3"));
        QCOMPARE(recorder->backupAtInit, recorder->settingsAtInit);
        QCOMPARE(recorder->backupPermissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QStringList journal = SeamJournal::entries();
        QVERIFY(journal.contains(QStringLiteral("sync")));
        QVERIFY(journal.indexOf(QStringLiteral("sync")) < journal.indexOf(QStringLiteral("init %1").arg(next)));
    }

    // A file that lost its serial (the marker stored in it) is one the next start must repair: the backup keeps the
    // last good serial then, and the next start brings it back. A serial emptied on the identity screen is the
    // user's setting: the backup follows the file, and the next start keeps the serial empty.
    void unsetSerialKeepsTheBackup_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("lost");
        QTest::newRow("emptied") << "" << false;
        QTest::newRow("marker") << "1234567890" << true;
    }
    void unsetSerialKeepsTheBackup()
    {
        QFETCH(QString, serial);
        QFETCH(bool, lost);
        openMenu();
        QTest::mouseClick(menuButton("isnBtn"), Qt::LeftButton);   // leaving makes a good backup
        const QByteArray good = fileBytes(SystemConfig::backupPath());
        QVERIFY(good.contains(Serial.toLatin1()));
        SystemConfig::GetInstance()->setISN(serial);
        fx->goBack();
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINTENANCE));
        QTest::mouseClick(menuButton("ledBtn"), Qt::LeftButton);
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_LED_SET));
        if (lost)
            QCOMPARE(fileBytes(SystemConfig::backupPath()), good);
        else
            QVERIFY(fileBytes(SystemConfig::backupPath()).contains("\nISN=\n"));

        TestAccess::reset<SystemConfig>();
        SystemConfig *config = SystemConfig::GetInstance();
        QCOMPARE(config->getISN(), lost ? Serial : QStringLiteral("1234567890"));
        if (!lost)
            QVERIFY(fileBytes(SystemConfig::settingsPath()).contains("\nISN=\n"));
    }

    // Without a settings file the backup stays as it was and the menu is left all the same.
    void missingSettingsFile()
    {
        openMenu();
        QTest::mouseClick(menuButton("isnBtn"), Qt::LeftButton);
        fx->goBack();
        const QByteArray before = fileBytes(SystemConfig::backupPath());
        QVERIFY(QFile::remove(SystemConfig::settingsPath()));
        QTest::mouseClick(menuButton("tempsetBtn"), Qt::LeftButton);
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_TEMP_ARG_SET));
        QCOMPARE(fileBytes(SystemConfig::backupPath()), before);
    }
};

VETPCR_TEST_MAIN(TestMaintenanceWidget)
#include "tst_maintenancewidget.moc"
