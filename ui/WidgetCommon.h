#pragma once

#include <QString>
#include <Qt>

class QAbstractButton;
class QWidget;

// The helpers every screen and dialog shares that need a widget: where a form stands and how a text fits it.
class WidgetCommon
{
public:
    // The text elided to the widget's width less one "I", in the widget's font.
    static QString getElidText(const QString &text, QWidget *widget, Qt::TextElideMode mode, int flags);
    // The line cut to `kept` of its characters, its first and last ones around "..." (the start taking the odd one),
    // never half of a character; the line itself when it has no more characters than that.
    static QString keepEnds(const QString &line, qsizetype kept);
    // The text as a button can show it, line by line: each line whole when it fits the room the button's style
    // leaves for text, else as many of its first and last characters as fit around "..." (the start taking the
    // odd one; at least the first and the last, never half of a character), so that two ids or names that differ
    // only at their end still read apart.
    static QString fitToButton(const QString &text, QAbstractButton *button);
    // Moves the widget so that it stands in the middle of the desktop; nothing for a null widget.
    static void moveFormToCenter(QWidget *widget);
};
