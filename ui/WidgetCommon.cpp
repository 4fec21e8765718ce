#include "WidgetCommon.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QString WidgetCommon::getElidText(const QString &text, QWidget *widget, Qt::TextElideMode mode, int flags)
{
    const QFontMetrics metrics(widget->font());
    const int width = widget->width() - metrics.horizontalAdvance(QLatin1Char('I'));
    return metrics.elidedText(text, mode, width, flags);
}

void WidgetCommon::moveFormToCenter(QWidget *widget)
{
    if (!widget)
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize desktop = screen->virtualSize();
    widget->move(desktop.width() / 2 - widget->width() / 2, desktop.height() / 2 - widget->height() / 2);
}
