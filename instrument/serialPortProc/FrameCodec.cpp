#include "FrameCodec.h"

#include "core/RepeatedFailure.h"
#include "instrument/Logging.h"

#include <QDebug>
#include <vector>

namespace Frame {

unsigned char checkValue(const QByteArray &bytes, int from, int count)
{
    if (count < 0)
        count = bytes.size() - from;
    unsigned sum = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + from;
    for (int i = 0; i < count; ++i)
        sum += p[i];
    return sum & 7;
}

QByteArray build(unsigned char direction, unsigned char type, unsigned char seq, unsigned char cmd,
                 const QByteArray &params)
{
    const int length = (params.size() + MinLength) & 0xFFFF;
    QByteArray f;
    f.reserve(params.size() + MinLength);
    f.append(char(Start)).append(char(direction));
    f.append(char(length >> 8)).append(char(length & 0xFF));
    f.append(char(type)).append(char(seq)).append(char(cmd));
    f.append(params);
    f.append(char(checkValue(f)));
    f.append(char(End));
    return f;
}

QString hex(const QByteArray &bytes, char separator)
{
    // For debug lines: noise on the link would otherwise cost the log three bytes for every byte received, and
    // the receive buffer is dumped again after each read.
    if (bytes.size() <= MaxHexBytes)
        return QString::fromLatin1(bytes.toHex(separator));
    return QString::fromLatin1(bytes.left(MaxHexBytes).toHex(separator))
           + QStringLiteral(" ... (%1 bytes in all)").arg(bytes.size());
}

} // namespace Frame

void FrameWriter::checkout(QByteArray &frame)
{
    const unsigned char check = Frame::checkValue(frame);
    qCDebug(lcInstrument) << "check is" << QString::number(check, 16);
    frame.append(char(check));
}

void FrameWriter::getCmdPackage(unsigned char type, unsigned short cmd, const QVariant &params, QByteArray &out)
{
    const QByteArray bytes = params.toByteArray();
    out.clear();
    out.append(char(Frame::Start)).append(char(Frame::FromHost));
    const int length = (bytes.size() + Frame::MinLength) & 0xFFFF;
    out.append(char(length >> 8)).append(char(length & 0xFF));
    out.append(char(type));
    // A firmware block carries its block number (its byte offset in the image / 512) as the sequence, and the
    // numbering goes on from there. A block too short to name its offset keeps the running number.
    if ((cmd & 0xFF) == 0x98 && bytes.size() >= 3) {
        const int offset = (quint8(bytes[1]) << 8) | quint8(bytes[2]);
        m_frameSeq = quint8(offset / 512);
    }
    out.append(char(m_frameSeq));
    // 0xFF is never sent: the counter runs 0 .. 0xFE.
    m_frameSeq = m_frameSeq + 1 >= 0xFF ? 0 : m_frameSeq + 1;
    out.append(char(cmd & 0xFF));
    out.append(bytes);
    if (m_traffic) {
        const unsigned char check = Frame::checkValue(out);
        if (const TrafficLine t("check is"); t.due())
            qCDebug(lcInstrument) << "check is" << QString::number(check, 16) << t.leftOut();
        out.append(char(check));
    } else {
        checkout(out);
    }
    out.append(char(Frame::End));
}

void FrameReader::serialPortProc(const QByteArray &data, QByteArray &buffer, const Dispatch &dispatch,
                                 const std::function<void()> &checkFailed) const
{
    if (buffer.isEmpty())
        buffer = data;
    else
        buffer.append(data);
    const int size = buffer.size();
    if (size < m_minScan)
        return;

    const auto *b = reinterpret_cast<const unsigned char *>(buffer.constData());
    // Running sums (mod 256, which keeps the low three bits exact): a candidate's check costs two look-ups, not a
    // pass over its bytes, so a buffer full of long candidates stays linear.
    std::vector<unsigned char> sums(size_t(size) + 1);
    sums[0] = 0;
    for (int k = 0; k < size; ++k)
        sums[size_t(k) + 1] = (unsigned char)(sums[size_t(k)] + b[k]);

    int remainderFrom = -1;
    int i = 0;
    while (size - i >= m_minScan) {
        if (b[i] != Frame::Start || b[i + 1] != m_direction) {
            ++i;
            continue;
        }
        const int length = (b[i + 2] << 8) | b[i + 3];
        // A length below the fixed part would put the check before the header: never a candidate.
        if (length < Frame::MinLength || i + length > size || b[i + 4] < 1 || b[i + 4] > 5) {
            ++i;
            continue;
        }
        const unsigned char check = (unsigned char)(sums[size_t(i + length - 2)] - sums[size_t(i)]) & 7;
        if (check != b[i + length - 2]) {
            if (const TrafficLine t("check err"); t.due())
                qCDebug(lcInstrument, "check err%s", t.suffix().constData());
            if (checkFailed)
                checkFailed();
            ++i;
            continue;
        }
        if (const TrafficLine t("check true"); t.due())
            qCDebug(lcInstrument, "check true%s", t.suffix().constData());
        if (b[i + length - 1] != Frame::End) {
            ++i;
            continue;
        }
        const QByteArray frame = buffer.mid(i, length);
        if (const TrafficLine t("curData:"); t.due())
            qCDebug(lcInstrument, "curData:%s  \"%s\"", t.suffix().constData(),
                    Frame::hex(frame).toLatin1().constData());
        dispatch(frame);
        i += length;
        remainderFrom = i;
    }

    if (remainderFrom >= 0) {
        buffer = buffer.mid(remainderFrom);
        if (const TrafficLine t("tmpData:"); t.due())
            qCDebug(lcInstrument, "tmpData:%s  \"%s\"", t.suffix().constData(),
                    Frame::hex(buffer).toLatin1().constData());
    }
    // A frame is at most 65535 bytes long, so a byte further back could only begin a frame that is already
    // complete and was found invalid: dropping it loses nothing and bounds a noisy line's buffer.
    if (buffer.size() > Frame::MaxLength)
        buffer = buffer.right(Frame::MaxLength);
}
