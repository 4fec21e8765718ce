#pragma once

#include <QWidget>

// The painted widgets' property setters store a new value and repaint, and ignore a value they already hold.
// Returns whether the value changed.
template <class T>
bool setIfChanged(QWidget *widget, T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    widget->update();
    return true;
}
