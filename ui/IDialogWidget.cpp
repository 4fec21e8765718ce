/*
 * Gives dialogs their common window setup and defaults: serial events are ignored and the back
 * button asks for a plain close.
 */
#include "IDialogWidget.h"

#include "UiResources.h"

#include <QMetaEnum>

IDialogWidget::IDialogWidget(QWidget *parent)
    : QWidget(parent), m_isPrintIdle(false), m_isUsbPrinterExist(false), m_isUdiskExist(false)
{
    initUiResources();
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
}

QString IDialogWidget::dialogTypeName(int type)
{
    // valueToKey() gives null for an unknown number, which fromLatin1() turns into an empty text.
    return QString::fromLatin1(QMetaEnum::fromType<DialogType>().valueToKey(type));
}

void IDialogWidget::serialEventHandle(int, QVariant) {}

int IDialogWidget::getBackType() { return DLG_EVENT_CLOSE; }
