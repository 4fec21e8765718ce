#pragma once

#include <QList>
#include <QPointer>
#include <QThread>

// The main window's worker threads. Each is started with the priority of the starting thread; stopAll() ends
// them in the reverse order of their start (event loop told to quit, then joined), so that neither a test nor the
// end of the process destroys a running thread. A worker object that is to end with its thread is connected to
// the thread's finished() by its owner and deleted there.
class WorkerThreads
{
public:
    WorkerThreads() = default;
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads &) = delete;
    WorkerThreads &operator=(const WorkerThreads &) = delete;

    // Starts the thread and keeps it for the orderly stop; a thread without a parent is deleted by stopAll().
    void start(QThread *thread);
    // Stops every thread still kept, last started first. Safe to call more than once.
    void stopAll();

    // The running threads, in the order they were started.
    QList<QThread *> threads() const;

private:
    struct Entry
    {
        QPointer<QThread> thread;
        bool owned;
    };
    QList<Entry> m_threads;
};
