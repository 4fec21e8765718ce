/*
 * Implements the controller's byte pipe on QSerialPort, with one mutex taken by every operation so
 * that checking and using the port is one step. A closed port reads as empty and refuses writes
 * with -1.
 */
#include "ControllerPort.h"

#include <QMutex>
#include <QSerialPort>

namespace {
// QSerialPort has no polling mode and no read time-out: readAll() returns what its own notifier has buffered,
// which serves the poll as well.
class SerialDevicePort : public ControllerPort
{
public:
    explicit SerialDevicePort(const QString &device) { m_port.setPortName(device); }

    bool open() override
    {
        QMutexLocker locker(&m_lock);
        if (!m_port.open(QIODevice::ReadWrite))
            return false;
        m_port.setBaudRate(QSerialPort::Baud115200);
        m_port.setDataBits(QSerialPort::Data8);
        m_port.setParity(QSerialPort::NoParity);
        m_port.setStopBits(QSerialPort::OneStop);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        return true;
    }
    bool isOpen() const override
    {
        QMutexLocker locker(&m_lock);
        return m_port.isOpen();
    }
    QByteArray readAll() override
    {
        QMutexLocker locker(&m_lock);
        return m_port.isOpen() ? m_port.readAll() : QByteArray();
    }
    // The count is what QSerialPort accepted into its buffer; the bytes leave later, through the
    // event loop of the port's thread.
    qint64 write(const QByteArray &bytes) override
    {
        QMutexLocker locker(&m_lock);
        return m_port.isOpen() ? m_port.write(bytes) : -1;
    }

private:
    // Mutable so that the const isOpen() can lock it too.
    mutable QMutex m_lock;
    QSerialPort m_port;
};
} // namespace

std::unique_ptr<ControllerPort> ControllerPort::serialDevice(const QString &device)
{
    return std::make_unique<SerialDevicePort>(device);
}
