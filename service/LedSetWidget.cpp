/*
 * Runs the light-source screen, from building its form to a single blocking measurement of one
 * curve. The chosen well and channel give a slot, which selects both the stored LED current and
 * the LED and photodiode pair. A test stores the current first, then ledTestRun lights the LED,
 * reads the ADC and darkens the LEDs again, while single readings reach the chart through a signal
 * of the temperature controller. The driver pointers are borrowed from the instrument and become
 * null once the screen is left, so quit must darken the LEDs before it lets go of them.
 */
#include "LedSetWidget.h"

#include "service/Logging.h"
#include "ui/ServiceForm.h"

#include "core/SystemConfig.h"
#include "instrument/GpioController.h"
#include "instrument/Instrument.h"
#include "instrument/LEDController.h"
#include "instrument/TemperatureController.h"
#include "platform/Clock.h"
#include "core/CommandEventTypes.h"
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
// The low eight bits match LEDs 0 to 7, which the FAM rows of Routes use; the high eight match
// LEDs 8 to 15 of the HEX rows.
constexpr unsigned int BlueLeds = 0x00FF;
constexpr unsigned int GreenLeds = 0xFF00;

// Slot 1..16 -> LED and photodiode channel, the same pairing the run reads its curves with.
const LedSetWidget::Route Routes[16] = {
    {1, 16}, {0, 14}, {6, 12}, {7, 10}, {2, 1}, {3, 3}, {4, 5}, {5, 7},    // FAM, wells 1 to 8
    {9, 15}, {11, 13}, {15, 11}, {14, 9}, {8, 2}, {10, 4}, {12, 6}, {13, 8}, // HEX, wells 1 to 8
};

// QLineEdit does not delete a validator it is given a replacement for, so the old one would stay
// as a child of the field until the field dies. It is deleted only after the new one is in place;
// on the first call it is null and the delete does nothing.
void replaceValidator(QLineEdit *edit, int bottom, int top)
{
    const QValidator *old = edit->validator();
    edit->setValidator(new QIntValidator(bottom, top, edit));
    delete old;
}

} // namespace

void LedSetWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LedSetWidget"));
    resize(1024, 480);
    setFocusPolicy(Qt::ClickFocus);

    m_chart = ServiceForm::add<WaveChart>(this, "waveChart", QRect(0, 0, 901, 421));

    m_countCaption = ServiceForm::add<QLabel>(this, "label_4", QRect(908, 2, 112, 30));
    m_countField = ServiceForm::add<QLineEdit>(this, "lineEdit", QRect(908, 34, 112, 40));
    m_averageCaption = ServiceForm::add<QLabel>(this, "label_5", QRect(908, 78, 112, 30));
    m_averageValue = ServiceForm::add<QLabel>(this, "label_6", QRect(908, 110, 112, 40));
    m_curveFactorCaption = ServiceForm::add<QLabel>(this, "label_7", QRect(908, 154, 112, 30));
    m_curveFactorBox =
        ServiceForm::add<QDoubleSpinBox>(this, "ampereDoubleSpinBox_2", QRect(908, 186, 112, 40));
    m_curveFactorBox->setDecimals(2);
    m_curveFactorBox->setMinimum(0.01);
    m_curveFactorBox->setSingleStep(0.1);
    m_curveFactorBox->setValue(1);
    m_saveFactorButton = ServiceForm::add<QToolButton>(this, "toolButton_2", QRect(908, 236, 112, 50));
    m_allBlueButton = ServiceForm::add<QToolButton>(this, "toolButton_3", QRect(908, 294, 112, 50));
    m_allGreenButton = ServiceForm::add<QToolButton>(this, "toolButton_4", QRect(908, 352, 112, 50));
    m_allOffButton = ServiceForm::add<QToolButton>(this, "toolButton_5", QRect(908, 410, 112, 50));

    m_wellCaption = ServiceForm::add<QLabel>(this, "label", QRect(20, 428, 60, 44));
    m_wellChoice = ServiceForm::add<QComboBox>(this, "comboBox", QRect(80, 428, 100, 44));
    m_channelCaption = ServiceForm::add<QLabel>(this, "label_2", QRect(210, 428, 60, 44));
    m_channelChoice = ServiceForm::add<QComboBox>(this, "comboBox_2", QRect(270, 428, 110, 44));
    m_currentCaption = ServiceForm::add<QLabel>(this, "label_3", QRect(410, 428, 100, 44));
    m_currentBox = ServiceForm::add<QSpinBox>(this, "ampereSpinBox", QRect(510, 428, 110, 44));
    m_currentBox->setRange(10, 120);
    m_currentBox->setValue(80);
    m_testButton = ServiceForm::add<QToolButton>(this, "toolButton", QRect(680, 428, 180, 44));

    retranslateForm();
    // Binds the on_<object name>_<signal> slots by searching the children, so it has to come after
    // every widget exists and has its name. Values set above therefore trigger none of these
    // slots.
    QMetaObject::connectSlotsByName(this);
}

void LedSetWidget::retranslateForm()
{
    m_countCaption->setText(tr("数据个数"));
    m_averageCaption->setText(tr("平均值"));
    m_averageValue->setText(QString());
    m_curveFactorCaption->setText(tr("扩增曲线系数"));
    m_saveFactorButton->setText(tr("保存"));
    m_allBlueButton->setText(tr("蓝全亮"));
    m_allGreenButton->setText(tr("绿全亮"));
    m_allOffButton->setText(tr("全灭"));
    m_wellCaption->setText(tr("孔位:"));
    m_channelCaption->setText(tr("通道:"));
    m_currentCaption->setText(tr("电流强度:"));
    // This caption is also the state that on_toolButton_clicked reads, so retranslating puts the
    // button back to "ready to start".
    m_testButton->setText(tr("测试"));
}

// Slots count from 1 and the table from 0: slot 9, HEX in well 1, reads Routes[8], LED 9 with
// channel 15. Slot 0, which slot() returns for an empty chooser, falls back to the first row.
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
      m_pTimer(new ClockTimer(this))
{
    buildForm();
    connect(m_pTimer, &ClockTimer::timeout, this, &LedSetWidget::timerHandle);
    connect(m_pTempCtrl, &TemperatureController::sendLidSig2, this, &LedSetWidget::readLedValue);
    replaceValidator(m_countField, 80, 100);
    m_countField->setText(QStringLiteral("80"));
}

LedSetWidget::~LedSetWidget()
{
    releaseHardware();
    // After quit a new screen may already be registered here, and the late deletion of this one
    // must not clear that pointer.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void LedSetWidget::releaseHardware()
{
    // The drivers are the instrument's; the screen only lets go of them (and of what it connected to them).
    if (m_pTempCtrl)
        disconnect(m_pTempCtrl, nullptr, this, nullptr);
    // The null pointers are what lightAll, ledTestRun and the all-off button test before they
    // touch the hardware. They also make the second call, from the destructor after quit,
    // harmless.
    m_pTempCtrl = nullptr;
    m_pGpio = nullptr;
    m_pLedCtrl = nullptr;
}

void LedSetWidget::initWidget()
{
    retranslateForm();
    if (m_pTimer->isActive())
        m_pTimer->stop();

    m_chart->setTitle(tr("PCR光源调控系统"));
    m_chart->setShowPointBg(false);
    m_chart->setShowPoint(false);
    m_chart->setSmooth(false);

    // Clearing and filling the choosers emits index changes that run AmpereUpdate; while either
    // list is empty slot() gives 0 and nothing is loaded.
    m_wellChoice->clear();
    for (int well = 1; well <= 8; ++well)
        m_wellChoice->addItem(QString::number(well), well);
    m_wellChoice->setCurrentIndex(0);
    m_channelChoice->clear();
    m_channelChoice->addItem(QStringLiteral("FAM"), 1);
    m_channelChoice->addItem(QStringLiteral("HEX"), 2);
    m_channelChoice->setCurrentIndex(0);
    // Setting index 0 is silent when the first added item has already been selected, so the stored
    // current is loaded explicitly.
    AmpereUpdate();

    replaceValidator(m_countField, 130, 800);
}

void LedSetWidget::updateWidget(QVariant) {}

void LedSetWidget::quit()
{
    qCDebug(lcService) << "here is quit() ";
    // Lit LEDs would otherwise burn on, over whatever samples are loaded, until the next run starts; the blanking
    // darkens them even when the driver no longer takes frames.
    if (m_pLedCtrl)
        m_pLedCtrl->allDark();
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
    qCDebug(lcService) << Q_FUNC_INFO << "default...";
}

void LedSetWidget::timerHandle() {}

int LedSetWidget::slot() const
{
    if (m_wellChoice->currentIndex() < 0 || m_channelChoice->currentIndex() < 0)
        return 0;
    // Well 3 with HEX gives 3 + 8 = 11, and with FAM it gives 3.
    return m_wellChoice->currentData().toInt() + (m_channelChoice->currentData().toInt() == 2 ? 8 : 0);
}

int LedSetWidget::count() const
{
    const QString field = m_countField->text();
    // An empty field gives 1000, which passes the minimum check; text that is no number converts
    // to 0 and is refused by it.
    return field.isEmpty() ? EmptyFieldCount : field.toInt();
}

void LedSetWidget::AmpereUpdate()
{
    if (const int s = slot(); s > 0)
        m_currentBox->setValue(SystemConfig::GetInstance()->getSetLedLevel(quint8(s)));
}

// Another well or channel loads that slot's stored current, replacing a value typed but not yet
// stored by a test.
void LedSetWidget::on_comboBox_currentIndexChanged(int) { AmpereUpdate(); }
void LedSetWidget::on_comboBox_2_currentIndexChanged(int) { AmpereUpdate(); }

void LedSetWidget::on_toolButton_clicked()
{
    // Any caption but the start one means a test was begun; this press only restores the caption
    // and starts no measurement.
    if (m_testButton->text() != tr("测试")) {
        m_testButton->setText(tr("测试"));
        return;
    }
    // The field lets a short count stand as unfinished input; such a count has nothing to average.
    if (count() < MinimumCount) {
        ServiceForm::notice(tr("数据个数不能小于31！"));
        return;
    }
    // An emptied box, or one below its minimum, keeps the last current it took: it is no current to store.
    const std::optional<int> current = ServiceForm::shownNumber(m_currentBox);
    if (!current) {
        ServiceForm::outOfRange();
        AmpereUpdate();
        return;
    }
    qCDebug(lcService) << "this channel is" << slot();
    qCDebug(lcService) << "this value is " << *current;
    // A current the file refused is not tested with: the box shows the stored one again.
    SystemConfig::GetInstance()->setSetLedLevel(quint8(slot()), quint8(*current));
    if (!ServiceForm::settingSaved()) {
        AmpereUpdate();
        return;
    }
    m_testButton->setText(tr("停止测试"));
    Instrument::instance()->beginRun();
    m_chart->clearData();
    m_averageValue->clear();
    // The extremes start at opposite ends so that the first reading replaces both: after a first
    // value of 5000, maximum and minimum are both 5000.
    m_maxValue = -8000000;
    m_minValue = 8000000;
    ledTestRun();
}

void LedSetWidget::ledTestRun()
{
    const int n = count();
    // Checked again because this is a public slot that can be called without the button's checks.
    if (n < MinimumCount || !m_pLedCtrl)
        return;
    m_pLedCtrl->ledcontrollerInit();
    m_pLedCtrl->setIntensity(m_currentBox->value());
    const Route route = routeOf(slot());
    m_pLedCtrl->activateLED(route.led);
    m_pGpio->Controlchannel(route.channel);
    bool measured = false;
    const int value = m_pTempCtrl->readADCtest(1, 0, 0, OSR_64, n, &measured);
    // Darkened before the result is judged, so a failed read leaves no LED lit either.
    m_pLedCtrl->allDark();
    // With no averaged conversion in range the mean is made of the -1 or 0 that stand for over and under range:
    // no level of the light at all.
    if (!measured) {
        m_averageValue->clear();
        ServiceForm::notice(tr("儀器螢光讀取異常!!!"));
        return;
    }
    m_averageValue->setText(QString::number(value));
}

void LedSetWidget::readLedValue(int32_t value)
{
    m_maxValue = qMax(m_maxValue, int(value));
    m_minValue = qMin(m_minValue, int(value));
    // The chart is rescaled only on a call that finds exactly 120 points in the series; the limits
    // then already include the new value, which is added afterwards.
    if (m_chart->getSeries(5).size() == 120) {
        m_chart->setMinValue(m_minValue);
        m_chart->setMaxValue(m_maxValue);
        m_chart->setXStep((m_maxValue - m_minValue) / 10);
    }
    m_chart->addData5(value);
}

// Uses the current in the box without storing it. The LEDs stay lit after the return, until the
// all-off button, the end of a test or quit darkens them.
void LedSetWidget::lightAll(unsigned int mask)
{
    if (!m_pLedCtrl)
        return;
    m_pLedCtrl->ledcontrollerInit();
    m_pLedCtrl->setIntensity(m_currentBox->value());
    m_pLedCtrl->activateLEDtest(mask);
}

void LedSetWidget::on_toolButton_3_clicked() { lightAll(BlueLeds); }
void LedSetWidget::on_toolButton_4_clicked() { lightAll(GreenLeds); }

void LedSetWidget::on_toolButton_5_clicked()
{
    if (m_pLedCtrl)
        m_pLedCtrl->allDark();
}
