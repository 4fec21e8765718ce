#include "DaSetWidget.h"

#include "ServiceForm.h"
#include "ServiceTestStatus.h"

#include "core/SystemConfig.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "platform/Clock.h"
#include "ui/CommandEventTypes.h"
#include "ui/widgets/MyComboBox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

DaSetWidget *DaSetWidget::m_pInstance = nullptr;

namespace {

// The channels of the photodiode chooser and the number each one is tested under.
const struct
{
    const char *text;
    int channel;
} Channels[] = {
    {QT_TRANSLATE_NOOP("DaSetWidget", "通道1"), 1},
    {QT_TRANSLATE_NOOP("DaSetWidget", "通道2"), 2},
    {QT_TRANSLATE_NOOP("DaSetWidget", "通道3"), 3},
};

QString text(const char *source) { return QCoreApplication::translate("DaSetWidget", source); }

// A byte of a controller frame; frames too short to hold it read as 0 there.
quint8 frameByte(const QByteArray &frame, int index) { return index < frame.size() ? quint8(frame.at(index)) : 0; }

} // namespace

void Ui_DaSetWidget::setupUi(QWidget *DaSetWidget)
{
    if (DaSetWidget->objectName().isEmpty())
        DaSetWidget->setObjectName(QStringLiteral("DaSetWidget"));
    DaSetWidget->resize(1024, 480);

    titleGroupBox = ServiceForm::add<QGroupBox>(DaSetWidget, "titleGroupBox", QRect(20, 20, 984, 150));
    pdLabel = ServiceForm::addLabel(titleGroupBox, "pdLabel", QRect(30, 60, 90, 40));
    pdComboBox = ServiceForm::add<MyComboBox>(titleGroupBox, "pdComboBox", QRect(120, 60, 140, 40));
    nu_pdSpinBox = ServiceForm::add<QSpinBox>(titleGroupBox, "nu_pdSpinBox", QRect(290, 60, 100, 40));
    nu_pdSpinBox->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    nu_pdSpinBox->setRange(2, 9);
    nu_pdSpinBox->setSingleStep(1);
    nu_pdSpinBox->setValue(2);
    pdLabel_1 = ServiceForm::addLabel(titleGroupBox, "pdLabel_1", QRect(400, 60, 130, 40));
    pdLabel_1->setText(QStringLiteral("倍数 [2, 9]"));
    btnTestPd = ServiceForm::addButton(titleGroupBox, "btnTestPd", QRect(550, 55, 100, 50));
    pdLabel_2 = ServiceForm::addLabel(titleGroupBox, "pdLabel_2", QRect(690, 60, 60, 40));
    pdLineEdit = ServiceForm::add<QLineEdit>(titleGroupBox, "pdLineEdit", QRect(750, 60, 200, 40));
    pdLineEdit->setEnabled(false);
    infoLabel = ServiceForm::addLabel(DaSetWidget, "infoLabel", QRect(20, 200, 984, 50), true);

    retranslateUi(DaSetWidget);
    QMetaObject::connectSlotsByName(DaSetWidget);
}

void Ui_DaSetWidget::retranslateUi(QWidget *DaSetWidget)
{
    DaSetWidget->setWindowTitle(tr("Form"));
    infoLabel->clear();
    titleGroupBox->setTitle(tr("PD通道ADC"));
    pdLabel->setText(tr("PD通道"));
    btnTestPd->setText(tr("测试"));
    pdLabel_2->setText(tr("ADC"));
}

DaSetWidget *DaSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new DaSetWidget;
    return m_pInstance;
}

DaSetWidget::DaSetWidget() : IFunWidget(nullptr), ui(new Ui_DaSetWidget)
{
    ui->setupUi(this);
    m_status = new ServiceTestStatus(this, {TestIdle, TestError}, {ui->pdComboBox, ui->nu_pdSpinBox, ui->btnTestPd});
    connect(m_status->timer(), &ClockTimer::timeout, this, &DaSetWidget::timerHandle);
}

DaSetWidget::~DaSetWidget()
{
    delete ui;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void DaSetWidget::initWidget()
{
    ui->retranslateUi(this);
    if (m_status->timer()->isActive())
        m_status->timer()->stop();
    ui->infoLabel->clear();
    m_adcValue = 0;
    // The status and the value on show carry over from the last visit.
    initPD();
    updatePDGain();
}

void DaSetWidget::updateWidget(QVariant) {}

QString DaSetWidget::getNameStr() { return tr("DA设置"); }

void DaSetWidget::serialEventHandle(int event, QVariant value)
{
    switch (event) {
    case WS_ADC_TEST_DATA:
        if (curStatus() == AdcResultAwaited)
            dealADCResult(value.toByteArray());
        return;
    case WS_PD_GAIN_SET_DONE:
        if (curStatus() == GainUpdateAwaited)
            dealPDSetResult(value.toByteArray());
        return;
    case WS_CMD_ACK_ERR:
        errStatusHandle();
        return;
    default:
        qDebug() << "virtual void DaSetWidget::serialEventHandle(int, QVariant)" << "default...";
        return;
    }
}

void DaSetWidget::timerHandle()
{
    if (!m_status->tick())
        return;
    m_status->set(TestTimeout);
    errStatusHandle();
}

void DaSetWidget::on_btnTestPd_clicked()
{
    ui->infoLabel->clear();
    m_status->startTimed(AdcResultAwaited);
    testADC(static_cast<unsigned char>(ui->pdComboBox->currentData(Qt::UserRole).toInt()));
}

void DaSetWidget::on_pdComboBox_activated(int index)
{
    const auto channel = static_cast<unsigned char>(ui->pdComboBox->itemData(index, Qt::UserRole).toInt());
    if (channel == m_loadedChannel)
        return;
    m_loadedChannel = channel;
    updatePDGain();
}

void DaSetWidget::updateCurStatus(TestStatus status) { m_status->update(status); }

DaSetWidget::TestStatus DaSetWidget::curStatus() const { return TestStatus(m_status->status()); }

void DaSetWidget::errStatusHandle()
{
    switch (curStatus()) {
    case GainUpdateAwaited:
        ui->infoLabel->setText(tr("更新PD失败!"));
        break;
    case AdcResultAwaited:
        ui->infoLabel->setText(tr("测试PD失败!"));
        break;
    case TestTimeout:
        ui->infoLabel->setText(tr("测试超时!"));
        break;
    default:
        qDebug() << "void DaSetWidget::errStatusHandle()" << "curStatus err!";
        break;
    }
    updateCurStatus(TestError);
}

void DaSetWidget::initPD()
{
    ui->pdComboBox->clear();
    for (const auto &c : Channels)
        ui->pdComboBox->addItem(text(c.text), c.channel);
    ui->pdComboBox->setCurrentIndex(0);
    m_loadedChannel = 255;
    on_pdComboBox_activated(0);
}

void DaSetWidget::updatePDGain()
{
    const auto channel = static_cast<unsigned char>(ui->pdComboBox->currentData(Qt::UserRole).toInt());
    // The spin box holds the gain within 2 to 9, whatever the settings store.
    ui->nu_pdSpinBox->setValue(SystemConfig::GetInstance()->getPdGain(channel));
}

void DaSetWidget::testADC(unsigned char channel)
{
    ui->infoLabel->setText(tr("测试中..."));
    QByteArray params;
    params.append(char(channel)).append(char(ui->nu_pdSpinBox->value()));
    emit sendCmd(Cmd_testAdc, params);
}

void DaSetWidget::setPDGain(unsigned char a, unsigned char b)
{
    ui->infoLabel->setText(tr("更新PD中..."));
    QByteArray params;
    params.append(char(a)).append(char(b));
    emit sendCmd(Cmd_setPdGain, params);
}

bool DaSetWidget::dealADCResult(QByteArray frame)
{
    qDebug() << "data: " << frame.toHex();
    m_adcValue = quint16(frameByte(frame, 7) * 256 + frameByte(frame, 8));
    ui->infoLabel->setText(tr("测试成功!"));
    ui->pdLineEdit->setText(QString::number(m_adcValue));
    updateCurStatus(TestIdle);
    return true;
}

bool DaSetWidget::dealPDSetResult(QByteArray frame)
{
    qDebug() << "data: " << frame.toHex();
    if (frame.size() <= 7 || frameByte(frame, 7) != 0) {
        errStatusHandle();
        return false;
    }
    ui->infoLabel->setText(tr("更新PD成功!"));
    updateCurStatus(TestIdle);
    return true;
}
