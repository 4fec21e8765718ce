#include "SystemSetWidget.h"

#include "ComboBoxFactory.h"
#include "ui_SystemSetWidget.h"

#include "core/Common.h"
#include "core/LanguageSettings.h"
#include "core/SystemConfig.h"
#include "datastore/LogOpt.h"
#include "platform/Paths.h"
#include "platform/Sysfs.h"
#include "settings/Logging.h"
#include "ui/MessageDialog.h"
#include "ui/ServiceForm.h"
#include "ui/widgets/MyComboBox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTranslator>

SystemSetWidget *SystemSetWidget::m_pInstance = nullptr;
QTranslator *SystemSetWidget::m_translator = nullptr;

namespace {

const char Backlight8[] = "/sys/class/backlight/backlight.8";
const char Backlight9[] = "/sys/class/backlight/backlight.9";

// Boards carry the panel's backlight under one of two names. The level goes straight into the driver's attribute;
// a missing or refusing driver is not reported.
void writeBacklightLevel(int level)
{
    const QString dir = QLatin1String(Sysfs::exists(QLatin1String(Backlight8)) ? Backlight8 : Backlight9);
    Sysfs::write(dir + QStringLiteral("/brightness"), QByteArray::number(level) + '\n');
}

} // namespace

SystemSetWidget *SystemSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new SystemSetWidget;
    return m_pInstance;
}

SystemSetWidget::SystemSetWidget() : IFunWidget(nullptr), ui(new Ui_SystemSetWidget)
{
    ui->setupUi(this);
    m_lanComboBox = createComboBox(ui->titleGroupBox_2);
    m_lanComboBox->setObjectName(QStringLiteral("lan_comboBox"));
    m_lanComboBox->setGeometry(50, 80, 370, 50);
    initLanguageType();
    ui->nameLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9a-zA-Z-]{0,20}")), this));
}

SystemSetWidget::~SystemSetWidget()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
    delete ui;
}

void SystemSetWidget::setTranslator(QTranslator *translator) { m_translator = translator; }

QString SystemSetWidget::translationFile(int language) { return languageSettings(language).translationFile; }

void SystemSetWidget::initLanguageType()
{
    m_lanComboBox->clear();
    for (int language = LANGUAGE_TRADITIONAL_CHINESE; language <= LANGUAGE_JAPANESE; ++language)
        m_lanComboBox->addItem(Common::getLanguageTypeStr(LanguageType(language)), language);
}

void SystemSetWidget::initWidget()
{
    // Texts are set again on every showing, so that a language chosen on the last visit appears on this one.
    ui->titleGroupBox->setTitle(tr("聲音設定"));
    ui->on_radioButton->setText(tr("提示音"));
    ui->off_radioButton->setText(tr("靜音"));
    ui->titleGroupBox_2->setTitle(tr("語言設定"));
    ui->titleGroupBox_3->setTitle(tr("熒幕亮度調節"));
    ui->titleGroupBox_4->setTitle(tr("儀器名稱"));
    ui->label->clear();

    SystemConfig *config = SystemConfig::GetInstance();
    m_name = config->get_instrument_name();
    ui->nameLineEdit->setText(m_name);

    m_sound = config->getSoundOnOff();
    m_language = config->getSystemLanguage();
    if (m_sound != 0)
        ui->on_radioButton->setChecked(true);
    else
        ui->off_radioButton->setChecked(true);
    m_lanComboBox->setCurrentIndex(m_lanComboBox->findData(m_language));

    // A level other than the bar's position runs the brightness handler, which applies and stores it again: the
    // program's own write, which nobody is told about.
    const int level = config->getBacklight();
    m_showingStored = true;
    ui->ScreenBar->setValue(level);
    m_showingStored = false;
    ui->label->setText(QString::number(level));
}

void SystemSetWidget::updateWidget(QVariant) {}

QString SystemSetWidget::getNameStr() { return tr("系統"); }

void SystemSetWidget::on_ScreenBar_valueChanged(int level)
{
    ui->label->setText(QString::number(level));
    writeBacklightLevel(level);
    SystemConfig *config = SystemConfig::GetInstance();
    config->setBacklight(level);
    if (m_showingStored || ServiceForm::settingSavedFrom(ui->ScreenBar))
        return;
    // A level the file refused would be lost at the next start: the stored one is shown and applied again. The bar's
    // press ends with the refusal, so no repeat of it moves the bar on.
    const int stored = config->getBacklight();
    const QSignalBlocker quiet(ui->ScreenBar);
    ui->ScreenBar->setValue(stored);
    ui->label->setText(QString::number(ui->ScreenBar->value()));
    writeBacklightLevel(ui->ScreenBar->value());
}

void SystemSetWidget::quit()
{
    const int sound = ui->off_radioButton->isChecked() ? 0 : 1;
    const int language = m_lanComboBox->currentData(Qt::UserRole).toInt();
    const QString name = ui->nameLineEdit->text();

    if (sound != m_sound || language != m_language || name != m_name) {
        auto *box = new MessageDialog(tr("系統設定已修改，是否保存？"), MsgStyle_Question, true, QString(), nullptr);
        if (box->exec() == 1)
            applyChanges(sound, language, name);
    }

    m_pInstance = nullptr;
    close();
    deleteLater();
}

void SystemSetWidget::applyChanges(int sound, int language, const QString &name)
{
    // Each change is taken up only once the file holds it; one notice covers whatever did not reach it.
    SystemConfig *config = SystemConfig::GetInstance();
    bool saved = true;
    if (sound != m_sound) {
        config->setSoundOnOff(sound);
        if (SystemConfig::lastWriteSaved()) {
            const QString on = ui->on_radioButton->text();
            const QString off = ui->off_radioButton->text();
            LogOpt::GetInstance()->addLog(LogOpt::Log_SoundChanged,
                                          m_sound ? QStringList{on, off} : QStringList{off, on});
        } else {
            saved = false;
        }
    }
    if (name != m_name) {
        config->set_instrument_name(name);
        saved = SystemConfig::lastWriteSaved() && saved;
    }
    if (language != m_language) {
        // Stored first: the language-change event that the new translator causes makes the main window read the
        // stored language for its font family and the input panel's input type. A language the file refused is
        // not switched to, since the next start would come up in the stored one.
        config->setSystemLanguage(language);
        if (SystemConfig::lastWriteSaved()) {
            reloadTranslator(language);
            LogOpt::GetInstance()->addLog(LogOpt::Log_LanguageChanged,
                                          {Common::getLanguageTypeStr(LanguageType(m_language)),
                                           Common::getLanguageTypeStr(LanguageType(language))});
        } else {
            saved = false;
        }
    }
    ServiceForm::settingSaved(saved);
}

void SystemSetWidget::reloadTranslator(int language)
{
    if (!m_translator) {
        qCDebug(lcSettings) << "SystemSetWidget" << __LINE__ << "no application translator to reload";
        return;
    }
    QCoreApplication::removeTranslator(m_translator);
    // A missing file leaves the translator empty, and with it the source texts.
    (void)m_translator->load(translationFile(language));
    QCoreApplication::installTranslator(m_translator);
}
