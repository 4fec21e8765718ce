#include "ShieldWidget.h"

#include <QPalette>

ShieldWidget::ShieldWidget(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Going with its box must never count as the application's last window closing.
    setAttribute(Qt::WA_QuitOnClose, false);

    setObjectName(QStringLiteral("ShieldWidget"));
    resize(1024, 600);
    setWindowTitle(QStringLiteral("Form"));

    setWindowOpacity(0.5);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(0, 0, 0, 255)));
    setPalette(pal);
}
