#include "ReportSetWidget.h"

#include "ui_ReportSetWidget.h"

ReportSetWidget *ReportSetWidget::m_pInstance = nullptr;

ReportSetWidget *ReportSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ReportSetWidget;
    return m_pInstance;
}

ReportSetWidget::ReportSetWidget() : IFunWidget(nullptr), ui(new Ui_ReportSetWidget)
{
    ui->setupUi(this);
}

ReportSetWidget::~ReportSetWidget()
{
    // Whoever deletes it (the window holding it at exit, or a test), the next request makes a new one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    delete ui;
}

void ReportSetWidget::initWidget() { ui->retranslateUi(this); }

void ReportSetWidget::updateWidget(QVariant) {}

QString ReportSetWidget::getNameStr() { return tr("报告设置"); }
