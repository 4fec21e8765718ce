// Run by tst_testharness only, never by CTest: two of its cases open a box that no answerer was installed for.

#include "TestEnv.h"

#include "platform/Paths.h"
#include "ui/MessageDialog.h"
#include "ui/ModalAnswerer.h"
#include "ui/PromptDialog.h"

#include <QToolButton>

class HarnessChild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roots()
    {
        qInfo().noquote() << "app dir:" << Paths::appDir();
        qInfo().noquote() << "sys root:" << Paths::sysRoot();
    }
    void unexpectedMessageBox()
    {
        QCOMPARE((new MessageDialog(QStringLiteral("Delete sample 7? 刪除樣本？"), MsgStyle_Question))->exec(), 0);
    }
    void unexpectedPrompt() { (new PromptDialog(QStringLiteral("Upgrade to 2.0? 升級到 2.0？")))->exec(); }
    void answeredBox()
    {
        ModalAnswerer::install([](QDialog *box) { box->findChild<QToolButton *>(QStringLiteral("yesBtn"))->click(); });
        QCOMPARE((new MessageDialog(QStringLiteral("expected"), MsgStyle_Notice))->exec(), 1);
        ModalAnswerer::clear();
    }
};

VETPCR_TEST_MAIN(HarnessChild)
#include "harness_child.moc"
