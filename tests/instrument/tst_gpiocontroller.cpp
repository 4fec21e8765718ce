// GPIO and PWM writes on the simulated board: files, texts and order, exports, and the reports of refused writes.
#include "BoardFixture.h"

#include "instrument/GpioController.h"

#include <QDir>
#include <QtTest>

// Drives GpioController against simulated sysfs files and compares three traces: the journal of
// writes in order, including refused ones, the captured debug lines, and what is printed on
// stdout. Each test gets a new BoardFixture, whose clock is moved by hand where repeated reports
// are limited in time. Tests that need a prepared state set it up first and then clear the journal
// or the debug lines, so that the comparison covers just the calls under test. The file contents
// are read back where a refused or missing write must leave an earlier value in place.
class TestGpioController : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardFixture> fx;

private Q_SLOTS:
    void init() { fx = std::make_unique<BoardFixture>(); }
    // Ends the old board before init() builds the next, so two fixtures do not exist at the same
    // time.
    void cleanup() { fx.reset(); }

    void procGpioWritesDirectionThenValue()
    {
        // The line must be exported first, as its files do not exist otherwise. The journal below
        // starts with the direction, so this setup leaves no entry in it.
        BoardFixture::exportLines({41});
        GpioController().ProcGpio(41, 1);
        // Direction comes first because a sysfs line takes a value only as an output.
        QCOMPARE(BoardFixture::journal(), (QStringList{"gpio/gpio41/direction=out", "gpio/gpio41/value=1"}));
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/gpio/gpio41/value"))), QByteArray("1"));
        QVERIFY(capturedDebugLines().isEmpty());

        GpioController().ProcGpio(99, 0); // never exported: both writes fail and are reported
        QCOMPARE(capturedDebugLines(), (QStringList{"Unable to direction a pin 99", "Unable to value a pin 99"}));
    }

    // A write that keeps failing is reported the first time, then once a minute with the count in between,
    // whatever the value written: a missing channel as one failure, each pin file on its own.
    void repeatedFailureOnceAMinute()
    {
        // One controller is used throughout, so the count of failures runs on from call to call.
        GpioController gpio;
        // The duty differs on each pass, so a limit that compared whole message texts would let
        // 1000 lines through.
        for (int i = 0; i < 1000; ++i)
            gpio.procFunPWM(40000, 30000 + i); // pwmchip7 never exported
        // The first failing call names all three files, with the values of that call.
        QCOMPARE(capturedDebugLines(),
                 (QStringList{"Unable to write /sys/class/pwm/pwmchip7/pwm0/period 40000",
                              "Unable to write /sys/class/pwm/pwmchip7/pwm0/duty_cycle 30000",
                              "Unable to write /sys/class/pwm/pwmchip7/pwm0/enable"}));
        capturedDebugLines().clear();
        // One millisecond short of the minute: this failure is silent but still counted.
        fx->env->clock().advance(59999);
        gpio.procFunPWM(40000, 1);
        QVERIFY(capturedDebugLines().isEmpty());
        fx->env->clock().advance(1);
        gpio.procFunPWM(40000, 2);
        // 999 silent calls in the loop and one at 59999 ms make 1000. The count is of calls, not
        // of the three writes in each, and the period's line stands for the whole channel.
        QCOMPARE(capturedDebugLines(),
                 QStringList{"Unable to write /sys/class/pwm/pwmchip7/pwm0/period 40000 "
                             "(failed 1000 more times since its last line)"});

        // Another channel and a pin count on their own.
        capturedDebugLines().clear();
        gpio.procPWM(20000, 5000); // pwmchip5 is there
        gpio.ProcGpio(99, 0);
        // Direction and value each had their first line in the call before, so this one adds none.
        gpio.ProcGpio(99, 0);
        QCOMPARE(capturedDebugLines(), (QStringList{"Unable to direction a pin 99", "Unable to value a pin 99"}));
    }

    void controlchannelSetsTheAddressLines_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("bits"); // lines 27, 26, 30, 31
        QTest::newRow("1") << 1 << "0000";
        QTest::newRow("2") << 2 << "0001";
        QTest::newRow("9") << 9 << "1000";
        QTest::newRow("11") << 11 << "1010";
        QTest::newRow("16") << 16 << "1111";
        QTest::newRow("0") << 0 << "1111";
    }
    void controlchannelSetsTheAddressLines()
    {
        QFETCH(int, channel);
        QFETCH(QString, bits);
        // With all four lines exported beforehand, nothing is printed and no export appears in the
        // journal.
        BoardFixture::exportLines({27, 26, 30, 31});
        StreamCapture out(stdout);
        GpioController().Controlchannel(static_cast<unsigned char>(channel));
        QCOMPARE(out.text(), QByteArray());
        QStringList expected;
        const int lines[] = {27, 26, 30, 31};
        // The order of this array is part of the expectation, since the journal is compared as a
        // sequence.
        for (int i = 0; i < 4; ++i)
            expected << QStringLiteral("gpio/gpio%1/value=%2").arg(lines[i]).arg(bits[i]);
        // The pattern leaves out the direction writes, which this test does not compare.
        QCOMPARE(BoardFixture::journal(QStringLiteral("value|export")), expected);
        QCOMPARE(capturedDebugLines(),
                 (QStringList{QStringLiteral("Controlchannel %1").arg(channel),
                              QStringLiteral("Controlchannel end  %1 %2 %3 %4")
                                  .arg(bits[0]).arg(bits[1]).arg(bits[2]).arg(bits[3])}));
    }

    void controlchannelExportsOnlyAMissingLine()
    {
        BoardFixture::exportLines({27, 26, 31});
        StreamCapture out(stdout);
        GpioController().Controlchannel(2);
        QCOMPARE(out.text(), QByteArray("creatr gpio30\n"));
        // The export precedes all value writes, so the address does not change in part before the
        // missing line is there.
        QCOMPARE(BoardFixture::journal(QStringLiteral("value|export")),
                 (QStringList{"gpio/export=30", "gpio/gpio27/value=0", "gpio/gpio26/value=0", "gpio/gpio30/value=0",
                              "gpio/gpio31/value=1"}));
    }

    void startGpioReportsAnExportedLine()
    {
        GpioController gpio;
        gpio.StartGpio(30);
        QVERIFY(capturedDebugLines().isEmpty());
        // The line exists by now, so a second export is refused. StartGpio reports that, unlike
        // StopProcFunPWM, which passes over a refused export in silence.
        gpio.StartGpio(30);
        QCOMPARE(capturedDebugLines(), QStringList{"Unable to export a pin 30"});
    }

    // Each row selects one of the three PWM methods by its chip; the expected writes differ in the
    // chip's folder alone.
    void pwmWritesPeriodDutyEnableAsPlainDecimals_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::newRow("block") << "pwmchip5";
        QTest::newRow("lid") << "pwmchip6";
        QTest::newRow("fan") << "pwmchip7";
    }
    void pwmWritesPeriodDutyEnableAsPlainDecimals()
    {
        QFETCH(QString, chip);
        // The fan's channel is not exported on a new board, while those of the block and the lid
        // are. Without this export the three writes would fail.
        if (chip == QLatin1String("pwmchip7")) {
            Sysfs::write(QStringLiteral("/sys/class/pwm/pwmchip7/export"), "0");
            // Removes the setup's export from the journal, which must hold exactly three writes.
            SeamJournal::clear();
        }
        GpioController gpio;
        if (chip == QLatin1String("pwmchip5"))
            gpio.procPWM(20000, 12345);
        else if (chip == QLatin1String("pwmchip6"))
            gpio.procLidPWM(20000, 12345);
        else
            gpio.procFunPWM(20000, 12345);
        const QString dir = QStringLiteral("pwm/%1/pwm0/").arg(chip);
        // The period goes first because a duty above the current period is refused, so a new duty
        // may need the new period in place.
        QCOMPARE(BoardFixture::journal(),
                 (QStringList{dir + "period=20000", dir + "duty_cycle=12345", dir + "enable=1"}));
        QCOMPARE(TestEnv::readFile(Paths::sys("/sys/class/" + dir + "duty_cycle")), QByteArray("12345"));
        QVERIFY(capturedDebugLines().isEmpty());
    }

    void stopsDisableOnly()
    {
        GpioController gpio;
        gpio.procPWM(20000, 1000);
        gpio.procLidPWM(10000000, 5000000);
        // Drops the writes that started both channels, leaving one write for each stop.
        SeamJournal::clear();
        gpio.StopProcPWM();
        gpio.StopLidPWM();
        // Period and duty are not touched by a stop.
        QCOMPARE(BoardFixture::journal(), (QStringList{"pwm/pwmchip5/pwm0/enable=0", "pwm/pwmchip6/pwm0/enable=0"}));
        QCOMPARE(capturedDebugLines(), (QStringList{"StopProcPWM", "StopLidPWM"}));
    }

    // Out of a period of 40000, a duty of 30600 is 76.5 percent and 40000 is full on, so the fan
    // keeps running after its "stop".
    void fanIdleDependsOnTheFanVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("duty");
        QTest::newRow("older fan") << 0 << "30600";
        QTest::newRow("newer fan") << 1 << "40000";
    }
    void fanIdleDependsOnTheFanVersion()
    {
        QFETCH(int, version);
        QFETCH(QString, duty);
        // The version must be set before the stop, which chooses its duty by it.
        SystemConfig::GetInstance()->setFunVer(version);
        GpioController gpio;
        gpio.StopProcFunPWM();
        const QString dir = QStringLiteral("pwm/pwmchip7/");
        // The method exports the channel itself, so it also works on a board where the fan was not
        // started before.
        QCOMPARE(BoardFixture::journal(), (QStringList{dir + "export=0", dir + "pwm0/period=40000",
                                                       dir + "pwm0/duty_cycle=" + duty, dir + "pwm0/enable=1"}));
        // Again: the export is refused by now, silently, and the rest is written all the same.
        SeamJournal::clear();
        gpio.StopProcFunPWM();
        QCOMPARE(BoardFixture::journal(), (QStringList{dir + "export=0 refused", dir + "pwm0/period=40000",
                                                       dir + "pwm0/duty_cycle=" + duty, dir + "pwm0/enable=1"}));
        // One trace line for each call and nothing about the refused export.
        QCOMPARE(capturedDebugLines(), (QStringList{"StopProcFunPWM", "StopProcFunPWM"}));
    }

    void missingBlockChannelIsReportedAndTouchesNothingElse()
    {
        GpioController gpio;
        // Gives the lid and the fan known duties, 300 and 30600, which are read back after the
        // block's failed writes.
        gpio.procLidPWM(10000000, 300);
        gpio.StopProcFunPWM();
        SeamJournal::clear();
        capturedDebugLines().clear();
        QVERIFY(Sysfs::removeSimulated(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0")));

        gpio.procPWM(20000, 5000);
        QCOMPARE(capturedDebugLines(),
                 (QStringList{"Unable to write /sys/class/pwm/pwmchip5/pwm0/period 20000",
                              "Unable to write /sys/class/pwm/pwmchip5/pwm0/duty_cycle 5000",
                              "Unable to write /sys/class/pwm/pwmchip5/pwm0/enable"}));
        // A failed write must not create the missing folder, or later writes would seem to
        // succeed.
        QVERIFY(!Sysfs::exists(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0")));
        QVERIFY(BoardFixture::journal(QStringLiteral("pwmchip[67]")).isEmpty());
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip6/pwm0/duty_cycle"))), QByteArray("300"));
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/duty_cycle"))), QByteArray("30600"));

        capturedDebugLines().clear();
        // The stop reports its own failure with a different text, although the writes to the same
        // channel were reported just before.
        gpio.StopProcPWM();
        QCOMPARE(capturedDebugLines(),
                 (QStringList{"StopProcPWM", "Unable stop to write /sys/class/pwm/pwmchip5/pwm0/enable"}));
    }

    void dutyAboveThePeriodIsRefusedAndReported()
    {
        GpioController gpio;
        // Sets a valid duty first, so the refused write has an earlier value to leave in place.
        gpio.procPWM(20000, 10000);
        capturedDebugLines().clear();
        SeamJournal::clear();
        // 30000 exceeds the period of 20000, so the duty is refused. The writes do not depend on
        // each other: the enable still follows and the channel runs on with the old duty of 10000.
        gpio.procPWM(20000, 30000);
        QCOMPARE(capturedDebugLines(), QStringList{"Unable to write /sys/class/pwm/pwmchip5/pwm0/duty_cycle 30000"});
        QCOMPARE(BoardFixture::journal(),
                 (QStringList{"pwm/pwmchip5/pwm0/period=20000", "pwm/pwmchip5/pwm0/duty_cycle=30000 refused",
                              "pwm/pwmchip5/pwm0/enable=1"}));
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/duty_cycle"))), QByteArray("10000"));
    }
};

// The class is defined in this .cpp file, so its moc output has to be included here, below the
// definition.
VETPCR_TEST_MAIN(TestGpioController)
#include "tst_gpiocontroller.moc"
