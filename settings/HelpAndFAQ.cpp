/*
 * Shows the help page for the stored language; the form holds the pages side by side, and
 * initWidget switches their visibility.
 */
#include "HelpAndFAQ.h"

#include "ui_HelpAndFAQ.h"

#include "core/Common.h"
#include "core/SystemConfig.h"

HelpAndFAQ *HelpAndFAQ::m_pInstance = nullptr;

HelpAndFAQ *HelpAndFAQ::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new HelpAndFAQ;
    return m_pInstance;
}

HelpAndFAQ::HelpAndFAQ() : IFunWidget(nullptr), ui(new Ui_HelpAndFAQ)
{
    ui->setupUi(this);
}

HelpAndFAQ::~HelpAndFAQ()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
    delete ui;
}

void HelpAndFAQ::initWidget()
{
    // The pages pass through translation, so a translation file may carry pages of its own.
    ui->retranslateUi(this);

    const int language = SystemConfig::GetInstance()->getSystemLanguage();
    ui->helpText_en->setVisible(language == LANGUAGE_ENGLISH);
    ui->helpText_sp->setVisible(language == LANGUAGE_SPANISH);
    // The complement of the two tests above, so exactly one page shows even for an unknown
    // language value.
    ui->helpText_ch->setVisible(language != LANGUAGE_ENGLISH && language != LANGUAGE_SPANISH);
}

void HelpAndFAQ::quit()
{
    // Cleared first, so GetInstance cannot return a screen awaiting deletion.
    m_pInstance = nullptr;
    close();
    deleteLater();
}

QString HelpAndFAQ::getNameStr() { return tr("FAQ"); }
