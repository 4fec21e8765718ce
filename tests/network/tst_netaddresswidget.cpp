/*
 * Drives the four-field address editor and the dialog built on it through real key presses, focus
 * changes and mouse clicks, then compares field texts, focus, recorded commands and the stored
 * mask. Qt Test calls init before and cleanup after each test row, so every row works in its own
 * TestEnv with an empty notices list. Tests of typing and focus go through shownEditor, because
 * focus needs an active window. Dialog tests fill the dialog, clear the command record, click the
 * save button, and read back the commands, the box texts or the mask in SystemConfig.
 */
#include "FileSizeLimit.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "network/NetAddrEditDlg.h"
#include "network/NetAddressWidget.h"
#include "ui/ModalAnswerer.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

// Qt Test finds the tests through the private slots and takes a test's rows from the slot of the
// same name ending in _data. Helpers that are not tests therefore stay outside the slots section.
class TestNetAddressWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    static QLineEdit *field(QWidget *editor, int n)
    {
        // The search goes through all descendants, so the same helper works on a bare editor and
        // on a dialog that contains one. The result is not checked for null, so renaming the
        // fields in the widget breaks nearly every test here.
        return editor->findChild<QLineEdit *>(QStringLiteral("netLineEdit_%1").arg(n));
    }
    static QStringList fieldTexts(QWidget *editor)
    {
        QStringList texts;
        for (int n = 1; n <= 4; ++n)
            texts << field(editor, n)->text();
        return texts;
    }
    // An editor in an active window, so that focus moves as on the instrument.
    static std::unique_ptr<NetAddressWidget> shownEditor()
    {
        auto editor = std::make_unique<NetAddressWidget>();
        editor->show();
        QApplication::setActiveWindow(editor.get());
        // qFail only records the failure and does not leave the function, so the caller still gets
        // an editor. QVERIFY cannot be used here, as it expands to a plain return and this
        // function returns a value.
        if (!QTest::qWaitForWindowActive(editor.get()))
            QTest::qFail("the editor's window did not become active", __FILE__, __LINE__);
        return editor;
    }

    // Answers every box by its only button and keeps its text.
    QStringList notices;
    void answerNotices()
    {
        // The lambda captures this and runs later, when a box appears, so cleanup has to remove
        // it. The text is read before the click, while the box is certainly still open.
        ModalAnswerer::install([this](QDialog *box) {
            notices << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            box->findChild<QToolButton *>(QStringLiteral("yesBtn"))->click();
        });
    }
    QString storedMask() { return SystemConfig::GetInstance()->get_wlan0_genmask(); }

private Q_SLOTS:
    void init()
    {
        // cleanup has already emptied env. This matters because make_unique builds the new object
        // before the assignment would destroy an old one, and two environments would otherwise
        // overlap.
        env = std::make_unique<TestEnv>();
        notices.clear();
    }

    // A field that has the focus when its editor goes finishes its editing while the editor is being destroyed:
    // that must reach no slot of the editor any more (which would fill the empty field with 0).
    void destroyedWhileEditing()
    {
        std::unique_ptr<NetAddressWidget> editor = shownEditor();
        QLineEdit *first = field(editor.get(), 1);
        first->clear();
        first->setFocus();
        QVERIFY(first->hasFocus());
        bool filled = false;
        // Connected only after clear(), whose own textChanged would otherwise set the flag. After
        // the reset below, first dangles and must not be used.
        connect(first, &QLineEdit::textChanged, this, [&filled] { filled = true; });
        editor.reset();
        QVERIFY(!filled);
    }
    void cleanup()
    {
        // The answerer goes before the environment, so no answering callback outlives the test
        // that installed it.
        ModalAnswerer::clear();
        env.reset();
    }

    void typingAFullOctetMovesOn_data()
    {
        QTest::addColumn<int>("typedInto");
        QTest::addColumn<int>("focusAfter");
        QTest::newRow("field 1") << 1 << 2;
        QTest::newRow("field 3") << 3 << 4;
        // The last field has no successor, so a full octet leaves the focus where it is.
        QTest::newRow("field 4 keeps it") << 4 << 4;
    }
    void typingAFullOctetMovesOn()
    {
        QFETCH(int, typedInto);
        QFETCH(int, focusAfter);
        auto editor = shownEditor();
        editor->setNetAddress(QStringLiteral("10.20.30.40"));
        field(editor.get(), typedInto)->setFocus();
        // Emptied first, so that the three key presses give exactly 192 and do not mix with the
        // old octet.
        field(editor.get(), typedInto)->clear();
        QTest::keyClicks(field(editor.get(), typedInto), QStringLiteral("192"));
        QCOMPARE(field(editor.get(), typedInto)->text(), QStringLiteral("192"));
        QCOMPARE(QApplication::focusWidget(), field(editor.get(), focusAfter));
        // The next field must arrive fully selected, so that the next digit typed replaces its old
        // octet: after 192 in field 1, the 20 in field 2 is selected.
        if (focusAfter != typedInto)
            QCOMPARE(field(editor.get(), focusAfter)->selectedText(), field(editor.get(), focusAfter)->text());
    }

    void onlyOctetsCanBeTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The check works key by key: 2 and 25 are accepted, the 6 would make 256 and is dropped,
        // and 25 stays. In the same way "1.2" loses only its dot and becomes 12.
        QTest::newRow("256") << "256" << "25";
        QTest::newRow("1a") << "1a" << "1";
        QTest::newRow("01") << "01" << "0";
        QTest::newRow("a dot") << "1.2" << "12";
        QTest::newRow("5 stays") << "5" << "5";
        QTest::newRow("255") << "255" << "255";
    }
    void onlyOctetsCanBeTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto editor = shownEditor();
        field(editor.get(), 4)->setFocus();
        QTest::keyClicks(field(editor.get(), 4), typed);
        QCOMPARE(field(editor.get(), 4)->text(), kept);
    }

    void anEmptiedFieldBecomesZeroWhenLeft()
    {
        auto editor = shownEditor();
        editor->setNetAddress(QStringLiteral("10.20.30.40"));
        for (int n : {2, 4}) {
            QLineEdit *edited = field(editor.get(), n);
            edited->setFocus();
            edited->selectAll();
            QTest::keyClick(edited, Qt::Key_Backspace);
            QCOMPARE(edited->text(), QString());
            // Moving the focus is what ends the editing. Field 2 is left for field 4, and field 4
            // for field 1, so the focus really changes each time and the 0 can be checked at once.
            field(editor.get(), n == 4 ? 1 : 4)->setFocus();
            QCOMPARE(edited->text(), QStringLiteral("0"));
        }
        QCOMPARE(editor->getNetAddress(), QStringLiteral("10.0.30.0"));
    }

    void setAndGetTheAddress_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("address");
        QTest::newRow("four pieces") << "192.168.1.5" << QStringList{"192", "168", "1", "5"} << "192.168.1.5";
        // Anything but four pieces resets all fields to 0, rather than filling the ones that are
        // there.
        QTest::newRow("three pieces") << "192.168.1" << QStringList{"0", "0", "0", "0"} << "0.0.0.0";
        QTest::newRow("empty") << "" << QStringList{"0", "0", "0", "0"} << "0.0.0.0";
        QTest::newRow("five pieces") << "1.2.3.4.5" << QStringList{"0", "0", "0", "0"} << "0.0.0.0";
        // Four pieces are taken as they are, even blanks; setting does not check for octets. An
        // empty piece also stays empty, but then getNetAddress returns an empty string instead of
        // a partial address.
        QTest::newRow("blanked") << " . . . " << QStringList{" ", " ", " ", " "} << " . . . ";
        QTest::newRow("first empty") << ".168.1.5" << QStringList{"", "168", "1", "5"} << "";
        QTest::newRow("fourth empty") << "192.168.1." << QStringList{"192", "168", "1", ""} << "";
    }
    void setAndGetTheAddress()
    {
        QFETCH(QString, set);
        QFETCH(QStringList, fields);
        QFETCH(QString, address);
        NetAddressWidget editor;
        editor.setNetAddress(set);
        QCOMPARE(fieldTexts(&editor), fields);
        QCOMPARE(editor.getNetAddress(), address);
    }

    void completeAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        QTest::newRow("usual") << "192.168.1.5" << true;
        QTest::newRow("zeros") << "0.0.0.0" << true;
        QTest::newRow("255") << "255.255.255.255" << true;
        QTest::newRow("256") << "255.255.256.0" << false;
        QTest::newRow("three") << "192.168.1" << false;
        QTest::newRow("empty octet") << "192..1.5" << false;
        QTest::newRow("blank") << " . . . " << false;
        // Surrounding blanks are not trimmed away: the text must be exactly four octets and three
        // dots.
        QTest::newRow("trailing blank") << "192.168.1.5 " << false;
        QTest::newRow("four digits") << "1921.168.1.5" << false;
        QTest::newRow("empty") << "" << false;
    }
    void completeAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, complete);
        QCOMPARE(NetAddressWidget::isCompleteAddress(text), complete);
    }

    void theDialogAppliesOnlyACompletePair_data()
    {
        QTest::addColumn<QString>("netmask");
        QTest::addColumn<QString>("gateway");
        // Each row spoils one half and leaves the other valid, so a dialog that applied the good
        // half alone would show up in the recorded commands.
        QTest::newRow("fourth field emptied") << "255.255.255." << "192.168.1.1";
        QTest::newRow("gateway of three pieces") << "255.255.255.0" << "192.168.1";
        QTest::newRow("no gateway") << "255.255.255.0" << "";
    }
    void theDialogAppliesOnlyACompletePair()
    {
        QFETCH(QString, netmask);
        QFETCH(QString, gateway);
        NetAddrEditDlg dialog;
        dialog.updateDialog(QStringList{netmask, gateway});
        // Drops whatever was recorded while the dialog was built and filled, so the comparison
        // sees only what the click caused.
        env->commands().clear();
        // No answerer: a box would fail the test.
        QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("saveBtn")), Qt::LeftButton);
        QCOMPARE(env->commands().callTexts(), QStringList());
        QCOMPARE(storedMask(), QString());
    }

    void theDialogAppliesTheMaskAndTheGateway()
    {
        NetAddrEditDlg dialog;
        dialog.updateDialog(QStringList{QStringLiteral("255.255.255.0"), QStringLiteral("192.168.1.1")});
        auto *save = dialog.findChild<QToolButton *>(QStringLiteral("saveBtn"));
        QCOMPARE(save->text(), QStringLiteral("保存"));
        // The 0 shows that the helper finds the mask's fields in this dialog, as the gateway ends
        // in 1.
        QCOMPARE(field(&dialog, 4)->text(), QStringLiteral("0"));
        field(&dialog, 3)->setText(QStringLiteral("0"));
        env->commands().clear();
        answerNotices();

        // The order counts in the comparison: the mask is set first, then the route.
        const QStringList once = {QStringLiteral("ifconfig wlan0 netmask 255.255.0.0"),
                                  QStringLiteral("route add default gw 192.168.1.1")};
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env->commands().callTexts(), once);
        QCOMPARE(storedMask(), QStringLiteral("255.255.0.0"));
        QCOMPARE(notices, QStringList{QStringLiteral("保存成功！")});

        // Again: everything once more, and the dialog stays open.
        QTest::mouseClick(save, Qt::LeftButton);
        // The record is not cleared between the clicks, so it holds both rounds, and notices
        // likewise holds two texts.
        QCOMPARE(env->commands().callTexts(), once + once);
        QCOMPARE(notices, QStringList(2, QStringLiteral("保存成功！")));
    }

    // A mask the interface refused is neither reported as saved nor stored for the next start; a failing route
    // (one still in place) does not matter.
    void theDialogReportsARefusedMask_data()
    {
        QTest::addColumn<int>("ifconfigExit");
        QTest::addColumn<int>("routeExit");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("full");   // the settings file cannot grow: the save fails
        QTest::newRow("ifconfig fails") << 1 << 0 << "保存失敗！" << "" << false;
        // The exit code 7 of route changes nothing: the mask is stored and success is reported.
        // Only a failing ifconfig or a failing save leads to the other notice.
        QTest::newRow("route fails") << 0 << 7 << "保存成功！" << "255.255.255.0" << false;
        // Both commands succeed here, yet the stored mask must read back empty: a value that did
        // not reach the file may not linger in SystemConfig.
        QTest::newRow("full medium") << 0 << 0 << "保存失敗！" << "" << true;
    }
    void theDialogReportsARefusedMask()
    {
        QFETCH(int, ifconfigExit);
        QFETCH(int, routeExit);
        QFETCH(QString, notice);
        QFETCH(QString, stored);
        env->commands().setOutput(QStringLiteral("ifconfig"), QByteArray(), ifconfigExit);
        env->commands().setOutput(QStringLiteral("route"), QByteArray(), routeExit);
        NetAddrEditDlg dialog;
        dialog.updateDialog(QStringList{QStringLiteral("255.255.255.0"), QStringLiteral("192.168.1.1")});
        answerNotices();
        QFETCH(bool, full);
        {
            // The block ends the limit's life right after the click, so the dialog's setup before
            // it and the comparisons after it run without the limit.
            std::unique_ptr<FileSizeLimit> limit;
            if (full)
                limit = std::make_unique<FileSizeLimit>(rlim_t(16));
            QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("saveBtn")), Qt::LeftButton);
        }
        QCOMPARE(notices, QStringList{notice});
        QCOMPARE(storedMask(), stored);
    }
};

VETPCR_TEST_MAIN(TestNetAddressWidget)
#include "tst_netaddresswidget.moc"
