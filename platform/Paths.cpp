/*
 * Maps absolute system paths onto two configurable roots. Each root is read from its environment
 * variable at first use, cleaned and kept under g_lock; a setter replaces it, or empties it so
 * that the next question reads the environment again. resolve() picks the root and join() puts one
 * slash between root and rest.
 */
#include "Paths.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_lock;
QString g_appDir;
QString g_sysRoot;

QString clean(const QString &dir)
{
    QString d = QDir::cleanPath(dir);
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    return d;
}

QString fromEnvOr(const char *name, const char *fallback)
{
    const QString v = qEnvironmentVariable(name);
    return clean(v.isEmpty() ? QString::fromLatin1(fallback) : v);
}

QString join(const QString &root, const QString &rest)
{
    QString r = rest;
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    if (r.isEmpty())
        return root;
    // The root "/" already ends in a slash: with "/sys/class" it gives "/sys/class", while
    // "/tmp/r" gives "/tmp/r/sys/class".
    if (root == QLatin1String("/"))
        return QLatin1Char('/') + r;
    return root + QLatin1Char('/') + r;
}
} // namespace

QString Paths::appDir()
{
    QMutexLocker l(&g_lock);
    if (g_appDir.isEmpty())
        g_appDir = fromEnvOr("VETPCR_APP_DIR", "/app");
    return g_appDir;
}

QString Paths::sysRoot()
{
    QMutexLocker l(&g_lock);
    if (g_sysRoot.isEmpty())
        g_sysRoot = fromEnvOr("VETPCR_SYS_ROOT", "/");
    return g_sysRoot;
}

QString Paths::app(const QString &relative)
{
    return join(appDir(), relative);
}

QString Paths::sys(const QString &absolute)
{
    return join(sysRoot(), absolute);
}

QString Paths::resolve(const QString &systemPath)
{
    if (systemPath == QLatin1String("/app"))
        return appDir();
    // The trailing slash keeps "/application" out of the app dir. mid(5) drops "/app/", so
    // "/app/config/a.ini" goes on as "config/a.ini".
    if (systemPath.startsWith(QLatin1String("/app/")))
        return app(systemPath.mid(5));
    if (systemPath.startsWith(QLatin1Char('/')))
        return sys(systemPath);
    return systemPath;
}

void Paths::setAppDir(const QString &dir)
{
    QMutexLocker l(&g_lock);
    g_appDir = dir.isEmpty() ? QString() : clean(dir);
}

void Paths::setSysRoot(const QString &dir)
{
    QMutexLocker l(&g_lock);
    g_sysRoot = dir.isEmpty() ? QString() : clean(dir);
}
