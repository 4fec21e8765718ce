#include "PromptDialog.h"

#include "ModalAnswerer.h"
#include "ShieldWidget.h"
#include "UiResources.h"
#include "ui_PromptDialog.h"

#include "ui/WidgetCommon.h"
#include "core/SystemConfig.h"

PromptDialog::PromptDialog(QString msg, bool shield, QString prompt, QWidget *parent)
    : QDialog(parent), ui(new Ui_PromptDialog), m_shield(new ShieldWidget(nullptr))
{
    initUiResources();   // the title picture
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);

    // Traditional Chinese text is set larger than the longer texts of the other languages.
    if (SystemConfig::GetInstance()->getSystemLanguage() == 0)
        ui->msgLabel->setStyleSheet(QStringLiteral("QLabel {font: normal 30px;}"));
    else
        ui->msgLabel->setStyleSheet(QStringLiteral("QLabel {font: normal 20px;}"));
    ui->msgLabel->setText(msg);
    if (!prompt.isEmpty())
        ui->promptLabel->setText(prompt);

    connect(ui->cancelBtn, &QToolButton::clicked, this, &PromptDialog::onClickButton);
    connect(ui->yesBtn, &QToolButton::clicked, this, &PromptDialog::onClickButton);

    // Hidden explicitly when not wanted: a child of a window not yet shown would otherwise appear with it.
    if (shield)
        m_shield->show();
    else
        m_shield->hide();
    WidgetCommon::moveFormToCenter(this);
}

PromptDialog::~PromptDialog()
{
    if (m_shield)
        m_shield->close();
    delete ui;
}

void PromptDialog::setInfoLabelAlignment(QFlags<Qt::AlignmentFlag> alignment)
{
    ui->msgLabel->setAlignment(alignment);
}

int PromptDialog::exec()
{
    if (ModalAnswerer::takesOver())
        return ModalAnswerer::answer(this, ui->msgLabel->text());
    return QDialog::exec();
}

void PromptDialog::onClickButton()
{
    if (sender() == ui->yesBtn)
        done(1);
    close();
}
