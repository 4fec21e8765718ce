#include "LocalSetWidget.h"

#include "LogArchiveExport.h"
#include "ServiceTestStatus.h"
#include "ui_LocalSetWidget.h"

#include "core/SystemConfig.h"
#include "datastore/DbManage.h"
#include "instrument/GpioController.h"
#include "instrument/Instrument.h"
#include "instrument/TemperatureController.h"
#include "platform/Clock.h"
#include "core/CommandEventTypes.h"
#include "service/Logging.h"
#include "ui/MessageDialog.h"
#include "ui/ServiceForm.h"

#include <QColor>
#include <QDebug>

LocalSetWidget *LocalSetWidget::m_pInstance = nullptr;

namespace {
// The fan PWM's period in ns; the duties below are of it.
constexpr unsigned int FanPeriod = 40000;

// The status lamps' GPIO lines.
constexpr unsigned char LampRed = 114;
constexpr unsigned char LampGreen = 116;
constexpr unsigned char LampBlue = 113;

// The export countdown: 30 ticks of a second, the gauge going from 29 to 0.
constexpr int CountdownTicks = 30;

// The old fan's duty for a spin value, truncated as the board's tables were made.
unsigned int oldFanDuty(int value) { return static_cast<unsigned int>((1 - value / 100.0) * 36000); }
} // namespace

LocalSetWidget *LocalSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new LocalSetWidget;
    return m_pInstance;
}

LocalSetWidget::LocalSetWidget()
    : IFunWidget(nullptr), ui(new Ui_LocalSetWidget), m_gpio(&Instrument::instance()->gpio()),
      m_temperature(&Instrument::instance()->temperatures()), m_timer(new ClockTimer(this)),
      m_readTimer(new ClockTimer(this))
{
    ui->setupUi(this);
    ui->progressWater->setRange(0, CountdownTicks);
    m_isOldFun = SystemConfig::GetInstance()->getFunVer() == 0;
    m_status = new ServiceTestStatus(this, {TestIdle, TestError},
                                     {ui->nu_speedSpinBox, ui->btnTest, ui->LightChooseComboBox,
                                      ui->agingTestComboBox, ui->turnOn});
    connect(m_timer, &ClockTimer::timeout, this, &LocalSetWidget::timerHandle);
    connect(m_readTimer, &ClockTimer::timeout, this, &LocalSetWidget::readTimerHandle);
}

LocalSetWidget::~LocalSetWidget()
{
    delete ui;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void LocalSetWidget::initWidget()
{
    ui->retranslateUi(this);
    if (m_timer->isActive())
        m_timer->stop();
    m_isOldFun = SystemConfig::GetInstance()->getFunVer() == 0;
    ui->infoLabel->clear();
    initMotor();
    updateButtonSta();
    updateCurStatus(TestIdle);
    // An export started on an earlier visit still tells this one when it fails.
    if (!m_export && LogArchiveExport::running()) {
        m_export = LogArchiveExport::running();
        connect(m_export, &LogArchiveExport::finished, this, &LocalSetWidget::exportFinished);
    }
}

void LocalSetWidget::updateWidget(QVariant) {}

void LocalSetWidget::quit()
{
    m_timer->stop();
    m_readTimer->stop();
    if (m_gpio)
        m_gpio->procFunPWM(FanPeriod, m_isOldFun ? 30600 : 40000);
    // The drivers are the instrument's; the screen only lets go of them.
    m_gpio = nullptr;
    m_temperature = nullptr;
    // The export goes on alone; this screen no longer hears of it.
    if (m_export)
        disconnect(m_export, nullptr, this, nullptr);
    if (m_pInstance == this)
        m_pInstance = nullptr;
    close();
    deleteLater();
}

QString LocalSetWidget::getNameStr() { return tr("设置"); }

void LocalSetWidget::serialEventHandle(int event, QVariant value)
{
    if (event == WS_UDISK_CHECK) {
        qCDebug(lcService) << "WS_UDISK_CHECK";
        m_isUdiskExist = value.toBool();
        updateButtonSta();
        return;
    }
    qCDebug(lcService) << "virtual void LocalSetWidget::serialEventHandle(int, QVariant)" << "default...";
}

void LocalSetWidget::timerHandle()
{
    ui->progressWater->setValue(CountdownTicks - 1 - m_timerCount);
    ++m_timerCount;
    if (m_timerCount >= CountdownTicks)
        m_timer->stop();
}

void LocalSetWidget::readTimerHandle()
{
    if (!m_temperature)
        return;
    ui->RadTempLabel->setText(QString::number(m_temperature->currentTemperatureNTCALVG03(), 'f', 2));
}

void LocalSetWidget::on_btnTest_clicked()
{
    m_readTimer->start(500);
    const int value = ui->nu_speedSpinBox->value();
    const unsigned int oldDuty = oldFanDuty(value);
    qCDebug(lcService) << "zhankongbi is" << oldDuty;
    // Nothing exports the fan channel before the first run ends; without it the test would drive nothing.
    m_gpio->exportFunPWM();
    m_gpio->procFunPWM(FanPeriod, m_isOldFun ? oldDuty : (value != 0 ? 40000u : 0u));
    updateCurStatus(TestRunning);
}

void LocalSetWidget::on_btnstop_clicked()
{
    m_readTimer->stop();
    m_gpio->procFunPWM(FanPeriod, m_isOldFun ? 36000 : 0);
    updateCurStatus(TestIdle);
}

void LocalSetWidget::on_turnOn_clicked()
{
    updateCurStatus(TestRunning);
    m_gpio->ProcGpio(LampRed, 0);
    m_gpio->ProcGpio(LampGreen, 0);
    m_gpio->ProcGpio(LampBlue, 0);
    static const unsigned char lines[] = {LampRed, LampGreen, LampBlue};
    const int index = ui->LightChooseComboBox->currentIndex();
    if (index >= 0 && index < 3)
        m_gpio->ProcGpio(lines[index], 1);
}

void LocalSetWidget::on_turnOff_clicked()
{
    updateCurStatus(TestIdle);
    // The instrument's idle state is the green lamp alone.
    m_gpio->ProcGpio(LampRed, 0);
    m_gpio->ProcGpio(LampGreen, 1);
    m_gpio->ProcGpio(LampBlue, 0);
}

void LocalSetWidget::on_exportData_clicked()
{
    if (LogArchiveExport::running()) {
        qCDebug(lcService) << "export: an export is still running; press ignored";
        return;
    }
    m_timerCount = 0;
    m_timer->start(1000);
    m_export = new LogArchiveExport;
    connect(m_export, &LogArchiveExport::finished, this, &LocalSetWidget::exportFinished);
    m_export->begin();
}

void LocalSetWidget::exportFinished(bool ok)
{
    // An archiver that never started ends the export before the countdown has shown anything.
    if (!ok && m_timer->isActive())
        m_timer->stop();
    if (!ok && isVisible())
        (new MessageDialog(tr("數據導出失敗！"), MsgStyle_Notice, true))->exec();
}

void LocalSetWidget::on_btnTest_2_clicked()
{
    const int index = ui->agingTestComboBox->currentIndex();
    qCDebug(lcService) << "on_agingTestComboBox_currentIndexChanged " << index;
    SystemConfig::GetInstance()->setRunMode(index == 2 ? 45 : index == 1 ? 400 : 40);
    if (!ServiceForm::settingSaved())
        showStoredRunMode();
}

void LocalSetWidget::on_exportData_2_clicked()
{
    auto *question = new MessageDialog(tr("确定删除数据?"), MsgStyle_Question, true, QString(), nullptr);
    if (question->exec() != 1)
        return;
    // Removing the file alone would leave the open connections writing into it and the next start restoring
    // the newest backup: the data store clears the file and its backups, and the reopen makes an empty database.
    const bool cleared = DbManage::clearAllData();
    // Reopened either way, so that what a failed clear left is opened again.
    emit sendCmd(Cmd_reopenDatabase);
    if (!cleared)
        (new MessageDialog(tr("刪除數據庫失敗！"), MsgStyle_Notice, true))->exec();
}

void LocalSetWidget::updateButtonSta() { ui->exportData->setEnabled(m_isUdiskExist); }

void LocalSetWidget::initMotor()
{
    ui->progressWater->setUsedColor(QColor(220, 255, 237));
    ui->progressWater->setBorderColor(QColor(167, 243, 204));
    ui->progressWater->setBorderWidth(2);
    ui->progressWater->setWaterDensity(10);

    ui->LightChooseComboBox->clear();
    ui->LightChooseComboBox->addItem(tr("红"));
    ui->LightChooseComboBox->addItem(tr("绿"));
    ui->LightChooseComboBox->addItem(tr("蓝"));
    ui->LightChooseComboBox->setCurrentIndex(0);

    ui->agingTestComboBox->clear();
    ui->agingTestComboBox->addItem(tr("正常程式"));
    ui->agingTestComboBox->addItem(tr("老化程式"));
    ui->agingTestComboBox->addItem(tr("45個循環"));
    showStoredRunMode();
}

void LocalSetWidget::showStoredRunMode()
{
    const int mode = SystemConfig::GetInstance()->getRunMode();
    qCDebug(lcService) << "SystemConfig::GetInstance()->getRunMode() is" << mode;
    ui->agingTestComboBox->setCurrentIndex(mode == 40 ? 0 : mode == 400 ? 1 : 2);
}

void LocalSetWidget::updateCurStatus(TestStatus status) { m_status->update(status); }

LocalSetWidget::TestStatus LocalSetWidget::curStatus() const { return TestStatus(m_status->status()); }

void LocalSetWidget::errStatusHandle() { updateCurStatus(TestError); }

int LocalSetWidget::dealMotorResult(QByteArray frame)
{
    qCDebug(lcService) << "data: " << frame.toHex();
    return frame.size() > 7 ? int(qint8(frame.at(7))) : -1;
}
