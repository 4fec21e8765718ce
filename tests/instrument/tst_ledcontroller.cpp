// The LED driver and the LED current: frames byte for byte, their sequencing with the latch and programming
// lines, the potentiometer codes, and device failures.
#include "BoardFixture.h"
#include "RecordingSpiBus.h"

#include "instrument/LEDController.h"

#include <QtTest>
#include <cerrno>
#include <cmath>
#include <limits>

namespace {
const QString LedDevice = QStringLiteral("/dev/spidev2.0");
const QString PotDevice = QStringLiteral("/dev/spidev3.0");

// A frame of the given size, zero but for the bytes given as {index, value}.
QByteArray frame(int size, std::initializer_list<std::pair<int, int>> bytes)
{
    QByteArray f(size, '\0');
    for (const auto &b : bytes)
        f[b.first] = char(b.second);
    return f;
}

// The potentiometer command for a code.
QByteArray pot(int code) { return QByteArray(1, '\0') + char(code); }

QString spi(const QByteArray &bytes) { return QStringLiteral("spi /dev/spidev2.0 ") + QString::fromLatin1(bytes.toHex(' ')); }

// The value writes and transfers of the journal, GPIO lines and SPI frames in the order they happened.
QStringList sequence() { return BoardFixture::journal(QStringLiteral("value=|spi |pwm|export")); }
} // namespace

class TestLedController : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardFixture> fx;

    // The last transfer on a device.
    QByteArray last(const QString &device) const
    {
        const auto t = fx->spi.transfersOn(device);
        return t.isEmpty() ? QByteArray() : t.last().tx;
    }

    void initialised(LEDController &led)
    {
        StreamCapture quiet(stdout);
        led.ledcontrollerInit();
        fx->spi.clear();
        SeamJournal::clear();
        capturedDebugLines().clear();
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<BoardFixture>(); }
    void cleanup() { fx.reset(); }

    void initBringsTheDriverToAKnownDarkState()
    {
        LEDController led;
        StreamCapture out(stdout);
        led.ledcontrollerInit();
        QCOMPARE(out.text(), QByteArray("creatr gpio20\ncreatr gpio25\n"));
        const QString zeros12 = spi(QByteArray(12, '\0'));
        const QString zeros24 = spi(QByteArray(24, '\0'));
        QCOMPARE(sequence(),
                 (QStringList{"gpio/export=20", "gpio/export=25",
                              // blanking
                              "pwm/pwmchip1/export=0", "pwm/pwmchip1/pwm0/period=1000000",
                              "pwm/pwmchip1/pwm0/duty_cycle=50000", "pwm/pwmchip1/pwm0/enable=1",
                              // 20 mA, then the frames of no LED
                              "spi /dev/spidev3.0 00 5e", "gpio/gpio25/value=1", zeros12,
                              "gpio/gpio20/value=1", "gpio/gpio20/value=0", "gpio/gpio25/value=0",
                              zeros24, "gpio/gpio20/value=1", "gpio/gpio20/value=0",
                              // all dark
                              "gpio/gpio25/value=1", zeros12, "gpio/gpio20/value=1",
                              "gpio/gpio20/value=0", "gpio/gpio25/value=0", zeros24,
                              "gpio/gpio20/value=1", "gpio/gpio20/value=0",
                              // lines low
                              "gpio/gpio20/value=0", "gpio/gpio25/value=0"}));
        QCOMPARE(capturedDebugLines().first(), QStringLiteral("ledcontrollerInit"));
        QCOMPARE(fx->spi.openCount(), fx->spi.closeCount());

        // A second init finds the lines and the blanking channel in place: nothing exported, nothing reported.
        SeamJournal::clear();
        StreamCapture again(stdout);
        led.ledcontrollerInit();
        QCOMPARE(again.text(), QByteArray());
        QCOMPARE(BoardFixture::journal(QStringLiteral("export")),
                 QStringList{"pwm/pwmchip1/export=0 refused"});
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip1/pwm0/duty_cycle"))), QByteArray("50000"));
    }

    void framesLightOneLed_data()
    {
        QTest::addColumn<int>("led");
        QTest::addColumn<QByteArray>("dot");
        QTest::addColumn<QByteArray>("gray");
        QTest::newRow("LED 5") << 5 << frame(12, {{7, 0x0F}, {8, 0xC0}}) << frame(24, {{15, 0xFF}, {16, 0xF0}});
        QTest::newRow("LED 0") << 0 << frame(12, {{11, 0x3F}}) << frame(24, {{22, 0x0F}, {23, 0xFF}});
        QTest::newRow("LED 15") << 15 << frame(12, {{0, 0xFC}}) << frame(24, {{0, 0xFF}, {1, 0xF0}});
        QTest::newRow("LED 10") << 10 << frame(12, {{3, 0x03}, {4, 0xF0}}) << frame(24, {{7, 0x0F}, {8, 0xFF}});
    }
    void framesLightOneLed()
    {
        QFETCH(int, led);
        QFETCH(QByteArray, dot);
        QFETCH(QByteArray, gray);
        LEDController c;
        initialised(c);
        c.activateLED(unsigned(led));
        const auto t = fx->spi.transfersOn(LedDevice);
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].tx, dot);
        QCOMPARE(t[1].tx, gray);
        for (const auto &r : t) {
            QCOMPARE(r.bitsPerWord, quint8(8));
            QCOMPARE(r.speedHz, 1000000u);
            QCOMPARE(r.maxSpeedHz, 1000000u);
            QCOMPARE(r.mode, quint8(0));
            QVERIFY(!r.hasRx);
            QCOMPARE(r.length, quint32(r.tx.size()));
        }
        // Dot correction in programming mode with its latch, then grayscale latched.
        QCOMPARE(sequence(), (QStringList{"gpio/gpio25/value=1", spi(dot),
                                          "gpio/gpio20/value=1", "gpio/gpio20/value=0", "gpio/gpio25/value=0",
                                          spi(gray), "gpio/gpio20/value=1",
                                          "gpio/gpio20/value=0"}));
        QVERIFY(capturedDebugLines().contains(QStringLiteral("sendLEDIntensityFineValues")));
        QVERIFY(!capturedDebugLines().contains(QStringLiteral("activateLED")));
    }

    void testMasksLightGroups_data()
    {
        QTest::addColumn<unsigned>("mask");
        QTest::addColumn<QByteArray>("dot");
        QTest::addColumn<QByteArray>("gray");
        QTest::newRow("0xFF") << 0xFFu << QByteArray(6, '\0') + QByteArray(6, '\xFF')
                              << QByteArray(12, '\0') + QByteArray(12, '\xFF');
        QTest::newRow("0xFF00") << 0xFF00u << QByteArray(6, '\xFF') + QByteArray(6, '\0')
                                << QByteArray(12, '\xFF') + QByteArray(12, '\0');
        QTest::newRow("LEDs 0 and 15") << 0x8001u << frame(12, {{0, 0xFC}, {11, 0x3F}})
                                       << frame(24, {{0, 0xFF}, {1, 0xF0}, {22, 0x0F}, {23, 0xFF}});
    }
    void testMasksLightGroups()
    {
        QFETCH(unsigned, mask);
        QFETCH(QByteArray, dot);
        QFETCH(QByteArray, gray);
        LEDController c;
        initialised(c);
        c.activateLEDtest(mask);
        const auto t = fx->spi.transfersOn(LedDevice);
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].tx, dot);
        QCOMPARE(t[1].tx, gray);
        QCOMPARE(sequence().size(), 8);
        // The test variants trace under the normal names.
        QCOMPARE(capturedDebugLines(), (QStringList{"sendLEDIntensityFineValues", "sendLEDGrayscaleValues"}));
    }

    void grayscaleIsLatchedOnlyWhenAsked()
    {
        LEDController c;
        initialised(c);
        c.activateLED(2);
        SeamJournal::clear();
        c.sendLEDGrayscaleValues(false);
        QCOMPARE(sequence(), QStringList{spi(frame(24, {{19, 0x0F}, {20, 0xFF}}))});
        SeamJournal::clear();
        c.sendLEDGrayscaleValuesTest(true);
        QCOMPARE(sequence().mid(1), (QStringList{"gpio/gpio20/value=1", "gpio/gpio20/value=0"}));
    }

    void currentSetsThePotentiometer_data()
    {
        QTest::addColumn<double>("mA");
        QTest::addColumn<int>("code");
        QTest::newRow("10 mA") << 10.0 << 196;
        QTest::newRow("20 mA") << 20.0 << 94;
        QTest::newRow("80 mA") << 80.0 << 17;
        QTest::newRow("120 mA") << 120.0 << 8;
        // Out of the potentiometer's reach: kept at its ends.
        QTest::newRow("5 mA") << 5.0 << 255;
        QTest::newRow("300 mA") << 300.0 << 0;
        QTest::newRow("0 mA") << 0.0 << 255;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 255;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 255;
    }
    void currentSetsThePotentiometer()
    {
        QFETCH(double, mA);
        QFETCH(int, code);
        LEDController c;
        initialised(c);
        c.setIntensity(mA);
        QCOMPARE(fx->spi.transfersOn(PotDevice).size(), 1);
        QCOMPARE(last(PotDevice), pot(code));
        QCOMPARE(fx->spi.transfersOn(LedDevice).size(), 2); // then both frames, latched
        QCOMPARE(sequence().last(), QStringLiteral("gpio/gpio20/value=0"));
    }

    void darkFramesKeepOrForgetTheActiveLed_data()
    {
        QTest::addColumn<bool>("forget");
        QTest::newRow("kept") << false;
        QTest::newRow("forgotten") << true;
    }
    void darkFramesKeepOrForgetTheActiveLed()
    {
        QFETCH(bool, forget);
        LEDController c;
        initialised(c);
        c.activateLED(3);
        fx->spi.clear();
        c.disableLEDs(forget);
        const auto dark = fx->spi.transfersOn(LedDevice);
        QCOMPARE(dark.size(), 2);
        QCOMPARE(dark[0].tx, QByteArray(12, '\0'));
        QCOMPARE(dark[1].tx, QByteArray(24, '\0'));

        fx->spi.clear();
        c.setIntensity(80);
        QCOMPARE(last(PotDevice), pot(17));
        const auto relit = fx->spi.transfersOn(LedDevice);
        QCOMPARE(relit.size(), 2);
        QCOMPARE(relit[0].tx, forget ? QByteArray(12, '\0') : frame(12, {{9, 0xFC}}));
        QCOMPARE(relit[1].tx, forget ? QByteArray(24, '\0') : frame(24, {{18, 0xFF}, {19, 0xF0}}));
    }

    void deviceFailuresAreReportedAndTheLatchStillFollows_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<int>("transfers");
        QTest::newRow("open") << int(RecordingSpiBus::Open) << QByteArray("can't open device: No such file or directory\n") << 0;
        QTest::newRow("set mode") << int(RecordingSpiBus::SetMode) << QByteArray("can't set spi mode: Input/output error\n") << 1;
        QTest::newRow("get mode") << int(RecordingSpiBus::ReadMode) << QByteArray("can't get spi mode: Input/output error\n") << 1;
        QTest::newRow("set speed") << int(RecordingSpiBus::SetMaxSpeed) << QByteArray("can't set max speed hz: Input/output error\n") << 1;
        QTest::newRow("get speed") << int(RecordingSpiBus::ReadMaxSpeed) << QByteArray("can't get max speed hz: Input/output error\n") << 1;
        QTest::newRow("transfer") << int(RecordingSpiBus::Transfer) << QByteArray("SPI read bytes failed: Input/output error\n") << 1;
    }
    void deviceFailuresAreReportedAndTheLatchStillFollows()
    {
        QFETCH(int, step);
        QFETCH(QByteArray, report);
        QFETCH(int, transfers);
        LEDController c;
        initialised(c);
        fx->spi.failNext(RecordingSpiBus::Step(step), step == RecordingSpiBus::Open ? ENOENT : EIO, LedDevice);
        StreamCapture err(stderr);
        c.sendLEDIntensityFineValues();
        QCOMPARE(err.text(), report);
        QCOMPARE(fx->spi.transfersOn(LedDevice).size(), transfers);
        QCOMPARE(BoardFixture::journal(QStringLiteral("value=")),
                 (QStringList{"gpio/gpio25/value=1", "gpio/gpio20/value=1", "gpio/gpio20/value=0", "gpio/gpio25/value=0"}));
        QCOMPARE(fx->spi.openCount(), fx->spi.closeCount());
    }

    void lightingAnswersWhetherItReachedTheDriver_data()
    {
        QTest::addColumn<bool>("current");  // setIntensity(80), else activateLED(5)
        QTest::addColumn<int>("step");      // the step that fails once, -1 none
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<int>("frames");    // frames sent to the LED driver (a failing transfer is sent)
        QTest::addColumn<int>("goneLine");  // a GPIO line of the driver whose folder is gone, 0 none
        QTest::addColumn<bool>("blanked");  // the blanking stopped: a driver frame was not taken
        const int none = -1, open = RecordingSpiBus::Open, transfer = RecordingSpiBus::Transfer;
        QTest::newRow("current set") << true << none << LedDevice << true << 2 << 0 << false;
        QTest::newRow("potentiometer not there") << true << open << PotDevice << false << 2 << 0 << false;
        QTest::newRow("potentiometer transfer fails") << true << transfer << PotDevice << false << 2 << 0 << false;
        QTest::newRow("current's frame transfer fails") << true << transfer << LedDevice << false << 2 << 0 << true;
        QTest::newRow("mode not read back, frame sent") << true << int(RecordingSpiBus::ReadMode) << LedDevice << true << 2 << 0
                                                        << false;
        QTest::newRow("LED lit") << false << none << LedDevice << true << 2 << 0 << false;
        QTest::newRow("LED driver not there") << false << open << LedDevice << false << 1 << 0 << true;
        QTest::newRow("LED's frame transfer fails") << false << transfer << LedDevice << false << 2 << 0 << true;
        // A frame that is not latched never reaches the outputs: the lines' writes count as the transfers do.
        QTest::newRow("current's latch line gone") << true << none << LedDevice << false << 2 << 20 << true;
        QTest::newRow("current's programming line gone") << true << none << LedDevice << false << 2 << 25 << true;
        QTest::newRow("LED's latch line gone") << false << none << LedDevice << false << 2 << 20 << true;
        QTest::newRow("LED's programming line gone") << false << none << LedDevice << false << 2 << 25 << true;
    }
    // A caller learns whether the light could be set: a device that is not there, a transfer that fails or a latch
    // or programming line that does not take its writes answers false, and every other send of the operation is
    // still made. A driver frame that was not taken leaves the driver's outputs unknown (the LED lit before may stay
    // lit): the blanking is stopped, every LED dark.
    void lightingAnswersWhetherItReachedTheDriver()
    {
        QFETCH(bool, current);
        QFETCH(int, step);
        QFETCH(QString, device);
        QFETCH(bool, lit);
        QFETCH(int, frames);
        QFETCH(int, goneLine);
        QFETCH(bool, blanked);
        LEDController c;
        initialised(c);
        if (goneLine)
            QVERIFY(Sysfs::removeSimulated(QStringLiteral("/sys/class/gpio/gpio%1").arg(goneLine)));
        if (step >= 0)
            fx->spi.failNext(RecordingSpiBus::Step(step), step == RecordingSpiBus::Open ? ENOENT : EIO, device);
        StreamCapture err(stderr);
        QCOMPARE(current ? c.setIntensity(80) : c.activateLED(5), lit);
        QCOMPARE(fx->spi.transfersOn(LedDevice).size(), frames);
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip1/pwm0/enable"))),
                 QByteArray(blanked ? "0" : "1"));
    }

    void allDarkWithoutTheDriver_data()
    {
        QTest::addColumn<bool>("driverGone");
        QTest::addColumn<bool>("chipGone");  // the blanking's chip
        QTest::newRow("driver and blanking there") << false << false;
        QTest::newRow("driver gone") << true << false;
        QTest::newRow("blanking's chip gone") << false << true;
    }
    // The end of light: the dark frames latched and the blanking stopped, so that a lit LED goes dark even when the
    // driver takes no frame; the answer says whether the blanking took its stop.
    void allDarkWithoutTheDriver()
    {
        QFETCH(bool, driverGone);
        QFETCH(bool, chipGone);
        LEDController c;
        initialised(c);
        QVERIFY(c.activateLED(5));
        fx->spi.clear();
        SeamJournal::clear();
        if (driverGone)
            for (int frame = 0; frame < 2; ++frame)
                fx->spi.failNext(RecordingSpiBus::Open, ENOENT, LedDevice);
        if (chipGone)
            QVERIFY(Sysfs::removeSimulated(QStringLiteral("/sys/class/pwm/pwmchip1")));
        StreamCapture err(stderr);
        QCOMPARE(c.allDark(), !chipGone);
        const auto sent = fx->spi.transfersOn(LedDevice);
        QCOMPARE(sent.size(), driverGone ? 0 : 2);
        if (!driverGone) {
            QCOMPARE(sent[0].tx, QByteArray(12, '\0'));
            QCOMPARE(sent[1].tx, QByteArray(24, '\0'));
        }
        if (!chipGone)
            QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip1/pwm0/enable"))), QByteArray("0"));
        QVERIFY(BoardFixture::journal(QStringLiteral("pwmchip1")).contains(QStringLiteral("pwm/pwmchip1/pwm0/enable=0")) != chipGone);
    }

    void blankingAnswersWhetherItRuns_data()
    {
        QTest::addColumn<bool>("exported");  // pwm0 of pwmchip1 exported before
        QTest::addColumn<bool>("chipGone");
        QTest::addColumn<bool>("runs");
        QTest::newRow("channel to export") << false << false << true;
        QTest::newRow("channel exported already (the export is refused)") << true << false << true;
        QTest::newRow("chip gone") << false << true << false;
        QTest::newRow("chip gone after the export") << true << true << false;
    }
    // The blanking lets the driver's outputs on: ledBlankPWM() answers whether the channel took its period, duty and
    // enable; a refused export alone is no failure.
    void blankingAnswersWhetherItRuns()
    {
        QFETCH(bool, exported);
        QFETCH(bool, chipGone);
        QFETCH(bool, runs);
        LEDController c;
        if (exported)
            QVERIFY(c.ledBlankPWM(LEDController::BlankPeriod, LEDController::BlankDuty));
        if (chipGone)
            QVERIFY(Sysfs::removeSimulated(QStringLiteral("/sys/class/pwm/pwmchip1")));
        QCOMPARE(c.ledBlankPWM(LEDController::BlankPeriod, LEDController::BlankDuty), runs);
        if (runs)
            QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip1/pwm0/enable"))), QByteArray("1"));
    }
};

VETPCR_TEST_MAIN(TestLedController)
#include "tst_ledcontroller.moc"
