#pragma once

// The debug lines of every thread while one of these lives, kept besides whatever handler was installed before
// (which still gets every line): for screens that do their work on a worker thread, whose lines a capture of the
// GUI thread's lines does not see.

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

class EveryDebugLine
{
public:
    EveryDebugLine()
    {
        clear();
        previous() = qInstallMessageHandler(keep);
    }
    ~EveryDebugLine() { qInstallMessageHandler(previous()); }
    EveryDebugLine(const EveryDebugLine &) = delete;
    EveryDebugLine &operator=(const EveryDebugLine &) = delete;

    static QStringList all()
    {
        QMutexLocker l(&lock());
        return lines();
    }
    static void clear()
    {
        QMutexLocker l(&lock());
        lines().clear();
    }

private:
    static QMutex &lock()
    {
        static QMutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker l(&lock());
            lines() << message;
        }
        if (previous())
            previous()(type, context, message);
    }
};
