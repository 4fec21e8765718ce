#pragma once

#include <QString>

// Every absolute path of the system goes through here. On the board the application directory is "/app" and
// the system root is "/"; on a host (and in tests) they come from VETPCR_APP_DIR and VETPCR_SYS_ROOT.
class Paths
{
public:
    static QString appDir();   // "/app" on the board
    static QString sysRoot();  // "/" on the board

    // "config/SystemConfig.ini" -> "<app dir>/config/SystemConfig.ini"
    static QString app(const QString &relative);
    // "/sys/class/gpio" -> "<sys root>/sys/class/gpio"
    static QString sys(const QString &absolute);
    // An absolute path as the system names it: "/app/..." goes under the app dir, anything else under the
    // system root.
    static QString resolve(const QString &systemPath);

    // Tests and the host launcher point the seam at their own folders; an empty value falls back to the
    // environment, then to the board's folders.
    static void setAppDir(const QString &dir);
    static void setSysRoot(const QString &dir);
};
