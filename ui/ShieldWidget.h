#pragma once

#include <QWidget>

// A black, half-transparent top-level window over the whole screen: it dims whatever lies behind a message box and
// takes the touches that miss the box.
class ShieldWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ShieldWidget(QWidget *parent = nullptr);
};
