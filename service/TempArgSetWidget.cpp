#include "TempArgSetWidget.h"

#include "ServiceForm.h"
#include "ThermalSteps.h"

#include "core/SystemConfig.h"
#include "instrument/GpioController.h"
#include "instrument/Instrument.h"
#include "instrument/PidController.h"
#include "instrument/TemperatureController.h"
#include "platform/Clock.h"
#include "ui/CommandEventTypes.h"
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
    box->setRange(0, maximum);
    box->setSingleStep(1);
    box->setValue(value);
    return box;
}
} // namespace

void Ui_TempArgSetWidget::setupUi(QWidget *TempArgSetWidget)
{
    if (TempArgSetWidget->objectName().isEmpty())
        TempArgSetWidget->setObjectName(QStringLiteral("TempArgSetWidget"));
    TempArgSetWidget->resize(1024, 480);

    widget = new WaveChart(TempArgSetWidget);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 731, 480);

    PIDtitleGroupBox = new QGroupBox(TempArgSetWidget);
    PIDtitleGroupBox->setObjectName(QStringLiteral("PIDtitleGroupBox"));
    PIDtitleGroupBox->setGeometry(739, 0, 281, 480);
    QWidget *g = PIDtitleGroupBox;

    label_3 = ServiceForm::addLabel(g, "label_3", QRect(48, 30, 112, 30), true);
    label_4 = ServiceForm::addLabel(g, "label_4", QRect(165, 30, 112, 30), true);
    plabel = ServiceForm::addLabel(g, "plabel", QRect(5, 70, 40, 40), true);
    ilabel = ServiceForm::addLabel(g, "ilabel", QRect(5, 125, 40, 40), true);
    dlabel = ServiceForm::addLabel(g, "dlabel", QRect(5, 180, 40, 40), true);
    chooselabel_1 = ServiceForm::addLabel(g, "chooselabel_1", QRect(5, 235, 40, 40), true);
    nu_pSetBox = addBox(g, "nu_pSetBox", QRect(48, 70, 112, 40), GainBoxMax, 40);
    nu_pSetBox_2 = addBox(g, "nu_pSetBox_2", QRect(165, 70, 112, 40), GainBoxMax, 40);
    nu_iSetBox = addBox(g, "nu_iSetBox", QRect(48, 125, 112, 40), GainBoxMax, 7000);
    nu_iSetBox_2 = addBox(g, "nu_iSetBox_2", QRect(165, 125, 112, 40), GainBoxMax, 7000);
    nu_dSetBox = addBox(g, "nu_dSetBox", QRect(48, 180, 112, 40), GainBoxMax, 16);
    nu_dSetBox_2 = addBox(g, "nu_dSetBox_2", QRect(165, 180, 112, 40), GainBoxMax, 16);
    nu_tempBox = addBox(g, "nu_tempBox", QRect(48, 235, 112, 40), SetPointMax, 95);
    nu_tempBox_2 = addBox(g, "nu_tempBox_2", QRect(165, 235, 112, 40), SetPointMax, 95);

    label = ServiceForm::addLabel(g, "label", QRect(48, 295, 80, 40), true);
    label_2 = ServiceForm::addLabel(g, "label_2", QRect(128, 295, 32, 40), true);
    label_5 = ServiceForm::addLabel(g, "label_5", QRect(165, 295, 80, 40), true);
    label_6 = ServiceForm::addLabel(g, "label_6", QRect(245, 295, 32, 40), true);
    infoLabel = ServiceForm::addLabel(g, "infoLabel", QRect(10, 345, 261, 40), true);

    btnPIDset_2 = ServiceForm::addButton(g, "btnPIDset_2", QRect(10, 405, 80, 50));
    btnPIDset = ServiceForm::addButton(g, "btnPIDset", QRect(100, 405, 80, 50));
    btnPIDsave = ServiceForm::addButton(g, "btnPIDsave", QRect(190, 405, 80, 50));

    retranslateUi(TempArgSetWidget);
    QMetaObject::connectSlotsByName(TempArgSetWidget);
}

void Ui_TempArgSetWidget::retranslateUi(QWidget *)
{
    PIDtitleGroupBox->setTitle(tr("PID参数设置"));
    label_3->setText(tr("制冷片"));
    label_4->setText(tr("热盖"));
    plabel->setText(QStringLiteral("P"));
    ilabel->setText(QStringLiteral("I"));
    dlabel->setText(QStringLiteral("D"));
    chooselabel_1->setText(QStringLiteral("Tar"));
    label_2->setText(QStringLiteral("℃"));
    label_6->setText(QStringLiteral("℃"));
    btnPIDset_2->setText(tr("清除"));
    btnPIDset->setText(tr("测试"));
    btnPIDsave->setText(tr("保存"));
}

TempArgSetWidget *TempArgSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new TempArgSetWidget;
    return m_pInstance;
}

TempArgSetWidget::TempArgSetWidget()
    : IFunWidget(nullptr),
      ui(new Ui_TempArgSetWidget),
      m_pTimer(new ClockTimer(this)),
      m_pTempCtrl(&Instrument::instance()->temperatures()),
      m_pGpio(&Instrument::instance()->gpio()),
      m_pPid(new PidController),
      m_pwmPeriod(ThermalSteps::BlockPeriod)
{
    ui->setupUi(this);
    connect(m_pTimer, &ClockTimer::timeout, this, &TempArgSetWidget::timerHandle);
}

TempArgSetWidget::~TempArgSetWidget()
{
    m_pTimer->stop();
    delete m_pPid;
    delete ui;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void TempArgSetWidget::initWidget()
{
    ui->retranslateUi(this);

    WaveChart *chart = ui->widget;
    chart->setTitle(tr("PCR温控调控系统"));
    chart->setMinValue(40);
    chart->setMaxValue(110);
    chart->setShowPoint(false);
    chart->setShowPointBg(false);
    chart->setSmooth(false);

    SystemConfig *config = SystemConfig::GetInstance();
    ui->nu_pSetBox->setValue(ThermalSteps::gainToBox(config->getHeatColdP()));
    ui->nu_iSetBox->setValue(ThermalSteps::gainToBox(config->getHeatColdI()));
    ui->nu_dSetBox->setValue(ThermalSteps::gainToBox(config->getHeatColdD()));
    ui->nu_pSetBox_2->setValue(ThermalSteps::gainToBox(config->getFunP()));
    ui->nu_iSetBox_2->setValue(ThermalSteps::gainToBox(config->getFunI()));
    ui->nu_dSetBox_2->setValue(ThermalSteps::gainToBox(config->getFunD()));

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

void TempArgSetWidget::serialEventHandle(int event, QVariant)
{
    switch (event) {
    case WS_CTL90_RESULT:
    case WS_CTL96_RESULT:
    case WS_CMD_ACK_ERR:
        break;
    default:
        qDebug() << "virtual void TempArgSetWidget::serialEventHandle(int, QVariant)" << "default...";
        break;
    }
}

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

void TempArgSetWidget::on_btnPIDset_clicked()
{
    if (ui->btnPIDset->text() != tr("测试")) {
        stopTest();
        return;
    }
    // An integral time of 0 divides the integral term by zero; the output would be no number at all.
    if (ui->nu_iSetBox->value() == 0 || ui->nu_iSetBox_2->value() == 0) {
        notice(tr("参数超出范围！"));
        return;
    }
    ui->btnPIDset->setText(tr("停止"));
    Instrument::instance()->beginRun();
    dealTempRun();
}

void TempArgSetWidget::dealTempRun()
{
    m_pPid->m_coolerParam.Kp = ThermalSteps::boxToGain(ui->nu_pSetBox->value());
    m_pPid->m_coolerParam.Ti = ThermalSteps::boxToGain(ui->nu_iSetBox->value());
    m_pPid->m_coolerParam.Td = ThermalSteps::boxToGain(ui->nu_dSetBox->value());
    m_blockTarget = ui->nu_tempBox->value();
    dealTempInit();
    m_pPid->m_lidParam.Kp = ThermalSteps::boxToGain(ui->nu_pSetBox_2->value());
    m_pPid->m_lidParam.Ti = ThermalSteps::boxToGain(ui->nu_iSetBox_2->value());
    m_pPid->m_lidParam.Td = ThermalSteps::boxToGain(ui->nu_dSetBox_2->value());
    m_lidTarget = ui->nu_tempBox_2->value();
    m_pPid->init_HeatSink_PID();
    m_pPid->init_lid_PID();
    m_pPid->init_cooler_PID();
    qDebug() << "dealTempRun" << m_pPid->m_coolerParam.Kp << m_pPid->m_coolerParam.Ti << m_pPid->m_coolerParam.Td;
    qDebug() << "dealTempRun" << m_pPid->m_lidParam.Kp << m_pPid->m_lidParam.Ti << m_pPid->m_lidParam.Td;
    m_pTimer->start(11);
}

void TempArgSetWidget::dealTempInit() { ThermalSteps::exportDirectionLines(*m_pGpio); }

void TempArgSetWidget::MachineHeatUp(double mubiao)
{
    const double t = m_isSensorSC30F ? m_pTempCtrl->currentTemperatureSC30F() : m_pTempCtrl->currentTemperatureSC30();
    if (ThermalSteps::sensorFailed(t)) {
        sensorFault(tr("制冷片傳感器異常！"));
        return;
    }
    tempnow = t;
    ui->widget->addData(t);
    ui->label->setText(QString::number(t, 'f', 2));
    qDebug() << "MachineHeat Up tempis ======        " << t;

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
    ui->widget->addData2(t);
    ui->label_5->setText(QString::number(t, 'f', 2));
    qDebug() << "MachineLidControl temp is--------" << t;
    ThermalSteps::lidStep(*m_pPid, *m_pGpio, templidset, t);
}

void TempArgSetWidget::MachineHeatSinkControl(double tempSinkset)
{
    ThermalSteps::heatSinkStep(*m_pTempCtrl, *m_pPid, *m_pGpio, tempSinkset, m_isOldFan);
}

void TempArgSetWidget::on_btnPIDset_2_clicked() { ui->widget->clearData(); }

void TempArgSetWidget::on_btnPIDsave_clicked()
{
    const int blockP = ui->nu_pSetBox->value(), blockI = ui->nu_iSetBox->value(), blockD = ui->nu_dSetBox->value();
    const int lidP = ui->nu_pSetBox_2->value(), lidI = ui->nu_iSetBox_2->value(), lidD = ui->nu_dSetBox_2->value();
    // All six or none: a save that kept some gains and dropped others would leave a pair nobody chose.
    if (!ThermalSteps::gainsStorable(blockP, blockI, blockD, lidP, lidI, lidD)) {
        notice(tr("参数超出范围！"));
        return;
    }
    SystemConfig *config = SystemConfig::GetInstance();
    config->setFunP(ThermalSteps::boxToGain(lidP));
    config->setFunI(ThermalSteps::boxToGain(lidI));
    config->setFunD(ThermalSteps::boxToGain(lidD));
    config->setHeatColdP(ThermalSteps::boxToGain(blockP));
    config->setHeatColdI(ThermalSteps::boxToGain(blockI));
    config->setHeatColdD(ThermalSteps::boxToGain(blockD));
    qDebug() << "getFunP is " << qPrintable(QString::number(config->getFunP(), 'f', 2));
}

void TempArgSetWidget::stopTest()
{
    ui->btnPIDset->setText(tr("测试"));
    m_pTimer->stop();
    ThermalSteps::outputsOff(*m_pGpio);
}

void TempArgSetWidget::sensorFault(const QString &text)
{
    stopTest();
    notice(text);
}

void TempArgSetWidget::notice(const QString &text) { ServiceForm::notice(text); }
