#pragma once

#include <QByteArray>
#include <QVariant>
#include <functional>

// The frame of the controller link and the PC link:
//   FA, direction, length (2 bytes, big-endian, the whole frame), type, sequence, command, parameters..., check, FB
// The check value is the sum of the unsigned bytes from the start byte through the last parameter, masked to 3 bits.
namespace Frame {
constexpr unsigned char Start = 0xFA;
constexpr unsigned char End = 0xFB;
constexpr unsigned char FromHost = 0x02;
constexpr unsigned char ToHost = 0x01;
constexpr int MinLength = 9;       // no parameter
constexpr int MaxLength = 0xFFFF;  // the length field's reach
constexpr int MinScan = 10;        // a position is examined only with this many bytes at and after it

enum Type : unsigned char { Command = 1, Acknowledge = 2, Result = 3, Data = 4, Warning = 5 };

// Sum of the bytes, masked to the check value's three bits.
unsigned char checkValue(const QByteArray &bytes, int from = 0, int count = -1);
// A frame as the host would build it but with any direction and sequence (tests, the simulated controller).
QByteArray build(unsigned char direction, unsigned char type, unsigned char seq, unsigned char cmd,
                 const QByteArray &params);
// The bytes in hex for a debug line: at most the first MaxHexBytes, then how many there were in all. The
// controller link's lines part the bytes by blanks, the PC link's write them without (separator 0).
constexpr int MaxHexBytes = 256;
QString hex(const QByteArray &bytes, char separator = ' ');
} // namespace Frame

// Builds host frames, numbering them with its own 8-bit sequence counter. Used by one thread only.
class FrameWriter
{
public:
    // Appends the check value of everything already in the array (logged as "check is").
    static void checkout(QByteArray &frame);
    // One frame into out (cleared first). The parameters are the QVariant's bytes (toByteArray), unchanged.
    void getCmdPackage(unsigned char type, unsigned short cmd, const QVariant &params, QByteArray &out);

    unsigned char frameSeq() const { return m_frameSeq; }

    // The frames are answers to what arrives from outside (the PC link's replies): their "check is" lines are
    // traffic lines, bounded per second.
    void setTrafficLines(bool traffic) { m_traffic = traffic; }

private:
    unsigned char m_frameSeq = 0;
    bool m_traffic = false;
};

// Cuts frames of one direction out of a byte stream. Used by one thread only.
class FrameReader
{
public:
    using Dispatch = std::function<void(const QByteArray &frame)>;

    // minScan: how many bytes a position needs at and after it to be examined (the host's reader waits for one
    // byte more than the shortest frame; a peer may take the shortest frame as it stands).
    explicit FrameReader(unsigned char direction = Frame::ToHost, int minScan = Frame::MinScan)
        : m_direction(direction), m_minScan(minScan)
    {
    }

    // Appends the bytes of one read to the buffer and hands every complete, valid frame to dispatch, in stream
    // order, before it returns. checkFailed, if set, hears of every candidate whose check value is wrong.
    void serialPortProc(const QByteArray &data, QByteArray &buffer, const Dispatch &dispatch,
                        const std::function<void()> &checkFailed = {}) const;

private:
    unsigned char m_direction;
    int m_minScan;
};
