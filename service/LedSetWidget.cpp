#include "LedSetWidget.h"

#include "ServiceForm.h"

#include "core/SystemConfig.h"
#include "instrument/GpioController.h"
#include "instrument/Instrument.h"
#include "instrument/LEDController.h"
#include "instrument/TemperatureController.h"
#include "platform/Clock.h"
#include "ui/CommandEventTypes.h"
#include "ui/MessageDialog.h"
#include "ui/widgets/WaveChart.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

LedSetWidget *LedSetWidget::m_pInstance = nullptr;

namespace {

// The read averages the conversions from the 31st on: fewer leave it nothing to average.
constexpr int MinimumCount = 31;
constexpr int EmptyFieldCount = 1000;
constexpr unsigned int BlueLeds = 0x00FF;
constexpr unsigned int GreenLeds = 0xFF00;

// Slot 1..16 -> LED and photodiode channel, the same pairing the run reads its curves with.
const LedSetWidget::Route Routes[16] = {
    {1, 16}, {0, 14}, {6, 12}, {7, 10}, {2, 1}, {3, 3}, {4, 5}, {5, 7},    // FAM, wells 1 to 8
    {9, 15}, {11, 13}, {15, 11}, {14, 9}, {8, 2}, {10, 4}, {12, 6}, {13, 8}, // HEX, wells 1 to 8
};

void replaceValidator(QLineEdit *edit, int bottom, int top)
{
    const QValidator *old = edit->validator();
    edit->setValidator(new QIntValidator(bottom, top, edit));
    delete old;
}

} // namespace

void Ui_LedSetWidget::setupUi(QWidget *LedSetWidget)
{
    if (LedSetWidget->objectName().isEmpty())
        LedSetWidget->setObjectName(QStringLiteral("LedSetWidget"));
    LedSetWidget->resize(1024, 480);
    LedSetWidget->setFocusPolicy(Qt::ClickFocus);

    waveChart = ServiceForm::add<WaveChart>(LedSetWidget, "waveChart", QRect(0, 0, 901, 421));

    label_4 = ServiceForm::add<QLabel>(LedSetWidget, "label_4", QRect(908, 2, 112, 30));
    lineEdit = ServiceForm::add<QLineEdit>(LedSetWidget, "lineEdit", QRect(908, 34, 112, 40));
    label_5 = ServiceForm::add<QLabel>(LedSetWidget, "label_5", QRect(908, 78, 112, 30));
    label_6 = ServiceForm::add<QLabel>(LedSetWidget, "label_6", QRect(908, 110, 112, 40));
    label_7 = ServiceForm::add<QLabel>(LedSetWidget, "label_7", QRect(908, 154, 112, 30));
    ampereDoubleSpinBox_2 =
        ServiceForm::add<QDoubleSpinBox>(LedSetWidget, "ampereDoubleSpinBox_2", QRect(908, 186, 112, 40));
    ampereDoubleSpinBox_2->setDecimals(2);
    ampereDoubleSpinBox_2->setMinimum(0.01);
    ampereDoubleSpinBox_2->setSingleStep(0.1);
    ampereDoubleSpinBox_2->setValue(1);
    toolButton_2 = ServiceForm::add<QToolButton>(LedSetWidget, "toolButton_2", QRect(908, 236, 112, 50));
    toolButton_3 = ServiceForm::add<QToolButton>(LedSetWidget, "toolButton_3", QRect(908, 294, 112, 50));
    toolButton_4 = ServiceForm::add<QToolButton>(LedSetWidget, "toolButton_4", QRect(908, 352, 112, 50));
    toolButton_5 = ServiceForm::add<QToolButton>(LedSetWidget, "toolButton_5", QRect(908, 410, 112, 50));

    label = ServiceForm::add<QLabel>(LedSetWidget, "label", QRect(20, 428, 60, 44));
    comboBox = ServiceForm::add<QComboBox>(LedSetWidget, "comboBox", QRect(80, 428, 100, 44));
    label_2 = ServiceForm::add<QLabel>(LedSetWidget, "label_2", QRect(210, 428, 60, 44));
    comboBox_2 = ServiceForm::add<QComboBox>(LedSetWidget, "comboBox_2", QRect(270, 428, 110, 44));
    label_3 = ServiceForm::add<QLabel>(LedSetWidget, "label_3", QRect(410, 428, 100, 44));
    ampereSpinBox = ServiceForm::add<QSpinBox>(LedSetWidget, "ampereSpinBox", QRect(510, 428, 110, 44));
    ampereSpinBox->setRange(10, 120);
    ampereSpinBox->setValue(80);
    toolButton = ServiceForm::add<QToolButton>(LedSetWidget, "toolButton", QRect(680, 428, 180, 44));

    retranslateUi(LedSetWidget);
    QMetaObject::connectSlotsByName(LedSetWidget);
}

void Ui_LedSetWidget::retranslateUi(QWidget *)
{
    label_4->setText(tr("数据个数"));
    label_5->setText(tr("平均值"));
    label_6->setText(QString());
    label_7->setText(tr("扩增曲线系数"));
    toolButton_2->setText(tr("保存"));
    toolButton_3->setText(tr("蓝全亮"));
    toolButton_4->setText(tr("绿全亮"));
    toolButton_5->setText(tr("全灭"));
    label->setText(tr("孔位:"));
    label_2->setText(tr("通道:"));
    label_3->setText(tr("电流强度:"));
    toolButton->setText(tr("测试"));
}

LedSetWidget::Route LedSetWidget::routeOf(int slot)
{
    return slot >= 1 && slot <= 16 ? Routes[slot - 1] : Routes[0];
}

LedSetWidget *LedSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new LedSetWidget;
    return m_pInstance;
}

LedSetWidget::LedSetWidget()
    : IFunWidget(nullptr),
      m_pTempCtrl(&Instrument::instance()->temperatures()),
      m_pGpio(&Instrument::instance()->gpio()),
      m_pLedCtrl(&Instrument::instance()->led()),
      ui(new Ui_LedSetWidget),
      m_pTimer(new ClockTimer(this))
{
    ui->setupUi(this);
    connect(m_pTimer, &ClockTimer::timeout, this, &LedSetWidget::timerHandle);
    connect(m_pTempCtrl, &TemperatureController::sendLidSig2, this, &LedSetWidget::readLedValue);
    replaceValidator(ui->lineEdit, 80, 100);
    ui->lineEdit->setText(QStringLiteral("80"));
}

LedSetWidget::~LedSetWidget()
{
    releaseHardware();
    delete ui;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void LedSetWidget::releaseHardware()
{
    // The drivers are the instrument's; the screen only lets go of them (and of what it connected to them).
    if (m_pTempCtrl)
        disconnect(m_pTempCtrl, nullptr, this, nullptr);
    m_pTempCtrl = nullptr;
    m_pGpio = nullptr;
    m_pLedCtrl = nullptr;
}

void LedSetWidget::initWidget()
{
    ui->retranslateUi(this);
    if (m_pTimer->isActive())
        m_pTimer->stop();

    ui->waveChart->setTitle(tr("PCR光源调控系统"));
    ui->waveChart->setShowPointBg(false);
    ui->waveChart->setShowPoint(false);
    ui->waveChart->setSmooth(false);

    ui->comboBox->clear();
    for (int well = 1; well <= 8; ++well)
        ui->comboBox->addItem(QString::number(well), well);
    ui->comboBox->setCurrentIndex(0);
    ui->comboBox_2->clear();
    ui->comboBox_2->addItem(QStringLiteral("FAM"), 1);
    ui->comboBox_2->addItem(QStringLiteral("HEX"), 2);
    ui->comboBox_2->setCurrentIndex(0);
    AmpereUpdate();

    replaceValidator(ui->lineEdit, 130, 800);
}

void LedSetWidget::updateWidget(QVariant) {}

void LedSetWidget::quit()
{
    qDebug() << "here is quit() ";
    // Lit LEDs would otherwise burn on, over whatever samples are loaded, until the next run starts.
    if (m_pLedCtrl)
        m_pLedCtrl->disableLEDs(true);
    releaseHardware();
    // Forgotten at once, so that a request before the deferred deletion already makes a new screen.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    close();
    deleteLater();
}

QString LedSetWidget::getNameStr() { return tr("光源"); }

void LedSetWidget::serialEventHandle(int event, QVariant)
{
    if (event == WS_CTL86_RESULT)
        return;
    qDebug() << Q_FUNC_INFO << "default...";
}

void LedSetWidget::timerHandle() {}

int LedSetWidget::slot() const
{
    if (ui->comboBox->currentIndex() < 0 || ui->comboBox_2->currentIndex() < 0)
        return 0;
    return ui->comboBox->currentData().toInt() + (ui->comboBox_2->currentData().toInt() == 2 ? 8 : 0);
}

int LedSetWidget::count() const
{
    const QString field = ui->lineEdit->text();
    return field.isEmpty() ? EmptyFieldCount : field.toInt();
}

void LedSetWidget::AmpereUpdate()
{
    if (const int s = slot(); s > 0)
        ui->ampereSpinBox->setValue(SystemConfig::GetInstance()->getSetLedLevel(quint8(s)));
}

void LedSetWidget::on_comboBox_currentIndexChanged(int) { AmpereUpdate(); }
void LedSetWidget::on_comboBox_2_currentIndexChanged(int) { AmpereUpdate(); }

void LedSetWidget::on_toolButton_clicked()
{
    if (ui->toolButton->text() != tr("测试")) {
        ui->toolButton->setText(tr("测试"));
        return;
    }
    // The field lets a short count stand as unfinished input; such a count has nothing to average.
    if (count() < MinimumCount) {
        ServiceForm::notice(tr("数据个数不能小于31！"));
        return;
    }
    ui->toolButton->setText(tr("停止测试"));
    Instrument::instance()->beginRun();
    ui->waveChart->clearData();
    ui->label_6->clear();
    m_maxValue = -8000000;
    m_minValue = 8000000;
    const int current = ui->ampereSpinBox->value();
    qDebug() << "this channel is" << slot();
    qDebug() << "this value is " << current;
    SystemConfig::GetInstance()->setSetLedLevel(quint8(slot()), quint8(current));
    ledTestRun();
}

void LedSetWidget::ledTestRun()
{
    const int n = count();
    if (n < MinimumCount || !m_pLedCtrl)
        return;
    m_pLedCtrl->ledcontrollerInit();
    m_pLedCtrl->setIntensity(ui->ampereSpinBox->value());
    const Route route = routeOf(slot());
    m_pLedCtrl->activateLED(route.led);
    m_pGpio->Controlchannel(route.channel);
    const int value = m_pTempCtrl->readADCtest(1, 0, 0, OSR_64, n);
    ui->label_6->setText(QString::number(value));
    m_pLedCtrl->disableLEDs(true);
}

void LedSetWidget::readLedValue(int32_t value)
{
    m_maxValue = qMax(m_maxValue, int(value));
    m_minValue = qMin(m_minValue, int(value));
    if (ui->waveChart->getSeries(5).size() == 120) {
        ui->waveChart->setMinValue(m_minValue);
        ui->waveChart->setMaxValue(m_maxValue);
        ui->waveChart->setXStep((m_maxValue - m_minValue) / 10);
    }
    ui->waveChart->addData5(value);
}

void LedSetWidget::lightAll(unsigned int mask)
{
    if (!m_pLedCtrl)
        return;
    m_pLedCtrl->ledcontrollerInit();
    m_pLedCtrl->setIntensity(ui->ampereSpinBox->value());
    m_pLedCtrl->activateLEDtest(mask);
}

void LedSetWidget::on_toolButton_3_clicked() { lightAll(BlueLeds); }
void LedSetWidget::on_toolButton_4_clicked() { lightAll(GreenLeds); }

void LedSetWidget::on_toolButton_5_clicked()
{
    if (m_pLedCtrl)
        m_pLedCtrl->disableLEDs(true);
}
