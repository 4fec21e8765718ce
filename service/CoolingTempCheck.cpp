/*
 * Runs a Peltier element through six alternating heating and cooling stages per pass and rates how
 * fast it changes temperature. A one-second timer drives everything: each tick reads the block,
 * regulates block, lid and heat sink, then checks whether the stage is finished and plots the
 * values. Start prepares the controllers and counters before the timer runs; Stop, a failed
 * sensor, the last pass and leaving the screen all stop the timer first and then switch the
 * outputs off. Results go to a table whose row number is the stage number, and to standard output.
 */
#include "CoolingTempCheck.h"

#include "service/Logging.h"
#include "ui/ServiceForm.h"
#include "ThermalSteps.h"

#include "core/SystemConfig.h"
#include "instrument/GpioController.h"
#include "instrument/Instrument.h"
#include "instrument/PidController.h"
#include "instrument/TemperatureController.h"
#include "platform/Clock.h"
#include "ui/widgets/WaveChart.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <cstdio>

CoolingTempCheck *CoolingTempCheck::m_pInstance = nullptr;
// Latest good readings, written by the block and lid steps and read by the stage check and the
// chart. Being static, they outlive the screen object.
double CoolingTempCheck::tempnow = 0;
double CoolingTempCheck::templid = 0;

namespace {
// The controller aims past the point at which a stage counts as finished: heating aims at 94 and
// ends at 93.5, cooling aims at 59 and ends at 59.5. A stage therefore need not wait for the block
// to settle exactly on its target.
constexpr double HeatTarget = 94.0;
constexpr double CoolTarget = 59.0;
constexpr double HeatDone = 93.5;
constexpr double CoolDone = 59.5;
// The distance between the two targets, 94 - 59, used as the temperature change of every stage in
// the average rate. It has to follow when either target is changed.
constexpr double Swing = 35.0;
constexpr int Stages = 6;
// One past the last stage, so updateStage() ignores a run that has ended.
constexpr int Finished = 7;

// Stages count from 1: 1, 3 and 5 heat, 2, 4 and 6 cool.
bool isHeating(int stage) { return stage % 2 == 1; }
// The lowest average rate, in degrees per second, that is not shown in red.
double standardOf(int stage) { return isHeating(stage) ? 3.0 : 1.0; }

// Entry r - 1 labels table row r, so the order must match the stage numbers, heating first.
const char *const RowLabels[Stages] = {
    QT_TRANSLATE_NOOP("CoolingTempCheck", "第一轮升温"), QT_TRANSLATE_NOOP("CoolingTempCheck", "第一轮降温"),
    QT_TRANSLATE_NOOP("CoolingTempCheck", "第二轮升温"), QT_TRANSLATE_NOOP("CoolingTempCheck", "第二轮降温"),
    QT_TRANSLATE_NOOP("CoolingTempCheck", "第三轮升温"), QT_TRANSLATE_NOOP("CoolingTempCheck", "第三轮降温"),
};
const char *const Headings[3] = {
    QT_TRANSLATE_NOOP("CoolingTempCheck", "平均速率"),
    QT_TRANSLATE_NOOP("CoolingTempCheck", "平均速率标准"),
    QT_TRANSLATE_NOOP("CoolingTempCheck", "最大速率"),
};

QFrame *addLegendBar(QWidget *parent, const char *name, const QRect &geometry, const char *colour)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setGeometry(geometry);
    line->setStyleSheet(QStringLiteral("background-color: %1;").arg(QLatin1String(colour)));
    line->setFrameShape(QFrame::HLine);
    return line;
}

QLineEdit *addField(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(geometry);
    field->setReadOnly(true);
    return field;
}
} // namespace

// Object names matter here: the two button slots are bound through them at the end, so a renamed
// button loses its slot. The binding must also stay after the creation of the buttons, because it
// searches the children that exist at that moment.
void CoolingTempCheck::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CoolingTempCheck"));
    resize(1024, 480);

    m_temperatureChart = new WaveChart(this);
    m_temperatureChart->setObjectName(QStringLiteral("widget"));
    m_temperatureChart->setGeometry(20, 20, 471, 411);
    m_peltierLegendBar = addLegendBar(this, "line", QRect(40, 448, 40, 6), "rgb(0, 0, 166)");
    m_peltierLegend = ServiceForm::addLabel(this, "label_3", QRect(85, 436, 80, 30));
    m_lidLegendBar = addLegendBar(this, "line_2", QRect(190, 448, 40, 6), "rgb(255, 0, 0)");
    m_lidLegend = ServiceForm::addLabel(this, "label_4", QRect(235, 436, 80, 30));
    m_heatSinkLegendBar = addLegendBar(this, "line_3", QRect(340, 448, 40, 6), "rgb(0, 255, 0)");
    m_heatSinkLegend = ServiceForm::addLabel(this, "label_5", QRect(385, 436, 80, 30));

    m_dataGroup = new QGroupBox(this);
    m_dataGroup->setObjectName(QStringLiteral("groupBox"));
    m_dataGroup->setGeometry(500, 0, 521, 461);
    m_resultTable = new QTableWidget(m_dataGroup);
    m_resultTable->setObjectName(QStringLiteral("tableWidget"));
    m_resultTable->setGeometry(10, 30, 501, 250);
    m_currentRunCaption = ServiceForm::addLabel(m_dataGroup, "label_7", QRect(20, 295, 130, 35));
    m_currentRunField = addField(m_dataGroup, "lineEdit_testtimes", QRect(150, 295, 100, 35));
    m_peltierTempCaption = ServiceForm::addLabel(m_dataGroup, "label", QRect(270, 295, 130, 35));
    m_peltierTempField = addField(m_dataGroup, "lineEdit_coldTemp", QRect(400, 295, 100, 35));
    QFont small = m_peltierTempField->font();
    small.setPointSize(11);
    m_peltierTempField->setFont(small);
    m_runCountCaption = ServiceForm::addLabel(m_dataGroup, "label_6", QRect(20, 345, 130, 35));
    m_runCountBox = new QSpinBox(m_dataGroup);
    m_runCountBox->setObjectName(QStringLiteral("spinBox_testtimes"));
    m_runCountBox->setGeometry(150, 345, 100, 35);
    // At least one pass is run; the value is read at the end of a pass, so a change during a run
    // still counts.
    m_runCountBox->setMinimum(1);
    m_runCountBox->setValue(3);
    m_startButton = ServiceForm::addButton(m_dataGroup, "toolButton_Start", QRect(150, 395, 120, 50));
    m_stopButton = ServiceForm::addButton(m_dataGroup, "toolButton_Stop", QRect(300, 395, 120, 50));

    retranslateForm();
    QMetaObject::connectSlotsByName(this);
}

void CoolingTempCheck::retranslateForm()
{
    m_peltierLegend->setText(tr("制冷片"));
    m_lidLegend->setText(tr("热盖"));
    m_heatSinkLegend->setText(tr("散热片"));
    m_dataGroup->setTitle(tr("数据"));
    m_currentRunCaption->setText(tr("当前次数   : "));
    m_peltierTempCaption->setText(tr("制冷片温度 : "));
    m_runCountCaption->setText(tr("实验次数 :  "));
    m_startButton->setText(tr("开始"));
    m_stopButton->setText(tr("停止"));
}

CoolingTempCheck *CoolingTempCheck::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CoolingTempCheck;
    return m_pInstance;
}

CoolingTempCheck::CoolingTempCheck()
    : IFunWidget(nullptr),
      m_pwmPeriod(ThermalSteps::BlockPeriod),
      m_pTimer(new ClockTimer(this)),
      m_pTempCtrl(&Instrument::instance()->temperatures()),
      m_pGpio(&Instrument::instance()->gpio()),
      m_pPid(new PidController)
{
    buildForm();
    connect(m_pTimer, &ClockTimer::timeout, this, &CoolingTempCheck::timerHandle);
    initFan();
    init_tabWidget();
}

CoolingTempCheck::~CoolingTempCheck()
{
    m_pTimer->stop();
    delete m_pPid;
    // After quit() a new screen may already be registered when this one is finally deleted; the
    // comparison keeps the old object from clearing the new one's pointer.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void CoolingTempCheck::initFan()
{
    WaveChart *chart = m_temperatureChart;
    chart->setTitle(tr("制冷片、热盖、散热片温度曲线"));
    chart->setMinValue(20);
    chart->setMaxValue(110);
    chart->setShowPoint(false);
    chart->setShowPointBg(false);
    chart->setSmooth(false);
    chart->setPointColor(Qt::blue);
}

void CoolingTempCheck::init_tabWidget()
{
    QTableWidget *table = m_resultTable;
    // Row 0 holds the headings, so stage n lands in row n without conversion. Seven rows of 35 px
    // make 245 and four columns of 120 px make 480, which fits the 501 x 250 table with its scroll
    // bars off.
    table->setRowCount(Stages + 1);
    table->setColumnCount(4);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setCornerButtonEnabled(false);
    for (int r = 0; r <= Stages; ++r)
        table->setRowHeight(r, 35);
    for (int c = 0; c < 4; ++c)
        table->setColumnWidth(c, 120);

    // The headings and stage names of every language fit the 120 px columns in this size.
    m_itemFont = table->font();
    m_itemFont.setPixelSize(12);
    for (int r = 0; r <= Stages; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Every cell gets an item, the empty ones too, because the code that clears and fills
            // the results uses item() without a null check. The table owns the items.
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(m_itemFont);
            if (r == 0) {
                item->setForeground(Qt::white);
                item->setBackground(QColor(167, 201, 74));
                if (c > 0)
                    item->setText(tr(Headings[c - 1]));
            } else {
                item->setForeground(Qt::black);
                item->setBackground(QColor(234, 242, 212));
                if (c == 0)
                    item->setText(tr(RowLabels[r - 1]));
            }
            table->setItem(r, c, item);
        }
    }
}

void CoolingTempCheck::initWidget()
{
    retranslateForm();
    SystemConfig *config = SystemConfig::GetInstance();
    m_sensorVer = config->getSensorVer();
    m_isOldLidSensor = config->getLidSensorVer() == 0;
    m_isOldFan = config->getFunVer() == 0;
    m_stopButton->setEnabled(false);
    // Idled through the export as well: on a freshly started board nothing has exported the fan channel yet, and
    // every fan write of this screen would fail.
    m_pGpio->StopProcFunPWM();
}

void CoolingTempCheck::quit()
{
    // The timer stops before the outputs go off and the pointers are cleared, so no later tick can
    // switch something on again or use a null driver.
    m_pTimer->stop();
    switchOff();
    // The drivers are the instrument's; the screen only lets go of them.
    m_pTempCtrl = nullptr;
    m_pGpio = nullptr;
    delete m_pPid;
    // Cleared because the destructor deletes it too; deleting null does nothing.
    m_pPid = nullptr;
    // Forgotten at once, so that a request before the deferred deletion already makes a new screen.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    close();
    deleteLater();
}

QString CoolingTempCheck::getNameStr() { return tr("制冷片检测"); }

// Resets the whole run state before the first tick, so a run that was stopped halfway leaves
// nothing behind. The table is cleared here rather than on Stop, which keeps the last results
// readable until the next start.
void CoolingTempCheck::on_toolButton_Start_clicked()
{
    m_startButton->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_temperatureChart->clearData();
    ClearTableData();

    Instrument::instance()->beginRun();
    m_stage = 1;
    m_passNo = 1;
    m_samples.clear();
    m_sampleTicks.clear();
    m_stageStart = 0;
    dealTempRun();
    // Started before the reading below, so that the ticks fall on whole seconds from Start.
    m_timerStartMs = Clock::instance()->monotonicMs();
    m_tickMs = m_timerStartMs;
    m_pTimer->start(1000);
    const double start = readBlock();
    // A block colder than 59 would add its warm-up to the first heating stage. Starting at 25,
    // timing and sampling wait until a tick reads 59 or more; starting at 70, the stage counts
    // from tick 0. After a failed reading nothing waits, and the next tick reads the sensor again.
    m_awaitingStart = !ThermalSteps::sensorFailed(start) && start < CoolTarget;
}

void CoolingTempCheck::on_toolButton_Stop_clicked()
{
    m_startButton->setEnabled(true);
    m_stopButton->setEnabled(false);
    m_pTimer->stop();
    switchOff();
}

void CoolingTempCheck::dealTempInit() { ThermalSteps::exportDirectionLines(*m_pGpio); }

// Configuration is read again on each start, so changed coefficients or sensor versions apply to
// the next run. The coefficients are stored before the three controllers are initialised.
void CoolingTempCheck::dealTempRun()
{
    SystemConfig *config = SystemConfig::GetInstance();
    m_blockTarget = HeatTarget;
    m_pPid->m_coolerParam.Kp = config->getHeatColdP();
    m_pPid->m_coolerParam.Ti = config->getHeatColdI();
    m_pPid->m_coolerParam.Td = config->getHeatColdD();
    dealTempInit();
    m_pPid->m_lidParam.Kp = config->getFunP();
    m_pPid->m_lidParam.Ti = config->getFunI();
    m_pPid->m_lidParam.Td = config->getFunD();
    m_sensorVer = config->getSensorVer();
    m_isOldLidSensor = config->getLidSensorVer() == 0;
    m_isOldFan = config->getFunVer() == 0;
    // Every pass holds the lid here: a lid left to cool in later passes would no longer be the run's lid.
    m_lidTarget = m_isOldLidSensor ? 103.0 : 106.0;
    m_pPid->init_HeatSink_PID();
    m_pPid->init_lid_PID();
    m_pPid->init_cooler_PID();
    qCDebug(lcService) << "dealTempRun" << m_pPid->m_coolerParam.Kp << m_pPid->m_coolerParam.Ti << m_pPid->m_coolerParam.Td;
    qCDebug(lcService) << "dealTempRun" << m_pPid->m_lidParam.Kp << m_pPid->m_lidParam.Ti << m_pPid->m_lidParam.Td;
}

// The configured sensor version selects the conversion: 0 and 1 have their own, any other value
// falls to the last one.
double CoolingTempCheck::readBlock()
{
    if (m_sensorVer == 0)
        return m_pTempCtrl->currentTemperatureSC30();
    if (m_sensorVer == 1)
        return m_pTempCtrl->currentTemperatureSC30F();
    return m_pTempCtrl->currentTemperatureKS103J2();
}

void CoolingTempCheck::timerHandle()
{
    // Taken once per tick, so the sample, the stage start and the stage duration within one tick
    // all use the same second.
    m_tickMs = Clock::instance()->monotonicMs();
    const double t = readBlock();
    if (ThermalSteps::sensorFailed(t)) {
        sensorFault(tr("制冷片傳感器異常！"));
        return;
    }
    tempnow = t;
    m_currentRunField->setText(QString::number(m_passNo));
    m_peltierTempField->setText(QStringLiteral("%1C").arg(t, 0, 'f', 1));
    qCDebug(lcService) << "timerHandle" << "制冷片温度:" << t;
    std::printf("制冷片温度:%.1f\n", t);

    // The tick that reaches 59 becomes the start of stage 1 and also supplies its first sample,
    // since the next condition is already true. Reached at tick 12 and finished at tick 24, the
    // stage lasts 12 s.
    if (m_awaitingStart && t >= CoolTarget) {
        m_awaitingStart = false;
        m_stageStart = tickNumber();
    }
    if (!m_awaitingStart) {
        m_samples.append(t);
        m_sampleTicks.append(tickNumber());
    }

    // The lid step is skipped when the block step fails, so one tick reports one sensor. Returning
    // at once matters, because the outputs are already off and the heat sink step would drive the
    // fan again.
    if (!MachineHeatUp(m_blockTarget) || !MachineLidControl(m_lidTarget))
        return;
    MachineHeatSinkControl(ThermalSteps::SinkTarget);
    updateStage();
    // The screen may have been left while the final notice was open.
    if (m_pTempCtrl)
        updateGraph();
}

// Serves both directions: the sign of target - t tells them apart, 94 - 30 = 64 while heating and
// 59 - 90 = -31 while cooling. It takes a fresh reading, and that value, left in tempnow, decides
// whether the stage is finished.
bool CoolingTempCheck::MachineHeatUp(double target)
{
    const double t = readBlock();
    if (ThermalSteps::sensorFailed(t)) {
        sensorFault(tr("制冷片傳感器異常！"));
        return false;
    }
    tempnow = t;
    qCDebug(lcService) << "MachineHeatUp" << t;
    const double c = m_pPid->compute(target, t) * ThermalSteps::BlockShare;
    ThermalSteps::driveBlock(*m_pGpio, m_pwmPeriod, ThermalSteps::checkBlockStep(target - t, c));
    return true;
}

bool CoolingTempCheck::MachineLidControl(double target)
{
    const double t = ThermalSteps::readLid(*m_pTempCtrl, m_isOldLidSensor);
    if (ThermalSteps::sensorFailed(t)) {
        sensorFault(tr("熱蓋傳感器異常！"));
        return false;
    }
    templid = t;
    ThermalSteps::lidStep(*m_pPid, *m_pGpio, target, t);
    return true;
}

void CoolingTempCheck::MachineHeatSinkControl(double target)
{
    ThermalSteps::heatSinkStep(*m_pTempCtrl, *m_pPid, *m_pGpio, target, m_isOldFan);
}

// Must run after the block step, which refreshes tempnow. A new target set here takes effect on
// the next tick.
void CoolingTempCheck::updateStage()
{
    if (m_stage < 1 || m_stage > Stages || m_awaitingStart)
        return;
    const bool done = isHeating(m_stage) ? tempnow >= HeatDone : tempnow <= CoolDone;
    if (!done)
        return;
    // Called before the stage number changes, because it selects both the table row and the
    // standard.
    calculateAndUpdateRates();
    if (m_stage < Stages) {
        ++m_stage;
        m_blockTarget = isHeating(m_stage) ? HeatTarget : CoolTarget;
    } else if (m_passNo < m_runCountBox->value()) {
        // The next pass reuses the same rows, so the table ends up showing the last pass; earlier
        // ones remain in the printed output. With 3 set, passes 1 and 2 come through here and pass
        // 3 ends the run.
        ++m_passNo;
        m_stage = 1;
        m_blockTarget = HeatTarget;
        ClearTableData();
    } else {
        m_stage = Finished;
        m_pTimer->stop();
        // Heating is off before the notice opens, so nothing stays powered while it waits for the
        // user.
        switchOff();
        m_startButton->setEnabled(true);
        m_stopButton->setEnabled(false);
        ServiceForm::notice(tr("所有轮次制冷片性能检测已完成！"));
        return;
    }
    // The finishing tick of one stage is the start of the next, so no second is lost between them;
    // the new samples begin with the following tick.
    m_stageStart = tickNumber();
    m_samples.clear();
    m_sampleTicks.clear();
}

// Whole seconds since Start, rounded to the nearest so that a slightly late or early timer still
// gives the intended number: 3020 ms and 2980 ms are both tick 3. A delayed tick keeps its true
// time, which counting timeouts would not.
qint64 CoolingTempCheck::tickNumber() const { return qRound64(double(m_tickMs - m_timerStartMs) / 1000.0); }

void CoolingTempCheck::calculateAndUpdateRates()
{
    // A stage of zero seconds has no rate and would divide by zero; its row stays empty and the
    // run goes on.
    const qint64 s = tickNumber() - m_stageStart;
    if (s < 1)
        return;
    // Finishing in 10 s gives 35 / 10 = 3.5, which meets the heating standard of 3.0; 14 s gives
    // 2.5 and is shown in red. A rate equal to the standard stays black.
    const double average = Swing / double(s);
    const double largest = ThermalSteps::largestRate(m_samples, m_sampleTicks);
    const double standard = standardOf(m_stage);

    QTableWidget *table = m_resultTable;
    table->item(m_stage, 1)->setText(formatTemp(average));
    table->item(m_stage, 1)->setForeground(standard > average ? QColor(255, 0, 0) : QColor(Qt::black));
    table->item(m_stage, 2)->setText(formatTemp(standard));
    table->item(m_stage, 3)->setText(formatTemp(largest));

    qCDebug(lcService) << "calculateAndUpdateRates" << "test:" << m_passNo << "Stage:" << m_stage << "avgRate:" << average
             << "standardRate:" << standard << "maxRate:" << largest << "time:" << s << "s";
    std::printf("测试轮次:%d,Stage:%d,avgRate:%.1f,standardRate:%.1f,maxRate:%.1f,time:%d\n", m_passNo, m_stage,
                average, standard, largest, int(s));
    std::fflush(stdout);
}

// Plots the block and lid values left by this tick's control steps; the heat sink is read here.
void CoolingTempCheck::updateGraph()
{
    const double sink = m_pTempCtrl->currentTemperatureNTCALVG03();
    m_temperatureChart->addData(tempnow);
    m_temperatureChart->addData2(templid);
    m_temperatureChart->addData3(sink);
    qCDebug(lcService) << "updateGraph" << tempnow << templid << sink;
    std::printf("制冷片温度:%.2f\n", tempnow);
    std::printf("热盖温度:%.2f\n", templid);
    std::printf("散热片温度:%.2f\n", sink);
}

void CoolingTempCheck::ClearTableData()
{
    for (int r = 1; r <= Stages; ++r) {
        for (int c = 1; c < 4; ++c) {
            QTableWidgetItem *item = m_resultTable->item(r, c);
            item->setText(QString());
            // Undoes the red of a rate below standard, which would otherwise carry over to the
            // next result.
            item->setForeground(Qt::black);
        }
    }
}

QString CoolingTempCheck::formatTemp(double rate) const { return ThermalSteps::formatRate(rate); }

void CoolingTempCheck::switchOff() { ThermalSteps::outputsOff(*m_pGpio); }

// Stops the run before the notice opens, so the timer and outputs are already off while the
// message is on screen. The screen may be left meanwhile, so callers return without touching the
// drivers.
void CoolingTempCheck::sensorFault(const QString &text)
{
    on_toolButton_Stop_clicked();
    ServiceForm::notice(text);
}
