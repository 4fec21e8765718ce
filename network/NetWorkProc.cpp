#include "NetWorkProc.h"

#include <QDebug>

QMutex NetWorkProc::s_instanceLock;
NetWorkProc *NetWorkProc::m_pInstance = nullptr;

NetWorkProc *NetWorkProc::GetInstance()
{
    QMutexLocker locker(&s_instanceLock);
    if (!m_pInstance)
        m_pInstance = new NetWorkProc;
    return m_pInstance;
}

void NetWorkProc::resetInstanceForTests()
{
    NetWorkProc *link = nullptr;
    {
        QMutexLocker locker(&s_instanceLock);
        link = m_pInstance;
    }
    delete link;
}

NetWorkProc::~NetWorkProc()
{
    QMutexLocker locker(&s_instanceLock);
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void NetWorkProc::rebuildUdpSocket()
{
    qDebug() << "NetWorkProc: no PC link yet, socket not rebuilt";
    QMutexLocker locker(&m_lock);
    ++m_rebuilds;
    m_lastRebuildThread = QThread::currentThread();
}

int NetWorkProc::rebuildCountForTests() const
{
    QMutexLocker locker(&m_lock);
    return m_rebuilds;
}

QThread *NetWorkProc::lastRebuildThreadForTests() const
{
    QMutexLocker locker(&m_lock);
    return m_lastRebuildThread;
}
