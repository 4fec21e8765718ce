/*
 * Takes a typed code and, when SystemConfig accepts it, emits the request to open the target
 * screen. initWidget() resets the target and updateWidget() sets it, so the target has to arrive
 * after initWidget() and before the button is pressed. A refused entry leaves the gate open with
 * an emptied field.
 */
#include "PasswordWidget.h"

#include "TypedLengthLimit.h"

#include "core/SystemConfig.h"
#include "ui/MessageDialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

PasswordWidget *PasswordWidget::m_pInstance = nullptr;

namespace {
const int MaxCodeLength = 20;
}

PasswordWidget *PasswordWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new PasswordWidget;
    return m_pInstance;
}

PasswordWidget::PasswordWidget() : IFunWidget(nullptr)
{
    setObjectName(QStringLiteral("PasswordWidget"));
    resize(1024, 480);
    setFocusPolicy(Qt::ClickFocus);

    titleGroupBox = new QGroupBox(this);
    titleGroupBox->setObjectName(QStringLiteral("titleGroupBox"));
    titleGroupBox->setGeometry(340, 130, 431, 200);
    titleGroupBox->setAlignment(Qt::AlignLeft);

    nu_lineEdit = new QLineEdit(titleGroupBox);
    nu_lineEdit->setObjectName(QStringLiteral("nu_lineEdit"));
    nu_lineEdit->setGeometry(48, 70, 240, 60);
    nu_lineEdit->setEchoMode(QLineEdit::Password);
    nu_lineEdit->setStyleSheet(QString());

    okBtn = new QToolButton(titleGroupBox);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    okBtn->setGeometry(290, 70, 121, 60);

    // Binds both slots by object name, so "okBtn" and "nu_lineEdit" must match the slot names.
    QMetaObject::connectSlotsByName(this);
}

PasswordWidget::~PasswordWidget()
{
    // A newer gate may already be registered when the deferred deletion runs; it must stay so.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void PasswordWidget::initWidget()
{
    titleGroupBox->setTitle(tr("密碼輸入"));
    okBtn->setText(tr("確認"));
    nu_lineEdit->clear();
    m_target = 0;
}

void PasswordWidget::updateWidget(QVariant value) { m_target = value.toInt(); }

void PasswordWidget::quit()
{
    // Forgotten at once, so that a request before the deferred deletion already makes a new gate.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    close();
    deleteLater();
}

QString PasswordWidget::getNameStr() { return tr("維護"); }

void PasswordWidget::on_okBtn_clicked()
{
    const QString text = nu_lineEdit->text();
    if (text.isEmpty()) {
        refuse(tr("密碼不能爲空！"));
        return;
    }
    SystemConfig *config = SystemConfig::GetInstance();
    // The target picks the code to check, so a right dealer code does not by itself open the
    // maintenance menu.
    const bool right = m_target == WGT_AGENTMANAGE ? config->isDealerCode(text) : config->isMaintenanceCode(text);
    if (right) {
        emit switchFunctionWidget(m_target, QVariant(-1));
        return;
    }
    refuse(tr("密碼錯誤！"));
}

void PasswordWidget::on_nu_lineEdit_textEdited(QString text)
{
    trimTypedOvershoot(nu_lineEdit, text, MaxCodeLength, m_trimming);
}

void PasswordWidget::refuse(const QString &message)
{
    auto *box = new MessageDialog(message, MsgStyle_Notice, true, QString(), nullptr);
    // Blocks until the notice is closed; the masked entry stays in the field until then.
    box->exec();
    nu_lineEdit->clear();
}
