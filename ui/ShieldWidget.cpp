#include "ShieldWidget.h"

#include "ui/WidgetCommon.h"

#include <QEvent>
#include <QPainter>

QPointer<QWidget> ShieldWidget::s_host;

namespace {
// Half of whatever lies behind shows through.
const QColor Dimming(0, 0, 0, 128);
} // namespace

ShieldWidget::ShieldWidget(QWidget *parent) : QWidget(parent ? parent : s_host.data())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Going with its box must never count as the application's last window closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("ShieldWidget"));
    setWindowTitle(QStringLiteral("Form"));

    if (QWidget *host = parentWidget()) {
        setGeometry(host->rect());
        // Follows the host's size, and stays above the screens the host adopts while the shield is up.
        host->installEventFilter(this);
    } else {
        setWindowFlags(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(1024, 600);
        WidgetCommon::moveFormToCenter(this);
    }
}

void ShieldWidget::setHostWindow(QWidget *window) { s_host = window; }

void ShieldWidget::setScreenGeometry(const QRect &area)
{
    move(parentWidget() ? parentWidget()->mapFromGlobal(area.topLeft()) : area.topLeft());
    resize(area.size());
}

void ShieldWidget::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Dimming);
}

void ShieldWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (parentWidget())
        raise();
}

bool ShieldWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            resize(parentWidget()->size());
        else if (event->type() == QEvent::ChildAdded && isVisible())
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}
