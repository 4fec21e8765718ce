#include "WidgetCommon.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWidget>

QString WidgetCommon::getElidText(const QString &text, QWidget *widget, Qt::TextElideMode mode, int flags)
{
    const QFontMetrics metrics(widget->font());
    const int width = widget->width() - metrics.horizontalAdvance(QLatin1Char('I'));
    return metrics.elidedText(text, mode, width, flags);
}

QString WidgetCommon::fitToButton(const QString &text, QAbstractButton *button)
{
    // The style sheet sets the font, border and padding when the button is polished.
    button->ensurePolished();
    QStyleOption option;
    option.initFrom(button);
    const QStyle::ContentsType type = qobject_cast<QToolButton *>(button) ? QStyle::CT_ToolButton : QStyle::CT_PushButton;
    const int room = button->width() - button->style()->sizeFromContents(type, &option, QSize(0, 0), button).width();
    const QFontMetrics metrics(button->font());
    const QString dots = QStringLiteral("...");
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.size() <= 1 || metrics.horizontalAdvance(line) <= room)
            continue;
        qsizetype n = line.size() - 1;
        // Never half of a character that takes two code units.
        while (n > 1 && (line.at(n - 1).isHighSurrogate() || metrics.horizontalAdvance(line.left(n) + dots) > room))
            --n;
        if (line.at(n - 1).isHighSurrogate())
            ++n;
        line = line.left(n) + dots;
    }
    return lines.join(QLatin1Char('\n'));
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
