#pragma once

#include <QString>
#include <Qt>

class QWidget;

// The helpers every screen and dialog shares that need a widget: where a form stands and how a text fits it.
class WidgetCommon
{
public:
    // The text elided to the widget's width less one "I", in the widget's font.
    static QString getElidText(const QString &text, QWidget *widget, Qt::TextElideMode mode, int flags);
    // Moves the widget so that it stands in the middle of the desktop; nothing for a null widget.
    static void moveFormToCenter(QWidget *widget);
};
