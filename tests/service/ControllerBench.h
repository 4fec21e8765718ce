#pragma once

// The second controller as the service screens meet it: the controller link's in-process port with the simulated
// controller behind it. Nothing moves on its own: the test hands the frames the link wrote to the controller and
// lets the link read the answers at its next poll, so that it decides when (and whether) each answer arrives.
// Make it before the main window, whose link opens the port in its own thread.

#include "tests/instrument/FakeControllerPort.h"

#include "instrument/serialPortProc/FrameCodec.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "platform/Clock.h"
#include "sim/SimController.h"

#include <QCoreApplication>
#include <QObject>
#include <memory>

class ControllerBench
{
public:
    ControllerBench()
    {
        QObject::connect(&sim, &SimController::send, &sim, [this](const QByteArray &bytes) { port.feed(bytes); });
    }

    // Counts the events the link raises from now on. They cross to this thread queued after the main window's
    // own connection, so an event counted here has already reached the screen.
    void watchEvents()
    {
        QObject::connect(SerialPortProc::GetInstance(), &SerialPortProc::sendSerialEvent, &m_receiver,
                         [this](int event, const QVariant &) { events << event; }, Qt::QueuedConnection);
    }

    // Waits until the link's thread has done all it was handed (its writes, its last poll) and the events that
    // raised have been delivered here.
    static void settle()
    {
        QMetaObject::invokeMethod(SerialPortProc::GetInstance(), [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }

    // The frames the link wrote since the last call, as the controller receives them.
    QList<QByteArray> newFrames()
    {
        settle();
        const QList<QByteArray> all = port.frames();
        const QList<QByteArray> fresh = all.mid(m_seen);
        m_seen = int(all.size());
        return fresh;
    }

    // The link's next poll: it reads whatever the controller sent, and its events reach the window.
    void poll(ManualClock &clock)
    {
        clock.advance(100);
        settle();
    }

    // The controller takes the frames written so far and answers as it is set to; the link reads the answers.
    void exchange(ManualClock &clock)
    {
        for (const QByteArray &frame : newFrames())
            sim.receive(frame);
        poll(clock);
    }

    // Bytes from the controller that no command asked for.
    void send(unsigned char type, unsigned char seq, unsigned char cmd, const QByteArray &params, ManualClock &clock)
    {
        port.feed(Frame::build(Frame::ToHost, type, seq, cmd, params));
        poll(clock);
    }

    FakeControllerPort port;
    SimController sim;
    QList<int> events;

private:
    int m_seen = 0;
    QObject m_receiver;
};

// A command frame as the controller must receive it, with its check value summed here.
inline QByteArray commandFrame(unsigned char seq, unsigned char cmd, const QByteArray &params)
{
    QByteArray frame;
    const int length = int(params.size()) + 9;
    frame.append(char(0xFA)).append(char(0x02)).append(char(length >> 8)).append(char(length & 0xFF));
    frame.append(char(0x01)).append(char(seq)).append(char(cmd)).append(params);
    int sum = 0;
    for (char c : std::as_const(frame))
        sum += quint8(c);
    frame.append(char(sum & 7)).append(char(0xFB));
    return frame;
}
