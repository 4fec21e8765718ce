#include "ServiceForm.h"

#include "core/SystemConfig.h"
#include "ui/MessageDialog.h"

#include <QCoreApplication>

#include <QLabel>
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

} // namespace ServiceForm
