/*
 * Gives screens their common window setup and harmless defaults: events are ignored, leaving is
 * allowed and quitting only hides.
 */
#include "IFunWidget.h"

#include "UiResources.h"

#include "core/SystemConfig.h"

#include <QMetaEnum>

bool IFunWidget::m_ishaveNewver = false;

IFunWidget::IFunWidget(QWidget *parent)
    : QWidget(parent), m_isUdiskExist(false), m_isPrintIdle(false),
      m_isn(SystemConfig::GetInstance()->getISN())
{
    initUiResources();
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
}

QString IFunWidget::widgetTypeName(int type)
{
    return QString::fromLatin1(QMetaEnum::fromType<WidgetType>().valueToKey(type));
}

void IFunWidget::updateWidget(QVariant) {}

bool IFunWidget::isQuit(bool) { return true; }

// Hides rather than closes, because WA_DeleteOnClose would make a close delete the object that is
// to be kept for the next visit.
void IFunWidget::quit() { hide(); }

void IFunWidget::serialEventHandle(int, QVariant) {}

void IFunWidget::isDoneTask(bool) {}

void IFunWidget::httpRequestEvent(int, QVariant) {}
