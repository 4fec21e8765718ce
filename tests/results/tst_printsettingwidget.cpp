#include "../settings/SettingsScreenFixture.h"
#include "RefusedSettingsFile.h"
#include "TestAccess.h"

#include "datastore/LogInfoAccess.h"
#include "results/PrintFactory.h"
#include "results/PrintSettingWidget.h"
#include "results/UsbPrint.h"
#include "ui/widgets/MyComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>

namespace {

const QStringList Devices{QStringLiteral("記錄儀"), QStringLiteral("印表機"), QStringLiteral("PCL列印機")};
const QStringList Modes{QStringLiteral("手動列印"), QStringLiteral("即時列印")};

QStringList items(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Types as the keyboard panel does, one character per key event (QTest's key clicks know Latin-1 only).
void typeText(QWidget *edit, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

} // namespace

class TestPrintSettingWidget : public QObject
{
    Q_OBJECT
    std::unique_ptr<SettingsScreenFixture> f;

    PrintSettingWidget *open() { return f->open<PrintSettingWidget>(IFunWidget::WGT_PRINT_SET); }
    static QLineEdit *titleEdit(QWidget *s) { return s->findChild<QLineEdit *>(QStringLiteral("ch_titleLineEdit")); }
    static MyComboBox *deviceList(QWidget *s) { return s->findChild<MyComboBox *>(QStringLiteral("deviceComboBox")); }
    static MyComboBox *modeList(QWidget *s) { return s->findChild<MyComboBox *>(QStringLiteral("modeComboBox")); }

    // The detail texts of the operation-log entries written since `before`, oldest first.
    static QStringList newLogTexts(int before)
    {
        LogInfoAccess access;
        access.getModel();
        QStringList texts;
        for (const LogInfoModel *m : std::as_const(access.m_logModelList))
            texts.prepend(QStringLiteral("%1 %2").arg(m->m_id).arg(m->m_daily));
        return texts.mid(before);
    }
    static QVariant storedValue(const char *key)
    {
        return QSettings(Paths::app(QStringLiteral("config/SystemConfig.ini")), QSettings::IniFormat)
            .value(QLatin1String(key));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SettingsScreenFixture>();
        // Short templates of the three print entries, so the log shows the two names it was given.
        QDir().mkpath(Paths::app(QStringLiteral("config")));
        QFile templ(Paths::app(QStringLiteral("config/LogInfo_Ch.ini")));
        QVERIFY(templ.open(QIODevice::WriteOnly));
        templ.write("[LogID7]\nDailyInfo=%1>%2\n[LogID8]\nDailyInfo=%1>%2\n[LogID9]\nDailyInfo=%1>%2\n");
    }
    void cleanup() { f.reset(); }

    // The stored values are shown, the default title in its translated form; the lists name every choice.
    void showsStoredValues_data()
    {
        QTest::addColumn<QString>("stored");   // null: nothing stored
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        QTest::newRow("defaults") << QString() << -1 << -1 << "檢驗報告單";
        QTest::newRow("stored default") << "inspection report" << 2 << 1 << "檢驗報告單";
        QTest::newRow("own title") << "Clinic 2_b" << 1 << 0 << "Clinic 2_b";
    }
    void showsStoredValues()
    {
        QFETCH(QString, stored);
        QFETCH(int, device);
        QFETCH(int, mode);
        QFETCH(QString, shown);
        SystemConfig *config = SystemConfig::GetInstance();
        if (!stored.isNull())
            config->setPrintTitle(stored);
        if (device >= 0)
            config->setPrintDevice(device);
        if (mode >= 0)
            config->setPrintMode(mode);

        PrintSettingWidget *screen = open();
        QVERIFY(screen);
        QCOMPARE(f->label("nameLabel_1")->text(), QStringLiteral("列印"));
        QCOMPARE(titleEdit(screen)->text(), shown);
        QCOMPARE(titleEdit(screen)->cursorPosition(), 0);
        QCOMPARE(items(deviceList(screen)), Devices);
        QCOMPARE(items(modeList(screen)), Modes);
        QCOMPARE(deviceList(screen)->currentIndex(), qMax(device, 0));
        QCOMPARE(modeList(screen)->currentIndex(), qMax(mode, 0));

        // Leaving untouched asks nothing (a box would fail the test), stores nothing and logs nothing.
        const QList<int> before = MainWindowFixture::logIds();
        const QVariant title = storedValue("PrintConfig/Title");
        f->leave();
        QVERIFY(f->questions.isEmpty());
        QCOMPARE(SettingsScreenFixture::newLogIds(before), QList<int>());
        QCOMPARE(storedValue("PrintConfig/Title"), title);
    }

    // A device stored outside the list (a hand-edited file) shows as no selection; leaving untouched asks nothing
    // and stores nothing.
    void storedDeviceOutsideTheList()
    {
        SystemConfig::GetInstance()->setPrintDevice(7);
        PrintSettingWidget *screen = open();
        QVERIFY(screen);
        QCOMPARE(deviceList(screen)->currentIndex(), -1);
        f->leave();
        QVERIFY(f->questions.isEmpty());
        QCOMPARE(SystemConfig::GetInstance()->getPrintDevice(), 7);
    }

    // Confirmed changes are stored and logged one by one, each with the old and new text; "否" keeps everything
    // and the next visit shows the stored values.
    void savingOnLeaving_data()
    {
        QTest::addColumn<QString>("title");    // null: left alone
        QTest::addColumn<int>("device");       // -1: left alone
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("mode, yes") << QString() << -1 << 1 << true << QStringList{"9 手動列印>即時列印"};
        QTest::newRow("mode, no") << QString() << -1 << 1 << false << QStringList();
        QTest::newRow("title, yes") << "Lab 7" << -1 << -1 << true << QStringList{"7 檢驗報告單>Lab 7"};
        QTest::newRow("device, yes") << QString() << 2 << -1 << true << QStringList{"8 記錄儀>PCL列印機"};
        QTest::newRow("all, yes") << "X" << 1 << 1 << true
                                  << QStringList{"7 檢驗報告單>X", "8 記錄儀>印表機", "9 手動列印>即時列印"};
        QTest::newRow("all, no") << "X" << 1 << 1 << false << QStringList();
    }
    void savingOnLeaving()
    {
        QFETCH(QString, title);
        QFETCH(int, device);
        QFETCH(int, mode);
        QFETCH(bool, yes);
        QFETCH(QStringList, logged);
        const int before = int(MainWindowFixture::logIds().size());

        QPointer<PrintSettingWidget> screen = open();
        QVERIFY(screen);
        if (!title.isNull()) {
            titleEdit(screen)->selectAll();
            typeText(titleEdit(screen), title);
        }
        if (device >= 0)
            deviceList(screen)->setCurrentIndex(device);
        if (mode >= 0)
            modeList(screen)->setCurrentIndex(mode);
        f->leave(yes ? "saveBtn" : "cancelBtn");
        QCOMPARE(f->questions, QStringList{QStringLiteral("列印設置已修改，是否保存？")});
        QCOMPARE(newLogTexts(before), logged);
        // The screen is gone; the next visit is a new one.
        QVERIFY(!screen);

        const bool stored = yes;
        SystemConfig *config = SystemConfig::GetInstance();
        QCOMPARE(config->getPrintTitle(), stored && !title.isNull() ? title : QStringLiteral("檢驗報告單"));
        QCOMPARE(config->getPrintDevice(), stored && device >= 0 ? device : 0);
        QCOMPARE(config->getPrintMode(), stored && mode >= 0 ? mode : 0);

        PrintSettingWidget *again = open();
        QVERIFY(again);
        QCOMPARE(titleEdit(again)->text(), config->getPrintTitle());
        QCOMPARE(deviceList(again)->currentIndex(), config->getPrintDevice());
        QCOMPARE(modeList(again)->currentIndex(), config->getPrintMode());
    }

    // Changes confirmed with "是" that the settings file refused are said once and not logged, and the next visit
    // shows the stored values.
    void refusedSaveOnLeaving()
    {
        const int before = int(MainWindowFixture::logIds().size());
        PrintSettingWidget *screen = open();
        QVERIFY(screen);
        titleEdit(screen)->selectAll();
        typeText(titleEdit(screen), QStringLiteral("Lab 7"));
        deviceList(screen)->setCurrentIndex(2);
        modeList(screen)->setCurrentIndex(1);
        {
            const RefusedSettingsFile refused;
            f->leave("saveBtn");
        }
        QCOMPARE(f->questions, (QStringList{QStringLiteral("列印設置已修改，是否保存？"), QStringLiteral("保存失敗！")}));
        QCOMPARE(newLogTexts(before), QStringList());
        SystemConfig *config = SystemConfig::GetInstance();
        QCOMPARE(config->getPrintTitle(), QStringLiteral("檢驗報告單"));
        QCOMPARE(config->getPrintDevice(), 0);
        QCOMPARE(config->getPrintMode(), 0);

        PrintSettingWidget *again = open();
        QVERIFY(again);
        QCOMPARE(titleEdit(again)->text(), QStringLiteral("檢驗報告單"));
        QCOMPARE(deviceList(again)->currentIndex(), 0);
        QCOMPARE(modeList(again)->currentIndex(), 0);
    }

    // The device chosen on the screen reaches the print worker when the screen is left.
    void leavingAppliesTheDevice()
    {
        PrintSettingWidget *screen = open();
        QVERIFY(screen);
        deviceList(screen)->setCurrentIndex(2);
        f->leave("saveBtn");
        PrintFactory *worker = f->window->printFactory();
        QTRY_COMPARE(TestAccess::printerType(*worker), 2);
        auto *usb = dynamic_cast<UsbPrint *>(worker->printer());
        QVERIFY(usb);
        QCOMPARE(usb->mode(), 2);
    }

    // The validator takes letters of any script, digits, "_" and inner spaces, and nothing past 50 characters.
    void titleEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("default title") << "檢驗報告單" << "檢驗報告單";
        QTest::newRow("latin, digits, _ and spaces") << "Vet lab_2 report" << "Vet lab_2 report";
        QTest::newRow("leading blank") << " abc" << "abc";
        QTest::newRow("dash") << "a-b" << "ab";
        QTest::newRow("50 characters") << QString(50, QLatin1Char('a')) << QString(50, QLatin1Char('a'));
        QTest::newRow("51st character") << QString(50, QLatin1Char('a')) + "b" << QString(50, QLatin1Char('a'));
    }
    void titleEdit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        PrintSettingWidget *screen = open();
        QVERIFY(screen);
        QLineEdit *edit = titleEdit(screen);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), QString());
        typeText(edit, typed);
        QCOMPARE(edit->text(), kept);
    }

    // An empty title is stored empty; reading it again gives the default.
    void emptyTitle()
    {
        const int before = int(MainWindowFixture::logIds().size());
        PrintSettingWidget *screen = open();
        QVERIFY(screen);
        titleEdit(screen)->selectAll();
        QTest::keyClick(titleEdit(screen), Qt::Key_Backspace);
        f->leave("saveBtn");
        QCOMPARE(newLogTexts(before), QStringList{"7 檢驗報告單>"});
        QCOMPARE(storedValue("PrintConfig/Title").toString(), QString());
        QCOMPARE(SystemConfig::GetInstance()->getPrintTitle(), QStringLiteral("檢驗報告單"));
    }
};

VETPCR_TEST_MAIN(TestPrintSettingWidget)
#include "tst_printsettingwidget.moc"
