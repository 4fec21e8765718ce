#include "ServiceForm.h"

#include "core/SystemConfig.h"
#include "ui/MessageDialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace ServiceForm {

QLabel *addLabel(QWidget *parent, const char *name, const QRect &geometry, bool centred)
{
    auto *label = add<QLabel>(parent, name, geometry);
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

QToolButton *addButton(QWidget *parent, const char *name, const QRect &geometry)
{
    return add<QToolButton>(parent, name, geometry);
}

void notice(const QString &text)
{
    auto *box = new MessageDialog(text, MsgStyle_Notice, true, QString(), nullptr);
    box->exec();
}

bool settingSaved() { return settingSaved(SystemConfig::lastWriteSaved()); }

bool settingSaved(bool saved)
{
    if (!saved)
        notice(QCoreApplication::translate("ServiceForm", "保存失敗！"));
    return saved;
}

bool settingSavedFrom(QWidget *control)
{
    const bool saved = SystemConfig::lastWriteSaved();
    if (!saved)
        endPress(control);
    return settingSaved(saved);
}

void endPress(QWidget *control)
{
    if (!control)
        return;
    // A button let up first takes the release below as the end of a press that left it: no click.
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setDown(false);
    // The release the control's own press handling expects; the point lies outside every control.
    const QPointF outside(-1, -1);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, control->mapToGlobal(outside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &release);
}

} // namespace ServiceForm
