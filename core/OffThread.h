#pragma once

#include <QEventLoop>
#include <QThread>

#include <memory>
#include <utility>

// Runs work that may block for a long time (files on a USB stick, a device) on a thread of its own while the
// calling thread waits in an event loop: the screen keeps painting and its timers (the title bar's clock) keep
// running. Whatever the caller shows meanwhile (a busy notice with its shield) is what the user can touch.
// Returns what the work returned. The work must not touch widgets.
template <typename Work>
auto runOffThread(Work work) -> decltype(work())
{
    using Result = decltype(work());
    Result result{};
    std::unique_ptr<QThread> thread(QThread::create([&result, &work] { result = work(); }));
    QEventLoop loop;
    // Queued: the loop is told in its own thread, also when the work ends before the loop has started.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    thread->wait();
    return result;
}
