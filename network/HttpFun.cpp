#include "HttpFun.h"

#include <QDebug>

namespace {
const int Cmd_singleSampleUpload = 39;
const int Cmd_StopCurrRequest = 48;
} // namespace

HttpFun::HttpFun(QObject *parent) : QObject(parent) {}

HttpFun::~HttpFun() = default;

void HttpFun::slot_sendHttpRequest(int cmd, QVariant value)
{
    QMutexLocker locker(&m_lock);
    const Request request{cmd, value, QThread::currentThread()};
    m_received.append(request);
    if (cmd == Cmd_StopCurrRequest) {
        m_pending.removeIf([](const Request &r) { return r.cmd != Cmd_singleSampleUpload; });
        return;
    }
    qDebug() << "HttpFun: no server client yet, request" << cmd << "queued";
    m_pending.append(request);
}

QList<HttpFun::Request> HttpFun::receivedForTests() const
{
    QMutexLocker locker(&m_lock);
    return m_received;
}

QList<HttpFun::Request> HttpFun::pendingForTests() const
{
    QMutexLocker locker(&m_lock);
    return m_pending;
}
