/*
 * Keeps one table from dialog number to creator, shared by all factory objects. registerDialog()
 * fills it and getDialogWidget() runs the stored creator anew on each request, so registration has
 * to come before the first request for a number.
 */
#include "DialogWidgetFactory.h"

#include "ui/Logging.h"

#include <QDebug>
#include <QHash>

QHash<int, DialogWidgetFactory::Creator> &DialogWidgetFactory::table()
{
    static QHash<int, Creator> entries;
    return entries;
}

DialogWidgetFactory::DialogWidgetFactory(QObject *parent) : QObject(parent) {}

IDialogWidget *DialogWidgetFactory::getDialogWidget(IDialogWidget::DialogType type)
{
    const auto it = table().constFind(type);
    // Calling an empty std::function would throw, so an empty creator counts as a missing entry.
    if (it == table().constEnd() || !*it) {
        qCDebug(lcUi) << "IDialogWidget* DialogWidgetFactory::getDialogWidget(IDialogWidget::DialogType)" << "default...";
        return nullptr;
    }
    // Dialog 5 leaves no name line in the log.
    if (type != IDialogWidget::DLG_SAMPLE_QCQA_QUERY)
        qCDebug(lcUi).noquote() << IDialogWidget::dialogTypeName(type);
    return (*it)();
}

bool DialogWidgetFactory::registerDialog(IDialogWidget::DialogType type, Creator creator)
{
    // A number cast into the enum without being one of its values, such as 8, has no name and is
    // refused here.
    if (IDialogWidget::dialogTypeName(type).isEmpty() || !creator) {
        qCWarning(lcUi) << "DialogWidgetFactory: no dialog number" << int(type);
        return false;
    }
    table().insert(type, std::move(creator));
    return true;
}

bool DialogWidgetFactory::isRegistered(int type) { return table().contains(type); }

