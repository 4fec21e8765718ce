// The output laws of the thermal service screens, without widgets or hardware.
#include "TestEnv.h"

#include "service/ThermalSteps.h"

#include <QtTest>
#include <cmath>
#include <limits>

using ThermalSteps::BlockDrive;

// QFETCH and the data table keep values in QVariant form, which needs the type registered.
Q_DECLARE_METATYPE(BlockDrive)

class TestThermalSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tuning screen follows the sign of the output, 0 counting as heating; the rate check follows the sign of
    // the error, 0 counting as cooling, and heats with nothing while its output is negative.
    void blockSteps_data()
    {
        // This column picks the function under test. The error matters only to the rate check, so
        // tuning rows just carry 0.0 there.
        QTest::addColumn<bool>("check");
        QTest::addColumn<double>("error");
        QTest::addColumn<double>("output");
        QTest::addColumn<BlockDrive>("drive");
        // The duty is the size of the output times 20000, here 0.5 x 20000 = 10000, and the first
        // two numbers swap with the direction.
        QTest::newRow("tuning u<0") << false << 0.0 << -0.5 << BlockDrive{0, 1, 10000};
        QTest::newRow("tuning u=0") << false << 0.0 << 0.0 << BlockDrive{1, 0, 0};
        QTest::newRow("tuning u>0") << false << 0.0 << 0.8 << BlockDrive{1, 0, 16000};
        QTest::newRow("tuning truncates") << false << 0.0 << -0.12345 << BlockDrive{0, 1, 2469};
        QTest::newRow("check e<0") << true << -3.0 << -0.4 << BlockDrive{0, 1, 8000};
        // The error alone picks the direction, so a positive output still cools, with 0.25 x 20000
        // = 5000.
        QTest::newRow("check e<0, c>0") << true << -3.0 << 0.25 << BlockDrive{0, 1, 5000};
        QTest::newRow("check e=0") << true << 0.0 << 0.3 << BlockDrive{0, 1, 6000};
        QTest::newRow("check e>0") << true << 30.0 << 0.8 << BlockDrive{1, 0, 16000};
        // Heating does not take the size of a negative output as cooling does: -0.8 gives 0, not
        // 16000.
        QTest::newRow("check e>0, c<0") << true << 30.0 << -0.8 << BlockDrive{1, 0, 0};
    }
    void blockSteps()
    {
        QFETCH(bool, check);
        QFETCH(double, error);
        QFETCH(double, output);
        QFETCH(BlockDrive, drive);
        const BlockDrive got = check ? ThermalSteps::checkBlockStep(error, output) : ThermalSteps::tuningBlockStep(output);
        // The message prints the drive that was computed, since a bare failed comparison would not
        // show its three values.
        QVERIFY2(got == drive, qPrintable(QStringLiteral("%1 %2 %3").arg(got.line41).arg(got.line40).arg(got.duty)));
    }

    void lidDuty_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<int>("duty");
        // Negative values are held at 0; from 0 to 1 the duty is v x 10000000.
        QTest::newRow("-0.2") << -0.2 << 0;
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("0.5") << 0.5 << 5000000;
        QTest::newRow("1") << 1.0 << 10000000;
    }
    void lidDuty()
    {
        QFETCH(double, v);
        QFETCH(int, duty);
        QCOMPARE(ThermalSteps::lidDuty(v), duty);
    }

    void fanDuty_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<uint>("oldFan");
        QTest::addColumn<uint>("newFan");
        // The old fan follows 36000 + 32000 x w up to w = 0, so -0.5 gives 20000, and stays at
        // 36000 above that. The new fan only switches: 40000 up to and including 0, and 0 above.
        QTest::newRow("-1") << -1.0 << 4000u << 40000u;
        QTest::newRow("-0.5") << -0.5 << 20000u << 40000u;
        QTest::newRow("0") << 0.0 << 36000u << 40000u;
        QTest::newRow("0.3") << 0.3 << 36000u << 0u;
    }
    void fanDuty()
    {
        QFETCH(double, w);
        QFETCH(uint, oldFan);
        QFETCH(uint, newFan);
        // The flag selects the old fan's law; both laws get the same w, so one row covers both.
        QCOMPARE(ThermalSteps::fanDuty(w, true), oldFan);
        QCOMPARE(ThermalSteps::fanDuty(w, false), newFan);
    }

    void boxConversions()
    {
        QCOMPARE(ThermalSteps::gainToBox(0.4), 40);
        // In binary floating point 0.29 x 100 falls just below 29, and 0.57 x 100 just below 57.
        // Cutting off the fraction would show 28 and 56, and a load and save without an edit would
        // change the gain.
        QCOMPARE(ThermalSteps::gainToBox(0.29), 29);
        QCOMPARE(ThermalSteps::gainToBox(0.57), 57);
        QCOMPARE(ThermalSteps::gainToBox(70), 7000);
        QCOMPARE(ThermalSteps::boxToGain(7000), 70.0);
        QCOMPARE(ThermalSteps::boxToGain(29), 0.29);
    }

    void storableGains_data()
    {
        // The order is P, I, D for the block, then P, I, D for the lid, as the arguments are
        // passed below.
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<bool>("storable");
        QTest::newRow("defaults") << QList<int>{40, 7000, 16, 35, 10000, 108} << true;
        // P and D may be 0, but an integral value must be at least 1; 10000 is still accepted.
        QTest::newRow("limits") << QList<int>{0, 10000, 10000, 0, 1, 0} << true;
        // Each refused row changes one value of the defaults, so that value alone must cause the
        // refusal.
        QTest::newRow("P 20000") << QList<int>{20000, 7000, 16, 35, 10000, 108} << false;
        QTest::newRow("block I 0") << QList<int>{40, 0, 16, 35, 10000, 108} << false;
        QTest::newRow("lid I 0") << QList<int>{40, 7000, 16, 35, 0, 108} << false;
        QTest::newRow("lid D 10001") << QList<int>{40, 7000, 16, 35, 10000, 10001} << false;
    }
    void storableGains()
    {
        QFETCH(QList<int>, boxes);
        QFETCH(bool, storable);
        QCOMPARE(ThermalSteps::gainsStorable(boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], boxes[5]), storable);
    }

    void failedSensors()
    {
        QVERIFY(ThermalSteps::sensorFailed(20001.0));
        // NaN compares false with every number, so a plain "greater than" limit would let it
        // through as a good reading.
        QVERIFY(ThermalSteps::sensorFailed(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!ThermalSteps::sensorFailed(120.0));
        // Zero is an ordinary temperature and must not be taken as a mark for a missing reading.
        QVERIFY(!ThermalSteps::sensorFailed(0.0));
    }

    void largestStep()
    {
        // The steps are 1.2, 1.8 and 0.5, so the result is 1.8. A single sample has no step and
        // gives 0.
        QCOMPARE(ThermalSteps::formatRate(ThermalSteps::largestStep({60.0, 61.2, 63.0, 63.5})), QStringLiteral("1.8 C/S"));
        QCOMPARE(ThermalSteps::formatRate(ThermalSteps::largestStep({60.0})), QStringLiteral("0.0 C/S"));
        // Falls count by their size: 94 to 90 is 4, more than the rise of 2 after it.
        QCOMPARE(ThermalSteps::largestStep({94.0, 90.0, 92.0}), 4.0);
        QCOMPARE(ThermalSteps::formatRate(35.0 / 12), QStringLiteral("2.9 C/S"));
    }

    // Rates over the ticks the samples were taken at: a tick that never came makes no one-second step of its own.
    void largestRate_data()
    {
        QTest::addColumn<QList<double>>("samples");
        QTest::addColumn<QList<qint64>>("ticks");
        QTest::addColumn<double>("largest");
        QTest::newRow("a sample a second") << QList<double>{60.0, 61.2, 63.0, 63.5} << QList<qint64>{1, 2, 3, 4} << 1.8;
        // The step from 65.5 to 76.6 spans ticks 2 to 4, so it counts as 11.1 / 2 = 5.55, just
        // above the 5.5 before it. Ignoring the ticks would report 11.1.
        QTest::newRow("a lost tick") << QList<double>{60.0, 65.5, 76.6, 82.0} << QList<qint64>{1, 2, 4, 5} << 5.55;
        QTest::newRow("one sample") << QList<double>{60.0} << QList<qint64>{7} << 0.0;
    }
    void largestRate()
    {
        QFETCH(QList<double>, samples);
        QFETCH(QList<qint64>, ticks);
        QFETCH(double, largest);
        // QCOMPARE allows doubles a tiny relative difference, which these rows need: 63.0 - 61.2
        // is not exactly 1.8 in binary.
        QCOMPARE(ThermalSteps::largestRate(samples, ticks), largest);
    }
};

VETPCR_TEST_MAIN(TestThermalSteps)
#include "tst_thermalsteps.moc"
