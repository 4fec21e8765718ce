/*
 * Checks touch calibration from the five screen targets, through the fit of raw touch points onto
 * them, to the file that stores the result. The fit is tested with raw points made by known linear
 * maps, so the right answer is known beforehand. The backend tests point an environment variable
 * at a file in a fresh test environment. They cover turning a screen position back into a raw one,
 * and undoing a calibration after it has been applied.
 */
#include "TestEnv.h"

#include "platform/Paths.h"
#include "platform/TouchCalibrationBackend.h"

#include <QtTest>
#include <cmath>

namespace {
// Screen to raw, the opposite direction to PointerCalibration::map: raw x = ax * x + bx * y + cx,
// and likewise for y. Results are rounded to whole numbers, as touch readings are.
struct LinearMap
{
    double ax, bx, cx, ay, by, cy;
    QPoint operator()(const QPoint &p) const
    {
        return QPoint(int(std::lround(ax * p.x() + bx * p.y() + cx)), int(std::lround(ay * p.x() + by * p.y() + cy)));
    }
};
} // namespace
// Lets QtTest carry the type in a data column. The macro has to stand at global scope, after the
// complete type.
Q_DECLARE_METATYPE(LinearMap)

class TestTouchCalibrationBackend : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    // QtTest runs this after each data row, even one that failed. The variables belong to the
    // whole process, so a leftover would send the next test to a file of an environment that is
    // gone.
    void cleanup()
    {
        qunsetenv("POINTERCAL_FILE");
        qunsetenv("TSLIB_CALIBFILE");
        env.reset();
    }

    void targetsOfThePanel()
    {
        // The order is top left, bottom left, bottom right, top right, centre. The inset is a
        // tenth of each side: 1024 / 10 = 102 and 1024 - 102 = 922.
        const CalibrationPoints expected = {QPoint(102, 60), QPoint(102, 540), QPoint(922, 540), QPoint(922, 60),
                                            QPoint(512, 300)};
        QCOMPARE(calibrationTargets(QSize(1024, 600)), expected);
        // Integer divisions on an odd size.
        QCOMPARE(calibrationTargets(QSize(801, 599)).at(2), QPoint(801 - 80, 599 - 59));
    }

    void fitMapsRawPointsOntoTargets_data()
    {
        QTest::addColumn<LinearMap>("screenToRaw");
        // The panel's raw x falls from left to right and its raw y rises from top to bottom.
        QTest::newRow("inverted x axis") << LinearMap{-3000.0 / 820, 0, 3500 + 102 * 3000.0 / 820,
                                                      0, 2800.0 / 480, 700 - 60 * 2800.0 / 480};
        const double r = 3.0 * M_PI / 180;
        QTest::newRow("slight rotation") << LinearMap{3.6 * std::cos(r), -3.6 * std::sin(r), 250,
                                                      3.6 * std::sin(r), 3.6 * std::cos(r), 180};
        // Raw x depends on screen y alone and raw y on screen x alone: target (102, 60) gives raw
        // (460, 3443). A fit that ignored the cross terms would fail here.
        QTest::newRow("axes swapped") << LinearMap{0, 6.0, 100, -3.5, 0, 3800};
        QTest::newRow("identity") << LinearMap{1, 0, 0, 0, 1, 0};
    }
    void fitMapsRawPointsOntoTargets()
    {
        QFETCH(LinearMap, screenToRaw);
        const CalibrationPoints targets = calibrationTargets(QSize(1024, 600));
        CalibrationPoints raw;
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = screenToRaw(targets[i]);
        // Targets come first and raw points second; the result maps raw to screen.
        const std::optional<PointerCalibration> cal = PointerCalibration::fit(targets, raw);
        QVERIFY(cal);
        QCOMPARE(cal->s, 65536);
        for (size_t i = 0; i < raw.size(); ++i) {
            const QPoint got = cal->map(raw[i]);
            // One pixel of tolerance, because the raw points were rounded before the fit and the
            // mapped result is whole pixels again.
            QVERIFY2(qAbs(got.x() - targets[i].x()) <= 1 && qAbs(got.y() - targets[i].y()) <= 1,
                     qPrintable(QStringLiteral("%1: %2,%3").arg(i).arg(got.x()).arg(got.y())));
        }
        // Its text form reads back as the same calibration.
        QCOMPARE(PointerCalibration::parse(cal->line() + "\n"), cal);
    }

    void noFitFromPointsOnALine()
    {
        const CalibrationPoints targets = calibrationTargets(QSize(1024, 600));
        // All five lie on x = y, so they say nothing about movement across that line and many
        // calibrations would match equally well. The fit has to report this with an empty
        // optional.
        const CalibrationPoints raw = {QPoint(100, 100), QPoint(200, 200), QPoint(300, 300), QPoint(400, 400),
                                       QPoint(250, 250)};
        QVERIFY(!PointerCalibration::fit(targets, raw));
    }

    // On the board the release position is the running calibration's output: the raw point is found by running
    // that calibration backwards.
    void boardFindsRawPointThroughTheRunningCalibration()
    {
        const PointerCalibration running{-17900, 120, 63000000, 90, 11200, -7800000, 65536};
        // The seven calibration numbers are followed by the screen size, the same 1024 by 600 that
        // is passed to toRaw below.
        env->writeFile(QStringLiteral("tslib.cal"), running.line() + " 1024 600\n");
        qputenv("TSLIB_CALIBFILE", "/app/tslib.cal");
        BoardTouchCalibrationBackend board;
        for (const QPoint raw : {QPoint(3500, 700), QPoint(500, 3500), QPoint(2000, 2000)}) {
            const QPoint back = board.toRaw(running.map(raw), QSize(1024, 600));
            // A screen pixel covers about 3.7 raw units across (65536 / 17900) and 5.9 down (65536
            // / 11200). Whole pixels therefore cannot give the raw point back exactly, and the two
            // errors together may reach 8.
            QVERIFY2((back - raw).manhattanLength() <= 8, qPrintable(QStringLiteral("%1,%2").arg(back.x()).arg(back.y())));
        }
    }

    // A calibration that is not kept leaves the pointer file as it was, whether it held something or did not exist.
    void restorePutsThePointerFileBack_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::newRow("file with two lines") << true;
        QTest::newRow("no file") << false;
    }
    void restorePutsThePointerFileBack()
    {
        QFETCH(bool, existed);
        const QString path = env->app(QStringLiteral("pointercal"));
        if (existed)
            env->writeFile(QStringLiteral("pointercal"), "1 2 3 4 5 6 7\nkept\n");
        qputenv("POINTERCAL_FILE", "/app/pointercal");

        SimulatedTouchCalibrationBackend sim;
        // Maps a point onto itself (2 * x / 2) and differs from the numbers in the file, so the
        // restored calibration and the restored file are checked independently.
        const PointerCalibration before{2, 0, 0, 0, 2, 0, 2};
        sim.setCurrent(before);
        sim.clearCalibration();
        QVERIFY(!sim.current());
        const CalibrationPoints targets = calibrationTargets(QSize(1024, 600));
        CalibrationPoints raw;
        // Taken after clearing, while no calibration is current.
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = sim.toRaw(targets[i], QSize(1024, 600));
        QCOMPARE(raw, expectedRawPoints());
        QVERIFY(sim.calibrate(targets, raw));
        const QByteArray written = TestEnv::readFile(path);
        QCOMPARE(written.left(written.indexOf('\n')), sim.current()->line());
        // Applying replaces the first line and keeps what follows it. Without an earlier file
        // there must be no such second line.
        QCOMPARE(written.endsWith("\nkept\n"), existed);

        sim.restoreCalibration();
        QCOMPARE(sim.current(), std::optional<PointerCalibration>(before));
        // With no file at the start, restoring has to remove the one that calibrate created, not
        // leave it empty.
        QCOMPARE(QFile::exists(path), existed);
        if (existed)
            QCOMPARE(TestEnv::readFile(path), QByteArray("1 2 3 4 5 6 7\nkept\n"));
        // Setting the current calibration and asking for raw points leave no entry in the call
        // list.
        QCOMPARE(sim.calls().size(), 3);
        QCOMPARE(sim.calls().at(0), QStringLiteral("clear"));
        QVERIFY(sim.calls().at(1).startsWith(QStringLiteral("apply ")));
        QCOMPARE(sim.calls().at(2), QStringLiteral("restore"));
    }
};

VETPCR_TEST_MAIN(TestTouchCalibrationBackend)
#include "tst_touchcalibrationbackend.moc"
