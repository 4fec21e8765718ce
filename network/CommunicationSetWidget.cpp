/*
 * Runs the page that picks Ethernet or wlan0, edits the Ethernet addresses and joins a wifi
 * network. The Ethernet values travel from the interfaces file into m_netConfig and on to three
 * editors; leaving the page compares the editors with the map and, once the user agrees, writes
 * the map back. Wifi goes through system commands: a scan fills the list, a choice fills the name
 * field, and connecting writes the supplicant's file, starts the supplicant and then a DHCP client
 * on its own thread. initWidget has to load the map before it shows the stored method, because the
 * editors are filled from it.
 */
#include "CommunicationSetWidget.h"

#include "NetAddressWidget.h"

#include "core/Common.h"
#include "core/FileOpt.h"
#include "core/SystemConfig.h"
#include "network/Logging.h"
#include "platform/CommandRunner.h"
#include "platform/FileOps.h"
#include "platform/NetworkConfigState.h"
#include "platform/Paths.h"
#include "core/CommandEventTypes.h"
#include "ui/IDialogWidget.h"
#include "ui/MessageDialog.h"
#include "ui/ServiceForm.h"
#include "ui/widgets/MyComboBox.h"

#include <QButtonGroup>
#include <QDebug>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QToolButton>

#include <openssl/evp.h>
#include <sys/stat.h>

namespace {

// The two configuration paths are never opened as they stand: each use goes through
// Paths::resolve, and a new use has to do the same.
const QString InterfacesFile = QStringLiteral("/etc/network/interfaces");
const QString SupplicantFile = QStringLiteral("/etc/wpa_supplicant.conf");
// Handed to insmod unresolved. The path names one kernel release, and a module has to fit the
// running kernel, so it changes together with the kernel.
const QString WifiDriver =
    QStringLiteral("/lib/modules/3.14.38-6UL_ga+ge4944a5/kernel/drivers/net/wireless/realtek/rtl8723BU/8723bu.ko");
// Serves three purposes: it fills the Ethernet editors while wlan0 is chosen, it is the failure
// result of the mask lookup, and isQuit refuses to store it.
const QString NoAddress = QStringLiteral("0.0.0.0");
// The order is shared with m_ethCaptions and m_ethEditors: index 0 is the address, 1 the mask, 2
// the gateway. Reordering one of the three without the others would store values under the wrong
// key.
const QStringList AddressKeys = {QStringLiteral("address"), QStringLiteral("netmask"), QStringLiteral("gateway")};

// Private-use code points that show as icons only in the FontAwesome font, which initWidget sets
// on both method buttons.
const QChar Checked(0xF05D);
const QChar Unchecked(0xF1DB);

// The text between the first and the last double quote; a line without one is taken whole.
QString quoted(const QString &line)
{
    // For ESSID:"Lab" first is 6 and last is 10, so mid(7, 3) gives Lab. Taking the last quote
    // keeps quotes inside a network name. With a single quote the length becomes -1, which mid
    // reads as everything after it.
    const int first = line.indexOf(QLatin1Char('"'));
    if (first < 0)
        return line;
    const int last = line.lastIndexOf(QLatin1Char('"'));
    return line.mid(first + 1, last - first - 1);
}

// Tests UTF-16 units for the ASCII control range and DEL only, so names and passwords in Chinese
// or other scripts pass.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

// The supplicant's "psk" line. A passphrase of 8 to 63 bytes becomes the 256-bit key that the supplicant derives
// from it itself (PBKDF2-HMAC-SHA1 over the network name, 4096 rounds), so the passphrase is never stored; any other
// length, which the supplicant refuses anyway, keeps the quoted form.
QString pskLine(const QString &name, const QString &password)
{
    // The limits count UTF-8 bytes, not characters: three Chinese characters make 9 bytes and are
    // long enough.
    const QByteArray pass = password.toUtf8();
    if (pass.size() < 8 || pass.size() > 63)
        return QStringLiteral("psk=\"%1\"").arg(password);
    // The network name is the salt, so one password gives a different key for each network. The
    // name passed here has to be the one written to the ssid line, or the key will not match.
    const QByteArray ssid = name.toUtf8();
    unsigned char key[32];
    if (PKCS5_PBKDF2_HMAC_SHA1(pass.constData(), pass.size(), reinterpret_cast<const unsigned char *>(ssid.constData()),
                               ssid.size(), 4096, sizeof key, key) != 1)
        return QStringLiteral("psk=\"\"");
    // The 32 bytes become 64 hex digits without quotes; the supplicant takes an unquoted value as
    // the finished key and a quoted one as a passphrase.
    return QStringLiteral("psk=") + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(key), sizeof key).toHex());
}

// Lines of a command's standard output, without their line ends.
QStringList outputLines(const QByteArray &output)
{
    // Output that ends in a line feed yields one more, empty entry: "a\r\nb\n" gives a, b and an
    // empty line. The callers search for a word in each line, so it does not disturb them.
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// The parent owns the button. It has no text yet and is not checkable, so a selection has to be
// shown through its text.
QToolButton *makeButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

QLabel *makeCaption(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

StartDnsServer::StartDnsServer(QObject *parent) : QThread(parent) {}

// No event loop runs here: the thread ends when the command returns, and finished() then lets the
// object be deleted. udhcpc asks for a lease on wlan0 and sends up to three discover packets per
// attempt.
void StartDnsServer::run()
{
    CommandRunner::instance()->run(QStringLiteral("udhcpc"),
                                   {QStringLiteral("-i"), QStringLiteral("wlan0"), QStringLiteral("-t"), QStringLiteral("3")},
                                   -1);
}

CommunicationSetWidget *CommunicationSetWidget::m_pInstance = nullptr;

// Creates the page on the first call. Widgets belong to the GUI thread, so that call has to come
// from there.
CommunicationSetWidget *CommunicationSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CommunicationSetWidget;
    return m_pInstance;
}

CommunicationSetWidget::CommunicationSetWidget() : IFunWidget(nullptr)
{
    // Has to come first: the group and the connections below use the child pointers it sets.
    buildForm();
    m_connectBtn->setEnabled(false);

    // One group, made once, so that a click on either button arrives exactly once.
    m_methodGroup = new QButtonGroup(this);
    // The buttons are not checkable, so the group does not mark a choice itself; it only merges
    // their clicks, and showMethod draws the marks.
    m_methodGroup->addButton(m_ethBtn);
    m_methodGroup->addButton(m_wlanBtn);
    connect(m_methodGroup, &QButtonGroup::buttonClicked, this, &CommunicationSetWidget::on_btnGroupToggled);

    connect(m_scanBtn, &QToolButton::clicked, this, &CommunicationSetWidget::on_toolButton_clicked);
    // Clearing the list reports index -1, whose text is empty.
    connect(m_wifiList, &QComboBox::currentIndexChanged, this,
            [this](int index) { on_WifiComboBox_currentIndexChanged(m_wifiList->itemText(index)); });
    connect(m_pass, &QLineEdit::textChanged, this, &CommunicationSetWidget::on_en_pass_textChanged);
    connect(m_connectBtn, &QToolButton::clicked, this, &CommunicationSetWidget::on_toolButton_2_clicked);
    connect(m_infoBtn, &QToolButton::clicked, this, &CommunicationSetWidget::on_wifiInfoBtn_clicked);
    connect(m_maskBtn, &QToolButton::clicked, this, &CommunicationSetWidget::on_wifi_genmask_Btn_clicked);
}

// Clearing the pointer lets a later GetInstance build a new page instead of returning a deleted
// one. Child widgets go with their parent; a running DHCP thread has no parent and deletes itself.
CommunicationSetWidget::~CommunicationSetWidget()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// Places the children at fixed pixel positions on a 1024 by 480 page. Captions stay empty until
// retranslateUi runs.
void CommunicationSetWidget::buildForm()
{
    setObjectName(QStringLiteral("CommunicationSetWidget"));
    resize(1024, 480);

    m_ethBox = new QGroupBox(this);
    m_ethBox->setObjectName(QStringLiteral("titleGroupBox"));
    m_ethBox->setGeometry(40, 20, 440, 330);
    static const char *const captionNames[3] = {"label_1", "label_2", "label_3"};
    // Rows are 95 pixels apart: y is 45, 140 and 235, so the last editor ends at 286, inside the
    // box height of 330. The index matches AddressKeys.
    for (int i = 0; i < 3; ++i) {
        m_ethCaptions[i] = makeCaption(m_ethBox, captionNames[i], QRect(20, 45 + i * 95, 170, 51));
        m_ethEditors[i] = new NetAddressWidget(m_ethBox);
        m_ethEditors[i]->setSize(220, 51);
        m_ethEditors[i]->move(195, 45 + i * 95);
    }

    m_wifiBox = new QGroupBox(this);
    m_wifiBox->setObjectName(QStringLiteral("titleGroupBox_2"));
    m_wifiBox->setGeometry(520, 20, 470, 330);
    m_scanBtn = makeButton(m_wifiBox, "toolButton", QRect(20, 35, 140, 45));
    m_wifiList = new MyComboBox(m_wifiBox);
    m_wifiList->setObjectName(QStringLiteral("WifiComboBox"));
    m_wifiList->setGeometry(175, 35, 275, 45);
    m_nameCaption = makeCaption(m_wifiBox, "label_4", QRect(20, 90, 140, 40));
    m_name = new QLineEdit(m_wifiBox);
    m_name->setObjectName(QStringLiteral("ch_name"));
    m_name->setGeometry(175, 90, 275, 40);
    m_passCaption = makeCaption(m_wifiBox, "label_5", QRect(20, 140, 140, 40));
    m_pass = new QLineEdit(m_wifiBox);
    m_pass->setObjectName(QStringLiteral("en_pass"));
    m_pass->setGeometry(175, 140, 275, 40);
    // The passphrase is not shown to whoever stands at the instrument.
    m_pass->setEchoMode(QLineEdit::Password);
    m_connectBtn = makeButton(m_wifiBox, "toolButton_2", QRect(20, 192, 120, 45));
    m_infoBtn = makeButton(m_wifiBox, "wifiInfoBtn", QRect(150, 192, 180, 45));
    m_maskBtn = makeButton(m_wifiBox, "wifi_genmask_Btn", QRect(340, 192, 110, 45));
    m_wifiAddress = new NetAddressWidget(m_wifiBox);
    m_wifiAddress->setSize(220, 51);
    m_wifiAddress->move(20, 250);
    m_wifiLabel = makeCaption(m_wifiBox, "label", QRect(20, 300, 430, 25));

    // Children of the page, not of the boxes, each centred below its box: 230 + 30 is 260, the
    // middle of 40 to 480, and 725 + 30 is 755, the middle of 520 to 990.
    m_ethBtn = makeButton(this, "ethBtn", QRect(230, 370, 60, 60));
    m_wlanBtn = makeButton(this, "wlanBtn", QRect(725, 370, 60, 60));
}

// Also blanks the two method buttons, so showMethod has to run afterwards to bring the marks back.
void CommunicationSetWidget::retranslateUi()
{
    m_ethCaptions[0]->setText(tr("IP地址"));
    m_ethCaptions[1]->setText(tr("子網路遮罩"));
    m_ethCaptions[2]->setText(tr("預設閘道"));
    m_wifiBox->setTitle(tr("wifi連接"));
    m_scanBtn->setText(tr("掃描wifi"));
    m_nameCaption->setText(tr("wifi名稱"));
    m_passCaption->setText(tr("wifi密碼"));
    m_connectBtn->setText(tr("連接wifi"));
    m_infoBtn->setText(tr("獲取本機wifi IP"));
    m_maskBtn->setText(tr("子網路遮罩"));
    m_wifiLabel->setText(QString());
    m_ethBtn->setText(QString());
    m_wlanBtn->setText(QString());
}

// The order matters: the texts are reset first, the map is loaded next, and only then can
// showMethod draw the marks and fill the editors from it.
void CommunicationSetWidget::initWidget()
{
    retranslateUi();
    initNetConfig();

    QFont icons(QStringLiteral("FontAwesome"));
    icons.setPixelSize(40);
    m_ethBtn->setFont(icons);
    m_wlanBtn->setFont(icons);

    showMethod(SystemConfig::GetInstance()->getNetworkMethod());
    emit sendCmd(Cmd_rebuildUdpSocket, false);
}

// Only changes what is displayed; nothing is stored or sent. Method 1 is wlan0 and 0 is Ethernet,
// and any other value leaves marks and editors as they are.
void CommunicationSetWidget::showMethod(int method)
{
    if (method == 1) {
        m_wlanBtn->setText(Checked);
        m_ethBtn->setText(Unchecked);
        for (NetAddressWidget *editor : m_ethEditors)
            editor->setNetAddress(NoAddress);
    } else if (method == 0) {
        m_ethBtn->setText(Checked);
        m_wlanBtn->setText(Unchecked);
        // A key that the file did not contain gives an empty string here.
        for (int i = 0; i < 3; ++i)
            m_ethEditors[i]->setNetAddress(m_netConfig.value(AddressKeys.at(i)));
    }
}

void CommunicationSetWidget::updateWidget(QVariant) {}

QString CommunicationSetWidget::getNameStr() { return tr("網路"); }

void CommunicationSetWidget::initNetConfig()
{
    // Emptied before the file is opened, so an unreadable file leaves no addresses rather than
    // those of an earlier visit.
    m_netConfig.clear();
    FileOpt *file = FileOpt::GetInstance();
    if (!file->openFile(Paths::resolve(InterfacesFile), QIODevice::ReadOnly))
        return;
    const QStringList lines = file->getAllLineData();
    file->closeFile();
    // Only lines that start with one of the keys count: comments and indented lines that mention one are no
    // address of the Ethernet interface.
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        if (fields.size() < 2 || !AddressKeys.contains(fields.at(0)))
            continue;
        // If a key occurs on several lines, the last one wins.
        m_netConfig.insert(fields.at(0), fields.at(1));
        qCDebug(lcNetwork).noquote() << fields.at(0) << fields.at(1);
    }
}

// Changes only the second field of lines that start with a known key; other lines, their order and
// further fields stay. A key missing from the file is not added. Returns false when the file
// cannot be read or replaced, and the caller tells the user.
bool CommunicationSetWidget::updateNetConfig()
{
    const QString path = Paths::resolve(InterfacesFile);
    FileOpt *file = FileOpt::GetInstance();
    if (!file->openFile(path, QIODevice::ReadOnly)) {
        qCDebug(lcNetwork).noquote() << "cannot read" << path;
        return false;
    }
    QStringList lines = file->getAllLineData();
    file->closeFile();
    for (QString &line : lines) {
        // Empty parts are kept so that joining the fields again restores the spacing exactly.
        QStringList fields = line.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        if (fields.size() < 2 || !AddressKeys.contains(fields.at(0)) || !m_netConfig.contains(fields.at(0)))
            continue;
        fields[1] = m_netConfig.value(fields.at(0));
        line = fields.join(QLatin1Char(' '));
    }
    // Replaced as a whole, keeping its permissions, so that a power cut or a full medium leaves the old file or
    // the new one.
    if (!FileOps::writeReplacing(path, lines.join(QLatin1Char('\n')).toUtf8(), {})) {
        qCDebug(lcNetwork).noquote() << "cannot write" << path;
        return false;
    }
    return true;
}

// Clicking the method already marked takes the same path: it is stored again and the socket
// command is sent again.
void CommunicationSetWidget::on_btnGroupToggled(QAbstractButton *button)
{
    // The setting is stored before the command, so that the PC link binds to the interface just chosen. A choice
    // the file refused reaches no worker, and the stored one is shown again.
    const int method = button == m_ethBtn ? 0 : 1;
    SystemConfig *config = SystemConfig::GetInstance();
    config->setNetworkMethod(method);
    if (!ServiceForm::settingSaved()) {
        // Reads the method back from the configuration instead of assuming the previous one, so
        // the marks agree with what it holds.
        showMethod(config->getNetworkMethod());
        return;
    }
    emit sendCmd(Cmd_rebuildUdpSocket, false);
    showMethod(method);
}

// The commands depend on each other: the driver provides wlan0, the interface has to be up before
// it can scan, and the scan output is parsed last.
void CommunicationSetWidget::on_toolButton_clicked()
{
    m_connectBtn->setEnabled(false);
    m_wifiList->clear();

    CommandRunner *runner = CommandRunner::instance();
    // A failed insmod, as when the driver is loaded already, changes nothing.
    runner->run(QStringLiteral("insmod"), {WifiDriver});
    runner->run(QStringLiteral("ifconfig"), {QStringLiteral("wlan0"), QStringLiteral("up")});
    const CommandRunner::Result scan =
        runner->run(QStringLiteral("iwlist"), {QStringLiteral("wlan0"), QStringLiteral("scan")});
    qCDebug(lcNetwork) << "scan finish";
    // Only a command that could not be started is caught here. A scan that fails after starting
    // prints no ESSID lines and simply leaves the list empty.
    if (!scan.started) {
        qCDebug(lcNetwork) << "open wifi name file fail";
        return;
    }

    QStringList names;
    for (const QString &line : outputLines(scan.output)) {
        if (!line.contains(QLatin1String("ESSID")))
            continue;
        const QString name = quoted(line);
        // Hidden networks report an empty name.
        if (!name.isEmpty())
            names << name;
    }
    // A network with several access points appears once for each. Adding to the emptied list makes
    // the first name current, which runs the index handler and copies that name into the name
    // field.
    m_wifiList->addItems(names);
}

void CommunicationSetWidget::on_WifiComboBox_currentIndexChanged(const QString &text)
{
    m_connectBtn->setEnabled(!m_name->text().isEmpty());
    // Compared before the name is overwritten below: a password typed for one network must not
    // stay for another. When a filled list is cleared for a scan, the text is empty, so a name
    // standing in the field goes and its password with it.
    if (text != m_name->text())
        m_pass->clear();
    m_name->setText(text);
}

// textChanged also reports changes made by code, so clearing a filled password field in the list
// handler arrives here too.
void CommunicationSetWidget::on_en_pass_textChanged(const QString &) { m_connectBtn->setEnabled(true); }

void CommunicationSetWidget::on_toolButton_2_clicked()
{
    // Blanks the address, since the one shown belonged to the previous connection; the info button
    // fills it again.
    m_wifiAddress->setNetAddress(QStringLiteral(" . . . "));
    CommandRunner *runner = CommandRunner::instance();
    // The old supplicant and DHCP client have to go before new ones take over wlan0. They are
    // stopped before the input is checked, so a refused name ends the existing connection as well.
    runner->run(QStringLiteral("killall"), {QStringLiteral("wpa_supplicant")});
    runner->run(QStringLiteral("killall"), {QStringLiteral("udhcpc")});
    m_connectBtn->setEnabled(false);

    const QString name = m_name->text();
    const QString password = m_pass->text();
    // A line end in either would break the file's network block, and in the name the debug line that shows it.
    if (name.isEmpty() || hasControlCharacter(name) || hasControlCharacter(password)) {
        qCDebug(lcNetwork) << "UserName refused: empty, or a control character in the name or the password";
        return;
    }
    qCDebug(lcNetwork).noquote() << "UserName is" << QStringLiteral("\"%1\"").arg(name);

    qCDebug(lcNetwork) << "start set name and password";
    // Started on a file that could not be written, the supplicant would join the network the old file names.
    if (!writeSupplicantConfig(name, password)) {
        (new MessageDialog(tr("保存失敗！"), MsgStyle_Notice, true))->exec();
        return;
    }
    // -B sends the supplicant to the background once it has initialised, so the command can return
    // and the DHCP client can follow.
    runner->run(QStringLiteral("wpa_supplicant"), {QStringLiteral("-B"), QStringLiteral("-i"), QStringLiteral("wlan0"),
                                                    QStringLiteral("-c"), Paths::resolve(SupplicantFile)});

    // An older DHCP thread ends when "killall udhcpc" ends its command; each object goes once it has finished.
    auto *thread = new StartDnsServer(nullptr);
    thread->setObjectName(QStringLiteral("startDnsServerThread"));
    // Connected before start(), so that even a command that ends at once is not missed. Without a
    // parent, the object depends on this for its deletion.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_dnsThread = thread;
    thread->start();
}

// QSaveFile writes to a temporary file and commit() renames it over the old one, so each early
// return leaves the previous configuration in place. The caller has already refused empty names
// and control characters.
bool CommunicationSetWidget::writeSupplicantConfig(const QString &name, const QString &password)
{
    const QString path = Paths::resolve(SupplicantFile);
    QSaveFile out(path);
    // Unbuffered, so that a short write on a full medium is seen here and the old file stays.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCDebug(lcNetwork).noquote() << "cannot write" << path << out.errorString();
        return false;
    }
    // Readable by root alone from the first byte on: it holds the key of the network.
    ::fchmod(out.handle(), S_IRUSR | S_IWUSR);
    // The ssid and psk lines are built from the same name, which the derived key depends on.
    const QStringList lines = {QStringLiteral("update_config=1"),
                               QString(),
                               QStringLiteral("network={"),
                               QString(),
                               QStringLiteral("ssid=\"%1\"").arg(name),
                               pskLine(name, password),
                               QString(),
                               QStringLiteral("}")};
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + "\r\n";
    if (out.write(text) != text.size()) {
        out.cancelWriting();
        qCDebug(lcNetwork).noquote() << "cannot write" << path << out.errorString();
        return false;
    }
    // Only here does the new file take the old one's place; until then, leaving the function
    // discards it.
    if (!out.commit()) {
        qCDebug(lcNetwork).noquote() << "cannot write" << path << out.errorString();
        return false;
    }
    return true;
}

void CommunicationSetWidget::on_wifiInfoBtn_clicked()
{
    m_wifiAddress->setNetAddress(QStringLiteral(" . . . "));

    InterfaceConfigState state;
    state.updateConfigurations();
    // Without an active wlan0 the address field stays blank and no dialog appears.
    if (!state.activeConfigurations().contains(QStringLiteral("wlan0")))
        return;

    QString name;
    QFile conf(Paths::resolve(SupplicantFile));
    // Text mode turns the "\r\n" written by writeSupplicantConfig into "\n", so no carriage return
    // is left on the lines.
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString &line : QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n'))) {
            // The search is case-sensitive and the last match wins. The name shown is the one in
            // the configuration file, not one read from the live link.
            if (line.contains(QLatin1String("ssid")))
                name = quoted(line);
        }
    } else {
        qCDebug(lcNetwork) << "open wpa_supplicant.log file fail";
    }

    const QString gateway = getRoute();
    const QString address = Common::getIP();
    // The three values go into one arg() call, which replaces all markers in a single pass; with
    // chained calls, a network name containing "%2" would itself be filled in.
    auto *box = new MessageDialog(
        tr("%1\n%2\n%3").arg(tr("WiFi名: ") + name, tr("WiFi閘道: ") + gateway, tr("WiFi IP: ") + address),
        MsgStyle_Notice, true);
    box->setMsgLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->exec();

    // Without an address the stored one is kept and the socket is not rebuilt.
    if (address.isEmpty())
        return;
    emit sendCmd(Cmd_rebuildUdpSocket, false);
    m_wifiAddress->setNetAddress(address);
    SystemConfig::GetInstance()->setIpAddress(address);
}

// Both values are needed: if either is missing, the user gets a notice and the address dialog
// stays closed. The dialog receives the mask first and the gateway second.
void CommunicationSetWidget::on_wifi_genmask_Btn_clicked()
{
    const QString gateway = getRoute();
    const QString netmask = get_wifi_genmask();
    if (gateway == NoAddress || netmask == NoAddress) {
        (new MessageDialog(tr("獲取網卡信息失敗！"), MsgStyle_Notice, true))->exec();
        return;
    }
    emit switchDialogWidget(IDialogWidget::DLG_NET_ADDR_EDIT, QStringList{netmask, gateway});
}

QString CommunicationSetWidget::get_wifi_genmask()
{
    const CommandRunner::Result r = CommandRunner::instance()->run(QStringLiteral("ifconfig"), {QStringLiteral("wlan0")});
    if (!r.started) {
        qCDebug(lcNetwork) << "open wpafile file fail";
        return NoAddress;
    }
    // "inet addr:<address>  Bcast:<broadcast>  Mask:<mask>": the mask is the fourth field between colons.
    for (const QString &line : outputLines(r.output)) {
        if (!line.contains(QLatin1String("Mask")))
            continue;
        // "inet addr:A  Bcast:B  Mask:M" splits into "inet addr", "A  Bcast", "B  Mask" and "M". A
        // line without a Bcast part has only three fields and counts as no address.
        const QStringList fields = line.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (fields.size() < 4)
            return NoAddress;
        qCDebug(lcNetwork).noquote() << "Mask:" << fields.at(3);
        return fields.at(3);
    }
    // Reached when the output has no Mask line, as when wlan0 has no address yet.
    return NoAddress;
}

QString CommunicationSetWidget::getRoute() { return Common::get_wlan0_route(); }

// Returns true on every path, so the page can always be left; the method only decides whether
// edits are stored first.
bool CommunicationSetWidget::isQuit(bool)
{
    QStringList values;
    for (NetAddressWidget *editor : m_ethEditors)
        values << editor->getNetAddress();

    bool unchanged = true;
    bool usable = true;
    for (int i = 0; i < 3; ++i) {
        unchanged = unchanged && values.at(i) == m_netConfig.value(AddressKeys.at(i));
        usable = usable && NetAddressWidget::isCompleteAddress(values.at(i)) && values.at(i) != NoAddress;
    }
    if (unchanged || !usable)
        return true;

    auto *box = new MessageDialog(tr("通信設置已修改，是否保存？"), MsgStyle_Question, true);
    if (box->exec() != 1)
        return true;
    // The map has to be filled before updateNetConfig, which takes the new values from it.
    for (int i = 0; i < 3; ++i)
        m_netConfig.insert(AddressKeys.at(i), values.at(i));
    // The user is told when the addresses were not stored; the network then restarts on nothing new.
    if (!updateNetConfig()) {
        (new MessageDialog(tr("保存失敗！"), MsgStyle_Notice, true))->exec();
        return true;
    }
    // Only reached once the file has been replaced, since the restart reads the addresses from it.
    CommandRunner::instance()->run(QStringLiteral("/etc/rc.d/init.d/networking"), {QStringLiteral("restart")});
    return true;
}
