/*
 * Drives the code-entry screen that stands in front of the maintenance and dealer screens, and
 * checks which code opens which target, what a refusal leaves behind, how long an entry may grow,
 * and that typed codes reach neither the settings file nor the debug log. init() builds a running
 * window and provisions two made-up codes before a test body runs; openGate() then brings up the
 * gate with a target, and the fixture's enterCode() submits text. A refusal opens a modal notice,
 * so answerNotices() has to be installed before a wrong or empty code is entered.
 */
#include "TestAccess.h"
#include "tests/shell/MainWindowFixture.h"

#include "core/DebugLog.h"
#include "settings/PasswordWidget.h"
#include "shell/SettingWidget.h"
#include "ui/MessageDialog.h"

#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>

namespace {
// Codes made up for the tests and provisioned through the setters; the instrument's own codes appear nowhere.
const QString MaintenanceCode = QStringLiteral("Tm7q2Wx");
const QString DealerCode = QStringLiteral("48213");

void logToFile(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    DebugLog::GetInstance()->debugMessageHandler(type, msg);
}
} // namespace

class TestPasswordWidget : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainWindowFixture> fx;
    // A plain pointer obtained from fx, valid between init() and cleanup(); cleanup() clears it
    // before the fixture goes.
    MainWindow *w = nullptr;
    QStringList notices;

    // Null whenever another screen is current, because the cast fails. field() dereferences this
    // result, so it needs the gate to be showing.
    PasswordWidget *gate() const { return qobject_cast<PasswordWidget *>(w->currentFunWidget()); }
    QLineEdit *field() const { return gate()->findChild<QLineEdit *>(QStringLiteral("nu_lineEdit")); }

    // From the settings menu, the way a user opens the gate: the two tiles for 16 and 30, a request for others.
    void openGate(int target)
    {
        // The settings menu is requested last so that it is the screen behind the gate: goBack()
        // from the gate is expected to land there.
        fx->request(IFunWidget::WGT_MAINMENU);
        fx->request(IFunWidget::WGT_SETTING);
        SettingWidget *menu = SettingWidget::GetInstance();
        if (target == IFunWidget::WGT_MAINTENANCE)
            QTest::mouseClick(menu->findChild<QToolButton *>(QStringLiteral("btnMaintenance")), Qt::LeftButton);
        else if (target == IFunWidget::WGT_AGENTMANAGE)
            QTest::mouseClick(menu->findChild<QToolButton *>(QStringLiteral("btnAgentManage")), Qt::LeftButton);
        else
            fx->request(IFunWidget::WGT_Password, target);
        QVERIFY(gate());
        QCOMPARE(gate()->targetWidget(), target);
    }
    // Every notice is confirmed; its text is kept.
    void answerNotices()
    {
        ModalAnswerer::install([this](QDialog *box) {
            notices << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            QVERIFY(box->findChild<QToolButton *>(QStringLiteral("yesBtn"))->isVisible());
            QTest::mouseClick(box->findChild<QToolButton *>(QStringLiteral("yesBtn")), Qt::LeftButton);
        });
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<MainWindowFixture>();
        w = fx->makeAndRun();
        SystemConfig::GetInstance()->setMaintenanceCode(MaintenanceCode);
        SystemConfig::GetInstance()->setDealerCode(DealerCode);
        notices.clear();
    }
    void cleanup()
    {
        w = nullptr;
        fx.reset();
    }

    void form()
    {
        openGate(IFunWidget::WGT_MAINTENANCE);
        QCOMPARE(gate()->objectName(), QStringLiteral("PasswordWidget"));
        QCOMPARE(fx->label("nameLabel_1")->text(), QStringLiteral("維護"));
        auto *box = gate()->findChild<QGroupBox *>(QStringLiteral("titleGroupBox"));
        QCOMPARE(box->title(), QStringLiteral("密碼輸入"));
        QCOMPARE(box->geometry(), QRect(340, 130, 431, 200));
        QCOMPARE(field()->parentWidget(), box);
        QCOMPARE(field()->geometry(), QRect(48, 70, 240, 60));
        QCOMPARE(field()->echoMode(), QLineEdit::Password);
        auto *ok = gate()->findChild<QToolButton *>(QStringLiteral("okBtn"));
        QCOMPARE(ok->text(), QStringLiteral("確認"));
        QCOMPARE(ok->geometry(), QRect(290, 70, 121, 60));
    }

    // A row gives the target, the text entered, the number of the screen then current, and the
    // notice. 30 takes the dealer code, while 16 and 17 take the maintenance code; swapping the
    // two codes is refused. 15 in the opened column means that the gate is still showing.
    void codeDecides_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("opened");   // the screen current afterwards
        QTest::addColumn<QString>("notice");
        QTest::newRow("maintenance code, target 16") << 16 << MaintenanceCode << 16 << "";
        QTest::newRow("dealer code, target 30") << 30 << DealerCode << 30 << "";
        QTest::newRow("maintenance code, target 30") << 30 << MaintenanceCode << 15 << "密碼錯誤！";
        QTest::newRow("dealer code, target 16") << 16 << DealerCode << 15 << "密碼錯誤！";
        QTest::newRow("other case, target 16") << 16 << MaintenanceCode.toUpper() << 15 << "密碼錯誤！";
        // "Tm7q2Wx1" starts with the right code, so a comparison of the beginning alone would let
        // it through.
        QTest::newRow("code and more, target 16") << 16 << MaintenanceCode + "1" << 15 << "密碼錯誤！";
        QTest::newRow("empty, target 16") << 16 << "" << 15 << "密碼不能爲空！";
        QTest::newRow("empty, target 30") << 30 << "" << 15 << "密碼不能爲空！";
        QTest::newRow("maintenance code, target 17") << 17 << MaintenanceCode << 17 << "";
        // The code is accepted, hence no notice, but there is no screen to open for 4, so the
        // current number stays 15.
        QTest::newRow("maintenance code, target 4 (no screen)") << 4 << MaintenanceCode << 15 << "";
    }
    void codeDecides()
    {
        QFETCH(int, target);
        QFETCH(QString, text);
        QFETCH(int, opened);
        QFETCH(QString, notice);
        openGate(target);
        if (!notice.isEmpty())
            answerNotices();
        fx->enterCode(text);
        QCOMPARE(w->currentFunWidgetId(), opened);
        QCOMPARE(notices, notice.isEmpty() ? QStringList() : QStringList{notice});
        if (notice.isEmpty())
            return;
        // Refused: the field is empty, the gate keeps its target, and the right code still leads there.
        QVERIFY(field()->text().isEmpty());
        QCOMPARE(gate()->targetWidget(), target);
        // The refused rows use targets 16 and 30, so the retry picks the dealer code for 30 and
        // the maintenance code for 16. The notice count stays at 1 because this entry is accepted.
        fx->enterCode(target == IFunWidget::WGT_AGENTMANAGE ? DealerCode : MaintenanceCode);
        QCOMPARE(w->currentFunWidgetId(), target);
        QCOMPARE(notices.size(), 1);
    }

    // Typing stops at 20 characters; a candidate of several characters that overshoots loses only its last one.
    // Every visit starts with an empty field.
    void lengthLimitAndFreshVisits()
    {
        openGate(IFunWidget::WGT_MAINTENANCE);
        QTest::keyClicks(field(), QStringLiteral("abcdefghijklmnopqrstu"));
        QCOMPARE(field()->text(), QStringLiteral("abcdefghijklmnopqrst"));

        field()->clear();
        QTest::keyClicks(field(), QStringLiteral("abcdefghijklmnopqrs"));
        // 19 characters are in the field, so a three-character commit would make 22. One is cut
        // and 21 remain, one more than single keys can reach.
        QInputMethodEvent candidate;
        candidate.setCommitString(QStringLiteral("XYZ"));
        QCoreApplication::sendEvent(field(), &candidate);
        QCOMPARE(field()->text(), QStringLiteral("abcdefghijklmnopqrsXY"));

        QPointer<PasswordWidget> first = gate();
        fx->goBack();
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_SETTING));
        fx->flushDeletes();
        QVERIFY(first.isNull());
        openGate(IFunWidget::WGT_MAINTENANCE);
        QVERIFY(field()->text().isEmpty());
    }

    // Neither the settings files nor the day's debug log ever hold what was typed, nor the stored values.
    void typedTextsStayOutOfFilesAndLog()
    {
        QDir().mkpath(DebugLog::logFolder());
        TestAccess::reset<DebugLog>();
        qInstallMessageHandler(logToFile);
        const QString wrong = QStringLiteral("Qz9wrongA");
        answerNotices();
        openGate(IFunWidget::WGT_MAINTENANCE);
        fx->enterCode(wrong);
        fx->enterCode(DealerCode);
        fx->enterCode(MaintenanceCode);
        QCOMPARE(w->currentFunWidgetId(), int(IFunWidget::WGT_MAINTENANCE));
        // Passing null puts Qt's default handler back, so that what follows is not written to the
        // file being examined.
        qInstallMessageHandler(nullptr);

        // The day's file is found by the fixture's clock, not by the computer's date.
        const QByteArray log = TestEnv::readFile(DebugLog::logFilePath(fx->env->clock().now().date()));
        QVERIFY(log.contains("WGT_Password"));   // the log was written meanwhile
        const QByteArray settings = TestEnv::readFile(SystemConfig::settingsPath());
        // Takes everything from the fourth colon-separated part on: "a:b:c:d" would give "d". A
        // value with fewer parts would give an empty text, which a byte array counts as contained,
        // so the log check below would fail rather than pass unnoticed.
        const QString stored = SystemConfig::GetInstance()->getMaintenanceCode().section(QLatin1Char(':'), 3);
        for (const QString &text : {wrong, DealerCode, MaintenanceCode}) {
            QVERIFY2(!log.contains(text.toUtf8()), qPrintable(text));
            QVERIFY2(!settings.contains(text.toUtf8()), qPrintable(text));
        }
        QVERIFY(!log.contains(stored.toLatin1()));
        TestAccess::reset<DebugLog>();
    }
};

VETPCR_TEST_MAIN(TestPasswordWidget)
#include "tst_passwordwidget.moc"
