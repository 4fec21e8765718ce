/*
 * Drives the communication settings screen inside a running main window and checks what leaves it:
 * commands run, files written, boxes opened and the command 37 sent to the PC link. init() puts
 * recording and fake services in place before the window is made, and cleanup() takes them down in
 * the reverse direction once the screen's DHCP thread has ended. A case usually prepares files and
 * canned command output, calls openScreen(), works the widgets by object name and then compares
 * networkCalls(), boxes and rebuilds with what is expected. Those lists grow through the whole
 * case, so a case empties them just before the step it wants to measure.
 */
#include "TestAccess.h"
#include "tests/shell/MainWindowFixture.h"
#include "RecordingCommandRunner.h"
#include "FakeNetworkInterfaces.h"
#include "RefusedSettingsFile.h"

#include "core/DebugLog.h"
#include "network/CommunicationSetWidget.h"
#include "network/NetAddrEditDlg.h"
#include "network/NetAddressWidget.h"
#include "network/NetWorkProc.h"
#include "platform/NetworkInterfaces.h"
#include "core/CommandEventTypes.h"
#include "ui/widgets/MyComboBox.h"

#include <QDialog>
#include <QDirIterator>
#include <QGroupBox>
#include <QMutex>

namespace {

// Compared in full with the msgLabel text of a box, so a change of wording in the screen has to be
// made here too.
const QString Question = QStringLiteral("通信設置已修改，是否保存？");
const QString InfoFailed = QStringLiteral("獲取網卡信息失敗！");

// Records, besides every call, the thread that made it: the screen's own calls are those of the GUI thread and of
// its DHCP thread, while the workers' calls (the keeper's route queries among them) come at any time.
class ThreadNamingRunner : public RecordingCommandRunner
{
public:
    // Notes the call first and then lets the base class produce the result. The lock covers the
    // append alone, so a command running in one thread does not hold up the notes of another.
    Result run(const QString &program, const QStringList &args, int timeoutMs) override
    {
        {
            QMutexLocker l(&m_lock);
            // The GUI thread is recognised by identity and called "gui"; another thread goes by
            // its objectName, which is empty if nobody set one. networkCalls() relies on these
            // names to tell the screen's calls from the workers'.
            const QString thread = QThread::currentThread() == qApp->thread() ? QStringLiteral("gui")
                                                                              : QThread::currentThread()->objectName();
            // Program and arguments become one string joined by single spaces without quoting, the
            // form the expectations are written in, such as "udhcpc -i wlan0 -t 3".
            m_calls.append({program + QLatin1Char(' ') + args.join(QLatin1Char(' ')), thread});
        }
        return RecordingCommandRunner::run(program, args, timeoutMs);
    }
    // Called after the screen is open and prepared, so that commands run by opening it are not
    // counted with those of the step under test.
    void clearCalls()
    {
        QMutexLocker l(&m_lock);
        m_calls.clear();
    }
    // Gives the thread of the first call that matches the whole string. An empty result means
    // either that no such call was made or that its thread has no name.
    QString threadOf(const QString &call)
    {
        QMutexLocker l(&m_lock);
        for (const auto &c : std::as_const(m_calls))
            if (c.first == call)
                return c.second;
        return QString();
    }
    // The screen's calls of the network programs, in order (the settings' flushes left out).
    QStringList networkCalls()
    {
        // Compared with the first word of a call, so "ip route" is found under "ip", and the
        // networking script has to be listed with its full path.
        static const QStringList programs = {"insmod", "ifconfig", "iwlist", "killall", "wpa_supplicant", "udhcpc",
                                             "route", "ip", "/etc/rc.d/init.d/networking"};
        QMutexLocker l(&m_lock);
        QStringList out;
        for (const auto &c : std::as_const(m_calls))
            if ((c.second == QLatin1String("gui") || c.second == QLatin1String("startDnsServerThread"))
                && programs.contains(c.first.section(QLatin1Char(' '), 0, 0)))
                out << c.first;
        return out;
    }

private:
    // Guards m_calls, which run() appends to from several threads while the test reads it in the
    // GUI thread.
    QMutex m_lock;
    QList<QPair<QString, QString>> m_calls;   // "program args", thread
};

// The mode bits (the "user" bits only repeat the owner's for the test's own files).
const QFileDevice::Permissions OwnerGroupOther = QFileDevice::Permissions(0x7077);

QString interfacesPath() { return Paths::resolve(QStringLiteral("/etc/network/interfaces")); }
// The screen hands this resolved path to wpa_supplicant as well, which is why the expected command
// line in connecting() is built from it.
QString supplicantPath() { return Paths::resolve(QStringLiteral("/etc/wpa_supplicant.conf")); }

// Creates missing parent folders and replaces any old content. The file is closed when f goes out
// of scope, so the bytes are on disk before the caller opens the screen. A failing QVERIFY marks
// the case as failed but returns from this function alone; the caller carries on.
void writeTo(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

const QByteArray UsualInterfaces = "# The loopback and the Ethernet interface; the address below is static\n"
                                   "auto lo\n"
                                   "iface lo inet loopback\n"
                                   "\n"
                                   "iface eth0 inet static\n"
                                   "address 192.168.9.1\n"
                                   "netmask 255.255.255.0\n"
                                   "gateway 192.168.9.254\n"
                                   "    address 10.1.1.1\n"
                                   "hwaddress ether 00:11:22:33:44:55\n";

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each data row,
// so no row sees the window, fakes or lists of the one before.
class TestCommunicationSetWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;
    // CommandRunner gets a bare pointer to this object, so it has to stay alive until cleanup()
    // has set the instance back to null.
    std::unique_ptr<ThreadNamingRunner> runner;
    std::unique_ptr<FakeNetworkInterfaces> interfaces;
    // A QPointer turns null by itself when the screen is deleted. cleanup() can therefore run
    // after a case that never opened it, and leaving() can check that going back hides the screen
    // without destroying it.
    QPointer<CommunicationSetWidget> screen;
    QList<QVariant> rebuilds;         // the values of the screen's command 37, in order
    QList<int> methodAtRebuild;       // the stored method when each was sent
    QStringList boxes;                // the texts of the boxes answered

    // Brings the screen up as the current one and starts recording its command 37. Call it once
    // per case: a second call would connect again and record each 37 twice. It returns null on
    // failure, so callers wrap it in QVERIFY to stop there.
    CommunicationSetWidget *openScreen()
    {
        screen = CommunicationSetWidget::GetInstance();
        // Connected before the screen is requested, because opening it already sends a 37 and that
        // one belongs in rebuilds. The stored method is read at the moment of the signal, which is
        // what lets a case check the order of storing and sending.
        connect(screen.data(), &IFunWidget::sendCmd, this, [this](int cmd, const QVariant &value) {
            if (cmd == Cmd_rebuildUdpSocket) {
                rebuilds << value;
                methodAtRebuild << SystemConfig::GetInstance()->getNetworkMethod();
            }
        });
        f->request(IFunWidget::WGT_COM_SET);
        if (f->window->currentFunWidget() != screen.data()) {
            // qFail() records the failure but does not leave the function, hence the explicit
            // return after it.
            QTest::qFail("the communication settings screen is not current", __FILE__, __LINE__);
            return nullptr;
        }
        return screen;
    }
    // Finds a widget of the screen by type and object name. openScreen() must have succeeded
    // first, and a name or type that does not match gives null, which most callers dereference
    // without a check.
    template <class W>
    W *child(const char *name) const
    {
        return screen->findChild<W *>(QLatin1String(name));
    }
    QToolButton *button(const char *name) const { return child<QToolButton>(name); }
    // The cases rely on the order in which findChildren() returns the editors: index 0 is the
    // address, 1 the netmask and 2 the gateway.
    QList<NetAddressWidget *> ethEditors() const
    {
        return child<QGroupBox>("titleGroupBox")->findChildren<NetAddressWidget *>();
    }
    QStringList ethValues() const
    {
        QStringList values;
        for (NetAddressWidget *e : ethEditors())
            values << e->getNetAddress();
        return values;
    }
    NetAddressWidget *wifiDisplay() const { return child<QGroupBox>("titleGroupBox_2")->findChild<NetAddressWidget *>(); }
    // Answers boxes with the named button and keeps their texts.
    void answerWith(const QString &buttonName)
    {
        // The handler runs later, when a box opens, so the button name is captured by value. The
        // text is read before the click because the click ends the box. The same handler serves
        // each box until it is replaced or cleared, so a sequence of boxes is answered with one
        // button name.
        ModalAnswerer::install([this, buttonName](QDialog *box) {
            boxes << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            box->findChild<QAbstractButton *>(buttonName)->click();
        });
    }

private Q_SLOTS:
    // The order matters: the fakes are installed first and the window is made and run last, so
    // commands issued during start-up already go to the recorder and not to the machine.
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        runner = std::make_unique<ThreadNamingRunner>();
        CommandRunner::setInstance(runner.get());
        interfaces = std::make_unique<FakeNetworkInterfaces>();
        // Makes sure the folder for the supplicant and interfaces files exists, for the cases that
        // let the screen write there without calling writeTo() first.
        QDir().mkpath(Paths::sys(QStringLiteral("/etc")));
        TestAccess::setNetworkInterfaces(interfaces.get());
        rebuilds.clear();
        methodAtRebuild.clear();
        boxes.clear();
        f->makeAndRun();
    }
    void cleanup()
    {
        // The DHCP thread may still be inside a run() of the recorder and belongs to the screen,
        // so it has to end before either of them is destroyed.
        if (screen && screen->lastDnsThread())
            screen->lastDnsThread()->wait();
        delete screen.data();
        // The window goes while the fakes are still installed, since its workers may run commands
        // until they stop. Only then are the global pointers cleared, and the fakes are destroyed
        // last, so no pointer is left to a dead object.
        f.reset();
        TestAccess::setNetworkInterfaces(nullptr);
        CommandRunner::setInstance(nullptr);
        runner.reset();
        interfaces.reset();
    }

    void showsTheFormAndTheMethod_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QStringList>("editors");
        QTest::newRow("Ethernet") << 0 << QStringList{"192.168.9.1", "255.255.255.0", "192.168.9.254"};
        QTest::newRow("Wi-Fi") << 1 << QStringList(3, "0.0.0.0");
    }
    void showsTheFormAndTheMethod()
    {
        QFETCH(int, method);
        QFETCH(QStringList, editors);
        writeTo(interfacesPath(), UsualInterfaces);
        SystemConfig::GetInstance()->setNetworkMethod(method);
        QVERIFY(openScreen());
        QCOMPARE(f->window->findChild<QLabel *>(QStringLiteral("nameLabel_1"))->text(), QStringLiteral("網路"));
        QCOMPARE(child<QLabel>("label_1")->text(), QStringLiteral("IP地址"));
        QCOMPARE(child<QGroupBox>("titleGroupBox_2")->title(), QStringLiteral("wifi連接"));
        QCOMPARE(button("wifiInfoBtn")->text(), QStringLiteral("獲取本機wifi IP"));
        // Connect starts disabled because nothing has been entered yet; scanning() and
        // connecting() show what enables it.
        QVERIFY(!button("toolButton_2")->isEnabled());
        QCOMPARE(child<QLineEdit>("en_pass")->echoMode(), QLineEdit::Password);
        // Exactly one of the two buttons carries the chosen mark, U+F05D, and the other carries
        // U+F1DB. Both are checked so that a state with two or no marks fails.
        QCOMPARE(button("ethBtn")->text(), method == 0 ? QString(QChar(0xF05D)) : QString(QChar(0xF1DB)));
        QCOMPARE(button("wlanBtn")->text(), method == 1 ? QString(QChar(0xF05D)) : QString(QChar(0xF1DB)));
        QCOMPARE(ethValues(), editors);
        // Opening the screen sends one 37 with the value false, whichever method is stored.
        QCOMPARE(rebuilds, QList<QVariant>{false});
    }

    // The method is stored before command 37 goes out, so the PC link binds to the interface just chosen.
    void theMethodButtonsStoreThenRebind()
    {
        writeTo(interfacesPath(), UsualInterfaces);
        SystemConfig::GetInstance()->setNetworkMethod(0);
        QVERIFY(openScreen());
        runner->clearCalls();

        QTest::mouseClick(button("wlanBtn"), Qt::LeftButton);
        QCOMPARE(SystemConfig::GetInstance()->getNetworkMethod(), 1);
        QCOMPARE(button("wlanBtn")->text(), QString(QChar(0xF05D)));
        QCOMPARE(button("ethBtn")->text(), QString(QChar(0xF1DB)));
        QCOMPARE(ethValues(), QStringList(3, "0.0.0.0"));

        QTest::mouseClick(button("ethBtn"), Qt::LeftButton);
        QCOMPARE(SystemConfig::GetInstance()->getNetworkMethod(), 0);
        QCOMPARE(button("ethBtn")->text(), QString(QChar(0xF05D)));
        QCOMPARE(ethValues(), (QStringList{"192.168.9.1", "255.255.255.0", "192.168.9.254"}));

        // One 37 from opening the screen and one from each of the two clicks.
        QCOMPARE(rebuilds, (QList<QVariant>{false, false, false}));
        // Were the command sent before the method is stored, each click would still see the
        // previous value and the list would read 0, 0, 1.
        QCOMPARE(methodAtRebuild, (QList<int>{0, 1, 0}));
        // Choosing changes no interface.
        QCOMPARE(runner->networkCalls(), QStringList());
    }

    // A method the settings file refused is said; the PC link is not rebound, and the stored method is shown again.
    void aRefusedMethodIsSaidAndNotUsed()
    {
        writeTo(interfacesPath(), UsualInterfaces);
        SystemConfig::GetInstance()->setNetworkMethod(0);
        QVERIFY(openScreen());
        // Drops the 37 sent on opening, so that an empty list at the end means the refused click
        // sent none.
        rebuilds.clear();
        answerWith(QStringLiteral("yesBtn"));
        {
            // Lives only for the click, so the setup above and the checks below run without the
            // refusal.
            const RefusedSettingsFile refused;
            QTest::mouseClick(button("wlanBtn"), Qt::LeftButton);
        }
        ModalAnswerer::clear();
        QCOMPARE(boxes, QStringList{QStringLiteral("保存失敗！")});
        QCOMPARE(SystemConfig::GetInstance()->getNetworkMethod(), 0);
        QCOMPARE(rebuilds, QList<QVariant>());
        QCOMPARE(button("ethBtn")->text(), QString(QChar(0xF05D)));
        QCOMPARE(button("wlanBtn")->text(), QString(QChar(0xF1DB)));
        QCOMPARE(ethValues(), (QStringList{"192.168.9.1", "255.255.255.0", "192.168.9.254"}));
    }

    // Leaving: what is asked, what is written and whether the network restarts.
    void leaving_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("edits");      // the three editors; an empty list leaves them
        QTest::addColumn<QString>("answer");         // "" when no question may come
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QByteArray>("written");     // the file after leaving

        const QStringList usual = {"192.168.9.1", "255.255.255.0", "192.168.9.254"};
        // Built from the original by replacing just two lines. The netmask is the same before and
        // after, and the rest, near misses included, must come back byte for byte.
        QByteArray saved = UsualInterfaces;
        saved.replace("address 192.168.9.1\n", "address 10.0.0.7\n")
            .replace("gateway 192.168.9.254", "gateway 10.0.0.1");
        const QStringList changed = {"10.0.0.7", "255.255.255.0", "10.0.0.1"};

        QTest::newRow("unchanged") << UsualInterfaces << QStringList() << "" << usual << UsualInterfaces;
        // The last part of the address is missing, so the edit is dropped without a question and
        // the file keeps its old content.
        QTest::newRow("incomplete") << UsualInterfaces << QStringList{"10.0.0.", "255.255.255.0", "10.0.0.1"} << ""
                                    << usual << UsualInterfaces;
        QTest::newRow("0.0.0.0") << UsualInterfaces << QStringList{"10.0.0.7", "0.0.0.0", "10.0.0.1"} << ""
                                 << usual << UsualInterfaces;
        QTest::newRow("changed, no") << UsualInterfaces << changed << "cancelBtn" << usual << UsualInterfaces;
        QTest::newRow("changed, yes") << UsualInterfaces << changed << "saveBtn" << usual << saved;

        const QByteArray twice = "address 1.1.1.1\nnetmask 255.0.0.0\naddress 2.2.2.2\ngateway 2.0.0.1\n";
        QTest::newRow("two address lines")
            << twice << QStringList{"3.3.3.3", "255.0.0.0", "2.0.0.1"} << "saveBtn"
            << QStringList{"2.2.2.2", "255.0.0.0", "2.0.0.1"}
            << QByteArray("address 3.3.3.3\nnetmask 255.0.0.0\naddress 3.3.3.3\ngateway 2.0.0.1\n");
        const QByteArray noGateway = "address 1.1.1.1\nnetmask 255.0.0.0";
        QTest::newRow("no gateway line")
            << noGateway << QStringList{"1.1.1.2", "255.0.0.0", "1.1.1.254"} << "saveBtn"
            << QStringList{"1.1.1.1", "255.0.0.0", "0.0.0.0"} << QByteArray("address 1.1.1.2\nnetmask 255.0.0.0");
    }
    void leaving()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, edits);
        QFETCH(QString, answer);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, written);
        writeTo(interfacesPath(), file);
        // Mode 0640 is set before the screen opens, so the check at the end proves that a save
        // keeps the file's permissions and does not replace them with defaults.
        QVERIFY(QFile::setPermissions(interfacesPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        SystemConfig::GetInstance()->setNetworkMethod(0);
        QVERIFY(openScreen());
        // Checked before the edits, so a wrong reading of the file is not mistaken for a wrong
        // save.
        QCOMPARE(ethValues(), shown);
        for (int i = 0; i < edits.size(); ++i)
            ethEditors().at(i)->setNetAddress(edits.at(i));
        runner->clearCalls();

        if (!answer.isEmpty())
            answerWith(answer);
        f->goBack();
        ModalAnswerer::clear();
        QVERIFY(f->window->currentFunWidget() != screen.data());
        // The screen is hidden but still exists: the QPointer would be null had it been deleted.
        QVERIFY(screen && screen->isHidden());

        QCOMPARE(boxes, answer.isEmpty() ? QStringList() : QStringList{Question});
        QCOMPARE(TestEnv::readFile(interfacesPath()), written);
        QCOMPARE(QFile::permissions(interfacesPath()) & OwnerGroupOther, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // The network is restarted once, and just for the rows that save; declining or having
        // nothing to save runs no network program.
        QCOMPARE(runner->networkCalls(), answer == QLatin1String("saveBtn")
                                             ? QStringList{"/etc/rc.d/init.d/networking restart"}
                                             : QStringList());
    }

    // An unreadable file shows 0.0.0.0; a save writes nothing, says so and leaves the network as it is.
    void anUnreadableFile()
    {
        // A directory is made under the file's own name. Opening it as a file fails for any user,
        // root included, whereas permission bits would not stop root.
        QDir().mkpath(interfacesPath());
        SystemConfig::GetInstance()->setNetworkMethod(0);
        QVERIFY(openScreen());
        QCOMPARE(ethValues(), QStringList(3, "0.0.0.0"));
        ethEditors().at(0)->setNetAddress(QStringLiteral("10.0.0.7"));
        ethEditors().at(1)->setNetAddress(QStringLiteral("255.0.0.0"));
        ethEditors().at(2)->setNetAddress(QStringLiteral("10.0.0.1"));
        runner->clearCalls();
        answerWith(QStringLiteral("saveBtn"));
        f->goBack();
        // The question comes first and the failure notice second. One handler answers both, so
        // both boxes must contain a button named saveBtn.
        QCOMPARE(boxes, (QStringList{Question, "保存失敗！"}));
        QVERIFY(QFileInfo(interfacesPath()).isDir());
        QCOMPARE(runner->networkCalls(), QStringList());
    }

    // Feeds two scans with awkward network names and checks the list, the two input fields, the
    // Connect button and the commands.
    void scanning()
    {
        // The empty name is left out and the repeated one kept. A name runs from the first quote
        // to the last, so ESSID:"Guest "5G"" followed by a carriage return gives Guest "5G" with
        // its inner quotes.
        runner->setOutput(QStringLiteral("iwlist"),
                          "wlan0     Scan completed :\n"
                          "          Cell 01 - Address: 00:11:22:33:44:55\n"
                          "                    ESSID:\"Lab\"\n"
                          "                    ESSID:\"\"\n"
                          "                    ESSID:\"Guest \"5G\"\"\r\n"
                          "                    ESSID:\"Lab\"\n");
        QVERIFY(openScreen());
        runner->clearCalls();

        auto *list = child<MyComboBox>("WifiComboBox");
        QStringList names;
        // A second scan starts from a list that holds entries: clearing it empties the name and the password.
        for (int scan = 0; scan < 2; ++scan) {
            QTest::mouseClick(button("toolButton"), Qt::LeftButton);
            names.clear();
            for (int i = 0; i < list->count(); ++i)
                names << list->itemText(i);
            QCOMPARE(names, (QStringList{"Lab", "Guest \"5G\"", "Lab"}));
            // The first entry found is copied into the name field without the user choosing it.
            QCOMPARE(child<QLineEdit>("ch_name")->text(), QStringLiteral("Lab"));
            QCOMPARE(child<QLineEdit>("en_pass")->text(), QString());
            QVERIFY(!button("toolButton_2")->isEnabled());
            // Typing a password enables Connect. In the second round this text is what the scan
            // has to remove, and the button has to be disabled again.
            QTest::keyClicks(child<QLineEdit>("en_pass"), QStringLiteral("typed"));
            QVERIFY(button("toolButton_2")->isEnabled());
        }
        // The driver is loaded and wlan0 brought up before the scan, and the second scan repeats
        // all three commands.
        const QStringList scanCalls = {"insmod /lib/modules/3.14.38-6UL_ga+ge4944a5/kernel/drivers/net/wireless/realtek/"
                                       "rtl8723BU/8723bu.ko",
                                       "ifconfig wlan0 up", "iwlist wlan0 scan"};
        QCOMPARE(runner->networkCalls(), scanCalls + scanCalls);

        // Another entry empties the password; the name field held text, so Connect stays usable.
        list->setCurrentIndex(1);
        QCOMPARE(child<QLineEdit>("ch_name")->text(), QStringLiteral("Guest \"5G\""));
        QCOMPARE(child<QLineEdit>("en_pass")->text(), QString());
        QVERIFY(button("toolButton_2")->isEnabled());
    }

    // The first four rows must be refused before anything is written; the others give the exact
    // bytes of the supplicant file, carriage returns included.
    void connecting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("file");   // empty: no file may be written
        const QStringList stopOnly = {"killall wpa_supplicant", "killall udhcpc"};
        // An empty name and control characters in either field are refused. A line break would
        // otherwise start a new line inside the supplicant file.
        QTest::newRow("empty name") << "" << "password" << QByteArray();
        QTest::newRow("line feed in the name") << "La\nb" << "password" << QByteArray();
        QTest::newRow("delete in the password") << "Lab" << QString("pass\x7fword") << QByteArray();
        QTest::newRow("carriage return in the password") << "Lab" << "password\r" << QByteArray();
        // An eight-character password is written as the 64-digit WPA key without quotes. That key
        // is computed from the passphrase and the network name together, so changing either one in
        // this row changes the expected value.
        QTest::newRow("derived key")
            << "IEEE" << "password"
            << QByteArray("update_config=1\r\n\r\nnetwork={\r\n\r\nssid=\"IEEE\"\r\n"
                          "psk=f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e\r\n\r\n}\r\n");
        // "short" has five characters, below the WPA minimum of eight for a passphrase, so it is
        // written as typed between quotes. Quotes inside the name are not escaped;
        // wifiInformation() checks that such a name is read back whole.
        QTest::newRow("double quote in the name")
            << "My \"Lab\"" << "short"
            << QByteArray("update_config=1\r\n\r\nnetwork={\r\n\r\nssid=\"My \"Lab\"\"\r\npsk=\"short\"\r\n\r\n}\r\n");
        QTest::newRow("empty password")
            << "Lab" << ""
            << QByteArray("update_config=1\r\n\r\nnetwork={\r\n\r\nssid=\"Lab\"\r\npsk=\"\"\r\n\r\n}\r\n");
    }
    void connecting()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QByteArray, file);
        QVERIFY(openScreen());
        // Fills the display first, so that finding it blank after the click proves that connecting
        // clears it.
        wifiDisplay()->setNetAddress(QStringLiteral("192.168.4.20"));
        child<QLineEdit>("ch_name")->setText(name);
        // QLineEdit sends textChanged only when the text differs. Passing through "x" makes the
        // field change in the row with the empty password too, which enables Connect; without it
        // the button would stay disabled there.
        child<QLineEdit>("en_pass")->setText(QStringLiteral("x"));
        child<QLineEdit>("en_pass")->setText(password);
        QVERIFY(button("toolButton_2")->isEnabled());
        runner->clearCalls();

        QTest::mouseClick(button("toolButton_2"), Qt::LeftButton);
        QCOMPARE(wifiDisplay()->getNetAddress(), QStringLiteral(" . . . "));
        QVERIFY(!button("toolButton_2")->isEnabled());
        // The refused rows may start no thread. Where there is one, joining it ensures that its
        // udhcpc call has been recorded before the lists are compared.
        if (screen->lastDnsThread())
            QVERIFY(screen->lastDnsThread()->wait(10000));
        // wait() joins the thread but handles no events; this runs the event loop until the screen
        // has let go of its pointer to it.
        QTRY_VERIFY(!screen->lastDnsThread());

        // The running supplicant and DHCP client are stopped even when the input is then refused.
        QStringList expected = {"killall wpa_supplicant", "killall udhcpc"};
        if (file.isEmpty()) {
            QCOMPARE(runner->networkCalls(), expected);
            QVERIFY(!QFile::exists(supplicantPath()));
            // A refused name is never logged: a line break in it would split the log's line.
            QCOMPARE(capturedDebug().filter(QStringLiteral("UserName is")), QStringList());
            return;
        }
        expected << "wpa_supplicant -B -i wlan0 -c " + supplicantPath() << "udhcpc -i wlan0 -t 3";
        QCOMPARE(runner->networkCalls(), expected);
        // udhcpc may take long to get an address, so it must run in the DHCP thread and not block
        // the GUI.
        QCOMPARE(runner->threadOf(QStringLiteral("udhcpc -i wlan0 -t 3")), QStringLiteral("startDnsServerThread"));
        QCOMPARE(TestEnv::readFile(supplicantPath()), file);
        // The file holds the network key, so its owner alone may read and write it.
        QCOMPARE(QFile::permissions(supplicantPath()) & OwnerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A network file that cannot be written: the supplicant is not started on the old one, and the user is told.
    void aSupplicantFileThatCannotBeWritten()
    {
        // As with the interfaces file, a directory under this name makes the write fail whatever
        // the user's rights.
        QVERIFY(QDir().mkpath(supplicantPath()));
        QVERIFY(openScreen());
        child<QLineEdit>("ch_name")->setText(QStringLiteral("Lab"));
        child<QLineEdit>("en_pass")->setText(QStringLiteral("password"));
        runner->clearCalls();
        answerWith(QStringLiteral("yesBtn"));
        QTest::mouseClick(button("toolButton_2"), Qt::LeftButton);
        QCOMPARE(boxes, QStringList{"保存失敗！"});
        // The two stops come before the write, so they are still expected; the supplicant and DHCP
        // client are not started afterwards.
        QCOMPARE(runner->networkCalls(), (QStringList{"killall wpa_supplicant", "killall udhcpc"}));
        QVERIFY(!screen->lastDnsThread());
        QVERIFY(QFileInfo(supplicantPath()).isDir());
    }

    // The passphrase reaches neither the debug log nor any file, and the information button still reads the name.
    void thePassphraseIsKeptNowhere()
    {
        // At 23 characters this is long enough for the key to be derived, so the supplicant file
        // must not contain it either. A password under eight characters would appear there as
        // typed.
        const QByteArray secret = "Correct-Horse-Battery-9";
        QVERIFY(openScreen());
        child<QLineEdit>("ch_name")->setText(QStringLiteral("Lab"));
        child<QLineEdit>("en_pass")->setText(QString::fromLatin1(secret));
        QDir().mkpath(DebugLog::logFolder());   // made by start-up on the instrument
        // Swaps the capturing handler for the program's own, so the messages really reach the log
        // files. The capturing one returns only after the DHCP thread has ended, so that its
        // messages go to the log too.
        qInstallMessageHandler(debugMessageHandler);
        QTest::mouseClick(button("toolButton_2"), Qt::LeftButton);
        if (screen->lastDnsThread())
            QVERIFY(screen->lastDnsThread()->wait(10000));
        qInstallMessageHandler(captureDebug);

        QByteArray log;
        for (const QFileInfo &file : QDir(DebugLog::logFolder()).entryInfoList(QDir::Files))
            log += TestEnv::readFile(file.filePath());
        // Proves that the log was written and read at all; without this, not finding the
        // passphrase in it would mean nothing.
        QVERIFY(log.contains("UserName is \"Lab\""));
        for (const QString &root : {Paths::appDir(), Paths::sysRoot()}) {
            // Hidden files and subfolders are included, so temporary files left beside the real
            // ones are searched as well.
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QVERIFY2(!TestEnv::readFile(path).contains(secret), qPrintable(path));
            }
        }

        interfaces->interfaces = {{QStringLiteral("wlan0"), QString(), true, true, {}}};
        answerWith(QStringLiteral("yesBtn"));
        QTest::mouseClick(button("wifiInfoBtn"), Qt::LeftButton);
        // Only the first line of the notice, the one with the name, is compared. value(0) gives an
        // empty string if no box opened, so that case fails here instead of reading past the list.
        QCOMPARE(boxes.value(0).section(QLatin1Char('\n'), 0, 0), QStringLiteral("WiFi名: Lab"));
    }

    void wifiInformation_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("notice");   // empty: no box may open
        // The interface has an address but is not active, so no box opens and nothing is stored.
        QTest::newRow("wlan0 not active") << false << QStringList{"192.168.4.20"} << "";
        // Of two addresses the first is shown and stored.
        QTest::newRow("an address") << true << QStringList{"192.168.4.20", "192.168.4.21"}
                                    << "WiFi名: Lab \"2\"\nWiFi閘道: 192.168.4.1\nWiFi IP: 192.168.4.20";
        // Without an address the box still opens with the name and gateway, but nothing is stored
        // and no 37 is sent.
        QTest::newRow("no address") << true << QStringList()
                                    << "WiFi名: Lab \"2\"\nWiFi閘道: 192.168.4.1\nWiFi IP: ";
    }
    void wifiInformation()
    {
        QFETCH(bool, active);
        QFETCH(QStringList, addresses);
        QFETCH(QString, notice);
        // With two ssid lines the later one counts, and its inner quotes are kept: the name is Lab
        // "2", not Old.
        writeTo(supplicantPath(), "update_config=1\r\n\r\nnetwork={\r\n\r\nssid=\"Old\"\r\nssid=\"Lab \"2\"\"\r\n"
                                  "psk=\"x\"\r\n\r\n}\r\n");
        runner->setOutput(QStringLiteral("ip route"), "default via 10.0.0.1 dev eth0\n"
                                                      "default via 192.168.4.1 dev wlan0  metric 10\n");
        interfaces->interfaces = {{QStringLiteral("wlan0"), QString(), true, active, addresses}};
        QVERIFY(openScreen());
        wifiDisplay()->setNetAddress(QStringLiteral("1.2.3.4"));
        rebuilds.clear();
        int rebuildsAtBox = -1;
        ModalAnswerer::install([&](QDialog *box) {
            auto *text = box->findChild<QLabel *>(QStringLiteral("msgLabel"));
            boxes << text->text();
            QCOMPARE(text->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
            // Notes how many 37 commands had gone out while the box was still open. The 0 expected
            // below shows that the rebind follows once the user has closed it. The start value of
            // -1 stands for no box at all.
            rebuildsAtBox = rebuilds.size();
            box->findChild<QAbstractButton *>(QStringLiteral("yesBtn"))->click();
        });

        QTest::mouseClick(button("wifiInfoBtn"), Qt::LeftButton);
        QCOMPARE(boxes, notice.isEmpty() ? QStringList() : QStringList{notice});
        const bool stored = !addresses.isEmpty() && active;
        QCOMPARE(wifiDisplay()->getNetAddress(), stored ? addresses.first() : QStringLiteral(" . . . "));
        QCOMPARE(rebuilds, stored ? QList<QVariant>{false} : QList<QVariant>());
        if (stored)
            QCOMPARE(rebuildsAtBox, 0);
        // Reads the ini file itself, so the check covers what was saved and not just what the
        // program holds in memory. In the rows that store nothing the value must be empty.
        QSettings settings(Paths::app(QStringLiteral("config/SystemConfig.ini")), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("StaticIp/IpAddress")).toString(),
                 stored ? addresses.first() : QString());
    }

    // ifconfig reports a usable mask here, so the missing default route of wlan0 is the one reason
    // for the failure notice; the dialog must not open with half of the information.
    void theNetmaskButtonWithoutAWlanRoute()
    {
        runner->setOutput(QStringLiteral("ip route"), "default via 10.0.0.1 dev eth0\n");
        runner->setOutput(QStringLiteral("ifconfig wlan0"),
                          "wlan0     Link encap:Ethernet  HWaddr 00:11:22:33:44:55\n"
                          "          inet addr:192.168.4.20  Bcast:192.168.4.255  Mask:255.255.255.0\n");
        QVERIFY(openScreen());
        answerWith(QStringLiteral("yesBtn"));
        QTest::mouseClick(button("wifi_genmask_Btn"), Qt::LeftButton);
        QCOMPARE(boxes, QStringList{InfoFailed});
        QVERIFY(!f->window->currentDialogWidget());
        QCOMPARE(f->window->currentFunWidget(), screen.data());
    }

    void theNetmaskButtonOpensTheDialog()
    {
        runner->setOutput(QStringLiteral("ip route"), "default via 192.168.4.1 dev wlan0\n");
        runner->setOutput(QStringLiteral("ifconfig wlan0"),
                          "wlan0     Link encap:Ethernet  HWaddr 00:11:22:33:44:55\n"
                          "          inet addr:192.168.4.20  Bcast:192.168.4.255  Mask:255.255.252.0\n");
        SystemConfig::GetInstance()->setNetworkMethod(0);
        writeTo(interfacesPath(), UsualInterfaces);
        QVERIFY(openScreen());
        ethEditors().at(0)->setNetAddress(QStringLiteral("10.9.9.9"));
        rebuilds.clear();
        runner->clearCalls();

        QTest::mouseClick(button("wifi_genmask_Btn"), Qt::LeftButton);
        QCOMPARE(runner->networkCalls(), (QStringList{"ip route", "ifconfig wlan0"}));
        auto *dialog = qobject_cast<NetAddrEditDlg *>(f->window->currentDialogWidget());
        QVERIFY(dialog);
        QCOMPARE(f->window->currentDialogWidgetId(), int(IDialogWidget::DLG_NET_ADDR_EDIT));
        QVERIFY(screen->isHidden());
        QCOMPARE(dialog->findChild<NetAddressWidget *>()->getNetAddress(), QStringLiteral("255.255.252.0"));

        // Saving applies the mask with the gateway the screen read.
        answerWith(QStringLiteral("yesBtn"));
        runner->clearCalls();
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("saveBtn")), Qt::LeftButton);
        // The mask is set before the route. No second "ip route" appears, so the gateway is the
        // one read when the dialog was opened.
        QCOMPARE(runner->networkCalls(), (QStringList{"ifconfig wlan0 netmask 255.255.252.0",
                                                      "route add default gw 192.168.4.1"}));

        // Back shows the screen as it was left: no initWidget, so no 37 and the edited value kept.
        f->goBack();
        // Carries out the deferred deletions before the window is asked whether a dialog is still
        // there.
        f->flushDeletes();
        QVERIFY(!f->window->currentDialogWidget());
        QCOMPARE(f->window->currentFunWidget(), screen.data());
        QVERIFY(screen->isVisible());
        QCOMPARE(rebuilds, QList<QVariant>());
        QCOMPARE(ethEditors().at(0)->getNetAddress(), QStringLiteral("10.9.9.9"));
    }

    // From the settings menu, as the user goes; the screen's 37 reaches the PC link in its own thread.
    void reachedFromTheSettingsMenu()
    {
        NetWorkProc *pcLink = NetWorkProc::GetInstance();
        // The count is compared with its value from before, because the link may already have been
        // rebuilt by the time this case begins.
        const int before = TestAccess::rebuildCount(*pcLink);
        f->request(IFunWidget::WGT_SETTING);
        QTest::mouseClick(f->button("btnComSet"), Qt::LeftButton);
        // openScreen() is not used here, so the pointer is set by hand; cleanup() needs it to
        // delete the screen.
        screen = qobject_cast<CommunicationSetWidget *>(f->window->currentFunWidget());
        QVERIFY(screen);
        // The command crosses into another thread, so the count rises some time after the click;
        // this keeps the event loop running until it does, and more than one rebuild is also a
        // failure.
        QTRY_COMPARE(TestAccess::rebuildCount(*pcLink), before + 1);
        QThread *netThread = nullptr;
        // The worker is looked up by its object name, so renaming that thread breaks this case.
        for (QThread *t : f->window->workerThreads())
            if (t->objectName() == QLatin1String("m_netThread"))
                netThread = t;
        QVERIFY(netThread);
        QCOMPARE(TestAccess::lastRebuildThread(*pcLink), netThread);
    }
};

VETPCR_TEST_MAIN(TestCommunicationSetWidget)
#include "tst_communicationsetwidget.moc"
