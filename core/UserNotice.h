#pragma once

#include <QString>
#include <functional>

// Lets code below the screens (data store, core services) show the user a notice without knowing the widgets.
// The shell installs the message box at start-up; until then, and in tests that install nothing, a notice
// only goes to the debug log.
class UserNotice
{
public:
    using Handler = std::function<void(const QString &text)>;
    static void setHandler(Handler handler);
    static void show(const QString &text);
};
