#pragma once

#include <QLatin1String>
#include <QRect>
#include <QWidget>

// The service screens build their forms in code; each widget gets the object name its slots are bound by.
template <class W>
W *makeFormWidget(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    return w;
}
