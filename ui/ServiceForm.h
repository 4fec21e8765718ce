#pragma once

#include <QLatin1String>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// The small pieces that forms built in code share (the service tools and several settings screens): a widget
// with its object name and place, and the default notice box.
namespace ServiceForm {

// A widget of the form, with the object name its slots are bound by.
template <class W>
W *add(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    return w;
}

QLabel *addLabel(QWidget *parent, const char *name, const QRect &geometry, bool centred = false);
QToolButton *addButton(QWidget *parent, const char *name, const QRect &geometry);
// The modal notice with the darkening shield and the default title.
void notice(const QString &text);

} // namespace ServiceForm
