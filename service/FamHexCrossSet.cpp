#include "FamHexCrossSet.h"

#include "FamHexCalibration.h"
#include "ServiceForm.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "datastore/SampleInfoAccess.h"
#include "ui/MessageDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

FamHexCrossSet *FamHexCrossSet::m_pInstance = nullptr;

namespace {

const char *const FamItems[8] = {
    QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM1"), QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM2"),
    QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM3"), QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM4"),
    QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM5"), QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM6"),
    QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM7"), QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM8"),
};
const char *const HexItems[8] = {
    QT_TRANSLATE_NOOP("FamHexCrossSet", "HEX1"), QT_TRANSLATE_NOOP("FamHexCrossSet", "HEX2"),
    QT_TRANSLATE_NOOP("FamHexCrossSet", "HEX3"), QT_TRANSLATE_NOOP("FamHexCrossSet", "HEX4"),
    QT_TRANSLATE_NOOP("FamHexCrossSet", "HEX5"), QT_TRANSLATE_NOOP("FamHexCrossSet", "HEX6"),
    QT_TRANSLATE_NOOP("FamHexCrossSet", "HEX7"), QT_TRANSLATE_NOOP("FamHexCrossSet", "HEX8"),
};

QString text(const char *source) { return QCoreApplication::translate("FamHexCrossSet", source); }

QDoubleSpinBox *spinBox(QWidget *parent, const char *name, const QRect &geometry, double maximum)
{
    auto *box = ServiceForm::add<QDoubleSpinBox>(parent, name, geometry);
    box->setDecimals(2);
    box->setRange(0, maximum);
    box->setSingleStep(0.01);
    box->setValue(0.01);
    return box;
}

// One row of a curve chooser, its value box and its save button.
struct Row
{
    QLabel *label;
    QComboBox *chooser;
    QDoubleSpinBox *box;
    QToolButton *save;
};
Row makeRow(QWidget *parent, int x, int y, const char *label, const char *chooser, const char *box,
            const char *save, double maximum)
{
    return {ServiceForm::add<QLabel>(parent, label, QRect(x, y, 100, 40)),
            ServiceForm::add<QComboBox>(parent, chooser, QRect(x + 100, y, 120, 40)),
            spinBox(parent, box, QRect(x + 235, y, 110, 40), maximum),
            ServiceForm::add<QToolButton>(parent, save, QRect(x + 360, y, 90, 40))};
}

void fillCurves(QComboBox *chooser, const char *const (&items)[8], int firstCurve)
{
    chooser->clear();
    for (int i = 0; i < 8; ++i)
        chooser->addItem(text(items[i]), firstCurve + i);
    chooser->setCurrentIndex(0);
}

// The curve index of the chooser's current item; -1 while it has none (it is being filled).
int curveOf(const QComboBox *chooser)
{
    return chooser->currentIndex() < 0 ? -1 : chooser->currentData().toInt();
}

// What the box shows, as a number: the value with the box's two decimals, which is what the user saw.
double shownValue(const QDoubleSpinBox *box) { return box->locale().toDouble(box->cleanText()); }

} // namespace

void Ui_FamHexCrossSet::setupUi(QWidget *FamHexCrossSet)
{
    if (FamHexCrossSet->objectName().isEmpty())
        FamHexCrossSet->setObjectName(QStringLiteral("FamHexCrossSet"));
    FamHexCrossSet->resize(1024, 480);

    titleGroupBox = ServiceForm::add<QGroupBox>(FamHexCrossSet, "titleGroupBox", QRect(20, 5, 984, 105));
    Row fam = makeRow(titleGroupBox, 20, 45, "label", "comboBox_2", "FamDoubleSpinBox", "toolButton_2", 0.1);
    Row hex = makeRow(titleGroupBox, 510, 45, "label_2", "comboBox_3", "HexDoubleSpinBox", "toolButton_3", 0.1);
    label = fam.label, comboBox_2 = fam.chooser, FamDoubleSpinBox = fam.box, toolButton_2 = fam.save;
    label_2 = hex.label, comboBox_3 = hex.chooser, HexDoubleSpinBox = hex.box, toolButton_3 = hex.save;

    titleGroupBox_2 = ServiceForm::add<QGroupBox>(FamHexCrossSet, "titleGroupBox_2", QRect(20, 115, 984, 360));
    Row famGain = makeRow(titleGroupBox_2, 20, 45, "label_3", "comboBox_4", "FamDoubleSpinBox_2", "toolButton_4", 5);
    Row hexGain = makeRow(titleGroupBox_2, 510, 45, "label_4", "comboBox_5", "HexDoubleSpinBox_2", "toolButton_5", 5);
    label_3 = famGain.label, comboBox_4 = famGain.chooser, FamDoubleSpinBox_2 = famGain.box;
    toolButton_4 = famGain.save;
    label_4 = hexGain.label, comboBox_5 = hexGain.chooser, HexDoubleSpinBox_2 = hexGain.box;
    toolButton_5 = hexGain.save;

    label_5 = ServiceForm::add<QLabel>(titleGroupBox_2, "label_5", QRect(20, 115, 100, 40));
    debugModeComboBox = ServiceForm::add<QComboBox>(titleGroupBox_2, "debugModeComboBox", QRect(120, 115, 225, 40));
    saveModeBtn = ServiceForm::add<QToolButton>(titleGroupBox_2, "saveModeBtn", QRect(380, 115, 90, 40));
    label_6 = ServiceForm::add<QLabel>(titleGroupBox_2, "label_6", QRect(20, 185, 100, 40));
    SampleChooseComboBox = ServiceForm::add<QComboBox>(titleGroupBox_2, "SampleChooseComboBox", QRect(120, 185, 225, 40));
    calculationBtn = ServiceForm::add<QToolButton>(titleGroupBox_2, "calculationBtn", QRect(380, 185, 90, 40));
    toolButton_6 = ServiceForm::add<QToolButton>(titleGroupBox_2, "toolButton_6", QRect(120, 265, 150, 50));
    toolButton_7 = ServiceForm::add<QToolButton>(titleGroupBox_2, "toolButton_7", QRect(320, 265, 150, 50));

    retranslateUi(FamHexCrossSet);
    QMetaObject::connectSlotsByName(FamHexCrossSet);
}

void Ui_FamHexCrossSet::retranslateUi(QWidget *)
{
    titleGroupBox->setTitle(tr("串扰系数设置"));
    label->setText(tr("FAM通道"));
    label_2->setText(tr("HEX通道"));
    titleGroupBox_2->setTitle(tr("扩增系数设置"));
    label_3->setText(tr("FAM通道"));
    label_4->setText(tr("HEX通道"));
    label_5->setText(tr("模式选择"));
    label_6->setText(tr("样本数据"));
    for (QToolButton *save : {toolButton_2, toolButton_3, toolButton_4, toolButton_5, saveModeBtn})
        save->setText(tr("保存"));
    calculationBtn->setText(tr("计算"));
    toolButton_6->setText(tr("录入系统"));
    toolButton_7->setText(tr("一键归1"));
}

FamHexCrossSet *FamHexCrossSet::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new FamHexCrossSet;
    return m_pInstance;
}

FamHexCrossSet::FamHexCrossSet() : IFunWidget(nullptr), ui(new Ui_FamHexCrossSet)
{
    ui->setupUi(this);
    m_pSampleAccess = new SampleInfoAccess(this);
}

FamHexCrossSet::~FamHexCrossSet()
{
    delete ui;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void FamHexCrossSet::initWidget()
{
    ui->retranslateUi(this);
    fillCurves(ui->comboBox_2, FamItems, 0);
    fillCurves(ui->comboBox_4, FamItems, 0);
    fillCurves(ui->comboBox_3, HexItems, 8);
    fillCurves(ui->comboBox_5, HexItems, 8);

    ui->debugModeComboBox->clear();
    ui->debugModeComboBox->addItem(tr("扩增模式"), 0);
    ui->debugModeComboBox->addItem(tr("调试模式"), 1);
    const int mode = SystemConfig::GetInstance()->getTestModel();
    ui->debugModeComboBox->setCurrentIndex(mode < ui->debugModeComboBox->count() ? mode : -1);

    ui->SampleChooseComboBox->clear();
    const QString datePattern = Common::getDateFormatStr(DateFormat(SystemConfig::GetInstance()->getDateFormat()));
    m_pSampleAccess->getAllModel();
    QStringList runs;
    runs.reserve(m_pSampleAccess->m_modelLIst.size());
    for (const SampleInfoModel *run : std::as_const(m_pSampleAccess->m_modelLIst))
        runs << run->m_date.toString(datePattern) + QLatin1Char(' ') + run->m_time.toString(QStringLiteral("hh:mm:ss"));
    ui->SampleChooseComboBox->addItems(runs);

    ui->toolButton_6->hide();
    LedCrossUpdate();
    LedAmplificationUpdate();
}

void FamHexCrossSet::updateWidget(QVariant) {}

bool FamHexCrossSet::isQuit(bool) { return true; }

QString FamHexCrossSet::getNameStr() { return tr("串扰"); }

void FamHexCrossSet::LedCrossUpdate()
{
    SystemConfig *config = SystemConfig::GetInstance();
    if (const int fam = curveOf(ui->comboBox_2); fam >= 0)
        ui->FamDoubleSpinBox->setValue(config->getFamHexCrosstalk(quint8(fam)));
    if (const int hex = curveOf(ui->comboBox_3); hex >= 0)
        ui->HexDoubleSpinBox->setValue(config->getFamHexCrosstalk(quint8(hex)));
}

void FamHexCrossSet::LedAmplificationUpdate()
{
    SystemConfig *config = SystemConfig::GetInstance();
    if (const int fam = curveOf(ui->comboBox_4); fam >= 0)
        ui->FamDoubleSpinBox_2->setValue(config->getFamHexCorrectiontalk(quint8(fam)));
    if (const int hex = curveOf(ui->comboBox_5); hex >= 0)
        ui->HexDoubleSpinBox_2->setValue(config->getFamHexCorrectiontalk(quint8(hex)));
}

void FamHexCrossSet::on_comboBox_2_currentIndexChanged(int) { LedCrossUpdate(); }
void FamHexCrossSet::on_comboBox_3_activated(int) { LedCrossUpdate(); }
void FamHexCrossSet::on_comboBox_4_activated(int) { LedAmplificationUpdate(); }
void FamHexCrossSet::on_comboBox_5_activated(int) { LedAmplificationUpdate(); }

void FamHexCrossSet::on_toolButton_2_clicked()
{
    if (const int curve = curveOf(ui->comboBox_2); curve >= 0)
        SystemConfig::GetInstance()->setFamHexCrosstalk(quint8(curve), shownValue(ui->FamDoubleSpinBox));
}

void FamHexCrossSet::on_toolButton_3_clicked()
{
    if (const int curve = curveOf(ui->comboBox_3); curve >= 0)
        SystemConfig::GetInstance()->setFamHexCrosstalk(quint8(curve), shownValue(ui->HexDoubleSpinBox));
}

void FamHexCrossSet::on_toolButton_4_clicked()
{
    if (const int curve = curveOf(ui->comboBox_4); curve >= 0)
        SystemConfig::GetInstance()->setFamHexCorrectiontalk(quint8(curve), shownValue(ui->FamDoubleSpinBox_2));
}

void FamHexCrossSet::on_toolButton_5_clicked()
{
    if (const int curve = curveOf(ui->comboBox_5); curve >= 0)
        SystemConfig::GetInstance()->setFamHexCorrectiontalk(quint8(curve), shownValue(ui->HexDoubleSpinBox_2));
}

void FamHexCrossSet::on_saveModeBtn_clicked()
{
    SystemConfig::GetInstance()->setTestModel(quint8(ui->debugModeComboBox->currentIndex()));
}

void FamHexCrossSet::on_calculationBtn_clicked()
{
    MessageDialog *busy = MessageDialog::showBusy(tr("计算中..."));

    // The item names its run only by the text the user reads, so the moment is read back from that text.
    const QString item = ui->SampleChooseComboBox->currentText();
    const QString datePattern = Common::getDateFormatStr(DateFormat(SystemConfig::GetInstance()->getDateFormat()));
    const QDate date = QDate::fromString(item.section(QLatin1Char(' '), 0, 0), datePattern);
    const QTime time = QTime::fromString(item.section(QLatin1Char(' '), 1), QStringLiteral("hh:mm:ss"));
    bool selected = false;
    QList<FamHexCalibration::CurveEnd> ends;
    if (date.isValid() && time.isValid())
        ends = FamHexCalibration::runEnds(date, time, &selected);
    const FamHexCalibration::Calculation calculation = FamHexCalibration::computeFactors(ends);

    // The store refuses a factor out of its range without a word; the screen has to know, to say so.
    bool refused = false;
    for (const FamHexCalibration::CurveEnd &factor : calculation.factors) {
        if (factor.value < 0 || factor.value > FamHexCalibration::MaxFactor)
            refused = true;
        else
            SystemConfig::GetInstance()->setFamHexCorrectiontalk(quint8(factor.index), factor.value);
    }
    LedAmplificationUpdate();
    busy->close();

    if (!selected || calculation.taken == 0)
        ServiceForm::notice(tr("计算失败，扩增系数未改变！"));
    else if (refused)
        ServiceForm::notice(tr("部分扩增系数超出范围，未保存！"));
}

void FamHexCrossSet::on_toolButton_7_clicked()
{
    if ((new MessageDialog(tr("是否初始化所有系数？"), MsgStyle_Question, true))->exec() != 1)
        return;
    for (int curve = 0; curve < FamHexCalibration::CurveCount; ++curve)
        SystemConfig::GetInstance()->setFamHexCorrectiontalk(quint8(curve), 1);
    LedAmplificationUpdate();
}

void FamHexCrossSet::on_toolButton_6_clicked()
{
    MessageDialog *busy = MessageDialog::showBusy(tr("录入系统中..."));
    QVector<double> factors;
    for (int curve = 0; curve < FamHexCalibration::CurveCount; ++curve)
        factors << SystemConfig::GetInstance()->getFamHexCorrectiontalk(quint8(curve));
    FamHexCalibration::rescaleStoredCurves(factors);
    busy->close();
}
