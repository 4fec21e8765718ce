// The controller frame: the writer's bytes and numbering, and the reader's cutting of a byte stream.
#include "BoardFixture.h"

#include "instrument/serialPortProc/FrameCodec.h"

#include <QtTest>

namespace {
// Checks the frame code in both directions: the writer's output is compared byte for byte, and the
// reader is fed streams in pieces and judged by the frames its callback receives and the bytes it
// leaves behind. The test owns the buffer and hands the same one to each read, because an
// unfinished frame waits there for its rest. The captured debug lines are a second result, and
// several tests count them without clearing first, so they need an empty capture at the start. A
// frame is FA, direction, two length bytes (high first), type, sequence, command, parameters,
// check and FB, nine bytes plus the parameters.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }
// A controller frame with a correct check value.
QByteArray toHost(unsigned char type, unsigned char cmd, const QByteArray &params = QByteArray(1, '\0'),
                  unsigned char seq = 5)
{
    // The default single zero parameter makes a 10-byte frame, the smallest the reader takes
    // without a further byte behind it.
    return Frame::build(Frame::ToHost, type, seq, cmd, params);
}
// Counts by prefix, so "curData: " also matches a line that goes on with a count of left-out
// lines.
int linesMatching(const QString &start)
{
    int n = 0;
    // The const view keeps the range loop from detaching the shared list.
    for (const QString &l : std::as_const(capturedDebugLines()))
        n += l.startsWith(start);
    return n;
}
} // namespace

using Chunks = QList<QByteArray>;
using Frames = QList<QByteArray>;

// QtTest runs init() and cleanup() around each data row, so the rows share neither a fixture nor a
// reader.
class TestFrameCodec : public QObject
{
    Q_OBJECT
    std::unique_ptr<BoardFixture> fx;

private Q_SLOTS:
    void init() { fx = std::make_unique<BoardFixture>(); }
    // Destroys the fixture before the next init(): assigning there alone would build the new one
    // while the old one still lived.
    void cleanup() { fx.reset(); }

    // Each row writes `skip` frames first, so the compared frame is number skip + 1 of its writer.
    void writer_data()
    {
        QTest::addColumn<int>("skip");       // frames written before, without parameters
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("nextSeq");
        QTest::newRow("first command, no parameter") << 0 << 0x81 << QByteArray() << hex("FA02000901008107FB")
                                                     << 1;
        // The sum is 0xFA + 0x02 + 0x0A + 0x01 + 0x05 + 0x92 = 414, and 414 & 7 = 6, the byte
        // before FB.
        QTest::newRow("stop at sequence 5") << 5 << 0x92 << hex("00") << hex("FA02000A0105920006FB") << 6;
        // Numbering starts at 0, so the 255th frame carries 254 (FE). The next number is 0 again:
        // FF is not used as a sequence.
        QTest::newRow("255th frame carries FE") << 254 << 0x81 << QByteArray()
                                                << Frame::build(2, 1, 0xFE, 0x81, {}) << 0;
        QTest::newRow("256th frame carries 0") << 255 << 0x81 << QByteArray() << Frame::build(2, 1, 0, 0x81, {}) << 1;
        const QByteArray block = hex("010400") + QByteArray(512, char(0xFF));
        // Seven frames went before, yet the expected sequence is 2, not 7. It equals 1024 / 512,
        // the block's offset divided by its size, and the writer's next number becomes 3.
        QTest::newRow("firmware block at 1024") << 7 << 0x98 << block << Frame::build(2, 1, 2, 0x98, block) << 3;
        // 65530 + 9 = 65539 = 0x10003, which does not fit the two length bytes; they hold 00 03.
        const QByteArray huge(65530, 'x');
        QByteArray wrapped = Frame::build(2, 1, 0, 0x96, huge);
        QTest::newRow("length modulo 65536") << 0 << 0x96 << huge << wrapped << 1;
    }
    void writer()
    {
        QFETCH(int, skip);
        QFETCH(int, cmd);
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, expected);
        QFETCH(int, nextSeq);
        FrameWriter writer;
        // Old content shows that the writer replaces the output instead of appending to it.
        QByteArray out("stale");
        for (int k = 0; k < skip; ++k)
            writer.getCmdPackage(1, 0x81, QByteArray(), out);
        // The skipped frames log their own checks; without this, first() below would return one of
        // theirs.
        capturedDebugLines().clear();
        writer.getCmdPackage(1, quint16(cmd), params, out);
        QCOMPARE(out, expected);
        QCOMPARE(int(writer.frameSeq()), nextSeq);
        QCOMPARE(capturedDebugLines().first(), QStringLiteral("check is \"%1\"").arg(quint8(expected.at(expected.size() - 2)), 0, 16));
        // The expected bytes of this row come from Frame::build, so the wrapped length is also
        // worked out here independently.
        if (params.size() + 9 > 0xFFFF) {
            QCOMPARE(quint8(out[2]), quint8(((params.size() + 9) >> 8) & 0xFF));
            QCOMPARE(quint8(out[3]), quint8((params.size() + 9) & 0xFF));
        }
    }

    void firstFrameBytes()
    {
        // The sum over unsigned bytes: 0xFA + 0x02 + 0x09 + 0x01 + 0x81 = 391, and 391 & 7 = 7.
        FrameWriter writer;
        QByteArray out;
        writer.getCmdPackage(1, 0x81, QByteArray(), out);
        QCOMPARE(out, hex("FA02000901008107FB"));
        QVERIFY(capturedDebugLines().contains(QStringLiteral("check is \"7\"")));
    }

    void reader_data()
    {
        QTest::addColumn<Chunks>("reads");
        QTest::addColumn<Frames>("dispatched");
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<int>("checkErrs");
        const QByteArray a = toHost(2, 0x92, hex("03"));
        const QByteArray b = toHost(3, 0x93, hex("01"));
        const QByteArray nine = toHost(3, 0x81, QByteArray());
        QByteArray badCheck = b;
        // Adding one modulo 8 gives a different value that is still a possible check: b's check is
        // 1 and becomes 2.
        badCheck[badCheck.size() - 2] = char((quint8(badCheck.at(badCheck.size() - 2)) + 1) & 7);
        QTest::newRow("ack with code 3") << Chunks{hex("FA01000A0205920301FB")} << Frames{hex("FA01000A0205920301FB")}
                                         << QByteArray() << 0;
        QTest::newRow("two frames in one read") << Chunks{a + b} << Frames{a, b} << QByteArray() << 0;
        // b.left(4) ends right after the length bytes, so the header must survive in the buffer
        // until the second read.
        QTest::newRow("a frame and half of another") << Chunks{a + b.left(4), b.mid(4)} << Frames{a, b} << QByteArray()
                                                     << 0;
        // The noise holds an FA followed by FB, a false start with no valid direction. The search
        // must go on behind it to reach the real frame.
        QTest::newRow("five noise bytes, then a frame") << Chunks{hex("0102FAFB01") + a} << Frames{a} << QByteArray()
                                                        << 0;
        // Without a dispatched frame the refused bytes stay in the buffer; in the next row the
        // frame behind them takes them away.
        QTest::newRow("wrong check") << Chunks{badCheck} << Frames{} << badCheck << 1;
        QTest::newRow("wrong check, then a frame") << Chunks{badCheck + a} << Frames{a} << QByteArray() << 1;
        // The header claims 255 bytes while 15 are there. The reader must look past it instead of
        // waiting, or the complete frame behind it would be held up.
        const QByteArray longHeader = hex("FA0100FF03");
        QTest::newRow("length past the buffer, then a frame")
            << Chunks{longHeader + a} << Frames{a} << QByteArray() << 0;
        QTest::newRow("fewer than 10 bytes") << Chunks{a.left(9)} << Frames{} << a.left(9) << 0;
        // The frame is complete after nine bytes but is taken when a tenth arrives, and that byte
        // stays as the remainder.
        QTest::newRow("9-byte frame waits for one more byte") << Chunks{nine, hex("00")} << Frames{nine} << hex("00")
                                                               << 0;
        QTest::newRow("9-byte frame alone stays") << Chunks{nine} << Frames{} << nine << 0;
        QByteArray hostDir = a;
        // The check is not recomputed and no longer fits, yet no check error is expected: the
        // direction is refused first.
        hostDir[1] = char(0x02);
        QTest::newRow("direction 02 skipped") << Chunks{hostDir} << Frames{} << hostDir << 0;
        // toHost computes a correct check, so the type alone is the reason for refusal here and in
        // the next row.
        QTest::newRow("type 6 skipped") << Chunks{toHost(6, 0x92)} << Frames{} << toHost(6, 0x92) << 0;
        QTest::newRow("type 0 skipped") << Chunks{toHost(0, 0x92)} << Frames{} << toHost(0, 0x92) << 0;
        QByteArray noEnd = a;
        // The end byte is not part of the check sum, so the check stays right and no error is
        // counted.
        noEnd[noEnd.size() - 1] = char(0xFC);
        QTest::newRow("last byte not FB") << Chunks{noEnd + b} << Frames{b} << QByteArray() << 0;
        QTest::newRow("length below 9 at the start") << Chunks{hex("FA0100050200000000") + a} << Frames{a}
                                                     << QByteArray() << 0;
        // Ten bytes, enough for the reader to examine the header. A length of 0 must neither be
        // dispatched nor keep the search in one place.
        QTest::newRow("length 0 alone") << Chunks{hex("FA010000020000000000")} << Frames{}
                                        << hex("FA010000020000000000") << 0;
        QTest::newRow("byte by byte") << [&] {
            Chunks c;
            // The buffer reaches ten bytes with the last byte of each frame, so a goes out on the
            // 10th read and b on the 20th.
            for (char ch : QByteArray(a + b))
                c << QByteArray(1, ch);
            return c;
        }() << Frames{a, b} << QByteArray() << 0;
    }
    void reader()
    {
        QFETCH(Chunks, reads);
        QFETCH(Frames, dispatched);
        QFETCH(QByteArray, left);
        QFETCH(int, checkErrs);
        FrameReader reader;
        QByteArray buffer;
        Frames got;
        int failed = 0;
        for (const QByteArray &r : reads)
            reader.serialPortProc(r, buffer, [&](const QByteArray &f) { got << f; }, [&] { ++failed; });
        // The remainder is compared as well as the frames, since bytes dropped or kept wrongly
        // would show up only in a later read.
        QCOMPARE(got, dispatched);
        QCOMPARE(buffer, left);
        QCOMPARE(failed, checkErrs);
        QCOMPARE(linesMatching(QStringLiteral("check err")), checkErrs);
        QCOMPARE(linesMatching(QStringLiteral("curData: ")), dispatched.size());
        // A lower bound, because a frame can have a right check and still not be dispatched, as
        // with a wrong end byte.
        QCOMPARE(linesMatching(QStringLiteral("check true")) >= dispatched.size(), true);
        // The remainder is logged after a dispatch, even when it is empty, and is then the last
        // line. Reads that dispatch nothing log no remainder.
        if (!dispatched.isEmpty())
            QCOMPARE(capturedDebugLines().last(),
                     QStringLiteral("tmpData:  \"%1\"").arg(QString::fromLatin1(left.toHex(' '))));
        else
            QCOMPARE(linesMatching(QStringLiteral("tmpData: ")), 0);
    }

    // A dump for the debug log shows at most the first 256 bytes and how many there were: noise on the link
    // cannot make a line of every byte it brings.
    void hexDumpIsBounded()
    {
        QByteArray noise(10000, '\0');
        // 37 is odd, so the low bytes run through all 256 values before they repeat.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char(i * 37);
        const QString first = QString::fromLatin1(noise.left(Frame::MaxHexBytes).toHex(' '));
        QCOMPARE(Frame::hex(noise), first + QStringLiteral(" ... (10000 bytes in all)"));
        // Exactly at the limit nothing is cut, so the note with the total must be absent.
        QCOMPARE(Frame::hex(noise.left(Frame::MaxHexBytes)), first);
    }

    // A frame's lines come in the reader's order: check, frame, remainder.
    void readerLineOrder()
    {
        const QByteArray a = toHost(3, 0x92);
        FrameReader reader;
        QByteArray buffer;
        // The extra FA leaves a remainder of one byte, which makes the third line distinguishable
        // from an empty one.
        reader.serialPortProc(a + hex("FA"), buffer, [](const QByteArray &) {});
        QCOMPARE(capturedDebugLines(), (QStringList{QStringLiteral("check true"),
                                                    QStringLiteral("curData:  \"%1\"").arg(Frame::hex(a)),
                                                    QStringLiteral("tmpData:  \"fa\"")}));
    }

    // A controller sending frames as fast as the line goes: every frame is still taken, but the lines per frame
    // are written for the first frames of each second only (then once a minute).
    void floodOfFramesIsBounded()
    {
        const QByteArray a = toHost(3, 0x92);
        FrameReader reader;
        QByteArray buffer;
        int got = 0;
        reader.serialPortProc(a.repeated(100), buffer, [&](const QByteArray &) { ++got; });
        QCOMPARE(got, 100);
        // Ten lines are the share of one second and the eleventh is the first past it, so 100 - 11
        // = 89 are left out. The test clock stands still during the call.
        QCOMPARE(linesMatching(QStringLiteral("check true")), 11);
        QCOMPARE(linesMatching(QStringLiteral("curData: ")), 11);

        // A minute on, the line past the share stands for the 89 left out: its count comes before the frame's
        // bounded dump.
        fx->env->clock().advance(60000);
        // 300 parameters make 309 bytes, more than the 256 that a dump shows.
        const QByteArray longer = toHost(3, 0x92, QByteArray(300, char(0xAB)));
        // Ten frames use up the new second's share; the eleventh is past it and, a minute later,
        // due to carry the count.
        reader.serialPortProc(longer.repeated(11), buffer, [&](const QByteArray &) { ++got; });
        QCOMPARE(got, 111);
        const QString counted = QStringLiteral("curData: (89 more lines like this left out since its last one)  \"%1\"")
                                    .arg(Frame::hex(longer));
        QVERIFY(Frame::hex(longer).endsWith(QStringLiteral(" ... (309 bytes in all)")));
        QCOMPARE(capturedDebugLines().filter(QStringLiteral("curData: (")), QStringList{counted});
    }

    // A noisy line never grows the buffer past the longest frame, and a frame behind the noise is still found.
    void bufferIsBounded()
    {
        FrameReader reader;
        QByteArray buffer;
        Frames got;
        const QByteArray noise(40000, char(0x55));
        for (int k = 0; k < 4; ++k)
            reader.serialPortProc(noise, buffer, [&](const QByteArray &f) { got << f; });
        // 160000 bytes came in and 65535 remain, the largest length two bytes can express.
        QCOMPARE(buffer.size(), 0xFFFF);
        const QByteArray a = toHost(3, 0x92);
        // Ten more bytes exceed the limit, so old noise must give way, not the new frame. Its
        // dispatch also removes the noise before it.
        reader.serialPortProc(a, buffer, [&](const QByteArray &f) { got << f; });
        QCOMPARE(got, Frames{a});
        QVERIFY(buffer.isEmpty());
    }

    // The longest frame still fits: one complete 65535-byte frame after a noisy buffer is dispatched.
    void longestFrame()
    {
        const QByteArray params(0xFFFF - 9, char(0x33));
        const QByteArray big = toHost(3, 0x98, params);
        QCOMPARE(big.size(), 0xFFFF);
        FrameReader reader;
        QByteArray buffer;
        Frames got;
        // Fills the buffer to its limit first, so the frame fits only if the oldest bytes are
        // dropped as its parts arrive.
        reader.serialPortProc(QByteArray(70000, char(0x11)), buffer, [&](const QByteArray &f) { got << f; });
        // After this read the buffer holds 35535 bytes of noise and 30000 of the frame; the other
        // 35535 push out exactly that noise.
        reader.serialPortProc(big.left(30000), buffer, [&](const QByteArray &f) { got << f; });
        reader.serialPortProc(big.mid(30000), buffer, [&](const QByteArray &f) { got << f; });
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0], big);
    }
};

// The moc file is included after the class because Q_OBJECT is used in a .cpp file and the
// generated code needs the full class.
VETPCR_TEST_MAIN(TestFrameCodec)
#include "tst_framecodec.moc"
