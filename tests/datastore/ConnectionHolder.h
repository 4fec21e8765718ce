#pragma once

// Counting the sample rows on the calling thread's own connection, and on a worker thread that keeps its connection
// open between questions, as the HTTP worker does: a clear or a replacement of the database must reach both.

#include "datastore/DbConnection.h"

#include <QObject>
#include <QSqlQuery>
#include <QThread>

// The rows of the sample table on the calling thread's own connection; -1 when the table cannot be read.
inline int sampleRows()
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery q(DbConnection::forThisThread());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

class ConnectionHolder
{
public:
    ConnectionHolder()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~ConnectionHolder() { stop(); }

    // The rows as the worker sees them, on the connection it opened at its first question.
    int rows()
    {
        int n = -2;
        QMetaObject::invokeMethod(&m_context, [] { return sampleRows(); }, Qt::BlockingQueuedConnection, &n);
        return n;
    }
    // Runs a function on the worker thread and waits for it.
    template <typename F> void run(F f) { QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection); }
    void stop()
    {
        m_thread.quit();
        m_thread.wait();
    }

private:
    QThread m_thread;
    QObject m_context;
};
