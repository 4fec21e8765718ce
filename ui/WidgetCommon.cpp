#include "WidgetCommon.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWidget>

namespace {

// One line in a room of pixels: whole when it fits, else as many of its first and last characters as fit around
// "...", the start taking the odd one; never less than its first and last characters, and never half of a
// character. A line whose cut would be no narrower stays whole.
QString cutInMiddle(const QString &line, int room, const QFontMetrics &metrics)
{
    const int whole = metrics.horizontalAdvance(line);
    if (whole <= room)
        return line;
    qsizetype kept = line.toUcs4().size() - 1;
    while (kept > 2 && metrics.horizontalAdvance(WidgetCommon::keepEnds(line, kept)) > room)
        --kept;
    if (kept < 2)
        return line;
    const QString shortened = WidgetCommon::keepEnds(line, kept);
    // A cut no narrower than the whole would only hide characters.
    return metrics.horizontalAdvance(shortened) < whole ? shortened : line;
}

} // namespace

QString WidgetCommon::keepEnds(const QString &line, qsizetype kept)
{
    // Where a character starts, and the end: a cut never falls between the two halves of a character.
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < line.size(); ++i)
        if (i == 0 || !line.at(i).isLowSurrogate() || !line.at(i - 1).isHighSurrogate())
            starts << i;
    starts << line.size();
    const qsizetype characters = starts.size() - 1;
    if (characters <= kept)
        return line;
    const qsizetype head = (kept + 1) / 2;
    return line.left(starts[head]) + QStringLiteral("...") + line.mid(starts[characters - (kept - head)]);
}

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
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = cutInMiddle(line, room, metrics);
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
