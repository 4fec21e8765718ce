/*
 * Runs the control loops of block, lid and heat sink with gains typed on the screen, and charts
 * the first two temperatures. The test button copies the boxes into the PID object, prepares the
 * outputs and starts a timer, whose ticks read the sensors, update the display and drive the
 * hardware. A second press, a failed sensor or quit() ends the test. Saving is a separate path
 * from the boxes to SystemConfig, so a test can use gains that are not stored.
 */
#include "TempArgSetWidget.h"

#include "service/Logging.h"
#include "ui/ServiceForm.h"
#include "ThermalSteps.h"

#include "core/SystemConfig.h"
#include "instrument/GpioController.h"
#include "instrument/Instrument.h"
#include "instrument/PidController.h"
#include "instrument/TemperatureController.h"
#include "platform/Clock.h"
#include "core/CommandEventTypes.h"
#include "ui/widgets/WaveChart.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

TempArgSetWidget *TempArgSetWidget::m_pInstance = nullptr;
double TempArgSetWidget::tempnow = 0;
double TempArgSetWidget::templid = 0;

namespace {
constexpr int GainBoxMax = 1000000;
// The top of the chart: the hardware is not asked for more than it shows.
constexpr int SetPointMax = 110;

QSpinBox *addBox(QWidget *parent, const char *name, const QRect &geometry, int maximum, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    // The range has to come first: a new QSpinBox ends at 99 and would cut a start value of 7000
    // down to that.
    box->setRange(0, maximum);
    box->setSingleStep(1);
    box->setValue(value);
    return box;
}
} // namespace

void TempArgSetWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TempArgSetWidget"));
    resize(1024, 480);

    m_temperatureChart = new WaveChart(this);
    m_temperatureChart->setObjectName(QStringLiteral("widget"));
    m_temperatureChart->setGeometry(0, 0, 731, 480);

    m_pidGroup = new QGroupBox(this);
    m_pidGroup->setObjectName(QStringLiteral("PIDtitleGroupBox"));
    m_pidGroup->setGeometry(739, 0, 281, 480);
    // Children of the group are placed from its corner, so x 48 here lies at 739 + 48 = 787 on the
    // screen.
    QWidget *g = m_pidGroup;

    m_peltierCaption = ServiceForm::addLabel(g, "label_3", QRect(48, 30, 112, 30), true);
    m_lidCaption = ServiceForm::addLabel(g, "label_4", QRect(165, 30, 112, 30), true);
    m_pCaption = ServiceForm::addLabel(g, "plabel", QRect(5, 70, 40, 40), true);
    m_iCaption = ServiceForm::addLabel(g, "ilabel", QRect(5, 125, 40, 40), true);
    m_dCaption = ServiceForm::addLabel(g, "dlabel", QRect(5, 180, 40, 40), true);
    m_targetCaption = ServiceForm::addLabel(g, "chooselabel_1", QRect(5, 235, 40, 40), true);
    // The gains given here last only until initWidget() loads the stored ones. The two targets are
    // not stored and keep their 95 until someone types another.
    m_peltierPBox = addBox(g, "nu_pSetBox", QRect(48, 70, 112, 40), GainBoxMax, 40);
    m_lidPBox = addBox(g, "nu_pSetBox_2", QRect(165, 70, 112, 40), GainBoxMax, 40);
    m_peltierIBox = addBox(g, "nu_iSetBox", QRect(48, 125, 112, 40), GainBoxMax, 7000);
    m_lidIBox = addBox(g, "nu_iSetBox_2", QRect(165, 125, 112, 40), GainBoxMax, 7000);
    m_peltierDBox = addBox(g, "nu_dSetBox", QRect(48, 180, 112, 40), GainBoxMax, 16);
    m_lidDBox = addBox(g, "nu_dSetBox_2", QRect(165, 180, 112, 40), GainBoxMax, 16);
    m_peltierTargetBox = addBox(g, "nu_tempBox", QRect(48, 235, 112, 40), SetPointMax, 95);
    m_lidTargetBox = addBox(g, "nu_tempBox_2", QRect(165, 235, 112, 40), SetPointMax, 95);

    m_blockTemperature = ServiceForm::addLabel(g, "label", QRect(48, 295, 80, 40), true);
    m_blockUnit = ServiceForm::addLabel(g, "label_2", QRect(128, 295, 32, 40), true);
    m_lidTemperature = ServiceForm::addLabel(g, "label_5", QRect(165, 295, 80, 40), true);
    m_lidUnit = ServiceForm::addLabel(g, "label_6", QRect(245, 295, 32, 40), true);
    m_resultLine = ServiceForm::addLabel(g, "infoLabel", QRect(10, 345, 261, 40), true);

    m_clearButton = ServiceForm::addButton(g, "btnPIDset_2", QRect(10, 405, 80, 50));
    m_testButton = ServiceForm::addButton(g, "btnPIDset", QRect(100, 405, 80, 50));
    m_saveButton = ServiceForm::addButton(g, "btnPIDsave", QRect(190, 405, 80, 50));

    retranslateForm();
    // Connects the buttons by name: a click on btnPIDset reaches on_btnPIDset_clicked(). Renaming
    // an object or its slot cuts that link without a build error, and the children must exist and
    // be named before this call.
    QMetaObject::connectSlotsByName(this);
}

void TempArgSetWidget::retranslateForm()
{
    m_pidGroup->setTitle(tr("PID参数设置"));
    m_peltierCaption->setText(tr("制冷片"));
    m_lidCaption->setText(tr("热盖"));
    m_pCaption->setText(QStringLiteral("P"));
    m_iCaption->setText(QStringLiteral("I"));
    m_dCaption->setText(QStringLiteral("D"));
    m_targetCaption->setText(QStringLiteral("Tar"));
    m_blockUnit->setText(QStringLiteral("℃"));
    m_lidUnit->setText(QStringLiteral("℃"));
    m_clearButton->setText(tr("清除"));
    // Also the idle mark that on_btnPIDset_clicked() compares with, so these texts may be set
    // again only while no test runs.
    m_testButton->setText(tr("测试"));
    m_saveButton->setText(tr("保存"));
}

TempArgSetWidget *TempArgSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new TempArgSetWidget;
    return m_pInstance;
}

TempArgSetWidget::TempArgSetWidget()
    : IFunWidget(nullptr),
      m_pTimer(new ClockTimer(this)),
      m_pTempCtrl(&Instrument::instance()->temperatures()),
      m_pGpio(&Instrument::instance()->gpio()),
      m_pPid(new PidController),
      m_pwmPeriod(ThermalSteps::BlockPeriod)
{
    buildForm();
    connect(m_pTimer, &ClockTimer::timeout, this, &TempArgSetWidget::timerHandle);
}

TempArgSetWidget::~TempArgSetWidget()
{
    m_pTimer->stop();
    // Already null after quit(), and deleting null does nothing.
    delete m_pPid;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void TempArgSetWidget::initWidget()
{
    retranslateForm();

    WaveChart *chart = m_temperatureChart;
    chart->setTitle(tr("PCR温控调控系统"));
    chart->setMinValue(40);
    chart->setMaxValue(110);
    chart->setShowPoint(false);
    chart->setShowPointBg(false);
    chart->setSmooth(false);

    showStoredGains();

    SystemConfig *config = SystemConfig::GetInstance();
    // Read on each showing, so a changed hardware version counts from the next entry. For the
    // sensor any version but 0 means SC30F; for lid and fan, 0 means the old type.
    m_isSensorSC30F = config->getSensorVer() != 0;
    m_isOldLidSensor = config->getLidSensorVer() == 0;
    m_isOldFan = config->getFunVer() == 0;

    // Idled through the export as well: on a freshly started board nothing has exported the fan channel yet, and
    // every fan write of this screen would fail.
    m_pGpio->StopProcFunPWM();
}

void TempArgSetWidget::updateWidget(QVariant) {}

void TempArgSetWidget::quit()
{
    // Stopped first: a later tick would drive the outputs again and reach for the pointers cleared
    // below.
    m_pTimer->stop();
    ThermalSteps::outputsOff(*m_pGpio);
    delete m_pPid;
    m_pPid = nullptr;
    // The drivers are the instrument's; the screen only lets go of them.
    m_pTempCtrl = nullptr;
    m_pGpio = nullptr;
    // Forgotten at once, so that a request before the deferred deletion already makes a new screen.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    close();
    deleteLater();
}

QString TempArgSetWidget::getNameStr() { return tr("温控"); }

// No event changes this screen: three expected ones are dropped silently, and the rest leave a
// debug line.
void TempArgSetWidget::serialEventHandle(int event, QVariant)
{
    switch (event) {
    case WS_CTL90_RESULT:
    case WS_CTL96_RESULT:
    case WS_CMD_ACK_ERR:
        break;
    default:
        qCDebug(lcService) << "virtual void TempArgSetWidget::serialEventHandle(int, QVariant)" << "default...";
        break;
    }
}

// Runs the loops in turn on one tick. The first two can end the test through sensorFault(), which
// returns here once its notice is closed; the timer checks then keep the next loop from driving
// outputs that were just switched off.
void TempArgSetWidget::timerHandle()
{
    MachineHeatUp(m_blockTarget);
    if (!m_pTimer->isActive())
        return;
    MachineLidControl(m_lidTarget);
    if (!m_pTimer->isActive())
        return;
    MachineHeatSinkControl(ThermalSteps::SinkTarget);
}

// One button starts and stops, and its label tells which: anything but the idle text counts as a
// running test.
void TempArgSetWidget::on_btnPIDset_clicked()
{
    if (m_testButton->text() != tr("测试")) {
        stopTest();
        return;
    }
    // An integral time of 0 divides the integral term by zero; the output would be no number at all.
    if (m_peltierIBox->value() == 0 || m_lidIBox->value() == 0) {
        ServiceForm::outOfRange();
        return;
    }
    m_testButton->setText(tr("停止"));
    Instrument::instance()->beginRun();
    dealTempRun();
}

// Takes the boxes over once, at the start: a gain or target changed during a test has no effect
// until the next start.
void TempArgSetWidget::dealTempRun()
{
    m_pPid->m_coolerParam.Kp = ThermalSteps::boxToGain(m_peltierPBox->value());
    m_pPid->m_coolerParam.Ti = ThermalSteps::boxToGain(m_peltierIBox->value());
    m_pPid->m_coolerParam.Td = ThermalSteps::boxToGain(m_peltierDBox->value());
    m_blockTarget = m_peltierTargetBox->value();
    dealTempInit();
    m_pPid->m_lidParam.Kp = ThermalSteps::boxToGain(m_lidPBox->value());
    m_pPid->m_lidParam.Ti = ThermalSteps::boxToGain(m_lidIBox->value());
    m_pPid->m_lidParam.Td = ThermalSteps::boxToGain(m_lidDBox->value());
    m_lidTarget = m_lidTargetBox->value();
    m_pPid->init_HeatSink_PID();
    m_pPid->init_lid_PID();
    m_pPid->init_cooler_PID();
    qCDebug(lcService) << "dealTempRun" << m_pPid->m_coolerParam.Kp << m_pPid->m_coolerParam.Ti << m_pPid->m_coolerParam.Td;
    qCDebug(lcService) << "dealTempRun" << m_pPid->m_lidParam.Kp << m_pPid->m_lidParam.Ti << m_pPid->m_lidParam.Td;
    // Started last, because a tick already needs the gains, both targets and the exported
    // direction lines. All three loops share this 11 ms period.
    m_pTimer->start(11);
}

void TempArgSetWidget::dealTempInit() { ThermalSteps::exportDirectionLines(*m_pGpio); }

void TempArgSetWidget::MachineHeatUp(double mubiao)
{
    const double t = m_isSensorSC30F ? m_pTempCtrl->currentTemperatureSC30F() : m_pTempCtrl->currentTemperatureSC30();
    // Checked before use, so a failed reading reaches neither the chart nor the PID.
    if (ThermalSteps::sensorFailed(t)) {
        sensorFault(tr("制冷片傳感器異常！"));
        return;
    }
    tempnow = t;
    m_temperatureChart->addData(t);
    m_blockTemperature->setText(QString::number(t, 'f', 2));
    qCDebug(lcService) << "MachineHeat Up tempis ======        " << t;

    // The PID result is scaled by BlockShare before tuningBlockStep() turns it into the step that
    // driveBlock() puts out.
    const double u = m_pPid->compute(mubiao, t) * ThermalSteps::BlockShare;
    ThermalSteps::driveBlock(*m_pGpio, m_pwmPeriod, ThermalSteps::tuningBlockStep(u));
}

void TempArgSetWidget::MachineLidControl(double templidset)
{
    const double t = ThermalSteps::readLid(*m_pTempCtrl, m_isOldLidSensor);
    if (ThermalSteps::sensorFailed(t)) {
        sensorFault(tr("熱蓋傳感器異常！"));
        return;
    }
    templid = t;
    m_temperatureChart->addData2(t);
    m_lidTemperature->setText(QString::number(t, 'f', 2));
    qCDebug(lcService) << "MachineLidControl temp is--------" << t;
    ThermalSteps::lidStep(*m_pPid, *m_pGpio, templidset, t);
}

// The target passed in is the constant SinkTarget, not a typed value, and nothing of this loop
// appears on the screen.
void TempArgSetWidget::MachineHeatSinkControl(double tempSinkset)
{
    ThermalSteps::heatSinkStep(*m_pTempCtrl, *m_pPid, *m_pGpio, tempSinkset, m_isOldFan);
}

// The lid's gains are kept under the Fun names and the block's under HeatCold; saving uses the
// same pairing. Typed values that were not saved are lost.
void TempArgSetWidget::showStoredGains()
{
    SystemConfig *config = SystemConfig::GetInstance();
    m_peltierPBox->setValue(ThermalSteps::gainToBox(config->getHeatColdP()));
    m_peltierIBox->setValue(ThermalSteps::gainToBox(config->getHeatColdI()));
    m_peltierDBox->setValue(ThermalSteps::gainToBox(config->getHeatColdD()));
    m_lidPBox->setValue(ThermalSteps::gainToBox(config->getFunP()));
    m_lidIBox->setValue(ThermalSteps::gainToBox(config->getFunI()));
    m_lidDBox->setValue(ThermalSteps::gainToBox(config->getFunD()));
}

void TempArgSetWidget::on_btnPIDset_2_clicked() { m_temperatureChart->clearData(); }

void TempArgSetWidget::on_btnPIDsave_clicked()
{
    // What the boxes show: an emptied box is no gain, whatever number it last took.
    const QSpinBox *const boxes[6] = {m_peltierPBox, m_peltierIBox, m_peltierDBox, m_lidPBox, m_lidIBox, m_lidDBox};
    int shown[6];
    bool typed = true;
    for (int i = 0; i < 6; ++i) {
        const std::optional<int> number = ServiceForm::shownNumber(boxes[i]);
        typed = typed && number.has_value();
        // The 0 only fills the place of an unreadable box. With one empty box typed stays false to
        // the end, so all six are refused and the 0 is never stored.
        shown[i] = number.value_or(0);
    }
    // The names follow the order of boxes, block before lid. All are plain int, so a swapped pair
    // would compile and store a gain in the wrong place.
    const auto [blockP, blockI, blockD, lidP, lidI, lidD] = shown;
    // All six or none: a save that kept some gains and dropped others would leave a pair nobody chose.
    if (!typed || !ThermalSteps::gainsStorable(blockP, blockI, blockD, lidP, lidI, lidD)) {
        ServiceForm::outOfRange();
        showStoredGains();
        return;
    }
    SystemConfig *config = SystemConfig::GetInstance();
    bool saved = true;
    const auto store = [&saved, config](void (SystemConfig::*setter)(double), int box) {
        (config->*setter)(ThermalSteps::boxToGain(box));
        // Asked right after each setter, as it reports on the last write only. One failure sticks:
        // if the second of six writes fails, saved turns false and stays so, though the other four
        // are still made.
        saved = SystemConfig::lastWriteSaved() && saved;
    };
    store(&SystemConfig::setFunP, lidP);
    store(&SystemConfig::setFunI, lidI);
    store(&SystemConfig::setFunD, lidD);
    store(&SystemConfig::setHeatColdP, blockP);
    store(&SystemConfig::setHeatColdI, blockI);
    store(&SystemConfig::setHeatColdD, blockD);
    // The boxes show what the next run will use.
    if (!ServiceForm::settingSaved(saved))
        showStoredGains();
    qCDebug(lcService) << "getFunP is " << qPrintable(QString::number(config->getFunP(), 'f', 2));
}

void TempArgSetWidget::stopTest()
{
    m_testButton->setText(tr("测试"));
    m_pTimer->stop();
    ThermalSteps::outputsOff(*m_pGpio);
}

void TempArgSetWidget::sensorFault(const QString &text)
{
    // Before the notice, which waits for the user: heating must not go on until someone closes it.
    stopTest();
    notice(text);
}

void TempArgSetWidget::notice(const QString &text) { ServiceForm::notice(text); }
