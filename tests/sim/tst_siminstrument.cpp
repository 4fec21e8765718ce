// The simulated instrument driven through the real board classes: open-loop thermal targets, sensor round trips,
// the optical wiring and LED driver, amplification over scripted block profiles, seeded noise and the faults.
#include "../instrument/BoardFixture.h"

#include "instrument/GpioController.h"
#include "instrument/LEDController.h"
#include "instrument/TemperatureController.h"
#include "instrument/ThermistorConversions.h"
#include "sim/SimInstrument.h"
#include "sim/SimSensors.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <cmath>

namespace {
// The run's read table, written out here on its own: LED and photodiode channel of each well's FAM and HEX.
struct Pair
{
    int led;
    int channel;
};
// Both tables are indexed by well number minus one. Well 3, for example, is entry 2: FAM by LED 6
// on channel 12, HEX by LED 15 on channel 11. The FAM LEDs are 0 to 7 and the HEX LEDs 8 to 15,
// and each channel from 1 to 16 appears once across the two tables, so no two dyes share an LED or
// a channel.
const Pair FamPairs[8] = {{1, 16}, {0, 14}, {6, 12}, {7, 10}, {2, 1}, {3, 3}, {4, 5}, {5, 7}};
const Pair HexPairs[8] = {{9, 15}, {11, 13}, {15, 11}, {14, 9}, {8, 2}, {10, 4}, {12, 6}, {13, 8}};

// A duty is given in the same unit as its period, so the helpers below turn a fraction of full
// drive into fraction times period: 0.5 on the block is 10000 of 20000.
constexpr int BlockPeriod = 20000;
constexpr int LidPeriod = 10000000;

// The current the potentiometer sets for a code, as the board's reference path gives it.
double currentMa(int code) { return 1.24 * 31.5 / (code * 4880.0 / 256.0 + 160.0) * 1000.0; }
} // namespace

// Tests that need an instrument call make(), drive the outputs through gpio or an LEDController,
// move the fixture's clock with advance(), and then check either the model's own state() or the
// value the board classes read back. Setting temperatures directly on the model skips the heating
// that a test isn't about.
class TestSimInstrument : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardFixture> fx;
    // Lives on top of the fixture's board and clock, so it has to go before the fixture does, both
    // in cleanup() and wherever a test rebuilds the fixture.
    std::unique_ptr<SimInstrument> sim;
    GpioController gpio;

    void make(SimScenario scenario = SimScenario::builtIn())
    {
        // The old instrument is destroyed first. A plain assignment from make_unique would
        // construct the new one while the old one still exists, and two models would be attached
        // to the same board for a moment.
        sim.reset();
        sim = std::make_unique<SimInstrument>(scenario);
    }
    // With the noise off a repeated read gives the same code, which is what lets the tests compare
    // readings exactly or within one count.
    static SimScenario quiet()
    {
        SimScenario s = SimScenario::builtIn();
        s.noise = false;
        return s;
    }
    void advance(qint64 ms) { fx->env->clock().advance(ms); }

    // Peltier drive as the run engine writes it: direction lines 41 then 40, then the duty.
    void peltier(double fraction)
    {
        gpio.ProcGpio(41, fraction > 0 ? 1 : 0);
        gpio.ProcGpio(40, fraction < 0 ? 1 : 0);
        gpio.procPWM(BlockPeriod, unsigned(std::abs(fraction) * BlockPeriod));
    }
    void lid(double fraction) { gpio.procLidPWM(LidPeriod, int(fraction * LidPeriod)); }
    // The duty is 36000 of 40000, so "full" is a speed of 0.9 on the older fan, as the first row
    // of fanPolarity_data() expects. On a fan that runs on the inverted signal the same duty would
    // be slow, not fast.
    void fanFull()
    {
        gpio.StopProcFunPWM();
        gpio.procFunPWM(40000, 36000);
    }

    // One fluorescence read as the run makes it: current, LED, channel, then the averaged conversion.
    int readWell(LEDController &leds, TemperatureController &adc, int led, int channel, double ma = 80)
    {
        // The LED and the channel must be set before the conversion, since the code depends on the
        // light and the input selected at that time. Both stay set after the return, and
        // ledCurrentAndLatch() relies on that when it calls readADC() alone. The result is the
        // converter's code divided by four, which is why the tests divide DarkCode by 4 or
        // multiply a reading by 4.
        leds.setIntensity(ma);
        leds.activateLED(unsigned(led));
        gpio.Controlchannel(quint8(channel));
        return adc.readADC(1, 0, 0, OSR_64, led);
    }

    // A block that denatures above 90 deg C, then rests at 60 deg C for `coolMs`.
    void cycle(double top = 95, qint64 coolMs = 11000)
    {
        // The temperatures are set at once rather than ramped, so one call takes 2 s plus coolMs:
        // 13 s with the defaults. The 2 s at the top let the model see the denaturation, and the
        // stay at 60 has to be long enough for the cycle to count (see cycleCounting_data()).
        sim->setTemperatures(top, 22, 22);
        advance(2000);
        sim->setTemperatures(60, 22, 22);
        advance(coolMs);
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() and cleanup() around each data row as well as each plain test, so
        // every row starts from a new board. No instrument exists yet at this point; each test
        // makes its own.
        fx = std::make_unique<BoardFixture>();
        BoardFixture::exportLines({20, 25, 26, 27, 30, 31, 40, 41, 118});
    }
    void cleanup()
    {
        // The model goes before the board and clock it is attached to.
        sim.reset();
        fx.reset();
    }

    // ---- thermal plant, open loop ----

    void openLoop_data()
    {
        QTest::addColumn<double>("block0");
        QTest::addColumn<double>("lid0");
        QTest::addColumn<double>("sink0");
        QTest::addColumn<double>("drive");     // Peltier (+ heat, - cool) or lid duty
        QTest::addColumn<bool>("onLid");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("minSeconds");
        QTest::addColumn<double>("maxSeconds");
        QTest::addColumn<double>("minRate");   // deg C in every second on the way
        // From 22 to 90 is 68 deg C, so the window of 70 to 120 s allows an average of about 0.57
        // to 0.97 deg C/s. The lower limit catches a lid that heats too fast, the rate of 0.3 a
        // lid that stalls on the way.
        QTest::newRow("lid passes 90 in 70-120 s") << 22.0 << 22.0 << 22.0 << 1.0 << true << 90.0 << 70.0 << 120.0 << 0.3;
        QTest::newRow("lid rises 0.3/s to 98") << 22.0 << 22.0 << 22.0 << 1.0 << true << 98.0 << 0.0 << 200.0 << 0.3;
        // 48 deg C in 15 s needs 3.2 deg C/s on average, while the 1.5 only bounds the slowest
        // single second.
        QTest::newRow("block 59 to 107 in 15 s") << 59.0 << 100.0 << 40.0 << 1.0 << false << 107.0 << 0.0 << 15.0 << 1.5;
        QTest::newRow("block 94 to 47 in 20 s") << 94.0 << 100.0 << 40.0 << -1.0 << false << 47.0 << 0.0 << 20.0 << 1.0;
        // The target is just 3 deg C above the sink, so this row accepts a rate as low as 0.1 deg
        // C/s.
        QTest::newRow("block 59 to 43, sink 40") << 59.0 << 100.0 << 40.0 << -1.0 << false << 43.0 << 0.0 << 30.0 << 0.1;
    }
    void openLoop()
    {
        QFETCH(double, block0);
        QFETCH(double, lid0);
        QFETCH(double, sink0);
        QFETCH(double, drive);
        QFETCH(bool, onLid);
        QFETCH(double, target);
        QFETCH(double, minSeconds);
        QFETCH(double, maxSeconds);
        QFETCH(double, minRate);
        make(quiet());
        sim->setTemperatures(block0, lid0, sink0);
        fanFull();
        if (onLid)
            lid(drive);
        else
            peltier(drive);
        const bool rising = drive > 0;
        const auto value = [&] { return onLid ? sim->state().lid : sim->state().block; };
        double previous = value();
        int seconds = 0;
        // Steps one second at a time until the target is reached or passed. The check at the top
        // ends the loop for a model that never gets there: with a limit of 15 the target must have
        // been reached after the 15th step.
        while (rising ? value() < target : value() > target) {
            QVERIFY2(seconds < maxSeconds, qPrintable(QStringLiteral("at %1 after %2 s").arg(value()).arg(seconds)));
            advance(1000);
            ++seconds;
            const double now = value();
            const double moved = rising ? now - previous : previous - now;
            // The second in which the target is reached is exempt from the rate check; each one
            // before it must move at least minRate in the direction of the drive.
            if (rising ? now < target : now > target)
                QVERIFY2(moved >= minRate, qPrintable(QStringLiteral("%1 deg C in second %2").arg(moved).arg(seconds)));
            previous = now;
        }
        QVERIFY2(seconds >= minSeconds, qPrintable(QString::number(seconds)));
    }

    // The lid holds 103 deg C at about a fifth of full duty and loses at most 2.5 deg C in a 9 s read pass.
    void lidHoldAndReadPass()
    {
        make(quiet());
        // Starting at the temperature to be held, five minutes at a constant duty show whether
        // 0.2025 balances the losses: too little or too much would let the lid drift away from 103
        // by more than half a degree.
        sim->setTemperatures(60, 103, 30);
        lid(0.2025);
        advance(300000);
        QVERIFY(std::abs(sim->state().lid - 103) < 0.5);
        lid(0);
        advance(9000);
        // Measured from 103 and not from where the hold ended, so any drift during the hold counts
        // toward the 2.5 deg C too.
        const double lost = 103 - sim->state().lid;
        QVERIFY2(lost > 0 && lost <= 2.5, qPrintable(QString::number(lost)));
    }

    // Fan polarity: the older fan runs at duty/period, the newer on the inverted signal.
    void fanPolarity_data()
    {
        QTest::addColumn<int>("funVer");
        QTest::addColumn<int>("duty");
        QTest::addColumn<double>("speed");
        // Older fan: duty over period, so 30600 / 40000 = 0.765. Newer fan: the inverse, so a duty
        // of 0 is full speed and 40000 of 40000 is a standstill.
        QTest::newRow("older at 36000") << 0 << 36000 << 0.9;
        QTest::newRow("older idle 30600") << 0 << 30600 << 0.765;
        QTest::newRow("newer at 0") << 1 << 0 << 1.0;
        QTest::newRow("newer idle 40000") << 1 << 40000 << 0.0;
    }
    void fanPolarity()
    {
        QFETCH(int, funVer);
        QFETCH(int, duty);
        QFETCH(double, speed);
        SimScenario s = quiet();
        s.funVer = funVer;
        make(s);
        gpio.StopProcFunPWM();
        gpio.procFunPWM(40000, unsigned(duty));
        QCOMPARE(sim->state().fanSpeed, speed);
    }

    // Outputs a program left on when it ended (killed in a run) drive the model of the next instrument from the
    // moment it is made, as they drive the board, until somebody turns them off.
    void outputsLeftOn_data()
    {
        QTest::addColumn<double>("peltier");  // + heating, - cooling, as a fraction of full duty
        QTest::addColumn<double>("lidDuty");
        QTest::newRow("nothing on") << 0.0 << 0.0;
        QTest::newRow("Peltier heating at half duty") << 0.5 << 0.0;
        QTest::newRow("Peltier cooling at full duty") << -1.0 << 0.0;
        QTest::newRow("lid heater at full duty") << 0.0 << 1.0;
    }
    void outputsLeftOn()
    {
        QFETCH(double, peltier);
        QFETCH(double, lidDuty);
        // The outputs are written before make(), while no instrument exists, so the model can only
        // learn of them from what the board holds when it is created. The "this->" is needed
        // because the fetched value hides the helper of the same name.
        this->peltier(peltier);
        lid(lidDuty);
        make(quiet());
        const SimInstrument::State before = sim->state();
        QCOMPARE(before.peltier, peltier);
        QCOMPARE(before.lidDuty, lidDuty);
        advance(5000);
        const SimInstrument::State on = sim->state();
        // A driven part must move more than 1 deg C in the direction of its drive within the 5 s.
        // An undriven one must not move at all, so heating the lid may not change the block here,
        // nor the Peltier the lid.
        const auto moved = [](double to, double from, double drive) {
            return drive > 0 ? to > from + 1.0 : drive < 0 ? to < from - 1.0 : to == from;
        };
        QVERIFY2(moved(on.block, before.block, peltier), qPrintable(QString::number(on.block)));
        QVERIFY2(moved(on.lid, before.lid, lidDuty), qPrintable(QString::number(on.lid)));

        // Off: each goes back toward the room.
        this->peltier(0);
        lid(0);
        advance(5000);
        const SimInstrument::State off = sim->state();
        // "At most as far" rather than "closer", because a part that was never driven is still
        // where it started and its distance from the room hasn't changed.
        QVERIFY(std::abs(off.block - off.ambient) <= std::abs(on.block - on.ambient));
        QVERIFY(std::abs(off.lid - off.ambient) <= std::abs(on.lid - on.ambient));
    }

    // ---- sensors ----

    void sensorRoundTrip_data()
    {
        QTest::addColumn<int>("sensor");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("SC30") << int(SimSensors::BlockSc30) << 11.0 << 140.0 << 0.01;
        QTest::newRow("SC30F") << int(SimSensors::BlockSc30F) << -5.0 << 140.0 << 0.01;
        QTest::newRow("KS103J2") << int(SimSensors::BlockKs103j2) << 20.0 << 135.0 << 0.05;
        QTest::newRow("NCU18XH103") << int(SimSensors::LidNcu18xh103) << 15.0 << 130.0 << 0.01;
        QTest::newRow("NCU18XH103 new") << int(SimSensors::LidNcu18xh103New) << 15.0 << 130.0 << 0.01;
        QTest::newRow("NTCALVG03") << int(SimSensors::SinkNtcalvg03) << 10.0 << 90.0 << 0.01;
    }
    void sensorRoundTrip()
    {
        QFETCH(int, sensor);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, tolerance);
        // Indexed by the SimSensors::Sensor value, so the order here must follow that enum. An
        // entry out of place would convert one sensor's code with another sensor's curve.
        double (*const back[])(int) = {ThermistorConversions::sc30,         ThermistorConversions::sc30f,
                                       ThermistorConversions::ks103j2,      ThermistorConversions::ncu18xh103,
                                       ThermistorConversions::ncu18xh103New, ThermistorConversions::ntcalvg03};
        // The step of 0.37 makes the temperatures fall at varying places between round values, so
        // the rounding of code and conversion gets tested and not just exact table points.
        for (double t = low; t <= high; t += 0.37) {
            const SimulatedAdc::Reading r = SimSensors::reading(SimSensors::Sensor(sensor), t);
            QCOMPARE(int(r.kind), int(SimulatedAdc::Reading::Code));
            const double got = back[sensor](r.code);
            QVERIFY2(std::abs(got - t) <= tolerance + 1e-9, qPrintable(QStringLiteral("%1 read %2").arg(t).arg(got)));
            // This conversion may read high but not low, by up to 0.05: sensorsThroughAdc_data()
            // expects 61.35 for a block at 61.32.
            if (sensor == SimSensors::BlockKs103j2)
                QVERIFY2(got >= t - 1e-9, qPrintable(QStringLiteral("%1 read %2").arg(t).arg(got)));
        }
    }

    // Through the ADC chain with the sensor each setting names; an SC30 below its pull-up limit reads over range.
    void sensorsThroughAdc_data()
    {
        QTest::addColumn<int>("sensorVer");
        QTest::addColumn<int>("lidSensorVer");
        QTest::addColumn<double>("block");
        QTest::addColumn<double>("expectedBlock");
        QTest::newRow("SC30, old lid") << 0 << 0 << 61.3 << 61.3;
        QTest::newRow("SC30F, new lid") << 1 << 1 << 61.3 << 61.3;
        QTest::newRow("KS103J2") << 2 << 1 << 61.32 << 61.35;
        // 5 deg C lies below the 11 deg C at which the SC30 range starts in
        // sensorRoundTrip_data(). The conversion then reports 120, so a very cold block reads as a
        // hot one.
        QTest::newRow("SC30 at 5 deg C: over range") << 0 << 0 << 5.0 << 120.0;
    }
    void sensorsThroughAdc()
    {
        QFETCH(int, sensorVer);
        QFETCH(int, lidSensorVer);
        QFETCH(double, block);
        QFETCH(double, expectedBlock);
        SystemConfig::GetInstance()->setSensorVer(sensorVer);
        SystemConfig::GetInstance()->setLidSensorVer(lidSensorVer);
        SimScenario s = quiet();
        s.ambient = block;  // nothing drifts during the conversions
        make(s);
        sim->setTemperatures(block, block, block);
        TemperatureController tc;
        // The conversion called has to match the sensor set in SystemConfig above, because the
        // code on the input is that sensor's and each sensor has its own curve.
        const double b = sensorVer == 0 ? tc.currentTemperatureSC30()
                         : sensorVer == 1 ? tc.currentTemperatureSC30F()
                                          : tc.currentTemperatureKS103J2();
        QVERIFY2(std::abs(b - expectedBlock) < 0.011, qPrintable(QString::number(b)));
        if (block < 20)
            return;  // the other sensors read over range there too
        const double l = lidSensorVer == 0 ? tc.currentTemperatureNCU18XH103() : tc.currentTemperatureNCU18XH103_new();
        QVERIFY2(std::abs(l - block) < 0.011, qPrintable(QString::number(l)));
        QVERIFY(std::abs(tc.currentTemperatureNTCALVG03() - block) < 0.011);
    }

    // ---- optics ----

    // Each well's dye is read only with its own LED on its own channel; every other pair reads dark.
    void opticalPairs_data()
    {
        QTest::addColumn<int>("well");
        QTest::addColumn<bool>("hex");
        for (int w = 1; w <= 8; ++w) {
            QTest::addRow("well %d FAM", w) << w << false;
            QTest::addRow("well %d HEX", w) << w << true;
        }
    }
    void opticalPairs()
    {
        QFETCH(int, well);
        QFETCH(bool, hex);
        SimScenario s = quiet();
        // All sixteen baselines differ, 300 to 580 for FAM and 700 to 980 for HEX, so light from a
        // wrong well or dye gives a different reading and can't pass for the right one.
        for (int w = 0; w < 8; ++w) {
            s.wells[w].fam = SimDye();
            s.wells[w].hex = SimDye();
            s.wells[w].fam.baseline = 300 + 40 * w;
            s.wells[w].hex.baseline = 700 + 40 * w;
        }
        make(s);
        LEDController leds;
        leds.ledcontrollerInit();
        TemperatureController adc;
        const Pair p = hex ? HexPairs[well - 1] : FamPairs[well - 1];
        const SimWell &w = s.wells[well - 1];
        const double self = (hex ? w.hex : w.fam).baseline, other = (hex ? w.fam : w.hex).baseline;
        // The light grows with the LED current relative to 80 mA, and 2 % of the well's other dye
        // is added. Code 17 gives about 80.69 mA, so for well 1 FAM it is 1.0087 * (300 + 0.02 *
        // 700), or about 316.7 units, before the scaling to codes.
        const double light = currentMa(17) / 80.0 * SimInstrument::CodesPerUnit * (self + 0.02 * other);
        const int expected = int((SimInstrument::DarkCode + light) / 4);
        QVERIFY(std::abs(readWell(leds, adc, p.led, p.channel) - expected) <= 1);
        const int dark = int(SimInstrument::DarkCode / 4);
        // With the right LED lit, the other fifteen channels must show exactly the dark code; no
        // tolerance is needed because the noise is off.
        for (int channel = 1; channel <= 16; ++channel)
            if (channel != p.channel)
                QCOMPARE(readWell(leds, adc, p.led, channel), dark);
        // The neighbouring LED, wrapping from 15 to 0, must not produce this dye's reading on its
        // channel.
        QCOMPARE(readWell(leds, adc, (p.led + 1) % 16, p.channel) == expected, false);
    }

    // LED 1 at 80 mA: well 1 FAM on channel 16, dark on 15; LED 9 on 15: well 1 HEX. 20 mA gives a quarter.
    void ledCurrentAndLatch()
    {
        make(quiet());
        LEDController leds;
        leds.ledcontrollerInit();
        TemperatureController adc;
        const double dark = SimInstrument::DarkCode / 4;
        const int fam80 = readWell(leds, adc, 1, 16);
        QCOMPARE(readWell(leds, adc, 1, 15), int(dark));
        const int hex = readWell(leds, adc, 9, 15);
        QVERIFY(hex > dark);
        const int fam20 = readWell(leds, adc, 1, 16, 20);
        // The dark code is taken off both readings first, as it doesn't depend on the light. The
        // ratio is checked against the potentiometer's real steps, codes 94 and 17, giving 20.01 /
        // 80.69 = 0.248. That is why it can be within 0.002 of the computed ratio but only within
        // 0.01 of an ideal quarter.
        const double quarter = (fam20 - dark) / (fam80 - dark);
        QVERIFY2(std::abs(quarter - currentMa(94) / currentMa(17)) < 0.002, qPrintable(QString::number(quarter)));
        QVERIFY(std::abs(quarter - 0.25) < 0.01);

        // Without the blanking PWM nothing shines.
        leds.setIntensity(80);
        Sysfs::write(QStringLiteral("/sys/class/pwm/pwmchip1/pwm0/enable"), "0");
        // From here on readADC() is called directly. readWell() would activate the LED again and
        // so undo the state under test, while LED 1 and channel 16 are still selected from the
        // last call.
        QCOMPARE(adc.readADC(1, 0, 0, OSR_64, 1), int(dark));
        leds.ledBlankPWM(1000000, 50000);
        QCOMPARE(adc.readADC(1, 0, 0, OSR_64, 1), fam80);

        // A grayscale frame shifted in but not latched changes nothing.
        leds.disableLEDs(false);
        leds.sendLEDIntensityFineValues();
        // The argument decides whether the frame is latched. Until then the driver goes on showing
        // the dark frame; the later call with true makes the same LED shine at its former
        // strength.
        leds.sendLEDGrayscaleValues(false);
        QCOMPARE(adc.readADC(1, 0, 0, OSR_64, 1), int(dark));
        QCOMPARE(sim->state().led, -1);
        leds.sendLEDGrayscaleValues(true);
        QCOMPARE(adc.readADC(1, 0, 0, OSR_64, 1), fam80);
        QCOMPARE(sim->state().led, 1);
        QCOMPARE(sim->state().channel, 16);
    }

    // About 2 % of a well's other dye reaches each of its channels.
    void bleed()
    {
        SimScenario s = quiet();
        s.wells[0].fam = SimDye();
        s.wells[0].hex = SimDye();
        s.wells[0].hex.baseline = 200;
        // Builds a fresh instrument for each FAM baseline and reads well 1's HEX path. The factor
        // of 4 turns the reading back into converter codes.
        const auto hexAbove = [&](double famBaseline) {
            s.wells[0].fam.baseline = famBaseline;
            make(s);
            LEDController leds;
            leds.ledcontrollerInit();
            TemperatureController adc;
            return readWell(leds, adc, 9, 15) * 4.0;
        };
        // Only the FAM baseline differs between the two reads, so the dark code and the HEX dye's
        // own light cancel out. Of the 5000 units added, 2 % or 100 units should arrive; the
        // tolerance of 0.002 allows 90 to 110.
        const double low = hexAbove(500), high = hexAbove(5500);
        const double bleed = (high - low) / (currentMa(17) / 80.0 * 5000 * SimInstrument::CodesPerUnit);
        QVERIFY2(std::abs(bleed - 0.02) <= 0.002, qPrintable(QString::number(bleed)));
    }

    // ---- amplification ----

    void cycleCounting_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("coolMs");
        QTest::addColumn<int>("cycles");
        // A cycle needs both a visit above 90 and a long enough stay below 65. The last row also
        // shows that short stays don't add up: forty times 8 s still counts as none.
        QTest::newRow("denatured, 11 s below 65") << 95.0 << 11000 << 40;
        QTest::newRow("never above 90") << 85.0 << 11000 << 0;
        QTest::newRow("only 8 s below 65") << 95.0 << 8000 << 0;
    }
    void cycleCounting()
    {
        QFETCH(double, top);
        QFETCH(int, coolMs);
        QFETCH(int, cycles);
        make(quiet());
        for (int i = 0; i < 40; ++i)
            cycle(top, coolMs);
        QCOMPARE(sim->state().cycles, cycles);
        // Without counted cycles the dye must still give its starting signal of 400 units, however
        // much time has passed.
        if (cycles == 0)
            QCOMPARE(sim->dyeSignal(1, false), 400 * SimInstrument::CodesPerUnit);
    }

    // A positive crosses 40 units above its start at its Ct; negatives stay flat through the real read chain.
    void amplificationCurves()
    {
        make();  // the built-in scenario, noise on
        LEDController leds;
        leds.ledcontrollerInit();
        TemperatureController adc;
        // Entry 6 is well 7, one of the three wells without amplification. The same read is
        // repeated after the last cycle.
        const int neg0 = readWell(leds, adc, FamPairs[6].led, FamPairs[6].channel);
        QVector<double> units[8];
        // Takes 41 samples but runs only 40 cycles, so that the index of a sample is the number of
        // cycles completed before it and index 0 is the start.
        for (int n = 0; n <= 40; ++n) {
            for (int w = 1; w <= 8; ++w)
                units[w - 1] << sim->dyeSignal(w, false) / SimInstrument::CodesPerUnit;
            if (n < 40)
                cycle();
        }
        const double cts[] = {16, 20, 24, 28, 22};
        for (int w = 0; w < 5; ++w) {
            // Finds the first sample at least 40 units above the start. The bound is tested before
            // the element is read, and a curve that never rises leaves n at 41, which the check
            // below catches before n is used as an index.
            int n = 1;
            while (n <= 40 && units[w][n] - units[w][0] < 40)
                ++n;
            QVERIFY(n <= 40);
            const double a = units[w][n - 1] - units[w][0], b = units[w][n] - units[w][0];
            // Interpolates linearly between the samples on either side of the threshold. With a
            // rise of 20 after 15 cycles and 45 after 16, the crossing is 15 + (40 - 20) / (45 -
            // 20) = 15.8.
            const double crossing = n - 1 + (40 - a) / (b - a);
            QVERIFY2(std::abs(crossing - cts[w]) <= 0.5, qPrintable(QStringLiteral("well %1: %2").arg(w + 1).arg(crossing)));
            QVERIFY(units[w][40] - units[w][0] > 2500);
        }
        const double hex5 = sim->dyeSignal(5, true) / SimInstrument::CodesPerUnit - 400;
        QVERIFY(hex5 > 2000);
        // The curves come from dyeSignal(), which carries no noise even in this scenario, so flat
        // wells can be compared without a tolerance. The noise shows up only in the reads through
        // the converter.
        for (int w = 5; w < 8; ++w)
            QCOMPARE(units[w][40], units[w][0]);
        const int neg40 = readWell(leds, adc, FamPairs[6].led, FamPairs[6].channel);
        // Allows less than 1000 counts of difference between the two noisy reads.
        QVERIFY2(std::abs(neg40 - neg0) / 50.0 < 20, qPrintable(QStringLiteral("%1 %2").arg(neg0).arg(neg40)));
    }

    // ---- noise ----

    void seededNoise()
    {
        // Mixes temperature and fluorescence reads, fifteen values in all, so the seed has to
        // determine the noise on both kinds and their order.
        const auto codes = [&](quint64 seed) {
            SimScenario s = SimScenario::builtIn();
            s.seed = seed;
            make(s);
            LEDController leds;
            leds.ledcontrollerInit();
            TemperatureController adc;
            QList<double> out;
            for (int i = 0; i < 5; ++i) {
                out << adc.currentTemperatureSC30() << adc.currentTemperatureNTCALVG03();
                out << readWell(leds, adc, 1, 16);
            }
            // The board is rebuilt after each run as well, model first, so that the next run
            // starts from the same state and only the seed can make a difference.
            sim.reset();
            fx.reset();
            fx = std::make_unique<BoardFixture>();
            BoardFixture::exportLines({20, 25, 26, 27, 30, 31, 40, 41, 118});
            return out;
        };
        const QList<double> first = codes(7);
        QCOMPARE(codes(7), first);
        QVERIFY(codes(8) != first);
    }

    // ---- faults ----

    void faults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("check");
        QTest::newRow("lid dead") << "lid-dead" << "lid";
        QTest::newRow("block shorted") << "sensor-short" << "20001";
        QTest::newRow("SC30 open") << "sensor-open" << "120";
        QTest::newRow("block pinned at 70") << "sensor-pinned" << "70";
        QTest::newRow("ADC input 2 over range") << "adc-over" << "120";
        QTest::newRow("ADC missing") << "spi-missing" << "can't open devicespi1";
        // The block sensor's read: its first transfer still completes, its second fails.
        QTest::newRow("ADC transfers fail after the first") << "spi-transfer-fails" << "20001";
        QTest::newRow("lid channel missing") << "pwm-missing" << "Unable to write /sys/class/pwm/pwmchip6/pwm0/period";
        QTest::newRow("clock set forward") << "clock-shift" << "clock";
        QTest::newRow("heating weak") << "peltier-heat-weak" << "heat";
        QTest::newRow("fan dead") << "fan-dead" << "fan";
    }
    void faults()
    {
        QFETCH(QString, kind);
        QFETCH(QString, check);
        SimFault f;
        f.kind = SimFault::Kind(SimFault::kindFromName(kind));
        f.sensor = SimFault::Block;
        f.input = 2;
        // The meaning of value depends on the kind: seconds for the clock, a factor for the weak
        // heating, the number of transfers that still succeed, and otherwise the temperature a
        // sensor is pinned at. Kinds that need none of these get the 70 too.
        f.value = kind == QLatin1String("clock-shift")         ? 3600
                  : kind == QLatin1String("peltier-heat-weak") ? 0.5
                  : kind == QLatin1String("spi-transfer-fails") ? 1
                                                                : 70;
        f.device = kind.startsWith(QLatin1String("spi-")) ? QStringLiteral("/dev/spidev1.0") : QStringLiteral("pwmchip6");
        SimScenario s = quiet();
        s.ambient = 30;
        make(s);
        sim->injectFault(f);
        // The fault has no trigger set here and must be active as soon as it is injected, before
        // the clock moves.
        QVERIFY(sim->activeFaults().contains(f.kind));
        TemperatureController tc;
        if (check == QLatin1String("lid")) {
            lid(1.0);
            advance(120000);
            QVERIFY(std::abs(sim->state().lid - 30) < 0.01);
        } else if (check == QLatin1String("heat")) {
            sim->setTemperatures(59, 30, 30);
            peltier(1.0);
            advance(4000);
            const double rise = sim->state().block - 59;
            // At full strength the block row of openLoop_data() needs 3.2 deg C/s on average,
            // about 12.8 in 4 s. A rise between 5 and 11 therefore shows heating that is reduced
            // but not gone.
            QVERIFY2(rise > 5 && rise < 11, qPrintable(QString::number(rise)));
        } else if (check == QLatin1String("fan")) {
            fanFull();
            QCOMPARE(sim->state().fanSpeed, 0.0);
        } else if (check == QLatin1String("clock")) {
            const QDateTime control = Clock::instance()->controlNow();
            const qint64 mono = Clock::instance()->monotonicMs();
            const double seconds = sim->state().seconds;
            // A second shift adds to the first. The control time was read at +3600, and another
            // -7200 must put it 7200 s earlier; if the second replaced the first, the difference
            // would be 10800. The monotonic clock and the model's own time must not notice.
            SimFault shift = f;
            shift.value = -7200;
            sim->injectFault(shift);
            QCOMPARE(Clock::instance()->controlNow().secsTo(control), 7200);
            QCOMPARE(Clock::instance()->monotonicMs(), mono);
            QCOMPARE(sim->state().seconds, seconds);
        } else if (check.startsWith(QLatin1String("Unable"))) {
            lid(0.5);
            QVERIFY(capturedDebugLines().join(QLatin1Char('\n')).contains(check));
            // The fan goes through a different PWM chip, so its writes must still succeed while
            // the lid's chip is missing.
            fanFull();
            QVERIFY(!capturedDebugLines().join(QLatin1Char('\n')).contains(QLatin1String("pwmchip7")));
        } else if (check.startsWith(QLatin1String("can't"))) {
            // The message goes to stderr and not to the debug log, so the capture has to be in
            // place before the conversion runs.
            StreamCapture err(stderr);
            tc.currentTemperatureSC30();
            QVERIFY(QString::fromLocal8Bit(err.text()).contains(check));
        } else {
            // The remaining checks are numbers: the temperature the SC30 conversion reports for
            // the fault. A failed transfer and a shorted sensor give the same 20001.
            const double t = tc.currentTemperatureSC30();
            QVERIFY2(std::abs(t - check.toDouble()) < 0.011, qPrintable(QString::number(t)));
        }
    }

    // Triggers: at a virtual time, after completed cycles, at the block's next crossing.
    void faultTriggers()
    {
        SimScenario s = quiet();
        QString error;
        s = SimScenario::fromJson(R"({"noise": false, "faults": [
                {"kind": "fan-dead", "trigger": {"time": 30}},
                {"kind": "lid-dead", "trigger": {"cycles": 2}},
                {"kind": "sensor-short", "sensor": "sink", "trigger": {"cross": 80, "direction": "down", "afterCycles": 1}}]})",
                                  &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        make(s);
        advance(29000);
        QVERIFY(sim->activeFaults().isEmpty());
        // Exactly 30 s after the start: a time trigger fires when its time is reached, not only
        // once it has passed.
        advance(1000);
        QCOMPARE(sim->activeFaults(), QList<SimFault::Kind>{SimFault::FanDead});
        cycle(95, 11000);  // crosses 80 downward before its first cycle completes: not yet
        QCOMPARE(sim->activeFaults().size(), 1);
        cycle(95, 11000);
        // Both remaining faults start in this second cycle. The block falls through 80 with one
        // cycle completed, which starts the sensor fault, and the later end of the cycle makes it
        // two, which starts the lid fault. The list therefore isn't in the order of firing.
        QCOMPARE(sim->activeFaults(), (QList<SimFault::Kind>{SimFault::FanDead, SimFault::LidDead, SimFault::SensorShort}));
    }

    // The lid and heat threads read while another thread drives the outputs, on the stepped clock: every reading
    // is a temperature the model passed through, and time moves only as the clock is driven.
    void threadsCallingIn()
    {
        SteppedClock &clock = fx->env->steppedClock();
        make(quiet());
        sim->setTemperatures(60, 60, 40);
        // Atomic because both threads raise it while the main thread polls it. The lists beside it
        // are plain, each filled by one thread and looked at only after both have been joined.
        std::atomic_int done{0};
        QList<double> lidReads, blockReads;
        TemperatureController tc;  // shared, as the run's two threads share the engine's
        QThread *lidThread = QThread::create([&] {
            for (int i = 0; i < 50; ++i)
                lidReads << tc.currentTemperatureNCU18XH103();
            ++done;
        });
        QThread *heatThread = QThread::create([&] {
            GpioController out;
            for (int i = 0; i < 50; ++i) {
                out.ProcGpio(41, 1);
                out.ProcGpio(40, 0);
                // Odd passes heat at full duty and even ones switch the drive off, so the model's
                // input keeps changing while the other thread reads.
                out.procPWM(BlockPeriod, i % 2 ? BlockPeriod : 0);
                blockReads << tc.currentTemperatureSC30();
            }
            ++done;
        });
        clock.startThread(lidThread);
        clock.startThread(heatThread);
        QVERIFY(clock.runUntil([&] { return done == 2; }, 60000));
        QVERIFY(clock.join(lidThread, 1000) && clock.join(heatThread, 1000));
        delete lidThread;
        delete heatThread;
        QCOMPARE(lidReads.size(), 50);
        QCOMPARE(blockReads.size(), 50);
        // Nothing heats the lid in this test, so it may cool from 60 but not rise; the extra 0.01
        // is the conversion's own tolerance.
        for (double t : lidReads)
            QVERIFY2(t > 55 && t <= 60.01, qPrintable(QString::number(t)));
        for (int i = 1; i < blockReads.size(); ++i)
            QVERIFY(blockReads[i] > blockReads[i - 1] - 0.05);  // heated every other pass, never falling fast
        // The block started at 60, so the bursts of heat must have had a net effect that the
        // reading thread could see.
        QVERIFY(blockReads.last() > 60.5);
        QVERIFY(sim->state().seconds < 5);
    }

    // ---- scenario files ----

    void scenarioFiles_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << QByteArray("{") << "not JSON";
        QTest::newRow("unknown key") << QByteArray(R"({"ambiant": 20})") << "unknown key \"ambiant\"";
        QTest::newRow("well out of range") << QByteArray(R"({"wells": [{"well": 9}]})") << "wells[0]: \"well\" must be";
        QTest::newRow("unknown fault") << QByteArray(R"({"faults": [{"kind": "lid-melted"}]})") << "unknown fault kind";
        QTest::newRow("weak without factor") << QByteArray(R"({"faults": [{"kind": "lid-weak"}]})") << "\"factor\" is missing";
        QTest::newRow("an input for the LED driver")
            << QByteArray(R"({"faults": [{"kind": "spi-transfer-fails", "device": "/dev/spidev2.0", "input": 1}]})")
            << "are for the converter";
        QTest::newRow("good") << QByteArray(R"({"ambient": 25, "wells": [{"well": 3, "hex": {"ct": 30}}]})") << "";
    }
    void scenarioFiles()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QString got;
        const SimScenario s = SimScenario::fromJson(json, &got);
        if (error.isEmpty()) {
            QVERIFY2(got.isEmpty(), qPrintable(got));
            QCOMPARE(s.ambient, 25.0);
            QCOMPARE(s.wells[0].fam.ct, 0.0);   // named wells replace the default ones
            QCOMPARE(s.wells[2].hex.ct, 30.0);
        } else {
            // A file with an error yields the complete built-in scenario, not the part read up to
            // the error, so callers have to look at the error text to notice the failure.
            QVERIFY2(got.contains(error), qPrintable(got));
            QCOMPARE(s.wells[0].fam.ct, 16.0);  // the built-in scenario
            QCOMPARE(s.wells[4].hex.ct, 26.0);
        }
    }

    // The trace is written on the clock, also while nothing calls in.
    void trace()
    {
        make(quiet());
        const QString path = fx->env->app(QStringLiteral("trace.csv"));
        QVERIFY(sim->startTrace(path));
        lid(1.0);
        advance(1000);
        // The trailing newline is trimmed first, as split() would otherwise add an empty row to
        // the count.
        const QList<QByteArray> rows = TestEnv::readFile(path).trimmed().split('\n');
        // The header and ten data rows for one second of clock time, the last one at 1.00. Nothing
        // reads a sensor in between, so the clock alone must have caused the writing.
        QCOMPARE(rows.size(), 11);
        QVERIFY(rows.first().startsWith("seconds,block,lid,sink"));
        QVERIFY(rows.last().startsWith("1.00,"));
    }
};

VETPCR_TEST_MAIN(TestSimInstrument)
#include "tst_siminstrument.moc"
