#pragma once

#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QString>

// The application database as every thread of the process sees it.
//
// Qt binds a QSqlDatabase connection to the thread that opened it, so each thread (the GUI thread, the HTTP
// worker) gets its own named connection to the one database file, opened lazily at its first use. All of them
// share one process-wide recursive lock: every database operation (a whole table operation, its row counter and
// caps included) holds it from start to end, so no two operations ever interleave, whichever thread runs them.
//
// Reopening: whoever replaces or re-keys the file calls bumpGeneration() while holding the lock; each thread then
// drops its old connection and opens a new one the next time it asks for it.
class DbConnection
{
public:
    // Holds the database lock from its making to its end. A thread that finds the lock held is counted while it
    // waits for it, so that long work in the background can let it in between two of its steps (letWaitingIn()).
    class Locker
    {
    public:
        explicit Locker(QRecursiveMutex *mutex);
        ~Locker();
        Locker(const Locker &) = delete;
        Locker &operator=(const Locker &) = delete;

    private:
        QRecursiveMutex *m_mutex;
    };

    // The process-wide database lock.
    static QRecursiveMutex &lock();

    // Called without the lock by work that takes it step by step: returns once every thread that was waiting for
    // the lock has had it, so that the next step waits behind them rather than taking the lock again first.
    static void letWaitingIn();

    // The open connection of the calling thread to the current database file, opened (again) when this thread
    // has none yet or the generation changed since it opened it. Call it with the lock held. When the file
    // cannot be opened the returned connection is not open and every statement on it fails.
    static QSqlDatabase forThisThread();

    // Names the database file and its key for every connection opened from now on, and bumps the generation.
    static void setDatabaseFile(const QString &path, const QString &key);
    static QString databaseFile();
    static QString databaseKey();

    // Makes every thread reopen its connection at its next use.
    static void bumpGeneration();
    static quint64 generation();

    // Closes and forgets the calling thread's connection now (the next use opens it anew).
    static void closeThisThread();

    // Closes the connection of every thread now, from whichever thread calls it, except the one whose driver is
    // `keep` (if any): whoever replaces or re-keys the file does this with the lock held, so that no connection
    // is left on the old file or under the old key. Each thread opens anew at its next use.
    static void closeEveryThread(const QSqlDriver *keep = nullptr);

    // The one place where a connection to a database file is made: a connection with the given name, opened on
    // the file with the key. The caller owns the name and removes it with QSqlDatabase::removeDatabase when done
    // (after every query object of it is gone). Check isOpen() on the result.
    static QSqlDatabase open(const QString &connectionName, const QString &path, const QString &key);

private:
    friend class TestAccess;
    static int waitingThreads();
};
