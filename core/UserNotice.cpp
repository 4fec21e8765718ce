/*
 * Routes notices through one process-wide handler that a mutex guards.
 */
#include "UserNotice.h"

#include "core/Logging.h"

#include <QDebug>
#include <QMutex>

namespace {
QMutex g_lock;
UserNotice::Handler g_handler;
} // namespace

void UserNotice::setHandler(Handler handler)
{
    QMutexLocker l(&g_lock);
    g_handler = std::move(handler);
}

void UserNotice::show(const QString &text)
{
    // Copied so the call runs unlocked; a handler that calls show() or setHandler() would
    // otherwise deadlock.
    Handler h;
    {
        QMutexLocker l(&g_lock);
        h = g_handler;
    }
    if (h)
        h(text);
    else
        qCDebug(lcCore).noquote() << "notice:" << text;
}
