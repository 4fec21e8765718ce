/*
 * Checks the screens shown at the two ends of a run: the shutdown screen, which must flush the
 * file systems at each showing, and the start screen, which waits for the controller's
 * initialisation result and then asks for the main menu. Events are handed straight to the start
 * screen, and a signal spy counts the screen changes it requests. Where the only visible effect is
 * a log line, a message handler collects debug output in a shared list that is emptied before each
 * test.
 */
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "platform/Syncer.h"
#include "shell/ScreenRegistration.h"
#include "shell/ShutdownWidget.h"
#include "shell/SystemInitWidget.h"
#include "core/CommandEventTypes.h"
#include "ui/FunWidgetFactory.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

namespace {
QStringList g_debug;
// A Qt message handler has to be a plain function, so it collects into a file-level list. Warnings
// and other message types are dropped, which keeps the counts below to debug lines.
void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtDebugMsg)
        g_debug << msg;
}
} // namespace

class TestStartStopScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        g_debug.clear();
    }
    void cleanup()
    {
        // Puts Qt's default handler back even when a test stopped at a failed check while the
        // capture was installed.
        qInstallMessageHandler(nullptr);
        env.reset();
    }

    // Each showing flushes the file systems again: the power may go off at any moment after it.
    void shutdownSyncsOnEveryShowing()
    {
        // The factory is emptied before registering, so the screen comes from the registration
        // made here.
        TestAccess::reset<FunWidgetFactory>();
        registerScreensAndDialogs();
        IFunWidget *screen = FunWidgetFactory().getFunWidget(IFunWidget::WGT_SHUTDOWN);
        QCOMPARE(screen, ShutdownWidget::GetInstance());
        auto *label = screen->findChild<QLabel *>(QStringLiteral("ShutdownLabel"));
        // Clearing the label first proves that initWidget() sets the text, rather than finding it
        // already there.
        label->clear();

        const int before = Syncer::count();
        screen->initWidget();
        QCOMPARE(Syncer::count(), before + 1);
        QCOMPARE(label->text(), QStringLiteral("請關閉電源!"));
        screen->quit();
        screen->initWidget();
        // The count must rise again after quit() and a second initWidget(), so the flush cannot be
        // tied to the first showing only.
        QCOMPARE(Syncer::count(), before + 2);
        QCOMPARE(screen->getNameStr(), QStringLiteral("关机"));
        QCOMPARE(label->geometry(), QRect(0, 0, 1024, 600));
        QCOMPARE(label->alignment(), Qt::AlignCenter);
    }

    void initResult_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("done") << 0 << int(SystemInitWidget::InitDone) << QString();
        QTest::newRow("failed") << 1 << int(SystemInitWidget::InitFailed) << QStringLiteral("下位机初始化失败!");
        QTest::newRow("failed, other code") << -3 << int(SystemInitWidget::InitFailed)
                                            << QStringLiteral("下位机初始化失败!");
    }
    // Either result ends on the main menu; only the first result counts.
    void initResult()
    {
        QFETCH(int, result);
        QFETCH(int, status);
        QFETCH(QString, label);
        SystemInitWidget *screen = SystemInitWidget::GetInstance();
        auto *bar = screen->findChild<QProgressBar *>(QStringLiteral("progressBar"));
        auto *text = screen->findChild<QLabel *>(QStringLiteral("initLabel"));
        // These are the values before initWidget(), so the row needs a screen that no earlier row
        // has used.
        QCOMPARE(text->text(), QStringLiteral("初始化..."));
        QCOMPARE(bar->value(), 0);

        QSignalSpy requests(screen, &IFunWidget::switchFunctionWidget);
        screen->initWidget();
        QCOMPARE(screen->curStatus(), SystemInitWidget::InitRunning);
        QCOMPARE(bar->value(), 1);
        QCOMPARE(text->text(), QString());
        QCOMPARE(requests.size(), 0);

        screen->serialEventHandle(WS_SYS_INIT_RESULT, QVariant(result));
        QCOMPARE(int(screen->curStatus()), status);
        // The bar shows the number of the status itself, which is why one column serves both
        // comparisons.
        QCOMPARE(bar->value(), status);
        QCOMPARE(text->text(), label);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toInt(), int(IFunWidget::WGT_MAINMENU));
        // The second signal argument is the parameter for the requested screen; -1 is expected for
        // success and failure alike.
        QCOMPARE(requests.at(0).at(1), QVariant(-1));

        // A second result after the screen has moved on changes nothing.
        screen->serialEventHandle(WS_SYS_INIT_RESULT, QVariant(1 - qBound(0, result, 1)));
        // The second result is the opposite one where possible: 0 is followed by 1 and 1 by 0. For
        // -3, qBound gives 0, so 1 follows, a second failure with another code.
        QCOMPARE(int(screen->curStatus()), status);
        QCOMPARE(text->text(), label);
        QCOMPARE(requests.size(), 1);
    }

    void otherEventsOnlyLog()
    {
        SystemInitWidget *screen = SystemInitWidget::GetInstance();
        screen->initWidget();
        QSignalSpy requests(screen, &IFunWidget::switchFunctionWidget);
        // Capture covers just this one call, so the size check below can demand exactly one line.
        qInstallMessageHandler(captureDebug);
        screen->serialEventHandle(WS_CTL81_RESULT, QVariant(0));
        qInstallMessageHandler(nullptr);
        QCOMPARE(requests.size(), 0);
        QCOMPARE(screen->curStatus(), SystemInitWidget::InitRunning);
        QCOMPARE(g_debug.size(), 1);
        QVERIFY(g_debug.at(0).contains(QLatin1String("SystemInitWidget::serialEventHandle(int, QVariant)")));
        QVERIFY(g_debug.at(0).endsWith(QLatin1String("default...")));

        // Outside "running" the error path only logs the bad status, then still moves on.
        screen->serialEventHandle(WS_SYS_INIT_RESULT, QVariant(0));
        qInstallMessageHandler(captureDebug);
        screen->errStatusHandle();
        qInstallMessageHandler(nullptr);
        // Only the end of the last line is compared, as the message carries a prefix.
        QVERIFY(g_debug.last().endsWith(QLatin1String("curStatus err!")));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("initLabel"))->text(), QString());
        QCOMPARE(screen->curStatus(), SystemInitWidget::InitFailed);
        // One request came from the result 0 and one from errStatusHandle(), which also turned the
        // finished status into a failed one while leaving the label empty.
        QCOMPARE(requests.size(), 2);
    }

    void logoFollowsLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("file");
        QTest::newRow("0") << 0 << QStringLiteral("logo_ch.png");
        QTest::newRow("1") << 1 << QStringLiteral("logo_en.png");
        QTest::newRow("2") << 2 << QStringLiteral("logo_en.png");
        QTest::newRow("3") << 3 << QStringLiteral("logo_en.png");
        QTest::newRow("4") << 4 << QStringLiteral("logo_en.png");
        QTest::newRow("5") << 5 << QStringLiteral("logo_en.png");
    }
    void logoFollowsLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, file);
        // The language is stored before the screen is fetched, because the logo path is expected
        // to follow the stored value. Only language 0 has the Chinese logo; 1 to 5 share the
        // English one.
        SystemConfig::GetInstance()->setSystemLanguage(language);
        auto *frame = SystemInitWidget::GetInstance()->findChild<QFrame *>(QStringLiteral("logoFrame"));
        QCOMPARE(frame->styleSheet(), QStringLiteral("image: url(%1/logo/%2);").arg(env->appDir(), file));
        QCOMPARE(SystemInitWidget::GetInstance()->getNameStr(), QStringLiteral("初始化"));
    }
};

VETPCR_TEST_MAIN(TestStartStopScreens)
#include "tst_startstopscreens.moc"
