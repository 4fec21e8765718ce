// The thermistor arithmetic without the converter: the Steinhart-Hart ranges on their bounds, against an
// independent evaluation of the listed coefficient sets, and the KS103J2 table with its lookup.
#include "BoardFixture.h"

#include "instrument/KS103J2_info.h"
#include "instrument/ThermistorConversions.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace {
// The block sensor's four sets, coldest range first.
const double Sc30[4][4] = {
    {0.003353795, 0.00024096581, 2.2453225e-06, 1.1817106e-07},
    {0.0033540142, 0.00024060636, 2.4402986e-06, 8.0075806e-08},
    {0.0033541651, 0.000240879966, 2.574249e-06, 8.874597e-08},
    {0.0033357228, 0.0002250294, -1.9455944e-06, -3.4181652e-07},
};

double withSet(int set, double r)
{
    const double *k = Sc30[set];
    const double x = std::log(r);
    return 1.0 / (k[0] + k[1] * x + k[2] * x * x + k[3] * x * x * x) - 273.15;
}
} // namespace

class TestThermistorConversions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The lines are cleared before the handler goes in, so each data row counts only what its own
    // conversion prints.
    void init() { capturedDebugLines().clear(), qInstallMessageHandler(captureDebugLine); }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void steinhartHartBounds_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("set"); // -1: outside every range
        // A bound shared by two ranges belongs to the warmer one: 3.5223 takes set 1, not 0, and
        // 0.3362 takes set 2. The two outer ends, 85.73 and 0.01381, still count as inside.
        QTest::newRow("85.73") << 85.73 << 0;
        QTest::newRow("3.5223") << 3.5223 << 1;
        QTest::newRow("1.0") << 1.0 << 1;
        QTest::newRow("0.3362") << 0.3362 << 2;
        QTest::newRow("0.05619") << 0.05619 << 3;
        QTest::newRow("0.01381") << 0.01381 << 3;
        QTest::newRow("85.74") << 85.74 << -1;
        QTest::newRow("0.0138") << 0.0138 << -1;
        QTest::newRow("negative") << -1.0 << -1;
        // NaN compares false with each bound, so it has to end in the same branch as a ratio out
        // of range.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1;
    }
    void steinhartHartBounds()
    {
        QFETCH(double, ratio);
        QFETCH(int, set);
        const double t = ThermistorConversions::sc30FromRatio(ratio);
        if (set < 0) {
            // Outside the ranges the conversion answers with the fixed value 120.0 and exactly one
            // debug line. Both are pinned, so a second message fails too.
            QCOMPARE(t, 120.0);
            QCOMPARE(capturedDebugLines(), QStringList{"abcd calculate error !\n"});
        } else {
            // QCOMPARE on doubles allows a relative difference of about 1e-12. That is tight
            // enough to tell neighbouring sets apart at their common bound: at 3.5223 sets 0 and 1
            // differ by only about 0.00002 degrees.
            QCOMPARE(t, withSet(set, ratio));
            QVERIFY(capturedDebugLines().isEmpty());
        }
    }

    // What an open sensor (over range, passed on as code 100), a shorted one (code 0, or a few codes) and a negative
    // code read through each block and lid conversion lies outside the sensor's measurable range; readings of a
    // working sensor, the table's 20.00 deg C floor of a cold block and the lid's range ends included, do not.
    void measurableRange_data()
    {
        using S = ThermistorConversions::Sensor;
        QTest::addColumn<int>("sensor");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("outside");
        const struct
        {
            const char *name;
            S sensor;
            int room;   // the code at 25 deg C
        } kinds[] = {{"SC30", S::Sc30, 5592405}, {"SC30F", S::Sc30f, 2542002}, {"KS103J2", S::Ks103j2, 2542002},
                     {"NCU18XH103", S::Ncu18xh103, 2663050}, {"NCU18XH103_new", S::Ncu18xh103New, 5364143}};
        for (const auto &k : kinds) {
            // Prefixes the row with the sensor's name, as in "SC30 open", and casts the enumerator
            // because the column holds an int.
            auto row = [&](const char *what, int code, bool outside) {
                QTest::addRow("%s %s", k.name, what) << int(k.sensor) << code << outside;
            };
            row("at 25 deg C", k.room, false);
            row("open", 100, true);
            row("shorted", 0, true);
            row("shorted, code 1", 1, true);
            row("negative code", -4096, true);
        }
        QTest::newRow("KS103J2 cold block at the table's top row") << int(S::Ks103j2) << 3060040 << false;
        QTest::newRow("SC30 block at 104.5 deg C") << int(S::Sc30) << 400000 << false;
    }
    void measurableRange()
    {
        QFETCH(int, sensor);
        QFETCH(int, code);
        QFETCH(bool, outside);
        using namespace ThermistorConversions;
        // Indexed by the sensor's number, so the order here must follow the enumerators of Sensor.
        // A new sensor needs its conversion at the matching place, or the rows would run through
        // another sensor's arithmetic.
        double (*const conversion[])(int) = {sc30, sc30f, ks103j2, ncu18xh103, ncu18xh103New};
        const double t = conversion[sensor](code);
        // The message prints the temperature, since the data row shows only the code.
        QVERIFY2(outsideMeasurableRange(Sensor(sensor), t) == outside, qPrintable(QString::number(t)));
    }

    void lidRangeEnds_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<bool>("outside");
        // Both ends are inclusive, and a hundredth of a degree beyond either is outside. NaN must
        // be outside as well, which a plain "below or above" test would miss because both
        // comparisons are false.
        QTest::newRow("coldest") << ThermistorConversions::LidColdest << false;
        QTest::newRow("below the coldest") << ThermistorConversions::LidColdest - 0.01 << true;
        QTest::newRow("the lid's target") << 106.0 << false;
        QTest::newRow("hottest") << ThermistorConversions::LidHottest << false;
        QTest::newRow("above the hottest") << ThermistorConversions::LidHottest + 0.01 << true;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << true;
    }
    void lidRangeEnds()
    {
        QFETCH(double, celsius);
        QFETCH(bool, outside);
        using namespace ThermistorConversions;
        for (Sensor s : {Sensor::Ncu18xh103, Sensor::Ncu18xh103New})
            QCOMPARE(outsideMeasurableRange(s, celsius), outside);
    }

    void tableKeepsItsKnownRowsAndFalls()
    {
        const QList<std::pair<int, double>> known = {
            {0, 12492.53},   {100, 10000.00}, {200, 8056.61},  {340, 6015.25},  {400, 5326.04},
            {600, 3602.00},  {760, 2674.55},  {800, 2487.69},  {1000, 1751.73}, {1040, 1636.65},
            {1200, 1255.51}, {1400, 915.52},  {1480, 810.64},  {1500, 786.67},  {1600, 678.60},
            {1800, 510.60},  {2000, 389.54},  {2200, 301.01},  {2300, 265.80}};
        // Checked before the loop: 2301 rows in steps of 0.05 run from 20.00 to 20 + 0.05 * 2300 =
        // 135.00 deg C.
        QCOMPARE(KS103J2_rows, 2301);
        for (const auto &k : known)
            QCOMPARE(KS103J2_info[k.first][1], k.second);
        for (int i = 0; i < KS103J2_rows; ++i) {
            // Rounding to hundredths removes the binary error of the multiplication, so row 1 is
            // compared with 20.05 itself.
            QCOMPARE(KS103J2_info[i][0], std::round((20.0 + 0.05 * i) * 100) / 100);
            // Each resistance must have no more than two decimals. The product with 100 is rarely
            // an exact integer in binary, hence the small tolerance.
            const double hundredths = KS103J2_info[i][1] * 100;
            QVERIFY(std::fabs(hundredths - std::round(hundredths)) < 1e-6);
            // The resistances must fall strictly, with no two rows alike, so that a resistance
            // picks out one row. Row 0 has no predecessor to compare with.
            if (i > 0)
                QVERIFY2(KS103J2_info[i][1] < KS103J2_info[i - 1][1], qPrintable(QString::number(i)));
        }
        // These four results fit a lookup that takes the first row whose resistance is not above
        // the one given. 1e9 stops at row 0, 265.80 matches the last row, and 265.79 finds none
        // and gives 0.0. 9999.99 lies just under row 100 (10000.00 at 25.00), so row 101 answers
        // with 25.05, without interpolation.
        QCOMPARE(ThermistorConversions::ks103j2FromResistance(1e9), 20.0);
        QCOMPARE(ThermistorConversions::ks103j2FromResistance(265.80), 135.0);
        QCOMPARE(ThermistorConversions::ks103j2FromResistance(265.79), 0.0);
        QCOMPARE(ThermistorConversions::ks103j2FromResistance(9999.99), 25.05);
    }
};

VETPCR_TEST_MAIN(TestThermistorConversions)
#include "tst_thermistorconversions.moc"
