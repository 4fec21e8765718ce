/*
 * Checks the factories that turn a screen or dialog number into a widget, and what becomes of that
 * widget once it is left. Before a case, init() builds a fresh TestEnv, registers the program's
 * classes and starts collecting debug output in g_debug, which several tests compare in full with
 * the lines they expect. The _data functions supply the rows for the test of the same name.
 * Screens are shared instances handed out by their class and die by deferred deletion, so the
 * tests flush that queue by hand, while dialogs belong to the caller and sit in unique_ptrs.
 */
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "shell/ScreenRegistration.h"
#include "ui/DialogWidgetFactory.h"
#include "ui/FunWidgetFactory.h"
#include "ui/PlaceholderScreens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {
// Filled by captureDebug() and emptied by init(). Tests compare the whole list, so one extra debug
// line fails them just as a missing one does.
QStringList g_debug;
void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // Warnings and other severities are dropped here, and since this handler replaces the previous
    // one they are not printed either while it is installed.
    if (type == QtDebugMsg)
        g_debug << msg;
}

// deleteLater() and WA_DeleteOnClose only post an event. Without an event loop running in the test
// nothing would deliver it, so this does so for all receivers (nullptr) and the objects are gone
// on return.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A screen class of a later subsystem, as it will take over its number.
class LaterScreen : public IFunWidget
{
public:
    // Makes the object on first use and again after it was deleted, because the destructor resets
    // the pointer.
    static LaterScreen *GetInstance()
    {
        if (!m_pInstance)
            m_pInstance = new LaterScreen;
        return m_pInstance;
    }
    ~LaterScreen() override
    {
        // The check keeps the end of an older object from clearing the pointer to a newer one that
        // has already taken its place.
        if (m_pInstance == this)
            m_pInstance = nullptr;
    }
    void initWidget() override {}
    QString getNameStr() override { return QStringLiteral("later"); }
    // Public so that the tests can compare it with what the factory returns and cleanup() can
    // delete it.
    static LaterScreen *m_pInstance;
};
LaterScreen *LaterScreen::m_pInstance = nullptr;

class LaterDialog : public IDialogWidget
{
public:
    explicit LaterDialog(QWidget *parent) : IDialogWidget(parent) {}
    void updateDialog(QVariant) override {}
};

// Logged when no class answers to a number. The tests compare it character by character, so it has
// to change together with the factory's text.
const QString screenDefault = QStringLiteral("IFunWidget* FunWidgetFactory::getFunWidget(IFunWidget::WidgetType) default...");
const QString dialogDefault =
    QStringLiteral("IDialogWidget* DialogWidgetFactory::getDialogWidget(IDialogWidget::DialogType) default...");
} // namespace

class TestFramework : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        registerScreensAndDialogs();
        // Cleared after registration and before the handler goes in, so anything logged while
        // setting up does not count against the test.
        g_debug.clear();
        qInstallMessageHandler(captureDebug);
    }
    void cleanup()
    {
        // The order matters: the handler goes first so that destructors no longer write to
        // g_debug, then pending deletions run while the environment still exists, and the
        // environment itself goes last.
        qInstallMessageHandler(nullptr);
        flushDeletes();
        // Null in the cases that never asked for this screen, where delete does nothing. Otherwise
        // the destructor resets the pointer, so the next case starts without an instance.
        delete LaterScreen::m_pInstance;
        env.reset();
    }

    void screens_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("destroyed");
        QTest::addColumn<QString>("title");   // null: the screen's own tests check it

        // The numbers left out between 0 and 32, which are 4, 18, 23 and 29, are the ones
        // unknownScreenNumbers() expects the factory to refuse.
        const struct { int number; const char *name; bool destroyed; const char *title; } rows[] = {
            {0, "WGT_MAINMENU", false, nullptr},           {1, "WGT_MEASURE", false, "實驗"},
            {2, "WGT_REVIEW", false, "記錄"}, {3, "WGT_SETTING", false, nullptr},
            {5, "WGT_SYS_INIT", false, nullptr},           {6, "WGT_SHUTDOWN", false, nullptr},
            {7, "WGT_INFO", false, "資訊"},           {8, "WGT_DATE_SET", true, nullptr},
            {9, "WGT_SYSTEM_SET", true, nullptr},          {10, "WGT_REPORT_SET", false, nullptr},
            {11, "WGT_PRINT_SET", true, "列印"},      {12, "WGT_COM_SET", false, "網路"},
            {13, "WGT_TOUCH_CALIBRATION", true, nullptr},  {14, "WGT_DATA_MANAGE", false, nullptr},
            {15, "WGT_Password", true, nullptr},      {16, "WGT_MAINTENANCE", false, nullptr},
            {17, "WGT_LOCATING_SET", true, "设置"},       {19, "WGT_DA_SET", false, "DA设置"},
            {20, "WGT_LED_SET", true, "光源"},        {21, "WGT_WIND_SW_TEST", false, "风口测试"},
            {22, "WGT_ISN_SET", true, "序列号"},            {24, "WGT_TEMP_ARG_SET", true, "温控"},
            {25, "WGT_FAMHEX_CROSS_SET", false, "串扰"}, {26, "WGT_OTHER_TEST_SET", true, "其它测试"},
            {27, "WGT_SCREEN_TEST_SET", true, " "},   {28, "WGT_BUTUN_TEST_SET", true, " "},
            {30, "WGT_AGENTMANAGE", true, "維護"},      {31, "WGT_HELP", true, nullptr},
            {32, "WGT_COOLING_CHECK", true, "制冷片检测"},
        };
        // A missing title becomes a null QString, which screens() skips. A title of one space, as
        // in rows 27 and 28, is not null and is therefore compared.
        for (const auto &r : rows)
            QTest::addRow("%d %s", r.number, r.name)
                << r.number << QString::fromLatin1(r.name) << r.destroyed << (r.title ? QString::fromUtf8(r.title) : QString());
    }
    // A screen is one object while it is not left; leaving a "destroyed" screen makes the next request a new
    // object, leaving a "hidden" one keeps it.
    void screens()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(bool, destroyed);
        QFETCH(QString, title);
        const auto type = IFunWidget::WidgetType(number);

        FunWidgetFactory factory;
        // QPointer turns null by itself when the widget is destroyed, which is how the test later
        // sees whether the screen outlived being left.
        QPointer<IFunWidget> first = factory.getFunWidget(type);
        QVERIFY(first);
        // The factory names the screen; the instrument identity screen also logs the project mode it read.
        QStringList expected{name};
        if (type == IFunWidget::WGT_ISN_SET)
            expected << QStringLiteral("projectMode is \"%1\"").arg(SystemConfig::GetInstance()->getProjectMode());
        // Compared before the factory is asked again, so that only the lines of the first request
        // are judged.
        QCOMPARE(g_debug, expected);
        // The screen has not been left yet, so a second request has to return the same object.
        QCOMPARE(factory.getFunWidget(type), first.data());
        if (!title.isNull())
            QCOMPARE(first->getNameStr(), title);
        QCOMPARE(FunWidgetFactory::lifetime(number),
                 destroyed ? FunWidgetFactory::Lifetime::Destroyed : FunWidgetFactory::Lifetime::Hidden);
        QVERIFY(first->windowFlags() & Qt::FramelessWindowHint);
        // Expected of both kinds of screen, so this attribute alone does not tell whether a screen
        // is kept; lifetime() and the check after quit() do.
        QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!first->parent());

        first->show();
        first->quit();
        QVERIFY(!first->isVisible());
        // Asked for before the flush on purpose: a destroyed screen is then still waiting for its
        // deletion, and the factory must already hand out a different object instead of the dying
        // one.
        IFunWidget *next = factory.getFunWidget(type);
        flushDeletes();
        if (destroyed) {
            QVERIFY(first.isNull());
            QVERIFY(next);
            // Asked once more after the old object is gone: its destructor must not have wiped the
            // record of the new one.
            QCOMPARE(factory.getFunWidget(type), next);
        } else {
            // The flush has run by now, so a kept screen also proves that no deletion was pending
            // for it. Had it been deleted, first would be null and differ from next.
            QCOMPARE(next, first.data());
        }
    }

    void unknownScreenNumbers_data()
    {
        QTest::addColumn<int>("number");
        // The four gaps in the table, the first number past its end, one far beyond it and a
        // negative one.
        for (int n : {4, 18, 23, 29, 33, 100, -1})
            QTest::addRow("%d", n) << n;
    }
    void unknownScreenNumbers()
    {
        QFETCH(int, number);
        QCOMPARE(FunWidgetFactory().getFunWidget(IFunWidget::WidgetType(number)), nullptr);
        QCOMPARE(g_debug, QStringList{screenDefault});
    }

    void dialogs_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("debug");
        // The position is the dialog number, so the order must follow DialogType: index 7 is
        // DLG_NET_ADDR_EDIT.
        const char *names[] = {"DLG_SAMPLE_EDIT",   "DLG_SAMPLE_QUERY",      "DLG_SAMPLE_REPORT",   "DLG_SAMPLE_EXPORT",
                               "DLG_SAMPLE_SPLINE", "DLG_SAMPLE_QCQA_QUERY", "DLG_DATETIME_CHOOSE", "DLG_NET_ADDR_EDIT"};
        for (int n = 0; n < 8; ++n) {
            // Number 5 is expected to log nothing at all; the others log their name.
            QStringList debug = n == 5 ? QStringList() : QStringList{names[n]};
            // The sample editor's constructor then logs the project mode it builds its tabs for.
            if (n == 0)
                debug << QStringLiteral("projectMode is  1");
            QTest::addRow("%d %s", n, names[n]) << n << debug;
        }
    }
    // Every request makes a new dialog without a parent, which the payload fills.
    void dialogs()
    {
        QFETCH(int, number);
        QFETCH(QStringList, debug);
        DialogWidgetFactory factory;
        // The dialog has no parent to delete it, so the caller owns it and the unique_ptr frees
        // it.
        std::unique_ptr<IDialogWidget> first(factory.getDialogWidget(IDialogWidget::DialogType(number)));
        QVERIFY(first);
        // Has to come before the second request, whose own lines would otherwise be in the list.
        QCOMPARE(g_debug, debug);
        std::unique_ptr<IDialogWidget> second(factory.getDialogWidget(IDialogWidget::DialogType(number)));
        // Both dialogs are alive at this point, so different addresses really mean two objects and
        // not one address used twice.
        QVERIFY(second && second.get() != first.get());
        QVERIFY(!first->parent());
        QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
        // The back type already says "close" before a button was pressed.
        QCOMPARE(first->getBackType(), int(IDialogWidget::DLG_EVENT_CLOSE));

        // The numbers whose dialogs are built have tests of their own; the stand-ins echo the payload.
        auto *standIn = dynamic_cast<PlaceholderDialog *>(first.get());
        // Only a PlaceholderDialog has payload(), so for a dialog of another class the checks end
        // here.
        if (!standIn)
            return;
        standIn->updateDialog(QStringList{"255.255.255.0", "192.168.1.1"});
        QCOMPARE(standIn->payload().toStringList(),
                 (QStringList{"255.255.255.0", "192.168.1.1"}));
        // The spy has to be connected before the click, since it records only what is emitted
        // afterwards.
        QSignalSpy events(first.get(), &IDialogWidget::sendEvent);
        QTest::mouseClick(first->findChild<QToolButton *>(QStringLiteral("closeBtn")), Qt::LeftButton);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).toInt(), int(IDialogWidget::DLG_EVENT_CLOSE));
    }

    // A stand-in fills the screen area below the title bar, so its name sits in the middle of what the user sees.
    void standInsFillTheScreenArea_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("number");
        QTest::newRow("information screen") << false << int(IFunWidget::WGT_INFO);
        QTest::newRow("report dialog") << true << int(IDialogWidget::DLG_SAMPLE_REPORT);
    }
    void standInsFillTheScreenArea()
    {
        QFETCH(bool, dialog);
        QFETCH(int, number);
        // The cast gives both arms of the conditional the common type QWidget*. Either way the
        // page is deleted at the end of the test, the shared screen instance included.
        std::unique_ptr<QWidget> page(dialog ? static_cast<QWidget *>(new PlaceholderDialog(number))
                                             : PlaceholderScreen::instance(number));
        page->show();
        QCOMPARE(page->size(), QSize(1024, 480));
        const auto *label = page->findChild<QLabel *>(QStringLiteral("placeholderLabel"));
        // QRect::center() uses whole numbers: a label spanning x = 0 to 1023 has its centre at (0
        // + 1023) / 2 = 511, not 512.
        QCOMPARE(label->geometry().center().x(), 511);
    }

    void unknownDialogNumbers()
    {
        DialogWidgetFactory factory;
        // The dialogs end at 7, so 8 is the first number past the table. Each of the two refusals
        // adds one line to the log checked below.
        QCOMPARE(factory.getDialogWidget(IDialogWidget::DialogType(8)), nullptr);
        QCOMPARE(factory.getDialogWidget(IDialogWidget::DialogType(-1)), nullptr);
        QCOMPARE(g_debug, (QStringList{dialogDefault, dialogDefault}));
    }

    // Every screen and dialog number has its own class by now, and the program's entries replace earlier ones: a
    // later class takes over a number by registering after them.
    void laterClassesReplaceStandIns()
    {
        // init() has registered these already. The second round shows that repeating it does no
        // harm and that the later classes still win when they come after it.
        registerScreensAndDialogs();
        QVERIFY(FunWidgetFactory::registerWidget<LaterScreen>(IFunWidget::WGT_WIND_SW_TEST,
                                                              FunWidgetFactory::Lifetime::Hidden));
        QVERIFY(DialogWidgetFactory::registerDialog<LaterDialog>(IDialogWidget::DLG_SAMPLE_EDIT));

        IFunWidget *screen = FunWidgetFactory().getFunWidget(IFunWidget::WGT_WIND_SW_TEST);
        // LaterScreen::GetInstance() stores what it makes in m_pInstance, so the factory's object
        // is expected to be that one.
        QCOMPARE(screen, LaterScreen::m_pInstance);
        std::unique_ptr<IDialogWidget> dialog(DialogWidgetFactory().getDialogWidget(IDialogWidget::DLG_SAMPLE_EDIT));
        QVERIFY(dynamic_cast<LaterDialog *>(dialog.get()));

        // Numbers outside the tables are refused rather than becoming reachable.
        QVERIFY(!FunWidgetFactory::registerWidget<LaterScreen>(IFunWidget::WidgetType(4), FunWidgetFactory::Lifetime::Hidden));
        QVERIFY(!DialogWidgetFactory::registerDialog<LaterDialog>(IDialogWidget::DialogType(8)));
        // The refused registration must not have left an entry behind: number 4 stays unknown.
        QCOMPARE(FunWidgetFactory().getFunWidget(IFunWidget::WidgetType(4)), nullptr);
    }

    void passwordGateOpensStoredScreen_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("maintenance") << int(IFunWidget::WGT_MAINTENANCE);
        QTest::newRow("agent management") << int(IFunWidget::WGT_AGENTMANAGE);
    }
    void passwordGateOpensStoredScreen()
    {
        QFETCH(int, target);
        // The two codes differ, so a gate that checked the wrong one for its target would fail one
        // of the two rows.
        SystemConfig::GetInstance()->setMaintenanceCode(QStringLiteral("Nv4kT8q"));
        SystemConfig::GetInstance()->setDealerCode(QStringLiteral("60417"));
        IFunWidget *gate = FunWidgetFactory().getFunWidget(IFunWidget::WGT_Password);
        QSignalSpy requests(gate, &IFunWidget::switchFunctionWidget);
        gate->initWidget();
        // Tells the gate which screen is wanted. The same number has to come back in the switch
        // request once the code is accepted.
        gate->updateWidget(target);
        gate->show();
        // The real gate fills the screen area as the stand-ins do.
        QCOMPARE(gate->size(), QSize(1024, 480));
        QTest::keyClicks(gate->findChild<QLineEdit *>(QStringLiteral("nu_lineEdit")),
                         target == IFunWidget::WGT_AGENTMANAGE ? QStringLiteral("60417") : QStringLiteral("Nv4kT8q"));
        QTest::mouseClick(gate->findChild<QToolButton *>(QStringLiteral("okBtn")), Qt::LeftButton);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toInt(), target);
        // The second argument of the request is -1, compared as a QVariant so that its type counts
        // as well.
        QCOMPARE(requests.at(0).at(1), QVariant(-1));
        // The password screen is one of the destroyed kind, so leaving it queues its deletion,
        // which cleanup() carries out before the environment goes.
        gate->quit();
    }

    void testScreensReturnToOtherTests_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("screen test") << int(IFunWidget::WGT_SCREEN_TEST_SET);
        QTest::newRow("button test") << int(IFunWidget::WGT_BUTUN_TEST_SET);
    }
    void testScreensReturnToOtherTests()
    {
        QFETCH(int, number);
        IFunWidget *screen = FunWidgetFactory().getFunWidget(IFunWidget::WidgetType(number));
        QSignalSpy requests(screen, &IFunWidget::switchFunctionWidget);
        screen->initWidget();
        screen->show();
        // The colour test leaves at its third press, the grid test by its "返回" cell.
        if (number == IFunWidget::WGT_SCREEN_TEST_SET) {
            // The request count is checked only after the third press, so a screen that asked to
            // leave at more than one press would fail with more than one request.
            for (int press = 0; press < 3; ++press)
                QTest::mouseClick(screen->findChild<QLabel *>(QStringLiteral("label")), Qt::LeftButton);
        } else {
            QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("btntest_176")), Qt::LeftButton);
        }
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toInt(), int(IFunWidget::WGT_OTHER_TEST_SET));
    }

    // The serial number is copied when the screen object is made, so a kept screen shows the old one until it is
    // made anew; the signals may leave the value out.
    void baseScreen()
    {
        // An instance left from an earlier case would carry that case's serial number.
        FunWidgetFactory().getFunWidget(IFunWidget::WGT_LOCATING_SET)->quit();
        // Leaving this screen destroys it, and the flush completes that before the serial number
        // is set, so the next request builds its object from the new value.
        flushDeletes();
        SystemConfig::GetInstance()->setISN(QStringLiteral("A0001"));
        IFunWidget *screen = FunWidgetFactory().getFunWidget(IFunWidget::WGT_LOCATING_SET);
        // Changed after the screen was made: the copy in m_isn must stay at A0001.
        SystemConfig::GetInstance()->setISN(QStringLiteral("A0002"));
        QCOMPARE(screen->m_isn, QStringLiteral("A0001"));
        QVERIFY(!screen->m_isUdiskExist && !screen->m_isPrintIdle);
        QVERIFY(screen->isQuit(true) && screen->isQuit(false));

        QSignalSpy commands(screen, &IFunWidget::sendCmd);
        // Sent without its second argument, so the receiver gets the default, an invalid QVariant,
        // as the check below expects.
        emit screen->sendCmd(42);
        QCOMPARE(commands.size(), 1);
        QVERIFY(!commands.at(0).at(1).isValid());

        screen->quit();
        flushDeletes();
        QCOMPARE(FunWidgetFactory().getFunWidget(IFunWidget::WGT_LOCATING_SET)->m_isn, QStringLiteral("A0002"));
    }
};

VETPCR_TEST_MAIN(TestFramework)
#include "tst_framework.moc"
