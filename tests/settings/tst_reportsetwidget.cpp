/*
 * Presses the push button on the report settings screen and checks that nothing is requested from
 * the window, then leaves and reopens the screen to check that the same object comes back from
 * hiding.
 */
#include "SettingsScreenFixture.h"

#include "settings/ReportSetWidget.h"

#include <QPushButton>
#include <QSignalSpy>

class TestReportSetWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonDoesNothingAndScreenIsKept()
    {
        SettingsScreenFixture f;
        // The window's fixture watches this number with a probe; the program's own entry goes back in.
        FunWidgetFactory::registerWidget<ReportSetWidget>(IFunWidget::WGT_REPORT_SET,
                                                          FunWidgetFactory::Lifetime::Hidden);

        QPointer<ReportSetWidget> screen = f.open<ReportSetWidget>(IFunWidget::WGT_REPORT_SET);
        QVERIFY(screen);
        QCOMPARE(f.label("nameLabel_1")->text(), QStringLiteral("报告设置"));
        QCOMPARE(screen->windowTitle(), QStringLiteral("Form"));
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("pushButton"));
        QCOMPARE(button->text(), QStringLiteral("PushButton"));

        QSignalSpy screens(screen.data(), &IFunWidget::switchFunctionWidget);
        QSignalSpy commands(screen.data(), &IFunWidget::sendCmd);
        QSignalSpy dialogs(screen.data(), &IFunWidget::switchDialogWidget);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The spies were attached after the opening, so its signals are not counted. Counts cannot
        // be negative, so a sum of 0 means that none of the three signals came.
        QCOMPARE(screens.count() + commands.count() + dialogs.count(), 0);
        QCOMPARE(f.window->currentFunWidget(), screen.data());

        f.leave();
        QVERIFY(screen);
        QVERIFY(screen->isHidden());
        QCOMPARE(f.open<ReportSetWidget>(IFunWidget::WGT_REPORT_SET), screen.data());
        // Registered as Hidden, the screen outlives leaving, so the test deletes it itself while
        // the fixture is still there.
        delete screen.data();
    }
};

VETPCR_TEST_MAIN(TestReportSetWidget)
#include "tst_reportsetwidget.moc"
