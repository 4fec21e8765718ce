// The frame reader against random streams: valid frames, frames with a wrong check and noise, cut into random
// reads. Only the valid frames come out, each once, in stream order. VETPCR_FUZZ_ROUNDS runs more rounds (the
// sanitizer job of scripts/fuzz-frames does).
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
} // namespace

class TestFrameFuzz : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomStreams()
    {
        const int rounds = qMax(1, qEnvironmentVariableIntValue("VETPCR_FUZZ_ROUNDS") ?: 300);
        const quint32 seed = quint32(qEnvironmentVariableIntValue("VETPCR_FUZZ_SEED") ?: 20261214);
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
                if (kind == 1) // a wrong check: skipped
                    frame[frame.size() - 2] = char((quint8(frame.at(frame.size() - 2)) + 1 + rng.bounded(7)) & 7);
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
