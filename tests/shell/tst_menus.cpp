/*
 * Exercises the main menu and the settings menu from outside: which screen a tile asks for, what
 * the tiles and titles read, how a change of language reaches them, and which objects the factory
 * hands out. One table of tiles feeds the press, text and translation tests, so a new tile needs a
 * row there. Two helpers fetch a menu by its short name and a tile by its object name. Both menus
 * come from GetInstance(), and initWidget() is the step that brings their texts up to date.
 */
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "shell/MainMenuWidget.h"
#include "shell/ScreenRegistration.h"
#include "shell/SettingWidget.h"
#include "ui/FunWidgetFactory.h"
#include "ui/UiResources.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

namespace {
// Stands in for a translation file of another language: every text of the two menus comes back marked.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Wrapped so that the comparisons below look at the characters; on the bare pointers they
        // would compare addresses.
        const QByteArray ctx(context);
        // A null string tells Qt that this translator has no entry, so texts of other contexts
        // keep their source wording.
        if (ctx != "MainManu" && ctx != "SettingWidget")
            return QString();
        return QStringLiteral("EN:") + QString::fromUtf8(sourceText);
    }
    // A QTranslator with no file loaded counts as empty, and Qt announces no language change for
    // an empty one.
    bool isEmpty() const override { return false; }
};

// Any name but "main" yields the settings menu. The casts give both branches of the conditional
// one common type.
IFunWidget *menu(const QString &name)
{
    return name == QLatin1String("main") ? static_cast<IFunWidget *>(MainManu::GetInstance())
                                         : static_cast<IFunWidget *>(SettingWidget::GetInstance());
}

// Searches the whole widget tree below the screen. Callers use the result unchecked, so the name
// must match a button's object name exactly.
QToolButton *tile(IFunWidget *screen, const QString &name)
{
    return screen->findChild<QToolButton *>(name);
}

struct TileRow
{
    const char *menu;
    const char *button;
    const char *text;
    // The two arguments expected from switchFunctionWidget, in this order; a payload of -1 is what
    // a plain tile sends.
    int key;
    int payload;
};

// Two settings tiles share key 15, the password screen, and differ in the payload: 16, for
// example, is the maintenance screen behind it.
const TileRow tiles[] = {
    {"main", "btnMeasure", "\n测量", 1, -1},
    {"main", "btnReview", "\n数据", 2, -1},
    {"main", "btnSetting", "\n设置", 3, -1},
    {"main", "btnCal", "质控", 4, -1},
    {"setting", "btnDeviceInfo", "設備資訊", 7, -1},
    {"setting", "btnDateSet", "日期時間", 8, -1},
    {"setting", "btnSysSet", "系統設定", 9, -1},
    {"setting", "btnDataManage", "數據管理", 14, -1},
    {"setting", "btnComSet", "通訊設定", 12, -1},
    {"setting", "btnAgentManage", "儀器維護", 15, 30},
    {"setting", "btnMaintenance", "廠商維護", 15, 16},
    {"setting", "btnHelp", "常見問題", 31, -1},
};
} // namespace

class TestMenus : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
    }
    void cleanup()
    {
        // Dropped here and not left to the next init(), where make_unique would build the new
        // environment while the old one still existed.
        env.reset();
    }

    void tilePressAsksForItsScreen_data()
    {
        QTest::addColumn<QString>("menuName");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("payload");
        for (const TileRow &r : tiles)
            QTest::addRow("%s %s", r.menu, r.button)
                << QString::fromLatin1(r.menu) << QString::fromLatin1(r.button) << r.key << r.payload;
    }
    // One press, one request: a tile connected twice (by map and by name) would ask twice.
    void tilePressAsksForItsScreen()
    {
        QFETCH(QString, menuName);
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, payload);
        IFunWidget *screen = menu(menuName);
        screen->initWidget();
        screen->show();
        // Attached after initWidget() and show(), so that just the requests caused by the click
        // are counted.
        QSignalSpy requests(screen, &IFunWidget::switchFunctionWidget);
        QTest::mouseClick(tile(screen, button), Qt::LeftButton);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toInt(), key);
        QCOMPARE(requests.at(0).at(1), QVariant(payload));
    }

    void formsAndTitles()
    {
        IFunWidget *main = MainManu::GetInstance();
        IFunWidget *setting = SettingWidget::GetInstance();
        QCOMPARE(main->objectName(), QStringLiteral("MainManu"));
        QCOMPARE(setting->objectName(), QStringLiteral("SettingWidget"));
        QCOMPARE(main->getNameStr(), QStringLiteral("主菜单"));
        QCOMPARE(setting->getNameStr(), QStringLiteral("設定"));
        QCOMPARE(main->size(), QSize(1024, 480));
        QCOMPARE(tile(main, "btnReview")->iconSize(), QSize(60, 60));
        QCOMPARE(tile(setting, "btnHelp")->geometry(), QRect(350, 320, 315, 151));
        // The bottom-right cell of the settings grid stays empty.
        QCOMPARE(setting->findChildren<QToolButton *>().size(), 8);
        for (const TileRow &r : tiles)
            QCOMPARE(tile(menu(r.menu), r.button)->text(), QString::fromUtf8(r.text));
        QVERIFY(!main->parent() && !setting->parent());
        QCOMPARE(MainManu::GetInstance(), main);
    }

    // A language chosen elsewhere shows at the next showing of either menu, texts and title alike.
    void languageChangeShowsAtNextVisit()
    {
        IFunWidget *main = MainManu::GetInstance();
        IFunWidget *setting = SettingWidget::GetInstance();
        // This first round sets the unmarked texts, the starting point for the comparison after
        // the translator is installed.
        main->initWidget();
        setting->initWidget();

        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        QCOMPARE(tile(main, "btnMeasure")->text(), QStringLiteral("\n测量"));   // not before the next showing
        main->initWidget();
        setting->initWidget();
        for (const TileRow &r : tiles)
            QCOMPARE(tile(menu(r.menu), r.button)->text(), QStringLiteral("EN:") + QString::fromUtf8(r.text));
        QCOMPARE(main->getNameStr(), QStringLiteral("EN:主菜单"));
        QCOMPARE(setting->getNameStr(), QStringLiteral("EN:設定"));
        // A failed QCOMPARE returns before this line; the translator's destructor then takes it
        // out of the application.
        QCoreApplication::removeTranslator(&translator);
    }

    // Every tile picture the style sheet names is compiled in, in both states.
    void tilePicturesExist()
    {
        initUiResources();
        const char *pictures[] = {"measure", "review", "setting", "QC", "deviceInfo", "dateSet",
                                  "systemSet", "unit", "refRange", "IM", "wifiSet", "Help"};
        for (const char *name : pictures) {
            const QString base = QString::fromLatin1(name);
            // Resource paths are case-sensitive, and "IM" has a capital U in its resting picture.
            // "measure" gives ":/measure_unChecked" and ":/measure_Checked".
            const QString resting = base == QLatin1String("IM") ? QStringLiteral(":/IM_UnChecked") : ":/" + base + "_unChecked";
            QVERIFY2(!QPixmap(resting).isNull(), qPrintable(resting));
            // The message is the bare name here and the full path above, which tells the two
            // states apart in a failure.
            QVERIFY2(!QPixmap(":/" + base + "_Checked").isNull(), name);
        }
    }

    // The factory hands out the menus for their numbers, kept for the next visit.
    void registeredInPlaceOfStandIns()
    {
        TestAccess::reset<FunWidgetFactory>();
        // Registration takes no factory and runs before one exists, so the entries must be found
        // by a factory constructed later.
        registerScreensAndDialogs();
        FunWidgetFactory factory;
        QCOMPARE(factory.getFunWidget(IFunWidget::WGT_MAINMENU), MainManu::GetInstance());
        QCOMPARE(factory.getFunWidget(IFunWidget::WGT_SETTING), SettingWidget::GetInstance());
        QCOMPARE(FunWidgetFactory::lifetime(IFunWidget::WGT_MAINMENU), FunWidgetFactory::Lifetime::Hidden);
        QCOMPARE(FunWidgetFactory::lifetime(IFunWidget::WGT_SETTING), FunWidgetFactory::Lifetime::Hidden);
    }
};

// The .moc file comes after the class because Q_OBJECT is used in a source file, and the generated
// code needs the full definition.
VETPCR_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
