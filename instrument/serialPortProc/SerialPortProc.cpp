#include "SerialPortProc.h"

#include <QDebug>
#include <QThread>

QMutex SerialPortProc::s_instanceLock;
SerialPortProc *SerialPortProc::m_pInstance = nullptr;

SerialPortProc *SerialPortProc::GetInstance()
{
    QMutexLocker locker(&s_instanceLock);
    if (!m_pInstance)
        m_pInstance = new SerialPortProc;
    return m_pInstance;
}

void SerialPortProc::resetInstanceForTests()
{
    SerialPortProc *link = nullptr;
    {
        QMutexLocker locker(&s_instanceLock);
        link = m_pInstance;
    }
    delete link;
}

SerialPortProc::~SerialPortProc()
{
    QMutexLocker locker(&s_instanceLock);
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

int SerialPortProc::sendCtlCmd(int cmd, QVariant value)
{
    if (cmd < 4 || cmd > 21) {
        if (cmd == 3 || (cmd >= 22 && cmd <= 25))
            qDebug() << "int SerialPortProc::getPackage(int, QVariant, QByteArray&)" << ":cmd error!!";
        qDebug() << "sendCmd: " << cmd;
        qDebug() << "sendPortNo: " << -1 << "portNo err!!";
        return -1;
    }
    // Queued even when the caller shares the link's thread, so that commands reach the port in the order given.
    QMetaObject::invokeMethod(this, [this, cmd, value] { writeToPort(cmd, value); }, Qt::QueuedConnection);
    return 0;
}

int SerialPortProc::getTimeSequencTimes(TimeSequenc seq)
{
    QMutexLocker locker(&m_portLock);
    return m_seqTimes.value(int(seq), -1);
}

void SerialPortProc::sendTimingSequenc(TimeSequenc seq)
{
    QMetaObject::invokeMethod(this, [this, seq] { writeToPort(-1, int(seq)); }, Qt::QueuedConnection);
}

void SerialPortProc::writeToPort(int cmd, QVariant value)
{
    qDebug() << "SerialPortProc: no controller port, command" << cmd << "recorded";
    QMutexLocker locker(&m_portLock);
    m_written.append({cmd, value, QThread::currentThread()});
}

QList<SerialPortProc::Written> SerialPortProc::writtenForTests() const
{
    QMutexLocker locker(&m_portLock);
    return m_written;
}

void SerialPortProc::setTimeSequencTimesForTests(TimeSequenc seq, int seconds)
{
    QMutexLocker locker(&m_portLock);
    m_seqTimes.insert(int(seq), seconds);
}
