#include "SettingWidget.h"

#include "ui_SettingWidget.h"

#include <QToolButton>

SettingWidget *SettingWidget::m_pInstance = nullptr;

SettingWidget *SettingWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new SettingWidget;
    return m_pInstance;
}

SettingWidget::~SettingWidget()
{
    // Whoever deletes the menu (a test, or the window holding it at exit), the next request makes a new one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    delete ui;
}

SettingWidget::SettingWidget() : IFunWidget(nullptr), ui(new Ui_SettingWidget)
{
    ui->setupUi(this);
    initFunButton();
}

void SettingWidget::initFunButton()
{
    m_btnMap.insert(WGT_INFO, ui->btnDeviceInfo);
    m_btnMap.insert(WGT_DATE_SET, ui->btnDateSet);
    m_btnMap.insert(WGT_SYSTEM_SET, ui->btnSysSet);
    m_btnMap.insert(WGT_DATA_MANAGE, ui->btnDataManage);
    m_btnMap.insert(WGT_COM_SET, ui->btnComSet);
    m_btnMap.insert(WGT_Password, ui->btnMaintenance);
    m_btnMap.insert(WGT_HELP, ui->btnHelp);

    for (QToolButton *button : std::as_const(m_btnMap))
        connect(button, &QToolButton::clicked, this, &SettingWidget::funButtonEvent);
}

void SettingWidget::initWidget()
{
    // Set again on every showing, so that a language chosen elsewhere appears at the next visit.
    ui->btnDeviceInfo->setText(tr("設備資訊"));
    ui->btnDateSet->setText(tr("日期時間"));
    ui->btnSysSet->setText(tr("系統設定"));
    ui->btnDataManage->setText(tr("數據管理"));
    ui->btnComSet->setText(tr("通訊設定"));
    ui->btnAgentManage->setText(tr("儀器維護"));
    ui->btnMaintenance->setText(tr("廠商維護"));
    ui->btnHelp->setText(tr("常見問題"));
}

void SettingWidget::updateWidget(QVariant) {}

QString SettingWidget::getNameStr() { return tr("設定"); }

void SettingWidget::funButtonEvent()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    for (auto it = m_btnMap.constBegin(); it != m_btnMap.constEnd(); ++it) {
        if (it.value() && it.value() == button) {
            // The password gate reads the payload as the screen to open once the password is accepted.
            const int payload = button == ui->btnMaintenance ? int(WGT_MAINTENANCE) : -1;
            emit switchFunctionWidget(it.key(), QVariant(payload));
            return;
        }
    }
}

void SettingWidget::on_btnAgentManage_clicked()
{
    emit switchFunctionWidget(WGT_Password, QVariant(int(WGT_AGENTMANAGE)));
}
