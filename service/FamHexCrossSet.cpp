/*
 * Edits the crosstalk and gain factor of each curve and the test mode, computes gain factors from
 * a stored run, and rescales stored curves by the saved factors. Each curve chooser item carries
 * its curve index, 0 to 7 for FAM and 8 to 15 for HEX, and that index links choosers, value boxes
 * and SystemConfig. The choosers must be filled before the boxes can be loaded. Manual saves pass
 * through saveShown, whereas the calculation and the reset to 1 write the factors directly and
 * then reload the boxes, so the boxes follow the stored settings.
 */
#include "FamHexCrossSet.h"

#include "FamHexCalibration.h"
#include "ui/ServiceForm.h"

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

// Set by the first GetInstance call; the destructor clears it, so that a later call builds a new
// screen.
FamHexCrossSet *FamHexCrossSet::m_pInstance = nullptr;

namespace {

// The order matters: fillCurves derives the curve index from the position, so FAM1 is curve 0 and
// FAM8 is curve 7.
const char *const FamItems[8] = {
    QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM1"), QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM2"),
    QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM3"), QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM4"),
    QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM5"), QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM6"),
    QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM7"), QT_TRANSLATE_NOOP("FamHexCrossSet", "FAM8"),
};
// Numbered on from the FAM curves: HEX1 is curve 8 and HEX8 is curve 15.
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
    // Two decimals limit what the box can show: a stored 1.234 appears as 1.23.
    box->setDecimals(2);
    box->setRange(0, maximum);
    box->setSingleStep(0.01);
    // Only a starting value; initWidget replaces it with the stored setting of the selected curve.
    box->setValue(0.01);
    return box;
}

// One row of a curve chooser, its value box and its save button.
struct Row
{
    // Carries the four widgets of a row from makeRow to buildForm, which copies the pointers into
    // the members.
    QLabel *label;
    QComboBox *chooser;
    QDoubleSpinBox *box;
    QToolButton *save;
};
Row makeRow(QWidget *parent, int x, int y, const char *label, const char *chooser, const char *box,
            const char *save, double maximum)
{
    // Everything is placed relative to x: a row at 510 has its chooser at 610, its box at 745 and
    // its button at 870. The braces are evaluated left to right, so the widgets are created in the
    // order of the fields.
    return {ServiceForm::add<QLabel>(parent, label, QRect(x, y, 100, 40)),
            ServiceForm::add<QComboBox>(parent, chooser, QRect(x + 100, y, 120, 40)),
            spinBox(parent, box, QRect(x + 235, y, 110, 40), maximum),
            ServiceForm::add<QToolButton>(parent, save, QRect(x + 360, y, 90, 40))};
}

void fillCurves(QComboBox *chooser, const char *const (&items)[8], int firstCurve)
{
    // Clearing and refilling changes the current index, which for comboBox_2 already calls
    // LedCrossUpdate in the middle of the fill.
    chooser->clear();
    for (int i = 0; i < 8; ++i)
        chooser->addItem(text(items[i]), firstCurve + i);
    chooser->setCurrentIndex(0);
}

// The curve index of the chooser's current item; -1 while it has none (it is being filled).
int curveOf(const QComboBox *chooser)
{
    // Without the index check, the empty data of a chooser with no item would convert to 0, which
    // is the valid curve FAM1.
    return chooser->currentIndex() < 0 ? -1 : chooser->currentData().toInt();
}

} // namespace

void FamHexCrossSet::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FamHexCrossSet"));
    resize(1024, 480);

    m_crosstalkGroup = ServiceForm::add<QGroupBox>(this, "titleGroupBox", QRect(20, 5, 984, 105));
    // The object names given here are what connectSlotsByName goes by: comboBox_2 and toolButton_2
    // belong to on_comboBox_2_currentIndexChanged and on_toolButton_2_clicked. The last argument
    // limits the crosstalk boxes to 0.1.
    Row fam = makeRow(m_crosstalkGroup, 20, 45, "label", "comboBox_2", "FamDoubleSpinBox", "toolButton_2", 0.1);
    Row hex = makeRow(m_crosstalkGroup, 510, 45, "label_2", "comboBox_3", "HexDoubleSpinBox", "toolButton_3", 0.1);
    m_famCrosstalkCaption = fam.label, m_famCrosstalkChoice = fam.chooser, m_famCrosstalkBox = fam.box, m_famCrosstalkSave = fam.save;
    m_hexCrosstalkCaption = hex.label, m_hexCrosstalkChoice = hex.chooser, m_hexCrosstalkBox = hex.box, m_hexCrosstalkSave = hex.save;

    m_gainGroup = ServiceForm::add<QGroupBox>(this, "titleGroupBox_2", QRect(20, 115, 984, 360));
    // From 0, as the crosstalk boxes: a factor below the store's lowest is refused when it is saved.
    Row famGain = makeRow(m_gainGroup, 20, 45, "label_3", "comboBox_4", "FamDoubleSpinBox_2", "toolButton_4",
                          SystemConfig::MaxGainFactor);
    Row hexGain = makeRow(m_gainGroup, 510, 45, "label_4", "comboBox_5", "HexDoubleSpinBox_2", "toolButton_5",
                          SystemConfig::MaxGainFactor);
    m_famGainCaption = famGain.label, m_famGainChoice = famGain.chooser, m_famGainBox = famGain.box;
    m_famGainSave = famGain.save;
    m_hexGainCaption = hexGain.label, m_hexGainChoice = hexGain.chooser, m_hexGainBox = hexGain.box;
    m_hexGainSave = hexGain.save;

    m_modeCaption = ServiceForm::add<QLabel>(m_gainGroup, "label_5", QRect(20, 115, 100, 40));
    m_modeChoice = ServiceForm::add<QComboBox>(m_gainGroup, "debugModeComboBox", QRect(120, 115, 225, 40));
    m_modeSave = ServiceForm::add<QToolButton>(m_gainGroup, "saveModeBtn", QRect(380, 115, 90, 40));
    m_sampleCaption = ServiceForm::add<QLabel>(m_gainGroup, "label_6", QRect(20, 185, 100, 40));
    m_sampleChoice = ServiceForm::add<QComboBox>(m_gainGroup, "SampleChooseComboBox", QRect(120, 185, 225, 40));
    m_calculateButton = ServiceForm::add<QToolButton>(m_gainGroup, "calculationBtn", QRect(375, 185, 105, 40));
    m_enterButton = ServiceForm::add<QToolButton>(m_gainGroup, "toolButton_6", QRect(120, 265, 150, 50));
    m_resetToOneButton = ServiceForm::add<QToolButton>(m_gainGroup, "toolButton_7", QRect(320, 265, 150, 50));

    retranslateForm();
    // Has to come after all the children exist, because it looks them up by name once and connects
    // only what it finds.
    QMetaObject::connectSlotsByName(this);
}

void FamHexCrossSet::retranslateForm()
{
    m_crosstalkGroup->setTitle(tr("串扰系数设置"));
    m_famCrosstalkCaption->setText(tr("FAM通道"));
    m_hexCrosstalkCaption->setText(tr("HEX通道"));
    m_gainGroup->setTitle(tr("扩增系数设置"));
    m_famGainCaption->setText(tr("FAM通道"));
    m_hexGainCaption->setText(tr("HEX通道"));
    m_modeCaption->setText(tr("模式选择"));
    m_sampleCaption->setText(tr("样本数据"));
    for (QToolButton *save : {m_famCrosstalkSave, m_hexCrosstalkSave, m_famGainSave, m_hexGainSave, m_modeSave})
        save->setText(tr("保存"));
    m_calculateButton->setText(tr("计算"));
    m_enterButton->setText(tr("录入系统"));
    m_resetToOneButton->setText(tr("一键归1"));
}

FamHexCrossSet *FamHexCrossSet::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new FamHexCrossSet;
    return m_pInstance;
}

FamHexCrossSet::FamHexCrossSet() : IFunWidget(nullptr)
{
    buildForm();
    m_pSampleAccess = new SampleInfoAccess(this);
}

FamHexCrossSet::~FamHexCrossSet()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void FamHexCrossSet::initWidget()
{
    retranslateForm();
    // Refilled on every visit, so the items are translated afresh and each chooser returns to its
    // first curve.
    fillCurves(m_famCrosstalkChoice, FamItems, 0);
    fillCurves(m_famGainChoice, FamItems, 0);
    fillCurves(m_hexCrosstalkChoice, HexItems, 8);
    fillCurves(m_hexGainChoice, HexItems, 8);

    m_modeChoice->clear();
    m_modeChoice->addItem(tr("扩增模式"), 0);
    m_modeChoice->addItem(tr("调试模式"), 1);
    const int mode = SystemConfig::GetInstance()->getTestModel();
    // The position in the list doubles as the mode number. A stored mode of 2 or more has no item,
    // so nothing is selected rather than a wrong mode.
    m_modeChoice->setCurrentIndex(mode < m_modeChoice->count() ? mode : -1);

    m_sampleChoice->clear();
    const QString datePattern = Common::getDateFormatStr(DateFormat(SystemConfig::GetInstance()->getDateFormat()));
    m_pSampleAccess->getAllModel();
    QStringList runs;
    runs.reserve(m_pSampleAccess->m_modelLIst.size());
    // on_calculationBtn_clicked takes this text apart at its first space and parses it with the
    // same patterns, so both places must change together. The date pattern itself must not contain
    // a space.
    for (const SampleInfoModel *run : std::as_const(m_pSampleAccess->m_modelLIst))
        runs << run->m_date.toString(datePattern) + QLatin1Char(' ') + run->m_time.toString(QStringLiteral("hh:mm:ss"));
    m_sampleChoice->addItems(runs);

    m_enterButton->hide();
    // Both updates read the current items of the choosers, so they come after the filling.
    LedCrossUpdate();
    LedAmplificationUpdate();
}

void FamHexCrossSet::updateWidget(QVariant) {}

bool FamHexCrossSet::isQuit(bool) { return true; }

QString FamHexCrossSet::getNameStr() { return tr("串扰"); }

void FamHexCrossSet::LedCrossUpdate()
{
    SystemConfig *config = SystemConfig::GetInstance();
    // The two sides are checked separately because this also runs during the refill: on the first
    // visit the FAM chooser gets its items while the HEX chooser is still empty, and then only the
    // FAM box is loaded.
    if (const int fam = curveOf(m_famCrosstalkChoice); fam >= 0)
        m_famCrosstalkBox->setValue(config->getFamHexCrosstalk(quint8(fam)));
    if (const int hex = curveOf(m_hexCrosstalkChoice); hex >= 0)
        m_hexCrosstalkBox->setValue(config->getFamHexCrosstalk(quint8(hex)));
}

void FamHexCrossSet::LedAmplificationUpdate()
{
    SystemConfig *config = SystemConfig::GetInstance();
    // Loading only reads the store. A factor of 0.857 shows as 0.86, and nothing is written back
    // until the user saves the box.
    if (const int fam = curveOf(m_famGainChoice); fam >= 0)
        m_famGainBox->setValue(config->getFamHexCorrectiontalk(quint8(fam)));
    if (const int hex = curveOf(m_hexGainChoice); hex >= 0)
        m_hexGainBox->setValue(config->getFamHexCorrectiontalk(quint8(hex)));
}

// Runs on any change of the index, including those made in code. The other three slots react only
// when the user picks an item, which is why initWidget loads the boxes itself.
void FamHexCrossSet::on_comboBox_2_currentIndexChanged(int) { LedCrossUpdate(); }
void FamHexCrossSet::on_comboBox_3_activated(int) { LedCrossUpdate(); }
void FamHexCrossSet::on_comboBox_4_activated(int) { LedAmplificationUpdate(); }
void FamHexCrossSet::on_comboBox_5_activated(int) { LedAmplificationUpdate(); }

// The number the box shows is stored for the chooser's curve. A text that is no number within the box's range, or
// one below lowest, stores nothing and is said; so is a value the file refused. Either way the boxes show the stored
// values again (reload).
void FamHexCrossSet::saveShown(const QComboBox *chooser, const QDoubleSpinBox *box, double lowest,
                               void (SystemConfig::*store)(unsigned char, double), void (FamHexCrossSet::*reload)())
{
    const int curve = curveOf(chooser);
    // With no curve selected there is no setting to write to, so the click does nothing.
    if (curve < 0)
        return;
    // The lower limit depends on the caller: 0 for crosstalk, MinGainFactor for the gain. The gain
    // boxes start at 0 themselves, so their own range does not catch a factor that is too small.
    const std::optional<double> shown = ServiceForm::shownNumber(box);
    if (!shown || *shown < lowest) {
        ServiceForm::outOfRange();
        (this->*reload)();
        return;
    }
    (SystemConfig::GetInstance()->*store)(quint8(curve), *shown);
    // Asked right after the store call, before anything else is written, because the answer
    // concerns that write.
    if (!ServiceForm::settingSaved())
        (this->*reload)();
}

void FamHexCrossSet::on_toolButton_2_clicked()
{
    // The setter and the reload function must be of the same kind. Crosstalk goes with
    // LedCrossUpdate, the gain with LedAmplificationUpdate; a mixed pair would leave the rejected
    // number standing in its box.
    saveShown(m_famCrosstalkChoice, m_famCrosstalkBox, 0, &SystemConfig::setFamHexCrosstalk,
              &FamHexCrossSet::LedCrossUpdate);
}

void FamHexCrossSet::on_toolButton_3_clicked()
{
    saveShown(m_hexCrosstalkChoice, m_hexCrosstalkBox, 0, &SystemConfig::setFamHexCrosstalk,
              &FamHexCrossSet::LedCrossUpdate);
}

void FamHexCrossSet::on_toolButton_4_clicked()
{
    // Both gain buttons use the same setter, since the curve index from the chooser already tells
    // FAM from HEX.
    saveShown(m_famGainChoice, m_famGainBox, SystemConfig::MinGainFactor, &SystemConfig::setFamHexCorrectiontalk,
              &FamHexCrossSet::LedAmplificationUpdate);
}

void FamHexCrossSet::on_toolButton_5_clicked()
{
    saveShown(m_hexGainChoice, m_hexGainBox, SystemConfig::MinGainFactor, &SystemConfig::setFamHexCorrectiontalk,
              &FamHexCrossSet::LedAmplificationUpdate);
}

void FamHexCrossSet::on_saveModeBtn_clicked()
{
    SystemConfig *config = SystemConfig::GetInstance();
    config->setTestModel(quint8(m_modeChoice->currentIndex()));
    if (!ServiceForm::settingSaved()) {
        // The write did not go through, so the chooser goes back to the mode that is in force,
        // with the same rule for an unlisted mode as in initWidget.
        const int mode = config->getTestModel();
        m_modeChoice->setCurrentIndex(mode < m_modeChoice->count() ? mode : -1);
    }
}

void FamHexCrossSet::on_calculationBtn_clicked()
{
    MessageDialog *busy = MessageDialog::showBusy(tr("计算中..."));

    // The item names its run only by the text the user reads, so the moment is read back from that text.
    const QString item = m_sampleChoice->currentText();
    const QString datePattern = Common::getDateFormatStr(DateFormat(SystemConfig::GetInstance()->getDateFormat()));
    // The part before the first space is the date and all the rest is the time. If the date format
    // setting changed since the list was filled, the text may no longer parse.
    const QDate date = QDate::fromString(item.section(QLatin1Char(' '), 0, 0), datePattern);
    const QTime time = QTime::fromString(item.section(QLatin1Char(' '), 1), QStringLiteral("hh:mm:ss"));
    bool selected = false;
    QList<FamHexCalibration::CurveEnd> ends;
    // An empty list gives an empty text and thus an invalid date. The query is then skipped,
    // selected stays false and the failure notice appears at the end.
    if (date.isValid() && time.isValid())
        ends = FamHexCalibration::runEnds(date, time, &selected);
    const FamHexCalibration::Calculation calculation = FamHexCalibration::computeFactors(ends);

    // The store refuses a factor out of its range without a word; the screen has to know, to say so.
    bool refused = false;
    bool saved = true;
    for (const FamHexCalibration::CurveEnd &factor : calculation.factors) {
        // The negated range test also refuses NaN. A refused curve keeps its previous factor while
        // the others are still stored.
        if (!(factor.value >= SystemConfig::MinGainFactor && factor.value <= SystemConfig::MaxGainFactor)) {
            refused = true;
        } else {
            // The narrowing loses nothing, as computeFactors lets only indices 0 to 15 through.
            // When two rows name the same curve, the later one overwrites the earlier.
            SystemConfig::GetInstance()->setFamHexCorrectiontalk(quint8(factor.index), factor.value);
            // Collected after each write, because a later success would hide an earlier failure;
            // once false, saved stays false.
            saved = SystemConfig::lastWriteSaved() && saved;
        }
    }
    LedAmplificationUpdate();
    // Closed before the result is reported, so the busy box does not stand beside a notice.
    busy->close();

    // A count of 0 means that no row ended above the threshold, so the loop stored nothing. The
    // notice about refused factors is given only if the accepted ones were saved.
    if (!selected || calculation.taken == 0)
        ServiceForm::notice(tr("计算失败，扩增系数未改变！"));
    else if (ServiceForm::settingSaved(saved) && refused)
        ServiceForm::notice(tr("部分扩增系数超出范围，未保存！"));
}

void FamHexCrossSet::on_toolButton_7_clicked()
{
    // Only the result 1 counts as consent; any other way of leaving the dialog keeps the factors.
    if ((new MessageDialog(tr("是否初始化所有系数？"), MsgStyle_Question, true))->exec() != 1)
        return;
    bool saved = true;
    for (int curve = 0; curve < FamHexCalibration::CurveCount; ++curve) {
        // Multiplying by 1 leaves a curve as it is, so this removes the correction from all
        // sixteen curves. The crosstalk settings are not touched.
        SystemConfig::GetInstance()->setFamHexCorrectiontalk(quint8(curve), 1);
        saved = SystemConfig::lastWriteSaved() && saved;
    }
    LedAmplificationUpdate();
    ServiceForm::settingSaved(saved);
}

void FamHexCrossSet::on_toolButton_6_clicked()
{
    MessageDialog *busy = MessageDialog::showBusy(tr("录入系统中..."));
    // The position in this list is the curve index by which rescaleStoredCurves looks up a row's
    // factor, so all sixteen are added in order. They come from the settings; a number typed into
    // a box but not saved has no effect.
    QVector<double> factors;
    for (int curve = 0; curve < FamHexCalibration::CurveCount; ++curve)
        factors << SystemConfig::GetInstance()->getFamHexCorrectiontalk(quint8(curve));
    // Every call multiplies the stored values again: with a factor of 1.5, a value of 100 becomes
    // 150 the first time and 225 the second.
    FamHexCalibration::rescaleStoredCurves(factors);
    busy->close();
}
