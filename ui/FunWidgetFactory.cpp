/*
 * Maps screen numbers to a getter and a lifetime in one table shared by all factory objects.
 * getFunWidget() runs the getter on each request and caches nothing, so reusing a screen object is
 * up to the getter.
 */
#include "FunWidgetFactory.h"

#include "ui/Logging.h"

#include <QDebug>
#include <QHash>

QHash<int, FunWidgetFactory::Entry> &FunWidgetFactory::table()
{
    static QHash<int, Entry> entries;
    return entries;
}

FunWidgetFactory::FunWidgetFactory() = default;

IFunWidget *FunWidgetFactory::getFunWidget(IFunWidget::WidgetType type)
{
    const auto it = table().constFind(type);
    if (it == table().constEnd() || !it->creator) {
        qCDebug(lcUi) << "IFunWidget* FunWidgetFactory::getFunWidget(IFunWidget::WidgetType)" << "default...";
        return nullptr;
    }
    qCDebug(lcUi).noquote() << IFunWidget::widgetTypeName(type);
    return it->creator();
}

bool FunWidgetFactory::registerWidget(IFunWidget::WidgetType type, Creator creator, Lifetime lifetime)
{
    // Number 4 lies inside the range but names no screen, so its name is empty and it is refused.
    if (IFunWidget::widgetTypeName(type).isEmpty() || !creator) {
        qCWarning(lcUi) << "FunWidgetFactory: no screen number" << int(type);
        return false;
    }
    table().insert(type, Entry{std::move(creator), lifetime});
    return true;
}

bool FunWidgetFactory::isRegistered(int type) { return table().contains(type); }

FunWidgetFactory::Lifetime FunWidgetFactory::lifetime(int type)
{
    const auto it = table().constFind(type);
    // Looks up without operator[], which would add an entry and make isRegistered() true for an
    // unknown number.
    return it == table().constEnd() ? Lifetime::Hidden : it->lifetime;
}

