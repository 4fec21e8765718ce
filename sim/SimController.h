#pragma once

#include "instrument/serialPortProc/FrameCodec.h"

#include <QHash>
#include <QMap>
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
    // The controllers' flash memory as firmware blocks (0x98: controller, offset bits 8-15 and 0-7, 512 bytes)
    // write it: per controller (1 main, 2 second) the block received at each offset, kept whole. A verification
    // (0x99: controller, the bytes at 8195..8192, the size in 16 bits, the byte sum in 32) is answered with status
    // 0 when all of it agrees with what the blocks wrote, else 1.
    QMap<int, QByteArray> flashBlocks(int mcu) const { return m_flash.value(mcu); }
    // The first size bytes of what the blocks wrote from offset 0 on; empty when a block is missing on the way.
    QByteArray flashImage(int mcu, int size) const;
    // The next block of this controller at this offset is answered once with the status (not 0) and not written.
    void refuseBlockOnce(int mcu, int offset, qint8 status);
    // The next verification of this controller is answered with the status (not 0), whatever it says.
    void refuseCheckOnce(int mcu, qint8 status = 1);
    // The next count frames with this identifier get no answer at all, not even the acknowledgement.
    void staySilentFor(unsigned char cmd, int count) { m_silent[cmd] = count; }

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
    QByteArray flashBlock(const QByteArray &params);
    QByteArray flashCheck(const QByteArray &params);

    Faults m_faults;
    FrameReader m_reader{Frame::FromHost, Frame::MinLength};
    QByteArray m_buffer;
    bool m_checkFailed = false;
    QList<QByteArray> m_taken;
    QHash<int, QByteArray> m_answers;
    QMap<int, QMap<int, QByteArray>> m_flash;
    QHash<int, qint8> m_refusedBlocks; // controller << 16 | offset: status
    QHash<int, qint8> m_refusedChecks;  // controller: status
    QHash<int, int> m_silent;           // identifier: frames left unanswered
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
