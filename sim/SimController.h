#pragma once

#include "instrument/serialPortProc/FrameCodec.h"

#include <QHash>
#include <QObject>
#include <QSet>

class QSocketNotifier;

// The instrument's second controller, simulated. It acknowledges every command frame (code 0, or 3 for an
// identifier it does not know) and answers the commands the screens wait on with a result frame; a program's
// running-time frame (0x93) is answered once its running time has passed on the clock, with 1 for done or 2 when a
// frame it received since the last such answer failed its check. Every reply carries at least one parameter byte,
// since the host examines a lone 9-byte frame only once another byte follows it.
class SimController : public QObject
{
    Q_OBJECT
public:
    struct Faults
    {
        bool silent = false;       // answers nothing
        int ackCode = -1;          // acknowledges every command with this code (-1: as above)
        QByteArray noise;          // sent before every reply
        int splitInto = 1;         // every reply goes out in this many writes
        bool badCheck = false;     // every reply carries a wrong check byte
    };

    explicit SimController(QObject *parent = nullptr);

    void setFaults(const Faults &faults) { m_faults = faults; }
    // Answers a command's result frame with these parameter bytes instead of its usual ones; an empty array
    // restores the usual answer.
    void setAnswer(unsigned char cmd, const QByteArray &params);
    // Bytes the host wrote, in any pieces.
    void receive(const QByteArray &bytes);
    // The frames taken so far, oldest first.
    int framesTaken() const { return m_taken.size(); }
    const QList<QByteArray> &takenFrames() const { return m_taken; }

Q_SIGNALS:
    // Bytes for the host, one write each.
    void send(const QByteArray &bytes);

private:
    void handleFrame(const QByteArray &frame);
    void reply(unsigned char type, unsigned char seq, unsigned char cmd, const QByteArray &params);
    void finishProgram(unsigned char seq);

    Faults m_faults;
    FrameReader m_reader{Frame::FromHost, Frame::MinLength};
    QByteArray m_buffer;
    bool m_checkFailed = false;
    QList<QByteArray> m_taken;
    QHash<int, QByteArray> m_answers;
};

// The simulated controller behind a pseudo-terminal whose slave side is linked at a device path, so that the
// link opens it as it would the board's serial device.
class SimControllerPty : public QObject
{
    Q_OBJECT
public:
    // Null when the path already exists (an outside peer stands there) or no pty can be had.
    static SimControllerPty *start(const QString &linkPath, QObject *parent = nullptr);
    ~SimControllerPty() override;

    SimController *controller() const { return m_controller; }
    QString slaveName() const { return m_slaveName; }

private:
    SimControllerPty(int master, int slave, const QString &slaveName, const QString &linkPath, QObject *parent);
    void readMaster();
    void writeMaster(const QByteArray &bytes);

    int m_master;
    int m_slave;
    QString m_slaveName;
    QString m_linkPath;
    QSocketNotifier *m_notifier;
    SimController *m_controller;
};
