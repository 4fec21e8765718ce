#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVariant>

// The HTTP client for the server: queues the server commands and runs them in its own thread. Until the client
// comes, this keeps the interface the main window drives: requests are queued and logged but never run, so no
// answer comes back; command 48 empties the queue as the real client does.
class HttpFun : public QObject
{
    Q_OBJECT
public:
    explicit HttpFun(QObject *parent = nullptr);
    ~HttpFun() override;

    struct Request
    {
        int cmd;
        QVariant value;
        QThread *thread;   // the thread the request was taken on
    };
    // Every request taken, 48 included, oldest first; and those still queued (read from any thread).
    QList<Request> receivedForTests() const;
    QList<Request> pendingForTests() const;

public Q_SLOTS:
    // Takes a server command (38 to 43, 46, 48, 49, 53) and its value: queues it, or for 48 drops every queued
    // request except single-sample uploads (39), whose finished samples would otherwise never reach the server.
    void slot_sendHttpRequest(int cmd, QVariant value);

Q_SIGNALS:
    // Answers under the command's number with a list {result code (0 success), message text}; progress as 44, 45
    // and 47.
    void signal_sendHttpEvent(int event, QVariant value);

private:
    mutable QMutex m_lock;
    QList<Request> m_received;
    QList<Request> m_pending;
};
