// The ADC sequences on the simulated converter: command words, the pipeline, timing on the clock, range
// handling, the fluorescence average and its raw log, the test read, device failures, the lock between threads
// and the six temperature readers end to end.
#include "BoardFixture.h"

#include "instrument/TemperatureController.h"
#include "sim/SimulatedAdc.h"

#include <QDir>
#include <QThread>
#include <QtTest>
#include <cerrno>
#include <cmath>
#include <limits>

namespace {
using Reading = SimulatedAdc::Reading;

// Values of a reading table: a code, or one of these two.
constexpr int Over = -99999999;
// Both markers lie outside the signed 24-bit codes, -8388608 to 8388607, so no real code in a
// table can be taken for one of them.
constexpr int Under = -99999998;

// Turns one table value into what the simulated converter is told to deliver. The markers must be
// tested first, since Reading::of() would otherwise get them as plain codes.
Reading reading(int v)
{
    if (v == Over)
        return Reading::over();
    if (v == Under)
        return Reading::under();
    return Reading::of(v);
}

// Keeps the order of the table: setReadings() hands the values out one conversion at a time, first
// to last.
QVector<Reading> readings(const QVector<int> &values)
{
    QVector<Reading> out;
    for (int v : values)
        out << reading(v);
    return out;
}

// 40 values: the first `fill` copies of one value, then the given tail.
QVector<int> conversions(int fill, const QVector<int> &tail)
{
    // A tail of ten fills exactly places 31 to 40, the ones a fluorescence read averages; a
    // shorter tail leaves some of those places to the fill. The tail must not be longer than 40,
    // or the size passed here turns negative.
    QVector<int> v(40 - int(tail.size()), fill);
    return v + tail;
}

using Reader = double (TemperatureController::*)();
} // namespace
// Lets a pointer to a reader method travel through a QVariant, which addColumn and QFETCH need.
// The macro has to stand at global scope, so it comes after the unnamed namespace.
Q_DECLARE_METATYPE(Reader)

class TestTemperatureController : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardFixture> fx;
    // Built on top of fx->spi, so it is created after the fixture and has to go before it.
    std::unique_ptr<SimulatedAdc> adc;

    // The next transfer of any read reports this (the conversion a read of a spare input leaves running).
    void prime(TemperatureController &c, int value)
    {
        // The converter is a pipeline: a transfer brings the conversion that the transfer before
        // it started. This read of input 7 makes two transfers, and the conversion started by the
        // second is still running afterwards, ready for whichever read comes next.
        adc->setReadings(7, {reading(value)});
        StreamCapture quiet(stderr);
        c.readADC(7, 1, 0, OSR_512, 0);
        // Drops the two transfers and the debug lines of the priming read, so that a test counts
        // only its own. The running conversion and the codes already set for other inputs survive
        // this, and callers rely on both.
        adc->clear();
        capturedDebugLines().clear();
    }

    // Makes the 40 transfers of the next read of input 1 report these values in order.
    void feed(TemperatureController &c, const QVector<int> &values)
    {
        // The first value must come from the pipeline, because the first transfer of a read cannot
        // report a conversion that the read itself started.
        prime(c, values.first());
        // The remaining values belong to input 1 and arrive from the second transfer on. With
        // {321, Over}, the first transfer brings 321 and the second brings the over-range word.
        adc->setReadings(1, readings(values.mid(1)));
    }

    // The fixture does not create this folder and neither does the controller, so a test that
    // expects a log, or wants to prove that there is none, has to make it first.
    QString rawDir() const { return fx->env->app(QStringLiteral("Rawdata")); }

    // Reads through the controller's own file name, which is fixed when the controller is
    // constructed, so the clock may move on in between.
    QByteArray rawLog(const TemperatureController &c) const { return TestEnv::readFile(c.rawFileName()); }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<BoardFixture>();
        adc = std::make_unique<SimulatedAdc>(&fx->spi);
        // From here on SPI traffic goes through the simulated converter, which must be in place
        // before a test body starts a read.
        SpiBus::setInstance(adc.get());
    }
    void cleanup()
    {
        // The fixture's bus goes back in before the converter is destroyed; in the other order the
        // global instance would point to a deleted object for a while.
        SpiBus::setInstance(&fx->spi);
        adc.reset();
        fx.reset();
    }

    // In these rows an odd input sets bit 27, half the input number sits from bit 24 up and the
    // ratio code from bit 20 up. Input 5 with code 4 thus gives 0xBA400000: the 8 and the 2 make
    // the A, followed by the 4.
    void commandWordsReachTheConverter_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<quint32>("word");
        QTest::newRow("input 1, code 1") << 1 << 1 << 0xB8100000u;
        QTest::newRow("input 2, code 4") << 2 << 4 << 0xB1400000u;
        QTest::newRow("input 3, code 4") << 3 << 4 << 0xB9400000u;
        QTest::newRow("input 4, code 4") << 4 << 4 << 0xB2400000u;
        QTest::newRow("input 5, code 4") << 5 << 4 << 0xBA400000u;
    }
    void commandWordsReachTheConverter()
    {
        QFETCH(int, input);
        QFETCH(int, ratio);
        QFETCH(quint32, word);
        TemperatureController c;
        adc->setCode(input, 4321);
        StreamCapture quiet(stderr);
        QCOMPARE(c.readADC(quint8(input), 1, 0, OversamplingRatio(ratio), 0), 4321);
        // Both transfers carry the same word. The first starts the conversion of this input and
        // the second collects it, while starting one more that nobody reads here.
        QCOMPARE(adc->commands(), (QList<quint32>{word, word}));
        QCOMPARE(TemperatureController::commandWord(quint8(input), OversamplingRatio(ratio)), word);
    }

    // Bits 29 and 28 choose the case: both set is over range, both clear is under range, bit 29
    // alone is a code from 0 up and bit 28 alone a negative one. The code starts at bit 5, so 0xA0
    // gives 5 and 0x3F gives 1, its five low bits being dropped. Bit 28 with no other bit is the
    // lowest code, -8388608.
    void classification_data()
    {
        QTest::addColumn<quint32>("word");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("code");
        QTest::newRow("bits 29 and 28") << 0x30000000u << int(TemperatureController::OverRange) << 0;
        QTest::newRow("all ones") << 0xFFFFFFFFu << int(TemperatureController::OverRange) << 0;
        QTest::newRow("zero") << 0u << int(TemperatureController::UnderRange) << 0;
        QTest::newRow("top byte 15") << 0x0FFFFFFFu << int(TemperatureController::UnderRange) << 0;
        QTest::newRow("positive") << 0x200000A0u << int(TemperatureController::InRange) << 5;
        QTest::newRow("largest") << 0x2FFFFFE0u << int(TemperatureController::InRange) << 8388607;
        QTest::newRow("sign only") << 0x20000000u << int(TemperatureController::InRange) << 0;
        QTest::newRow("negative") << SimulatedAdc::outputWord(Reading::of(-1001)) << int(TemperatureController::InRange) << -1001;
        QTest::newRow("bit 28 alone") << 0x10000000u << int(TemperatureController::InRange) << -8388608;
        QTest::newRow("low bits ignored") << 0x2000003Fu << int(TemperatureController::InRange) << 1;
    }
    void classification()
    {
        QFETCH(quint32, word);
        QFETCH(int, range);
        QFETCH(int, code);
        // Starting from 0 means the out-of-range rows hold whether classify() writes a 0 or leaves
        // the output alone.
        int got = 0;
        QCOMPARE(int(TemperatureController::classify(word, &got)), range);
        QCOMPARE(got, code);
    }

    void temperatureReadMakesTwoConversionsSixMillisecondsApart()
    {
        // The folder has to exist for the emptiness check below to mean anything, because without
        // it no log could be written anyway.
        QDir().mkpath(rawDir());
        TemperatureController c;
        adc->setReadings(2, readings({1234, 5678}));
        const qint64 start = fx->env->clock().monotonicMs();
        // The result is the first reading set for input 2, not the second: transfer one brings
        // whatever ran before, transfer two brings 1234, and 5678 is left running.
        QCOMPARE(c.readADC(2, 1, 0, OSR_512, 0), 1234);
        const auto t = adc->transfers();
        QCOMPARE(t.size(), 2);
        // The wait comes before each of the two transfers, so the first is already 6 ms after the
        // start. The transfers are stamped in microseconds, hence the factor 1000.
        QCOMPARE(t[0].atUs, (start + 6) * 1000);
        QCOMPARE(t[1].atUs, (start + 12) * 1000);
        QCOMPARE(adc->events().first(), QStringLiteral("select 0"));
        QCOMPARE(adc->events().last(), QStringLiteral("select 1"));
        QVERIFY(capturedDebugLines().contains(QStringLiteral("creatr gpio118")));
        QVERIFY(QDir(rawDir()).isEmpty());
        // The read of another input right before: the first conversion is that input's, the result this one's.
        adc->setCode(3, 333);
        adc->setCode(2, 222);
        QCOMPARE(c.readADC(3, 1, 0, OSR_512, 0), 333);
        QCOMPARE(c.readADC(2, 1, 0, OSR_512, 0), 222);
    }

    // Only the second conversion decides the result. A first one out of range is reported but does
    // no harm, since it belongs to the earlier read; a second one out of range turns the result
    // into 100.
    void temperatureReadRanges_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("line"); // of the conversion out of range
        QTest::newRow("over, in range") << Over << 4000 << 4000 << "readADC - overvoltage occured";
        QTest::newRow("under, in range") << Under << -4000 << -4000 << "readADC - undervoltage occured";
        QTest::newRow("in range, over") << 4000 << Over << 100 << "readADC - overvoltage occured";
        QTest::newRow("in range, under") << 4000 << Under << 100 << "readADC - undervoltage occured";
    }
    void temperatureReadRanges()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, result);
        QFETCH(QString, line);
        TemperatureController c;
        prime(c, first);
        adc->setReadings(2, {reading(second)});
        StreamCapture err(stderr);
        QCOMPARE(c.readADC(2, 1, 0, OSR_512, 0), result);
        // Comparing the whole filtered list proves that the in-range conversion reported nothing.
        // The extra space is part of the line as it is logged.
        QCOMPARE(capturedDebugLines().filter(QStringLiteral("occured")), QStringList{line + QLatin1Char(' ')});
        // The same text goes to stderr exactly once, there followed by a colon.
        QCOMPARE(QString::fromLocal8Bit(err.text()).count(line + QStringLiteral(": ")), 1);
    }

    // Only the last ten conversions count, and of these only the ones in range. With three or
    // more, the lowest and the highest are left out; one or two are averaged as they are. The mean
    // is then divided by 4 and cut toward zero.
    void fluorescenceAverage_data()
    {
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("measured");
        // The 2000 and the 0 drop out, eight times 1000 remain, and 1000 / 4 is 250.
        QTest::newRow("trimmed mean")
            << conversions(Over, {1000, 1000, 2000, 1000, 1000, 0, 1000, 1000, 1000, 1000}) << 250 << true;
        QTest::newRow("one code") << conversions(Over, {Over, Under, 1001, Over, Over, Over, Under, Over, Over, Over})
                                  << 250 << true;
        // -1001 / 4 is -250.25 and is cut to -250; rounding down would give -251.
        QTest::newRow("one negative code") << conversions(Under, {-1001}) << -250 << true;
        // Both codes stay in: their mean is 1001.5, a quarter of that is 250.375, and the result
        // is 250.
        QTest::newRow("two codes") << conversions(Over, {1000, Over, Over, Over, Over, 1003, Over, Over, Over, Over})
                                   << 250 << true;
        // 100 and 10000 are left out as lowest and highest, so 200 alone remains and gives 50.
        QTest::newRow("three codes") << conversions(Under, {100, 10000, 200}) << 50 << true;
        // Here 0 is a real measurement. Only the measured flag tells it from the 0 of the rows
        // that follow.
        QTest::newRow("codes that average to 0") << conversions(Over, {1, 0, -1}) << 0 << true;
        // Nothing to average: the 0 answered stands for no reading.
        QTest::newRow("none in the last ten") << conversions(500, {Over, Over, Over, Over, Over, Under, Under, Under,
                                                                   Under, Under})
                                              << 0 << false;
        QTest::newRow("over range all through") << conversions(Over, {}) << 0 << false;
        QTest::newRow("under range all through") << conversions(Under, {}) << 0 << false;
    }
    void fluorescenceAverage()
    {
        QFETCH(QVector<int>, values);
        QFETCH(int, result);
        QFETCH(bool, measured);
        QDir().mkpath(rawDir());
        TemperatureController c;
        feed(c, values);
        StreamCapture err(stderr);
        const qint64 start = fx->env->clock().monotonicMs();
        // The flag starts as the opposite of what is expected, so the check fails if the call does
        // not write it.
        bool read = !measured;
        QCOMPARE(c.readADC(1, 0, 0, OSR_64, 3, &read), result);
        QCOMPARE(read, measured);
        err.text();
        const auto t = adc->transfers();
        QCOMPARE(t.size(), 40);
        // Transfer i, counted from 0, comes 5 ms after the one before it and the first comes 5 ms
        // after the start, which makes 200 ms for the whole read.
        for (int i = 0; i < 40; ++i)
            QCOMPARE(t[i].atUs, (start + 5 * (i + 1)) * 1000);
        // Every conversion reaches the log, the first thirty too.
        QStringList entries;
        // The log shows over range as -1 and under range as 0, so a logged 0 can also be a real
        // code 0.
        for (int v : values)
            entries << (v == Over ? QStringLiteral("-1") : v == Under ? QStringLiteral("0") : QString::number(v));
        // A tab follows every entry, the last one too. The closing mark ends in 1 and then the
        // number passed as the fifth argument, so 3 gives 13.
        QCOMPARE(rawLog(c), (entries.join(QLatin1Char('\t')) + QStringLiteral("\t============================13\n")).toLatin1());
    }

    void rawLogIsNamedAtConstructionAndAppended()
    {
        QDir().mkpath(rawDir());
        // The time must be set before the controller is constructed, because the file name is
        // taken from the clock at that moment. Moving the clock half an hour on afterwards must
        // not change it.
        fx->env->clock().setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 12)));
        TemperatureController c;
        fx->env->clock().setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0)));
        QCOMPARE(c.rawFileName(), rawDir() + QStringLiteral("/RawData_20240315093012.txt"));
        // After a temperature read of input 2, the first entry is that read's last conversion.
        adc->setCode(2, 777);
        adc->setCode(1, 1000);
        StreamCapture quiet(stderr);
        c.readADC(2, 1, 0, OSR_512, 0);
        // The leftover 777 is the first of the forty conversions and so outside the averaged ten;
        // the result stays 1000 / 4.
        QCOMPARE(c.readADC(1, 0, 0, OSR_64, 12), 250);
        QCOMPARE(c.readADC(1, 0, 0, OSR_64, 5), 250);
        const QList<QByteArray> lines = rawLog(c).split('\n');
        // Two lines, each closed by a newline, split into three pieces, the last one empty.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("777\t1000\t"));
        QVERIFY(lines[0].endsWith("\t============================112"));
        QCOMPARE(lines[0].count('\t'), 40);
        QVERIFY(lines[1].endsWith("\t============================15"));
        QCOMPARE(QDir(rawDir()).entryList(QDir::Files), QStringList{"RawData_20240315093012.txt"});
    }

    // The read neither creates the folder nor fails for want of it: the result is the same 250 as
    // with a log.
    void missingRawFolderLosesOnlyTheLog()
    {
        TemperatureController c;
        adc->setCode(1, 1000);
        QCOMPARE(c.readADC(1, 0, 0, OSR_64, 0), 250);
        QVERIFY(!QDir(rawDir()).exists());
        QVERIFY(!QFile::exists(c.rawFileName()));
    }

    // The test read collects from the 31st conversion on and, unlike the fluorescence read,
    // neither trims nor divides by 4. Out-of-range conversions enter the mean as -1 (over) or 0
    // (under); the flag says whether at least one collected conversion was in range. Sequence 1
    // takes its second conversion only.
    void testRead_data()
    {
        QTest::addColumn<int>("sequence");
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("measured");  // some averaged conversion in range
        // conversions() makes 40 values and mid(9) cuts the first nine, leaving 31: twenty-nine
        // nines, Over and 77. Only the 31st is collected, so 77 comes back unchanged.
        QTest::newRow("31: code") << 0 << conversions(9, {Over, 77}).mid(9) << 77 << true;
        QTest::newRow("31: over") << 0 << conversions(9, {77, Over}).mid(9) << -1 << false;
        QTest::newRow("31: under") << 0 << conversions(9, {77, Under}).mid(9) << 0 << false;
        // Eight times 100, -1 and 0 add up to 799; divided by 10 and cut, that is 79. Leaving out
        // the lowest and highest would have given 87.
        QTest::newRow("40: plain mean") << 0 << conversions(Over, {100, 100, 100, 100, 100, 100, 100, 100, -1, 0})
                                        << 79 << true;
        // Over counts as -1 and Under as 0, which gives the same sum of 799 as in the row above.
        QTest::newRow("40: out of range counts") << 0 << conversions(5, {100, 100, 100, 100, 100, 100, 100, 100, Over,
                                                                         Under})
                                                 << 79 << true;
        QTest::newRow("40: over range from the 31st") << 0 << QVector<int>(30, 500) + QVector<int>(10, Over) << -1
                                                      << false;
        QTest::newRow("40: under range from the 31st") << 0 << QVector<int>(30, 500) + QVector<int>(10, Under) << 0
                                                       << false;
        // With 30 conversions the collecting never begins, so there is nothing to divide and the
        // answer is 0, not measured.
        QTest::newRow("30: nothing collected") << 0 << QVector<int>(30, 500) << 0 << false;
        QTest::newRow("sequence 1: second") << 1 << QVector<int>{Over, 321} << 321 << true;
        QTest::newRow("sequence 1: over") << 1 << QVector<int>{321, Over} << -1 << false;
        QTest::newRow("sequence 1: under") << 1 << QVector<int>{321, Under} << 0 << false;
    }
    void testRead()
    {
        QFETCH(int, sequence);
        QFETCH(QVector<int>, values);
        QFETCH(int, result);
        QFETCH(bool, measured);
        QDir().mkpath(rawDir());
        TemperatureController c;
        feed(c, values);
        StreamCapture err(stderr);
        bool read = !measured;
        // The number of conversions is an argument here, so the length of the value list sets the
        // length of the read.
        QCOMPARE(c.readADCtest(1, sequence, 0, OSR_64, int(values.size()), &read), result);
        QCOMPARE(read, measured);
        err.text();
        QCOMPARE(adc->transfers().size(), values.size());
        QVERIFY(QDir(rawDir()).isEmpty());
        // Sequence 1 answers -1 or 0 for a conversion out of range but logs no line about it,
        // where readADC() does.
        if (sequence == 1)
            QVERIFY(capturedDebugLines().filter(QStringLiteral("occured")).isEmpty());
    }

    void missingDeviceFailsEveryStep()
    {
        QDir().mkpath(rawDir());
        TemperatureController c;
        adc->setPresent(false);
        StreamCapture err(stderr);
        // Without the device a temperature read answers 100, the same number as for a conversion
        // out of range.
        QCOMPARE(c.readADC(2, 1, 0, OSR_512, 0), 100);
        bool measured = true;
        QCOMPARE(c.readADC(1, 0, 0, OSR_64, 0, &measured), 0);
        QVERIFY(!measured);
        const QString errors = QString::fromLocal8Bit(err.text());
        for (const char *text : {"can't open devicespi1", "can't set spi mode", "can't get spi mode",
                                 "can't set max speed hz", "can't get max speed hz", "SPI read bytes failed"})
            QVERIFY2(errors.contains(QLatin1String(text)), text);
        // Two transfers of the temperature read and forty of the fluorescence read: each is still
        // attempted after the one before it failed.
        QCOMPARE(errors.count(QStringLiteral("SPI read bytes failed")), 42);
        QCOMPARE(rawLog(c), (QStringList(40, QStringLiteral("0")).join(QLatin1Char('\t'))
                             + QStringLiteral("\t============================10\n")).toLatin1());
        // The select line is lowered and raised once per read even though no transfer gets
        // through, so a failed read does not leave the converter selected.
        QCOMPARE(adc->events(), (QStringList{"select 0", "select 1", "select 0", "select 1"}));
    }

    void failedTransferIsNoConversion_data()
    {
        // Transfers are counted from 1, starting with the first one after failTransfers() is
        // called.
        QTest::addColumn<QList<int>>("failing");  // transfers of the read that fail
        QTest::addColumn<bool>("measured");
        QTest::newRow("none") << QList<int>{} << true;
        // The word left is the one the first transfer brought: the conversion of the read before, of another input.
        QTest::newRow("the second") << QList<int>{2} << false;
        // The second transfer then brings what the read before left running, not this input's conversion.
        QTest::newRow("the first") << QList<int>{1} << false;
        QTest::newRow("both") << QList<int>{1, 2} << false;
    }
    // A temperature read counts only a conversion of its own input that a completed transfer brought: else it is no
    // measurement (100, as out of range) and the reader's temperature is the failed reading, never the value of the
    // read before.
    void failedTransferIsNoConversion()
    {
        QFETCH(QList<int>, failing);
        QFETCH(bool, measured);
        TemperatureController c;
        prime(c, 5592405);  // the block sensor's 25 deg C, read before from another input
        // The two inputs hold clearly different codes, so a result shows which conversion it came
        // from.
        adc->setCode(2, 2663050);
        StreamCapture err(stderr);
        // This has to follow prime(), which makes two transfers of its own; set earlier, the
        // failures would hit those.
        adc->failTransfers(failing, EIO);
        bool read = !measured;
        QCOMPARE(c.readADC(2, 1, 0, OSR_512, 0, &read), measured ? 2663050 : 100);
        QCOMPARE(read, measured);
        // The read above used up the primed conversion and left one of input 2 running, so the
        // pipeline is loaded again before the reader is tried.
        prime(c, 5592405);
        adc->failTransfers(failing, EIO);
        const double t = c.currentTemperatureSC30();
        // 5592405 is about 25 degrees for this reader, so a value near 25 would mean that the
        // earlier read's conversion had been used. 20001 is what the reader gives for a failed
        // reading.
        if (measured)
            QVERIFY2(t != 20001.0 && std::fabs(t - 25.0) > 1, qPrintable(QString::number(t)));
        else
            QCOMPARE(t, 20001.0);
        // The same failures are set for two reads, the direct one and the one inside the reader,
        // hence twice the number.
        QCOMPARE(QString::fromLocal8Bit(err.text()).count(QStringLiteral("SPI read bytes failed: Input/output error")),
                 2 * int(failing.size()));
    }

    // Places 31 to 40 are averaged. Losing the 35th leaves nine codes of 1000, still 250 after
    // trimming and dividing; losing the 12th touches the log alone.
    void fluorescenceReadWithFailedTransfers_data()
    {
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("measured");
        QTest::addColumn<int>("zeros");  // "0" entries in the raw log
        QList<int> afterTheFirst;
        for (int i = 2; i <= 40; ++i)
            afterTheFirst << i;
        // Every transfer but the first fails: the word left is the read before's (another LED's well), every time.
        QTest::newRow("all but the first") << afterTheFirst << 0 << false << 39;
        QTest::newRow("every one") << (QList<int>{1} + afterTheFirst) << 0 << false << 40;
        // One averaged conversion lost: the others make the mean.
        QTest::newRow("the 35th") << QList<int>{35} << 250 << true << 1;
        QTest::newRow("the 12th, not averaged") << QList<int>{12} << 250 << true << 1;
    }
    // A fluorescence read takes only conversions that completed transfers brought: one whose transfer failed is
    // logged as "0" and left out of the mean, and a read with none among the averaged measured nothing.
    void fluorescenceReadWithFailedTransfers()
    {
        QFETCH(QList<int>, failing);
        QFETCH(int, result);
        QFETCH(bool, measured);
        QFETCH(int, zeros);
        QDir().mkpath(rawDir());
        TemperatureController c;
        feed(c, QVector<int>(40, 1000));
        StreamCapture err(stderr);
        adc->failTransfers(failing, EIO);
        bool read = !measured;
        QCOMPARE(c.readADC(1, 0, 0, OSR_64, 3, &read), result);
        QCOMPARE(read, measured);
        const QList<QByteArray> entries = rawLog(c).split('\t');
        // Forty entries, each followed by a tab, and the closing mark as the 41st piece.
        QCOMPARE(entries.size(), 41);
        // This counts whole entries, so the zeros inside 1000 do not matter.
        QCOMPARE(entries.mid(0, 40).count("0"), zeros);
        QCOMPARE(entries.mid(0, 40).count("1000"), 40 - zeros);
    }

    // Two threads share one controller, one making short temperature reads and the other long
    // fluorescence reads. Should a transfer of one slip into a sequence of the other, it would
    // show in the results and in the recorded bus events.
    void threadsNeverInterleaveSequences()
    {
        SteppedClock &clock = fx->env->steppedClock();
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        TemperatureController c;
        adc->setCode(1, 1000);
        adc->setCode(2, 2000);
        StreamCapture quiet(stderr);
        // Each list is filled by one thread and looked at only after both have been joined, so
        // neither needs a lock.
        QList<int> lid, heat;
        std::unique_ptr<QThread> a(QThread::create([&] {
            for (int i = 0; i < 5; ++i)
                lid << c.readADC(2, 1, 0, OSR_512, 0);
        }));
        std::unique_ptr<QThread> b(QThread::create([&] {
            for (int i = 0; i < 2; ++i)
                heat << c.readADC(1, 0, 0, OSR_64, i);
        }));
        clock.startThread(a.get());
        clock.startThread(b.get());
        QVERIFY(clock.join(a.get()));
        QVERIFY(clock.join(b.get()));
        // The handler is global to the process, so the capturing one has to go back in for the
        // tests that check debug lines.
        qInstallMessageHandler(captureDebugLine);
        // A conversion of input 1 picked up by mistake would show as 1000 here.
        QCOMPARE(lid, QList<int>(5, 2000));
        QCOMPARE(heat, (QList<int>{250, 250}));

        // Whole sequences: select low, the transfers of one read with its own command, select high.
        const QStringList events = adc->events();
        QList<int> lengths;
        int i = 0;
        // Takes one sequence per turn: i stands on its select low, j runs over the transfers to
        // the select high, and the next turn starts right after that.
        while (i < events.size()) {
            QCOMPARE(events[i], QStringLiteral("select 0"));
            int j = i + 1;
            while (j < events.size() && events[j].startsWith(QLatin1String("transfer")))
                ++j;
            QVERIFY(j < events.size());
            QCOMPARE(events[j], QStringLiteral("select 1"));
            const QStringList transfers = events.mid(i + 1, j - i - 1);
            // Every transfer of the sequence must match the first one's text, so a transfer with
            // another input's command would make the counts differ.
            QCOMPARE(transfers.filter(transfers.first()).size(), transfers.size());
            lengths << int(transfers.size());
            i = j + 1;
        }
        // Which thread gets its turn first is not part of the check, so the lengths are sorted
        // before comparing: five reads of 2 transfers and two of 40.
        std::sort(lengths.begin(), lengths.end());
        QCOMPARE(lengths, (QList<int>{2, 2, 2, 2, 2, 40, 40}));
    }

    // The expected values cover each reader's reference point, its edges, code 0 and the 100 that
    // stands for out of range. A tolerance of 0 asks for the exact value.
    void readersConvertTheirInput_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");
        const Reader sc30 = &TemperatureController::currentTemperatureSC30;
        const Reader sc30f = &TemperatureController::currentTemperatureSC30F;
        const Reader ks = &TemperatureController::currentTemperatureKS103J2;
        const Reader ncu = &TemperatureController::currentTemperatureNCU18XH103;
        const Reader ncuNew = &TemperatureController::currentTemperatureNCU18XH103_new;
        const Reader ntc = &TemperatureController::currentTemperatureNTCALVG03;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("SC30 50 kOhm") << sc30 << 2 << 5592405 << 25.0002 << 0.00005;
        QTest::newRow("SC30F 10 kOhm") << sc30f << 2 << 2542002 << 25.0001 << 0.00005;
        // This reader looks its value up in a table with steps of 0.05 degrees, where a falling
        // code means a rising temperature. A code that misses a row by one takes the next warmer
        // row: 232417 gives 95.00, 232416 gives 95.05.
        QTest::newRow("KS103J2 just below 10 kOhm") << ks << 2 << 2542002 << 25.05 << 0.0;
        QTest::newRow("KS103J2 below 95 C row") << ks << 2 << 232416 << 95.05 << 0.0;
        QTest::newRow("KS103J2 on 95 C row") << ks << 2 << 232417 << 95.00 << 0.0;
        QTest::newRow("KS103J2 first row") << ks << 2 << 3060040 << 20.00 << 0.0;
        // Codes above the first row stay at its 20.00 degrees.
        QTest::newRow("KS103J2 full scale") << ks << 2 << 8388607 << 20.00 << 0.0;
        QTest::newRow("KS103J2 one below first row") << ks << 2 << 3060039 << 20.05 << 0.0;
        QTest::newRow("KS103J2 code 1") << ks << 2 << 1 << 0.0 << 0.0;
        // The last row is 79256, and a code under it, negative ones included, gives 0.0.
        QTest::newRow("KS103J2 below the table") << ks << 2 << 79255 << 0.0 << 0.0;
        QTest::newRow("KS103J2 last row") << ks << 2 << 79256 << 135.00 << 0.0;
        QTest::newRow("KS103J2 negative") << ks << 2 << -5 << 0.0 << 0.0;
        QTest::newRow("NCU18XH103 10 kOhm") << ncu << 5 << 2663050 << 25.00 << 0.00001;
        QTest::newRow("NCU18XH103 negative") << ncu << 5 << -1 << 344.335 << 0.001;
        QTest::newRow("NCU18XH103_new 47 kOhm") << ncuNew << 4 << 5364143 << 25.00 << 0.00001;
        QTest::newRow("NCU18XH103_new negative") << ncuNew << 4 << -1 << 385.891 << 0.001;
        QTest::newRow("NTCALVG03 47 kOhm") << ntc << 3 << 5364143 << 25.00 << 0.00001;
        QTest::newRow("NTCALVG03 negative") << ntc << 3 << -1 << nan << 0.0;
        const QList<std::pair<const char *, std::pair<Reader, int>>> all = {
            {"SC30", {sc30, 2}}, {"SC30F", {sc30f, 2}}, {"KS103J2", {ks, 2}},
            {"NCU18XH103", {ncu, 5}}, {"NCU18XH103_new", {ncuNew, 4}}, {"NTCALVG03", {ntc, 3}}};
        // Code 0 gives 20001 from all six readers, the same value as a failed reading.
        for (const auto &r : all)
            QTest::addRow("%s code 0", r.first) << r.second.first << r.second.second << 0 << 20001.0 << 0.0;
        // Over or under range reaches the readers as code 100.
        QTest::newRow("SC30 out of range") << sc30 << 2 << Over << 120.0 << 0.0;
        QTest::newRow("SC30F out of range") << sc30f << 2 << Under << 120.0 << 0.0;
        // Code 100 lies below the last table row, 79256, so this reader answers 0.0 where the
        // others calculate a temperature from it.
        QTest::newRow("KS103J2 out of range") << ks << 2 << Over << 0.0 << 0.0;
        QTest::newRow("NCU18XH103 out of range") << ncu << 5 << Over << 2699.90 << 0.01;
        QTest::newRow("NCU18XH103_new out of range") << ncuNew << 4 << Under << 2674.78 << 0.01;
        QTest::newRow("NTCALVG03 out of range") << ntc << 3 << Over << 2674.78 << 0.01;
    }
    void readersConvertTheirInput()
    {
        QFETCH(Reader, reader);
        QFETCH(int, input);
        QFETCH(int, code);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        TemperatureController c;
        // The reader's first transfer brings an older conversion; this one comes with the second
        // and is the one converted.
        adc->setReadings(input, {reading(code)});
        StreamCapture quiet(stderr);
        const double t = (c.*reader)();
        // Any comparison with NaN is false, so the tolerance check could not pass for that row.
        if (std::isnan(expected))
            QVERIFY2(std::isnan(t), qPrintable(QString::number(t)));
        else
            QVERIFY2(std::fabs(t - expected) <= tolerance, qPrintable(QString::number(t, 'f', 6)));
        // value(0) gives 0 when no command was sent, so the comparison fails cleanly instead of
        // reading past an empty list.
        const quint32 word = adc->commands().value(0);
        QCOMPARE(word, TemperatureController::commandWord(quint8(input), OSR_512));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it.
VETPCR_TEST_MAIN(TestTemperatureController)
#include "tst_temperaturecontroller.moc"
