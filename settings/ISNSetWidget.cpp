/*
 * Builds and runs the form on which the serial number, three hardware versions and the species
 * ticks are edited, and from which two clearing actions start. The constructor lays the form out
 * and ticks the species boxes; initWidget() then fills the serial number and the version lists
 * from SystemConfig. A changed serial number is written only on leaving, through isQuit(), whereas
 * versions are stored by their own buttons and species ticks at each click. quit() lets go of the
 * single instance and has it deleted, so GetInstance() builds the next one from scratch.
 */
#include "ISNSetWidget.h"

#include "ComboBoxFactory.h"
#include "InstrumentSetup.h"
#include "TypedLengthLimit.h"

#include "core/SystemConfig.h"
#include "ui/ServiceForm.h"
#include "core/CommandEventTypes.h"
#include "ui/widgets/MyComboBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

ISNSetWidget *ISNSetWidget::m_pInstance = nullptr;

namespace {

// The limit handed to trimTypedOvershoot(); the validator's pattern sets no length of its own.
const int MaxSerialLength = 20;

} // namespace

// Hands out the same screen until quit() or the destructor resets the pointer, so callers should
// ask again rather than keep the result.
ISNSetWidget *ISNSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ISNSetWidget;
    return m_pInstance;
}

ISNSetWidget::ISNSetWidget() : IFunWidget(nullptr)
{
    using namespace ServiceForm;
    setObjectName(QStringLiteral("ISNSetWidget"));
    resize(1024, 480);
    setFocusPolicy(Qt::ClickFocus);

    isncLabel = addLabel(this, "isncLabel", QRect(50, 50, 186, 40), true);
    en_isnLineEdit = add<QLineEdit>(this, "en_isnLineEdit", QRect(240, 40, 360, 60));
    updateBtn = addButton(this, "updateBtn", QRect(590, 25, 205, 86));
    clearServerDataBtn = addButton(this, "clearServerDataBtn", QRect(805, 40, 180, 60));

    const VersionGroup sensor = addVersionGroup("titleGroupBox", "sensorVerLabel", "sensorVerComboBox",
                                                "btnSensorVer", QRect(70, 130, 411, 101));
    const VersionGroup fan = addVersionGroup("titleGroupBox_2", "sensorVerLabel_2", "funVerComboBox", "btnFunVer",
                                             QRect(70, 240, 411, 101));
    titleGroupBox_3 = add<QGroupBox>(this, "titleGroupBox_3", QRect(550, 130, 411, 101));
    const VersionGroup lid = addVersionGroup("titleGroupBox_4", "sensorVerLabel_3", "LidVerComboBox",
                                             "btnLidSensorVer", QRect(550, 240, 411, 101));
    // These members have no initial values, so they must be filled before retranslateUi() goes
    // through them.
    titleGroupBox = sensor.box;
    sensorVerLabel = sensor.label;
    sensorVerComboBox = sensor.list;
    btnSensorVer = sensor.button;
    titleGroupBox_2 = fan.box;
    sensorVerLabel_2 = fan.label;
    funVerComboBox = fan.list;
    btnFunVer = fan.button;
    titleGroupBox_4 = lid.box;
    sensorVerLabel_3 = lid.label;
    LidVerComboBox = lid.list;
    btnLidSensorVer = lid.button;

    petCheckBox = InstrumentSetup::addSpeciesBox(titleGroupBox_3, "petCheckBox", QRect(30, 40, 120, 30));
    otherCheckBox = InstrumentSetup::addSpeciesBox(titleGroupBox_3, "otherCheckBox", QRect(170, 40, 150, 30));
    // Beyond the group's right edge, so never seen: the large-animal pages are not offered here.
    bigAnimalsCheckBox = InstrumentSetup::addSpeciesBox(titleGroupBox_3, "bigAnimalsCheckBox", QRect(411, 40, 101, 30));

    // \w covers every letter, as the field took them before, not only ASCII ones.
    en_isnLineEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[\\w]+[\\w ]*$"), QRegularExpression::UseUnicodePropertiesOption),
        en_isnLineEdit));

    retranslateUi();
    // Finds children by object name, so it must follow their creation: the button named
    // "updateBtn" reaches on_updateBtn_clicked(). Renaming a widget or a slot alone loses the
    // connection without a compile error.
    QMetaObject::connectSlotsByName(this);

    // setChecked() does not emit clicked(), so ticking the boxes from the stored mode writes
    // nothing back, although the slots are already connected.
    InstrumentSetup::showProjectBits(petCheckBox, bigAnimalsCheckBox, otherCheckBox);
}

ISNSetWidget::~ISNSetWidget()
{
    // After quit() the pointer may already hold a newer screen, made before the deferred deletion
    // ran; the comparison keeps the old screen from dropping it.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// Label, list and button are placed relative to the group box: the list at x 120 in a group at x
// 70 stands at x 190 on the screen.
ISNSetWidget::VersionGroup ISNSetWidget::addVersionGroup(const char *box, const char *label, const char *list,
                                                         const char *button, const QRect &place)
{
    VersionGroup g;
    g.box = ServiceForm::add<QGroupBox>(this, box, place);
    g.label = ServiceForm::addLabel(g.box, label, QRect(20, 35, 91, 30));
    g.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g.list = createComboBox(g.box);
    g.list->setObjectName(QLatin1String(list));
    g.list->setGeometry(120, 25, 121, 50);
    g.button = ServiceForm::addButton(g.box, button, QRect(250, 25, 121, 50));
    return g;
}

void ISNSetWidget::retranslateUi()
{
    isncLabel->setText(tr("仪器序列号"));
    updateBtn->setText(tr("    清空仪器数据"));
    clearServerDataBtn->setText(tr("清空服务器数据"));
    titleGroupBox->setTitle(tr("温度传感器版本"));
    titleGroupBox_2->setTitle(tr("风扇版本"));
    titleGroupBox_3->setTitle(tr("检测项目"));
    titleGroupBox_4->setTitle(tr("热盖传感器版本号"));
    for (QLabel *label : {sensorVerLabel, sensorVerLabel_2, sensorVerLabel_3})
        label->setText(tr("版本号"));
    for (QToolButton *button : {btnSensorVer, btnFunVer, btnLidSensorVer})
        button->setText(tr("设置"));
    petCheckBox->setText(tr("宠物"));
    otherCheckBox->setText(tr("异宠"));
    bigAnimalsCheckBox->setText(tr("大动物"));
}

// The item data equals the index, so the stored number serves directly as the index to select:
// with a count of 2, a stored 1 selects the second item and a stored 2 selects none. The count
// must not exceed the three names.
void ISNSetWidget::fillVersions(MyComboBox *list, int count, int stored)
{
    // QT_TR_NOOP only marks the texts for translation; tr() looks them up at each fill, so the
    // static table does not freeze one language.
    static const char *const Names[] = {QT_TR_NOOP("版本1"), QT_TR_NOOP("版本2"), QT_TR_NOOP("版本3")};
    list->clear();
    for (int i = 0; i < count; ++i)
        list->addItem(tr(Names[i]), i);
    // A stored number without an item leaves the list without a current item.
    list->setCurrentIndex(stored >= 0 && stored < count ? stored : -1);
}

// The species boxes are not refreshed here; their ticks date from the constructor and the user's
// clicks since.
void ISNSetWidget::initWidget()
{
    retranslateUi();
    SystemConfig *config = SystemConfig::GetInstance();
    m_shownIsn = config->getISN();
    en_isnLineEdit->setText(m_shownIsn);
    fillVersions(sensorVerComboBox, 3, config->getSensorVer());
    fillVersions(funVerComboBox, 2, config->getFunVer());
    fillVersions(LidVerComboBox, 2, config->getLidSensorVer());
}

void ISNSetWidget::updateWidget(QVariant) {}

bool ISNSetWidget::isQuit(bool)
{
    // The comparison is with the number last shown or saved, so typing a change and undoing it
    // asks nothing.
    const QString typed = en_isnLineEdit->text();
    if (typed == m_shownIsn)
        return true;
    if (InstrumentSetup::ask(tr("仪器序列号已经更改，是否保存？"))) {
        SystemConfig::GetInstance()->setISN(typed);
        // Moves on only after a successful write; otherwise the field still counts as changed, and
        // another call would ask again.
        if (ServiceForm::settingSaved())
            m_shownIsn = typed;
    }
    return true;
}

void ISNSetWidget::quit()
{
    // Checked on leaving and not at each click, so the user may untick one species before ticking
    // another.
    InstrumentSetup::keepOneSpeciesPage(tr("檢測項目至少選擇一個"));
    // Forgotten at once, so that a request before the deferred deletion already makes a new screen.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    close();
    deleteLater();
}

QString ISNSetWidget::getNameStr() { return tr("序列号"); }

// Passes on every event unfiltered; the helper picks out the answer to the command sent by
// on_clearServerDataBtn_clicked().
void ISNSetWidget::httpRequestEvent(int event, QVariant value)
{
    InstrumentSetup::showServerClearAnswer(event, value, tr("清除服务器数据成功"));
}

// textEdited() comes from the user's editing only, so the setText() in initWidget() does not pass
// through here.
void ISNSetWidget::on_en_isnLineEdit_textEdited(QString text)
{
    trimTypedOvershoot(en_isnLineEdit, text, MaxSerialLength, m_trimming);
}

void ISNSetWidget::on_updateBtn_clicked()
{
    // True means that the user agreed, not that the clear worked, so the reopen command follows a
    // failed clear too.
    if (InstrumentSetup::clearInstrumentData(tr("是否要删除数据库")))
        emit sendCmd(Cmd_reopenDatabase, 0);
}

// A version the file refused is said, and the list shows the stored one again.
void ISNSetWidget::on_btnSensorVer_clicked()
{
    SystemConfig *config = SystemConfig::GetInstance();
    // Choosing an item stores nothing until this button is pressed. The check for a refused write
    // must follow directly, with no other setting written in between.
    config->setSensorVer(sensorVerComboBox->currentData().toInt());
    if (!ServiceForm::settingSaved())
        fillVersions(sensorVerComboBox, 3, config->getSensorVer());
}

void ISNSetWidget::on_btnFunVer_clicked()
{
    SystemConfig *config = SystemConfig::GetInstance();
    config->setFunVer(funVerComboBox->currentData().toInt());
    // The count must match the one in initWidget(), or the list would change its length after a
    // refused write.
    if (!ServiceForm::settingSaved())
        fillVersions(funVerComboBox, 2, config->getFunVer());
}

void ISNSetWidget::on_btnLidSensorVer_clicked()
{
    SystemConfig *config = SystemConfig::GetInstance();
    config->setLidSensorVer(LidVerComboBox->currentData().toInt());
    if (!ServiceForm::settingSaved())
        fillVersions(LidVerComboBox, 2, config->getLidSensorVer());
}

void ISNSetWidget::on_petCheckBox_clicked(bool checked)
{
    InstrumentSetup::storeProjectBit(petCheckBox, InstrumentSetup::PetBit, checked);
}

void ISNSetWidget::on_bigAnimalsCheckBox_clicked(bool checked)
{
    InstrumentSetup::storeProjectBit(bigAnimalsCheckBox, InstrumentSetup::BigAnimalsBit, checked);
}

void ISNSetWidget::on_otherCheckBox_clicked(bool checked)
{
    InstrumentSetup::storeProjectBit(otherCheckBox, InstrumentSetup::OtherBit, checked);
}

void ISNSetWidget::on_clearServerDataBtn_clicked()
{
    if (InstrumentSetup::ask(tr("是否要删除服务器仪器数据")))
        emit sendCmd(Cmd_clearServerSample, 0);
}
