#include "WorkerThreads.h"

#include "shell/Logging.h"

#include <QDebug>

WorkerThreads::~WorkerThreads() { stopAll(); }

void WorkerThreads::start(QThread *thread)
{
    m_threads.append({thread, thread->parent() == nullptr});
    thread->start(QThread::InheritPriority);
}

void WorkerThreads::stopAll()
{
    while (!m_threads.isEmpty()) {
        const Entry entry = m_threads.takeLast();
        QThread *thread = entry.thread;
        if (!thread)
            continue;
        thread->quit();
        // Joined without a time limit: a worker that is busy finishes its current task first (at most one
        // server request or time query), and a thread object must never be destroyed while it runs.
        thread->wait();
        qCDebug(lcShell) << "worker thread stopped:" << thread->objectName();
        if (entry.owned)
            delete thread;
    }
}

QList<QThread *> WorkerThreads::threads() const
{
    QList<QThread *> list;
    for (const Entry &entry : m_threads)
        if (entry.thread)
            list.append(entry.thread);
    return list;
}
