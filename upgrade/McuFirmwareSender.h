#pragma once

// The controller firmware upgrade over the controller link (controller 1 the main one, 2 the second), as a state
// machine without widgets. The image is read once, when the upgrade starts, and every block and the verification
// come from that copy. Blocks of 512 bytes go out as command 19 and wait for event 31; once the last is accepted
// the verification goes out as command 20 and waits for event 32. A refusal is sent again at once, up to three
// times in the whole upgrade; a missing answer is sent again after 5 s, up to three times per controller between
// two calls of newVisit(); and the upgrade sends at most four frames per block and verification on average. Past
// any limit the upgrade fails. Only the answer to what is out counts: a block answer while the verification is
// out, a verification answer while blocks are, and the acceptance of a block other than the one last sent (by its
// sequence) are ignored, so that no stray or late acceptance moves on or gives a refusal back. At every end the
// image is forgotten, so that no answer arriving later restarts it.
//
// Threads: lives in the thread that makes it (the GUI thread): it never waits, it only reacts to answers and to
// its own answer timers. Its commands leave through sendCommand and nowhere else, so that one connection decides
// which port carries them. Answer frames: byte 5 the sequence, byte 7 the controller, byte 8 the status (signed,
// 0 accepted).

#include <QByteArray>
#include <QObject>
#include <QString>

class ClockTimer;

class McuFirmwareSender : public QObject
{
    Q_OBJECT
public:
    // The steps of an upgrade: no image held; blocks going out; the verification going out.
    enum class State { Idle, SendingBlocks, Verifying };

    explicit McuFirmwareSender(QObject *parent = nullptr);

    State state() const { return m_state; }
    // The controller whose image is held (0: none), its size and the offset of the next block.
    int imageOf() const { return m_imageOf; }
    int imageSize() const { return int(m_image.size()); }
    int offset() const { return m_offset; }
    void setOffset(int offset) { m_offset = offset; }

    // Reads the image of the controller (1 the main one, any other the second) at path and keeps it. False, with
    // nothing kept, when it cannot be read or its size lies outside 8196..65535.
    bool loadImage(int mcu, const QString &path);
    // Starts on the held image: its first block (the refusal and send counts start afresh).
    void start(int mcu);
    // The next block, or the verification, of the controller's held image (nothing when none is held).
    void sendBlock(int mcu);
    void sendCheck(int mcu);
    // The answers of the controller link (events 31 and 32).
    void takeBlockAnswer(const QByteArray &frame);
    void takeCheckAnswer(const QByteArray &frame);
    // The answer time-out of a controller.
    void answerTimedOut(int mcu);
    // A new visit of the screen: the time-out counts start afresh.
    void newVisit();

    // Logs the answer frame and returns its status byte (signed; 0 accepted), or -1 when the frame has none.
    static int answerStatus(const QByteArray &frame);

Q_SIGNALS:
    // A command for the controller link: 19 (a block) or 20 (the verification) with its parameters.
    void sendCommand(int cmd, QByteArray params);
    // Every block is accepted; the verification goes out.
    void blocksDone(int mcu);
    // The upgrade has ended: verified (true) or given up after too many refusals or time-outs (false).
    void finished(int mcu, bool verified);

private:
    ClockTimer *timerOf(int mcu) const { return mcu == 1 ? m_timer1 : m_timer2; }
    bool refusedTooOften(int mcu);
    // Counts one more send; past the upgrade's limit ends it (false).
    bool attemptAllowed(int mcu);
    void end(int mcu, bool verified);

    State m_state = State::Idle;
    QByteArray m_image;
    int m_imageOf = 0;
    int m_offset = 0;
    quint8 m_timeouts1 = 0;
    quint8 m_timeouts2 = 0;
    int m_refusals = 0; // refusals of the whole upgrade
    int m_attempts = 0; // blocks and verifications sent in the whole upgrade
    quint8 m_sentBlock = 0; // the number (low 8 bits) of the block last sent
    ClockTimer *m_timer1;
    ClockTimer *m_timer2;
};
