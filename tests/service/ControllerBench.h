#pragma once

// The second controller as the service screens meet it: the controller link's in-process port with the simulated
// controller behind it. Nothing moves on its own: the test hands the frames the link wrote to the controller and
// lets the link read the answers at its next poll, so that it decides when (and whether) each answer arrives.
// Make it before the main window, whose link opens the port in its own thread.

#include "FakeControllerPort.h"
#include "tests/shell/MainWindowFixture.h"

#include "instrument/serialPortProc/FrameCodec.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "platform/Clock.h"
#include "sim/SimController.h"
#include "core/CommandEventTypes.h"
#include "ManualClock.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QObject>
#include <QSignalSpy>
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

    // The link's next poll: it reads whatever the controller sent, and its events reach the window. On either test
    // clock.
    template <class TestClock>
    void poll(TestClock &clock)
    {
        clock.advance(100);
        settle();
    }

    // The controller takes the frames written so far and answers as it is set to; the link reads the answers.
    template <class TestClock>
    void exchange(TestClock &clock)
    {
        for (const QByteArray &frame : newFrames())
            sim.receive(frame);
        poll(clock);
    }

    // Bytes from the controller that no command asked for.
    template <class TestClock>
    void send(unsigned char type, unsigned char seq, unsigned char cmd, const QByteArray &params, TestClock &clock)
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

using Commands = QList<QVariantList>;

// The navigation commands of a status change, free or busy.
inline Commands lockCommands(bool free)
{
    return {{int(Cmd_setBackBtnVisible), free}, {int(Cmd_setHomeBtnEnabled), free}};
}

// The real main window with a service screen that waits on the second controller, the bench behind the link, and
// every box the window shows kept and confirmed.
template <class Screen>
class ControllerScreenFixture
{
public:
    explicit ControllerScreenFixture(IFunWidget::WidgetType type) : m_type(type)
    {
        controller = std::make_unique<ControllerBench>();
        fx = std::make_unique<MainWindowFixture>();
        ModalAnswerer::install([this](QDialog *box) {
            notices << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            box->findChild<QAbstractButton *>(QStringLiteral("yesBtn"))->click();
        });
    }
    ~ControllerScreenFixture()
    {
        commands.reset();
        fx.reset();
        controller.reset();
    }

    // Nothing in the program leads to these screens: the test asks the window for one by number, as a screen would.
    Screen *open()
    {
        if (!window) {
            window = fx->makeAndRun();
            controller->watchEvents();
            commands = std::make_unique<QSignalSpy>(Screen::GetInstance(), &IFunWidget::sendCmd);
            // Every press beeps, and the first beep stores the sound setting's default with syncs of its own:
            // stored now, so that a press counts only the syncs of what it starts.
            SystemConfig::GetInstance()->getSoundOnOff();
        }
        fx->request(m_type);
        return qobject_cast<Screen *>(window->currentFunWidget());
    }
    Screen *screen() const { return Screen::GetInstance(); }

    template <class W = QWidget>
    W *item(const char *name) const
    {
        return screen()->template findChild<W *>(QLatin1String(name));
    }
    QString info() const { return item<QLabel>("infoLabel")->text(); }
    void press(const char *name) { QTest::mouseClick(item<QToolButton>(name), Qt::LeftButton); }
    QList<bool> enabled(const QList<const char *> &names) const
    {
        QList<bool> out;
        for (const char *name : names)
            out << item(name)->isEnabled();
        return out;
    }
    // The commands the screen sent since the first visit or since the spy was last cleared.
    Commands sent() const
    {
        Commands out;
        for (const QList<QVariant> &c : std::as_const(*commands))
            out << c;
        return out;
    }

    ManualClock &clock() { return fx->env->clock(); }
    void advance(qint64 ms) { clock().advance(ms); }

    std::unique_ptr<ControllerBench> controller;
    std::unique_ptr<MainWindowFixture> fx;
    std::unique_ptr<QSignalSpy> commands;
    MainWindow *window = nullptr;
    QStringList notices;

private:
    IFunWidget::WidgetType m_type;
};
