#include "ShutdownWidget.h"

#include "platform/Syncer.h"

#include <QLabel>

ShutdownWidget *ShutdownWidget::m_pInstance = nullptr;

ShutdownWidget *ShutdownWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ShutdownWidget;
    return m_pInstance;
}

ShutdownWidget::ShutdownWidget() : IFunWidget(nullptr), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("ShutdownWidget"));
    resize(1024, 600);
    setWindowTitle(QStringLiteral("Form"));

    m_label->setObjectName(QStringLiteral("ShutdownLabel"));
    m_label->setGeometry(0, 0, 1024, 600);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setText(tr("請關閉電源!"));
}

ShutdownWidget::~ShutdownWidget()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ShutdownWidget::initWidget()
{
    m_label->setText(tr("請關閉電源!"));
    // The user switches the power off at any moment from here on: nothing written so far may stay in a cache.
    Syncer::sync();
}

void ShutdownWidget::updateWidget(QVariant) {}

QString ShutdownWidget::getNameStr() { return tr("关机"); }
