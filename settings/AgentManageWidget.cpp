/*
 * Edits the server binding and the species bits, and clears data on the instrument or the server.
 * initWidget loads the stored values; after that the slots store a value or send a command
 * straight away, with no common save step. m_dbDeleted links two of the methods over time:
 * on_btnClearData_clicked sets it and isQuit turns it into a restart. quit gives up the instance,
 * so the next GetInstance builds a new screen.
 */
#include "AgentManageWidget.h"

#include "InstrumentSetup.h"

#include "core/SystemConfig.h"
#include "network/NetAddressWidget.h"
#include "platform/CommandRunner.h"
#include "ui/ServiceForm.h"
#include "core/CommandEventTypes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

AgentManageWidget *AgentManageWidget::m_pInstance = nullptr;

namespace {

QLabel *addSmallLabel(QWidget *parent, const char *name, const QRect &place)
{
    QLabel *label = ServiceForm::addLabel(parent, name, place);
    QFont font = label->font();
    font.setPointSize(8);
    label->setFont(font);
    return label;
}

} // namespace

AgentManageWidget *AgentManageWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new AgentManageWidget;
    return m_pInstance;
}

AgentManageWidget::AgentManageWidget() : IFunWidget(nullptr)
{
    using namespace ServiceForm;
    setObjectName(QStringLiteral("AgentManageWidget"));
    resize(1024, 480);

    titleGroupBox_4 = add<QGroupBox>(this, "titleGroupBox_4", QRect(310, 16, 461, 141));
    label_IP = addSmallLabel(titleGroupBox_4, "label_IP", QRect(10, 20, 51, 61));
    label_PORT = addSmallLabel(titleGroupBox_4, "label_PORT", QRect(10, 80, 51, 61));
    lineEdit_Port = add<QLineEdit>(titleGroupBox_4, "lineEdit_Port", QRect(80, 90, 101, 41));
    btnConnectServer = addButton(titleGroupBox_4, "btnConnectServer", QRect(300, 50, 150, 55));

    titleGroupBox_2 = add<QGroupBox>(this, "titleGroupBox_2", QRect(310, 156, 461, 161));
    btnClearData = addButton(titleGroupBox_2, "btnClearData", QRect(45, 50, 180, 55));
    btnClearServerData = addButton(titleGroupBox_2, "btnClearServerData", QRect(240, 50, 180, 55));

    titleGroupBox_3 = add<QGroupBox>(this, "titleGroupBox_3", QRect(310, 316, 461, 161));
    petCheckBox = InstrumentSetup::addSpeciesBox(titleGroupBox_3, "petCheckBox", QRect(30, 70, 130, 30));
    otherCheckBox = InstrumentSetup::addSpeciesBox(titleGroupBox_3, "otherCheckBox", QRect(180, 70, 221, 30));
    bigAnimalsCheckBox = InstrumentSetup::addSpeciesBox(titleGroupBox_3, "bigAnimalsCheckBox", QRect(399, 70, 51, 30));

    auto *address = new NetAddressWidget(titleGroupBox_4);
    address->setSize(220, 51);
    address->move(50, 30);
    m_netAddrList << address;

    retranslateUi();
    // Wires the on_..._clicked slots by object name, so it has to follow the creation of the named
    // buttons and boxes.
    QMetaObject::connectSlotsByName(this);
}

AgentManageWidget::~AgentManageWidget()
{
    // The editors are also children of the group box; deleting them here takes them off its child
    // list, so Qt does not delete them a second time.
    qDeleteAll(m_netAddrList);
    m_netAddrList.clear();
    // After quit a newer screen may already stand in m_pInstance, and that one must be kept.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void AgentManageWidget::retranslateUi()
{
    titleGroupBox_4->setTitle(tr("網址管理"));
    label_IP->setText(tr("IP:"));
    label_PORT->setText(tr("Port:"));
    btnConnectServer->setText(tr("綁定"));
    titleGroupBox_2->setTitle(tr("數據管理"));
    btnClearData->setText(tr("清空儀器數據"));
    btnClearServerData->setText(tr("清空伺服器數據"));
    titleGroupBox_3->setTitle(tr("檢測項目"));
    petCheckBox->setText(tr("寵物"));
    otherCheckBox->setText(tr("異寵"));
    bigAnimalsCheckBox->setText(tr("大動物"));
}

void AgentManageWidget::initWidget()
{
    retranslateUi();
    m_dbDeleted = false;
    InstrumentSetup::showProjectBits(petCheckBox, bigAnimalsCheckBox, otherCheckBox);
    bigAnimalsCheckBox->hide();
    showServer();
}

void AgentManageWidget::showServer()
{
    SystemConfig *config = SystemConfig::GetInstance();
    if (!config->ServerConfig()) {
        ServiceForm::notice(tr("未綁定伺服器，请綁定"));
        return;
    }
    // Exactly an address and a port are expected; a text without a colon gives one part and leaves
    // both fields as they were. Empty parts are kept, so ":80" still counts as two, with an empty
    // address.
    const QStringList parts = config->getServerAddress().split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return;
    m_netAddrList.first()->setNetAddress(parts.at(0));
    lineEdit_Port->setText(parts.at(1));
}

bool AgentManageWidget::isQuit(bool)
{
    if (m_dbDeleted) {
        ServiceForm::notice(tr("刪除了數據庫文件，儀器即將重啓！"));
        CommandRunner::instance()->run(QStringLiteral("reboot"), {});
    }
    return true;
}

void AgentManageWidget::quit()
{
    InstrumentSetup::keepOneSpeciesPage(tr("檢測項目至少選擇一個"));
    // Forgotten at once, so that a request before the deferred deletion already makes a new screen.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    close();
    // Deferred, so that the handler this was called from can finish on a living screen.
    deleteLater();
}

QString AgentManageWidget::getNameStr() { return tr("維護"); }

void AgentManageWidget::httpRequestEvent(int event, QVariant value)
{
    InstrumentSetup::showServerClearAnswer(event, value, tr("清除服務器數據成功!"));
}

void AgentManageWidget::on_btnClearData_clicked()
{
    bool cleared = false;
    // The two results differ: false stops here, while true with cleared left false reopens the
    // database but plans no restart. The OR below keeps an earlier clear, so a second attempt
    // without effect cannot cancel the restart.
    if (!InstrumentSetup::clearInstrumentData(tr("是否刪除數據庫!"), &cleared))
        return;
    emit sendCmd(Cmd_reopenDatabase, 0);
    // Only a clear that happened is announced, with the restart, when the screen is left.
    m_dbDeleted = m_dbDeleted || cleared;
}

void AgentManageWidget::on_btnClearServerData_clicked()
{
    if (InstrumentSetup::ask(tr("是否刪除服務器實驗數據!")))
        emit sendCmd(Cmd_clearServerSample, 0);
}

// Like its two siblings, hands over its own bit at the click. The rule that one species page must
// remain is settled later, by quit.
void AgentManageWidget::on_petCheckBox_clicked(bool checked)
{
    InstrumentSetup::storeProjectBit(petCheckBox, InstrumentSetup::PetBit, checked);
}

void AgentManageWidget::on_otherCheckBox_clicked(bool checked)
{
    InstrumentSetup::storeProjectBit(otherCheckBox, InstrumentSetup::OtherBit, checked);
}

void AgentManageWidget::on_bigAnimalsCheckBox_clicked(bool checked)
{
    InstrumentSetup::storeProjectBit(bigAnimalsCheckBox, InstrumentSetup::BigAnimalsBit, checked);
}

void AgentManageWidget::on_btnConnectServer_clicked()
{
    const QString address = m_netAddrList.first()->getNetAddress();
    // Three dots alone make three characters, so a text this short can hold no dotted address.
    if (address.size() <= 3 || address == QLatin1String("0.0.0.0")) {
        ServiceForm::notice(tr("伺服器IP地址輸入錯誤！"));
        return;
    }
    bool number = false;
    const uint port = lineEdit_Port->text().toUInt(&number, 10);
    // 0 and 65536 are refused, 1 and 65535 pass. Both fields are checked before anything is
    // stored, so a bad port leaves the old binding whole.
    if (!number || port < 1 || port > 65535) {
        ServiceForm::notice(tr("伺服器端口號輸入錯誤！"));
        return;
    }
    // The number that passed, not the text as typed (" 80", "080"), so the server URL can always use it.
    SystemConfig::GetInstance()->setServerAddress(address, QString::number(port));
    // A server address that did not reach the settings file is lost at the next start.
    if (ServiceForm::settingSaved())
        ServiceForm::notice(tr("已綁定伺服器！"));
}
