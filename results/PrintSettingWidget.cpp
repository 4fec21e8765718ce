/*
 * Shows the stored print settings for editing and writes back what changed when the user leaves.
 * initWidget fills the lists and remembers the loaded values; quit compares the form with those,
 * asks once, then saves and logs each changed setting on its own. GetInstance shares one screen
 * until quit clears the pointer and schedules the object's deletion.
 */
#include "PrintSettingWidget.h"

#include "ui_PrintSettingWidget.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "datastore/LogOpt.h"
#include "ui/MessageDialog.h"
#include "ui/ServiceForm.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Maps a stored value to the index the combo box shows for it: with three entries, 2 stays 2,
// while 7 and -1 both give -1.
int listIndex(const QComboBox *list, int value) { return value >= 0 && value < list->count() ? value : -1; }

} // namespace

PrintSettingWidget *PrintSettingWidget::m_pInstance = nullptr;

PrintSettingWidget *PrintSettingWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new PrintSettingWidget;
    return m_pInstance;
}

PrintSettingWidget::PrintSettingWidget() : IFunWidget(nullptr), ui(new Ui_PrintSettingWidget)
{
    ui->setupUi(this);
    // Any script's letters and digits: without the Unicode option "\w" is ASCII only and refuses every Chinese
    // title, the default one included.
    const QRegularExpression pattern(QStringLiteral("^[\\w]+[\\w ]*$"),
                                     QRegularExpression::UseUnicodePropertiesOption);
    ui->ch_titleLineEdit->setValidator(new QRegularExpressionValidator(pattern, ui->ch_titleLineEdit));
}

PrintSettingWidget::~PrintSettingWidget()
{
    // After quit a new screen may exist before deleteLater takes effect; the check keeps the old
    // one's destructor from clearing the new one's pointer.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    delete ui;
}

void PrintSettingWidget::initPrintDevice()
{
    ui->deviceComboBox->clear();
    // The position in this list is what quit stores as the device and casts back to PrintType, so
    // the order must match the enum's values.
    for (int device : {PRINT_TYPE_RECORDER, PRINT_TYPE_PRINTER, PRINT_TYPE_PCL})
        ui->deviceComboBox->addItem(Common::getPrintTypeStr(PrintType(device)));
}

void PrintSettingWidget::initPrintMode()
{
    ui->modeComboBox->clear();
    for (int mode : {PRINT_WAY_PRIMARY, PRINT_WAY_SECONDARY})
        ui->modeComboBox->addItem(Common::getPrintModeStr(PrintWay(mode)));
}

void PrintSettingWidget::initWidget()
{
    ui->groupBox->setTitle(QString());
    ui->printTitleLabel->setText(tr("報告標題:"));
    ui->deviceLabel->setText(tr("列印設備:"));
    ui->modeLabel->setText(tr("列印方式:"));
    initPrintDevice();
    initPrintMode();

    SystemConfig *config = SystemConfig::GetInstance();
    m_title = config->getPrintTitle();
    ui->ch_titleLineEdit->setText(m_title);
    // setText leaves the cursor at the end; moving it back shows a long title from its beginning.
    ui->ch_titleLineEdit->setCursorPosition(0);
    m_device = config->getPrintDevice();
    m_mode = config->getPrintMode();
    // The lists must be filled by now, as an index can be selected only once its entry exists.
    ui->deviceComboBox->setCurrentIndex(m_device);
    ui->modeComboBox->setCurrentIndex(m_mode);
}

void PrintSettingWidget::updateWidget(QVariant) {}

QString PrintSettingWidget::getNameStr() { return tr("列印"); }

// setupUi connects this slot by its name, which therefore has to follow the line edit's object
// name.
void PrintSettingWidget::on_ch_titleLineEdit_textEdited(const QString &text)
{
    // One backspace undoes the character just typed, wherever the cursor is.
    if (text.size() > TitleMaxLength)
        ui->ch_titleLineEdit->backspace();
}

void PrintSettingWidget::quit()
{
    const QString title = ui->ch_titleLineEdit->text();
    const int device = ui->deviceComboBox->currentIndex();
    const int mode = ui->modeComboBox->currentIndex();
    const bool titleChanged = title != m_title;
    // A stored value the list does not hold shows as no selection; leaving that untouched is no change.
    const bool deviceChanged = device != listIndex(ui->deviceComboBox, m_device);
    const bool modeChanged = mode != listIndex(ui->modeComboBox, m_mode);

    if (titleChanged || deviceChanged || modeChanged) {
        auto *box = new MessageDialog(tr("列印設置已修改，是否保存？"), MsgStyle_Question, true, QString(), nullptr);
        // Any other answer drops the edits; the screen closes in either case.
        if (box->exec() == 1) {
            // Only a change the file took is logged; one notice covers whatever it did not take.
            SystemConfig *config = SystemConfig::GetInstance();
            LogOpt *log = LogOpt::GetInstance();
            bool saved = true;
            if (titleChanged) {
                config->setPrintTitle(title);
                // Asked straight after its own setter, because a later write would replace the
                // answer. m_title still holds the old title for the log entry.
                if (SystemConfig::lastWriteSaved())
                    log->addLog(LogOpt::Log_PrintTitleChanged, {m_title, title});
                else
                    saved = false;
            }
            if (deviceChanged) {
                config->setPrintDevice(device);
                if (SystemConfig::lastWriteSaved())
                    log->addLog(LogOpt::Log_PrintDeviceChanged, {Common::getPrintTypeStr(PrintType(m_device)),
                                                                 Common::getPrintTypeStr(PrintType(device))});
                else
                    saved = false;
            }
            if (modeChanged) {
                config->setPrintMode(mode);
                if (SystemConfig::lastWriteSaved())
                    log->addLog(LogOpt::Log_PrintModeChanged, {Common::getPrintModeStr(PrintWay(m_mode)),
                                                               Common::getPrintModeStr(PrintWay(mode))});
                else
                    saved = false;
            }
            ServiceForm::settingSaved(saved);
        }
    }

    // Cleared first, so that the next GetInstance makes a fresh screen while this one waits for
    // the event loop to delete it.
    m_pInstance = nullptr;
    close();
    deleteLater();
}
