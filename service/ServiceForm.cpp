/*
 * Builds labels and buttons for hand-made forms and shows a blocking notice; the parent widget
 * owns what is built.
 */
#include "ServiceForm.h"

#include "ui/MessageDialog.h"

#include <QLabel>
#include <QToolButton>

namespace ServiceForm {

QLabel *addLabel(QWidget *parent, const char *name, const QRect &geometry, bool centred)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    // Otherwise the label keeps Qt's default: left, vertically centred.
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

QToolButton *addButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

void notice(const QString &text)
{
    auto *box = new MessageDialog(text, MsgStyle_Notice, true, QString(), nullptr);
    // Returns only when the notice is closed.
    box->exec();
}

} // namespace ServiceForm
