// The frame reader against random streams: valid frames, frames damaged in one of their fields and noise, cut
// into random reads. Only the valid frames come out, each once, in stream order. VETPCR_FUZZ_ROUNDS runs more
// rounds (the sanitizer job of scripts/fuzz-frames does); every run takes a new seed unless VETPCR_FUZZ_SEED names one.
#include "instrument/serialPortProc/FrameCodec.h"

#include "TestEnv.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Random bytes that never begin a frame.
QByteArray noise(QRandomGenerator &rng, int count)
{
    QByteArray b(count, '\0');
    for (char &c : b) {
        c = char(rng.bounded(256));
        if (quint8(c) == Frame::Start)
            c = char(0x5A);
    }
    return b;
}

// A value for a damaged byte: not the old one, not a start byte (which would begin a frame of its own), and one
// that `fits`.
template <class Fits>
quint8 otherByte(QRandomGenerator &rng, quint8 old, Fits fits)
{
    for (;;) {
        const auto v = quint8(rng.bounded(256));
        if (v != old && v != Frame::Start && fits(v))
            return v;
    }
}

// Whether bytes [0, length) of f would pass as a frame: the reader's whole test, written out plainly.
bool readsAsFrame(const QByteArray &f, int length)
{
    const auto *b = reinterpret_cast<const quint8 *>(f.constData());
    return length >= Frame::MinLength && length <= f.size() && b[0] == Frame::Start && b[1] == Frame::ToHost
           && ((b[2] << 8) | b[3]) == length && b[4] >= 1 && b[4] <= 5
           && Frame::checkValue(f, 0, length - 2) == b[length - 2] && b[length - 1] == Frame::End;
}

// The frame garbled in one field, as a line could garble it, so that it can no longer be read as a frame:
// 0 start, 1 direction, 2 length, 3 type, 4 sequence, 5 command, 6 a parameter, 7 check, 8 end.
QByteArray damaged(QRandomGenerator &rng, QByteArray f, int field)
{
    const int size = int(f.size());
    const int params = size - Frame::MinLength;
    const auto any = [](quint8) { return true; };
    // A change of one summed byte by anything but a multiple of 8 changes the check's three bits.
    const auto changeSummed = [&](int at) {
        const auto old = quint8(f.at(at));
        f[at] = char(otherByte(rng, old, [old](quint8 v) { return quint8(v - old) % 8 != 0; }));
    };
    switch (field) {
    case 0: f[0] = char(otherByte(rng, Frame::Start, any)); break;
    case 1: f[1] = char(otherByte(rng, Frame::ToHost, any)); break;
    case 2: {
        // Too short for any frame, ending inside this one, or reaching past the end of any stream of this test;
        // a length that ends within the bytes behind the frame could make a frame of them and is left out.
        for (;;) {
            int length = 0;
            switch (rng.bounded(3)) {
            case 0: length = int(rng.bounded(Frame::MinLength)); break;
            case 1: length = int(rng.bounded(Frame::MinLength, qMax(Frame::MinLength + 1, size))); break;
            default: length = int(rng.bounded(0x1000, Frame::MaxLength + 1)); break;
            }
            f[2] = char(length >> 8);
            f[3] = char(length & 0xFF);
            if (length != size && quint8(f.at(2)) != Frame::Start && quint8(f.at(3)) != Frame::Start
                && !readsAsFrame(f, length))
                break;
        }
        break;
    }
    case 3: f[4] = char(otherByte(rng, quint8(f.at(4)), [](quint8 v) { return v < 1 || v > 5; })); break;
    case 4: changeSummed(5); break;
    case 5: changeSummed(6); break;
    case 6:
        if (params == 0)
            return damaged(rng, f, 7);
        changeSummed(7 + int(rng.bounded(params)));
        break;
    case 7: f[size - 2] = char(otherByte(rng, quint8(f.at(size - 2)), any)); break;
    default: f[size - 1] = char(otherByte(rng, Frame::End, any)); break;
    }
    return f;
}
} // namespace

class TestFrameFuzz : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomStreams()
    {
        const int rounds = Fuzz::rounds(300);
        const quint32 seed = Fuzz::seed();
        QRandomGenerator rng(seed);
        qInstallMessageHandler(dropMessages);
        for (int round = 0; round < rounds; ++round) {
            QByteArray stream;
            QList<QByteArray> valid;
            const int pieces = rng.bounded(1, 40);
            for (int p = 0; p < pieces; ++p) {
                const int kind = rng.bounded(4);
                if (kind == 0) {
                    stream += noise(rng, rng.bounded(1, 30));
                    continue;
                }
                QByteArray frame = Frame::build(Frame::ToHost, quint8(rng.bounded(1, 6)), quint8(rng.bounded(256)),
                                                quint8(rng.bounded(256)), noise(rng, rng.bounded(0, 60)));
                if (kind == 1) // skipped
                    frame = damaged(rng, frame, int(rng.bounded(9)));
                else
                    valid << frame;
                stream += frame;
            }
            stream += QByteArray(1, char(0x00)); // a last 9-byte frame needs one byte behind it

            FrameReader reader;
            QByteArray buffer;
            QList<QByteArray> got;
            for (int at = 0; at < stream.size();) {
                const int n = qMin(int(stream.size()) - at, int(rng.bounded(1, 200)));
                reader.serialPortProc(stream.mid(at, n), buffer, [&got](const QByteArray &f) { got << f; });
                at += n;
            }
            if (got != valid) {
                qInstallMessageHandler(nullptr);
                QFAIL(qPrintable(QStringLiteral("round %1 (seed %2): stream %3").arg(round).arg(seed).arg(Frame::hex(stream))));
            }
        }
        qInstallMessageHandler(nullptr);
    }
};

VETPCR_TEST_MAIN(TestFrameFuzz)
#include "tst_framefuzz.moc"
