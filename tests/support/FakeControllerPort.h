#pragma once

#include "instrument/serialPortProc/ControllerPort.h"
#include "instrument/serialPortProc/SerialPortProc.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include "platform/Paths.h"
#include <QThread>
#include <memory>

// An in-process controller port: the test feeds what the controller sends and reads what the link wrote, with the
// thread that wrote it. Installed as the link's port factory for as long as it lives.
class FakeControllerPort
{
public:
    struct Write
    {
        QByteArray bytes;
        QThread *thread;
    };
    struct State
    {
        mutable QMutex lock;
        bool opens = true;
        bool open = false;
        QString device;
        QByteArray inbound;
        QList<Write> writes;
        QThread *openThread = nullptr;
    };

    FakeControllerPort()
    {
        std::shared_ptr<State> state = m_state;
        SerialPortProc::setPortFactory([state](const QString &device) -> std::unique_ptr<ControllerPort> {
            QMutexLocker locker(&state->lock);
            state->device = device;
            return std::make_unique<Port>(state);
        });
    }
    ~FakeControllerPort() { SerialPortProc::setPortFactory({}); }

    void setOpens(bool opens)
    {
        QMutexLocker locker(&m_state->lock);
        m_state->opens = opens;
    }
    // Bytes from the controller, read at the link's next poll.
    void feed(const QByteArray &bytes)
    {
        QMutexLocker locker(&m_state->lock);
        m_state->inbound.append(bytes);
    }
    QList<Write> writes() const
    {
        QMutexLocker locker(&m_state->lock);
        return m_state->writes;
    }
    QList<QByteArray> frames() const
    {
        QList<QByteArray> all;
        for (const Write &w : writes())
            all << w.bytes;
        return all;
    }
    QString device() const
    {
        QMutexLocker locker(&m_state->lock);
        return m_state->device;
    }
    bool isOpen() const
    {
        QMutexLocker locker(&m_state->lock);
        return m_state->open;
    }
    QThread *openThread() const
    {
        QMutexLocker locker(&m_state->lock);
        return m_state->openThread;
    }
    QByteArray unread() const
    {
        QMutexLocker locker(&m_state->lock);
        return m_state->inbound;
    }

private:
    class Port : public ControllerPort
    {
    public:
        explicit Port(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool open() override
        {
            QMutexLocker locker(&m_state->lock);
            m_state->openThread = QThread::currentThread();
            m_state->open = m_state->opens;
            return m_state->open;
        }
        bool isOpen() const override
        {
            QMutexLocker locker(&m_state->lock);
            return m_state->open;
        }
        QByteArray readAll() override
        {
            QMutexLocker locker(&m_state->lock);
            if (!m_state->open)
                return {};
            return std::exchange(m_state->inbound, QByteArray());
        }
        qint64 write(const QByteArray &bytes) override
        {
            QMutexLocker locker(&m_state->lock);
            if (!m_state->open)
                return -1;
            m_state->writes.append({bytes, QThread::currentThread()});
            return bytes.size();
        }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A time-sequence file as the tests use it: a program frame, the running-time frame (identifier 0x93, the time in
// tenths of a second, 24 bits big-endian) and a 10-byte closing frame. A bad check spoils the running-time frame.
inline QByteArray timeSequenceFile(quint32 tenths, bool goodCheck = true)
{
    QByteArray time;
    time.append(char(tenths >> 16)).append(char(tenths >> 8)).append(char(tenths));
    QByteArray running = Frame::build(Frame::FromHost, Frame::Command, 1, 0x93, time);
    if (!goodCheck)
        running[10] = char((quint8(running.at(10)) + 1) & 7);
    QByteArray file = Frame::build(Frame::FromHost, Frame::Command, 0, 0x94, QByteArray("\x01\x02", 2));
    file += running;
    file += Frame::build(Frame::FromHost, Frame::Command, 2, 0x94, QByteArray(1, '\0'));
    return file;
}

// Puts the bytes where the link looks for time-sequence file 0.
inline void installTimeSequenceFile(const QByteArray &bytes)
{
    QDir().mkpath(Paths::app(QStringLiteral("timeSeqFile")));
    QFile f(Paths::app(QStringLiteral("timeSeqFile/time1.bin")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}
