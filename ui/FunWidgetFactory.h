#pragma once

#include "IFunWidget.h"

#include <QHash>
#include <functional>

// Turns a screen number into the screen's single object. The factory itself knows no screen class: each screen is
// entered in a process-wide table (number, getter of the single object, what happens when it is left) by an
// explicit registration call at start-up, so a screen class can replace an earlier entry for its number without
// any change here.
class FunWidgetFactory
{
public:
    // What leaving the screen does to its object: kept hidden for the next visit, or destroyed by its own quit().
    enum class Lifetime { Hidden, Destroyed };
    // Returns the screen's single object, making it on first use.
    using Creator = std::function<IFunWidget *()>;

    FunWidgetFactory();

    // The screen object for the number; null (and a debug line) for a number without an entry.
    IFunWidget *getFunWidget(IFunWidget::WidgetType type);

    // Enters or replaces the entry of a screen number. Numbers that are not screen numbers are refused.
    static bool registerWidget(IFunWidget::WidgetType type, Creator creator, Lifetime lifetime);
    // The usual entry: the class's own GetInstance().
    template <class Screen>
    static bool registerWidget(IFunWidget::WidgetType type, Lifetime lifetime)
    {
        return registerWidget(
            type, [] { return static_cast<IFunWidget *>(Screen::GetInstance()); }, lifetime);
    }

    static bool isRegistered(int type);
    // The registered lifetime; Hidden for a number without an entry.
    static Lifetime lifetime(int type);

private:
    friend class TestAccess;
    struct Entry
    {
        Creator creator;
        Lifetime lifetime;
    };
    // Function-local so that registering never depends on the order in which static objects are made.
    static QHash<int, Entry> &table();
};
