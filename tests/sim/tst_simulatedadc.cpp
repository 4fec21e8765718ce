// The simulated ADC at word level: the wire order of the command word, the conversion pipeline, the busy time,
// the select line and the output words.
#include "../instrument/BoardFixture.h"

#include "sim/SimulatedAdc.h"

#include <QtEndian>
#include <QtTest>
#include <cstring>

namespace {
using Reading = SimulatedAdc::Reading;
} // namespace

// Sends raw command words to the simulated converter and compares the raw replies. An accepted
// command selects an input and starts a conversion, while its reply carries the result of the
// conversion before it, so the tests send, wait and read the value with the next send. Input n
// holds code 100 * n unless a test changes it, so a reply with code 200 points to input 2. The
// converter's busy time runs on the fixture's clock, which wait() moves forward.
class TestSimulatedAdc : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardFixture> fx;
    std::unique_ptr<SimulatedAdc> adc;
    int handle = -1;

    void select(int level)
    {
        Sysfs::write(QStringLiteral("/sys/class/gpio/gpio118/value"), QByteArray::number(level));
    }

    // One 32-bit-word transfer of a native word.
    quint32 send(quint32 command)
    {
        // This marker also stands for a failed transfer. It differs from every reply the tests
        // expect, including 0 and all ones.
        quint32 rx = 0xDEADBEEF;
        const int error = adc->transfer(handle, reinterpret_cast<char *>(&command), reinterpret_cast<char *>(&rx), 4,
                                        1000000, 32);
        return error ? 0xDEADBEEF : rx;
    }

    // One 8-bit-word transfer: the bytes in buffer order, the reply likewise.
    quint32 sendBytes(const QByteArray &bytes)
    {
        char rx[4] = {};
        // The length is fixed at 4, so `bytes` must hold at least four. The first reply byte
        // becomes the highest, which makes the result comparable with that of send().
        adc->transfer(handle, bytes.constData(), rx, 4, 1000000, 8);
        return qFromBigEndian<quint32>(rx);
    }

    void wait(int ms) { fx->env->clock().advance(ms); }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<BoardFixture>();
        BoardFixture::exportLines({118});
        adc = std::make_unique<SimulatedAdc>(&fx->spi);
        QCOMPARE(adc->open(SimulatedAdc::Device, &handle), 0);
        for (int input = 0; input < 8; ++input)
            adc->setCode(input, 100 * input);
        select(0);
        // Drops the event of the select above, so the list checked in answersOnlyWhileSelected()
        // begins with that test's own transfer.
        adc->clear();
    }
    void cleanup()
    {
        // The converter holds a pointer to the fixture's SPI bus, so it goes first.
        adc.reset();
        fx.reset();
    }

    void outputWords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<quint32>("word");
        // A code's word is 0x20000000 + code * 32: 5 adds 0xA0, and -1 gives 0x1FFFFFE0.
        QTest::newRow("positive") << int(Reading::Code) << 5 << 0x200000A0u;
        QTest::newRow("largest") << int(Reading::Code) << 8388607 << 0x2FFFFFE0u;
        QTest::newRow("negative") << int(Reading::Code) << -1 << 0x1FFFFFE0u;
        QTest::newRow("smallest") << int(Reading::Code) << -8388608 << 0x10000000u;
        // Over-range is one step past the largest code's word, 0x2FFFFFE0 + 0x20; under-range is
        // 0, below the smallest code's 0x10000000.
        QTest::newRow("over") << int(Reading::OverRange) << 0 << 0x30000000u;
        QTest::newRow("under") << int(Reading::UnderRange) << 0 << 0u;
    }
    void outputWords()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(quint32, word);
        QCOMPARE(SimulatedAdc::outputWord({Reading::Kind(kind), code}), word);
    }

    void pipelineReportsThePreviousSelection()
    {
        // The input is twice the low three bits of the top byte, plus one when its 0x08 bit is
        // set: 0xB1 gives 2, 0xB9 gives 3, 0xB8 gives 1.
        send(0xB1400000);  // input 2
        wait(5);
        QCOMPARE(send(0xB9400000), SimulatedAdc::outputWord(Reading::of(200)));  // input 3 from now
        wait(5);
        QCOMPARE(send(0x00000000), SimulatedAdc::outputWord(Reading::of(300)));  // no enable bit: input 3 stays
        wait(5);
        QCOMPARE(send(0xB8100000), SimulatedAdc::outputWord(Reading::of(300)));
        wait(5);
        // The command before this one selected input 1, yet its own reply was still input 3's; the
        // change shows only here.
        QCOMPARE(send(0xB8100000), SimulatedAdc::outputWord(Reading::of(100)));
    }

    void wordOrderFollowsTheWordSize()
    {
        send(0xB1400000);
        wait(5);
        // Bytes in buffer order select input 3.
        QCOMPARE(sendBytes(QByteArray::fromHex("b9400000")), SimulatedAdc::outputWord(Reading::of(200)));
        wait(5);
        QCOMPARE(sendBytes(QByteArray::fromHex("b1400000")), SimulatedAdc::outputWord(Reading::of(300)));
        wait(5);
        // The same bytes as a native 32-bit word go out from the last byte: no enable bit, input 2 stays.
        quint32 swapped;
        // On a little-endian host these bytes load as 0x000040B9, which goes out as 00 00 40 b9.
        std::memcpy(&swapped, QByteArray::fromHex("b9400000").constData(), 4);
        QCOMPARE(send(swapped), SimulatedAdc::outputWord(Reading::of(200)));
        wait(5);
        // Had the swapped word selected input 3, this reply would carry 300.
        QCOMPARE(send(0xB1400000), SimulatedAdc::outputWord(Reading::of(200)));
    }

    void busyWhileConverting_data()
    {
        QTest::addColumn<quint32>("command");
        QTest::addColumn<int>("busyMs");
        QTest::addColumn<int>("readyMs");
        // Each row brackets the end of a conversion: at busyMs it still runs, at readyMs it is
        // done. The 5 ms waits used elsewhere outlast both speeds.
        QTest::newRow("code 1") << 0xB8100000u << 0 << 1;
        QTest::newRow("code 4") << 0xB8400000u << 2 << 3;
    }
    void busyWhileConverting()
    {
        QFETCH(quint32, command);
        QFETCH(int, busyMs);
        QFETCH(int, readyMs);
        send(command);
        wait(busyMs);
        QCOMPARE(send(0xB9100000), 0xFFFFFFFFu);  // ignored: input 1 stays selected
        wait(readyMs - busyMs);
        QCOMPARE(send(command), SimulatedAdc::outputWord(Reading::of(100)));
        wait(5);
        QCOMPARE(send(command), SimulatedAdc::outputWord(Reading::of(100)));
    }

    void answersOnlyWhileSelected()
    {
        send(0xB1400000);
        wait(5);
        select(1);
        QCOMPARE(send(0xB9400000), 0u);
        select(0);
        // No time has passed since the deselected transfer. Had that one started a conversion,
        // this reply would be all ones.
        QCOMPARE(send(0xB9400000), SimulatedAdc::outputWord(Reading::of(200)));
        QCOMPARE(adc->events(), (QStringList{"transfer b1400000", "select 1", "transfer b9400000", "select 0",
                                             "transfer b9400000"}));
    }

    void readingsFollowTheirSource()
    {
        adc->setReadings(2, {Reading::of(7), Reading::over(), Reading::under(), Reading::of(-7)});
        QList<quint32> replies;
        send(0xB1400000);
        // Five replies from four readings: the last one, -7, repeats once the list is used up.
        for (int i = 0; i < 5; ++i) {
            wait(5);
            replies << send(0xB1400000);
        }
        QCOMPARE(replies, (QList<quint32>{0x200000E0u, 0x30000000u, 0u, 0x1FFFFF20u, 0x1FFFFF20u}));
        adc->setSource([](int input) { return Reading::of(input + 1000); });
        wait(5);
        // This reply goes unchecked, as it belongs to the earlier selection of input 2. The
        // command selects input 5, so the next reply carries 1005.
        send(0xBA400000);
        wait(5);
        QCOMPARE(send(0xBA400000), SimulatedAdc::outputWord(Reading::of(1005)));
    }

    void otherDevicesGoToTheirBus()
    {
        int other = -1;
        QCOMPARE(adc->open(QStringLiteral("/dev/spidev2.0"), &other), 0);
        char byte = 0x5a;
        QCOMPARE(adc->transfer(other, &byte, nullptr, 1, 1000000, 8), 0);
        QCOMPARE(adc->close(other), 0);
        QCOMPARE(fx->spi.transfersOn(QStringLiteral("/dev/spidev2.0")).size(), 1);
        // Without a bus behind it, the converter has nowhere to pass another device on to, and the
        // open fails with the error number as its result.
        SimulatedAdc alone;
        QCOMPARE(alone.open(QStringLiteral("/dev/spidev2.0"), &other), ENOENT);
    }
};

VETPCR_TEST_MAIN(TestSimulatedAdc)
#include "tst_simulatedadc.moc"
