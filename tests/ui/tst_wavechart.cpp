/*
 * Pins down WaveChart's data trimming, grid and label geometry and painting, and the control
 * points that SmoothCurveCreator computes. Painting records the plot rectangle, and trimming works
 * from that rectangle, so tests paint once before they add data; values added earlier are dropped.
 * Results are read through accessors such as seriesPoints() and labels(), or by counting and
 * sampling pixels of the image from paintOf(). Each test and data row gets its own environment and
 * chart from init().
 */
#include "TestEnv.h"
#include "WidgetProbe.h"

#include "ui/widgets/SmoothCurveCreator.h"
#include "ui/widgets/WaveChart.h"

#include <QImage>
#include <QMetaProperty>
#include <QPainterPath>
#include <QtTest>

#include <memory>

using namespace WidgetProbe;

namespace {

// How many pixels of the rectangle are close to a colour.
int countNear(const QImage &image, const QRect &area, QColor color, int tolerance)
{
    // QRect's right() and bottom() lie inside the rectangle, so the inclusive loops visit exactly
    // width times height pixels. The area must lie within the image.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isNear(image.pixelColor(x, y), color, tolerance))
                ++count;
    return count;
}

// Dark enough to be ink of the default text colour on the default near-white background.
int countDark(const QImage &image, const QRect &area)
{
    // The limit of 200 sits between the default background, whose grey value is 251, and the text
    // colour at 10. An anti-aliased pixel covered by half comes to about 130 and still counts as
    // ink.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                ++count;
    return count;
}

// Event filter that counts the paint events reaching the object it is installed on, so a test can
// tell whether a call caused a repaint.
class PaintCounter : public QObject
{
public:
    // Tests set this back to zero after showing the chart, so the first paint is not counted.
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the chart still paints and records its plot.
        return false;
    }
};

// Allowed deviation in pixels for computed coordinates, to absorb floating-point rounding.
const qreal tolerance = 0.01;

} // namespace

class TestWaveChart : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<WaveChart> chart;

    // A 500 x 300 chart that has been painted once: the plot is (40, 40, 440, 240).
    void paintOnce() { paintOf(*chart); }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        chart = std::make_unique<WaveChart>();
        chart->resize(500, 300);
    }

    void cleanup()
    {
        // The chart goes before the environment it was created in.
        chart.reset();
        env.reset();
    }

    void defaults()
    {
        const QList<QPair<const char *, QVariant>> expected = {
            {"minValue", 0.0},
            {"maxValue", 100.0},
            {"xStep", 10.0},
            {"yStep", 1.0},
            {"space", 40.0},
            {"title", QStringLiteral("曲线图")},
            {"smooth", false},
            {"showHLine", true},
            {"showPoint", true},
            {"showPointBg", true},
            {"bgColorStart", QColor(247, 254, 253)},
            {"bgColorEnd", QColor(247, 254, 253)},
            {"textColor", QColor(10, 10, 10)},
            {"pointColor", QColor(0, 0, 166)},
        };
        verifyOwnProperties(*chart, expected);
        // A failed check inside the helper only returns from the helper, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(chart->sizeHint(), QSize(500, 300));
        QCOMPARE(chart->minimumSizeHint(), QSize(200, 70));
        // The plot rectangle stays empty until the first paint.
        QCOMPARE(chart->getPlotRect(), QRectF());
    }

    // The number kept is the plot width divided by the pitch, fractions dropped: 440 / 3 = 146.67
    // keeps 146. A zero or negative pitch, or a plot without width, keeps nothing.
    void trimming_data()
    {
        QTest::addColumn<bool>("painted");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("yStep");
        QTest::addColumn<int>("kept");

        QTest::newRow("before the first paint") << false << QSize(500, 300) << 1.0 << 0;
        QTest::newRow("one pixel pitch") << true << QSize(500, 300) << 1.0 << 440;
        QTest::newRow("pitch 10") << true << QSize(500, 300) << 10.0 << 44;
        QTest::newRow("pitch 3 truncates") << true << QSize(500, 300) << 3.0 << 146;
        QTest::newRow("pitch 0") << true << QSize(500, 300) << 0.0 << 0;
        QTest::newRow("negative pitch") << true << QSize(500, 300) << -5.0 << 0;
        // The margins take 60 pixels of the width, so a chart 50 wide leaves the plot at -10.
        QTest::newRow("plot squeezed below zero width") << true << QSize(50, 300) << 1.0 << 0;
    }

    void trimming()
    {
        QFETCH(bool, painted);
        QFETCH(QSize, size);
        QFETCH(double, yStep);
        QFETCH(int, kept);

        chart->resize(size);
        chart->setYStep(yStep);
        if (painted)
            paintOnce();

        // 500 values are more than the largest capacity of 440, so every row has something to
        // drop.
        for (int i = 0; i < 500; ++i) {
            chart->addData(i);
            chart->addData2(i);
            chart->addData3(i);
            chart->addData4(i);
        }
        // Series 5 gets the same values in one call. A whole list is passed newest first, the
        // order the single adds produce, so one set of checks fits all five series.
        QVector<double> newestFirst;
        for (int i = 499; i >= 0; --i)
            newestFirst.append(i);
        chart->setData5(newestFirst);

        for (int series = 1; series <= 5; ++series) {
            const QVector<double> data = chart->getSeries(series);
            QCOMPARE(data.size(), kept);
            if (kept > 0) { // the newest values stay, the oldest fall off
                // With 146 kept, the values run from 499 down to 500 - 146 = 354.
                QCOMPARE(data.first(), 499.0);
                QCOMPARE(data.last(), double(500 - kept));
            }
        }
        paintOnce(); // a degenerate pitch still paints
    }

    // The range divided by the step, fractions dropped, gives the number of gaps; there is one
    // label more than gaps and one line fewer. The defaults give 100 / 10 = 10 gaps, 11 labels and
    // 9 lines. The lines never go below zero, and a negative quotient leaves no labels either.
    void gridAndLabels_data()
    {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<double>("xStep");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("defaults") << 0.0 << 100.0 << 10.0 << 9
                                  << QStringList{"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"};
        QTest::newRow("step 3 over 0..10") << 0.0 << 10.0 << 3.0 << 2 << QStringList{"10", "7", "4", "1"};
        // The number of labels comes from 10 / 2.5 = 4 gaps, while each label is the previous one
        // less the step, cut to a whole number: 10, 7.5 to 7, 4.5 to 4, 1.5 to 1, -1.5 to -1. The
        // last label therefore lies below the minimum.
        QTest::newRow("fractions dropped at every step") << 0.0 << 10.0 << 2.5 << 3
                                                         << QStringList{"10", "7", "4", "1", "-1"};
        // The top is cut to 30 before stepping, and 50.7 / 25 gives two gaps: 30, 5, -20.
        QTest::newRow("fractional top") << -20.0 << 30.7 << 25.0 << 1 << QStringList{"30", "5", "-20"};
        QTest::newRow("range narrower than a step") << 0.0 << 5.0 << 10.0 << 0 << QStringList{"5"};
        QTest::newRow("maximum below minimum") << 100.0 << 0.0 << 10.0 << 0 << QStringList{};
        QTest::newRow("maximum equals minimum") << 50.0 << 50.0 << 10.0 << 0 << QStringList{"50"};
        // A step of zero cannot divide the range, so only the top label remains.
        QTest::newRow("step 0") << 0.0 << 100.0 << 0.0 << 0 << QStringList{"100"};
        QTest::newRow("step 0, empty range") << 50.0 << 50.0 << 0.0 << 0 << QStringList{"50"};
        QTest::newRow("negative step") << 0.0 << 100.0 << -10.0 << 0 << QStringList{};
    }

    void gridAndLabels()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(double, xStep);
        QFETCH(int, lines);
        QFETCH(QStringList, texts);

        chart->setMinValue(minValue);
        chart->setMaxValue(maxValue);
        chart->setXStep(xStep);
        // This value is dropped, as no plot has been recorded yet. The one added after the first
        // paint stays, so the second paint has to cope with a reading at the minimum for every
        // range, the degenerate ones included.
        chart->addData(maxValue);
        paintOnce();
        chart->addData(minValue);
        paintOnce();

        const QRectF plot = chart->getPlotRect();
        QCOMPARE(plot, QRectF(40, 40, 440, 240));

        const QVector<QLineF> grid = chart->gridLines();
        QCOMPARE(grid.size(), lines);
        for (int k = 0; k < grid.size(); ++k) {
            // The lines split the height into lines + 1 equal gaps. Nine lines over 240 pixels
            // give a spacing of 24, so the first lies at 40 + 24 = 64.
            const qreal y = plot.top() + (k + 1) * plot.height() / (lines + 1);
            QVERIFY(qAbs(grid[k].y1() - y) < tolerance && qAbs(grid[k].y2() - y) < tolerance);
            QCOMPARE(grid[k].x1(), plot.left());
            QCOMPARE(grid[k].x2(), plot.right());
        }

        const QVector<WaveChart::Label> labels = chart->labels();
        QStringList actual;
        for (const WaveChart::Label &label : labels)
            actual.append(label.text);
        QCOMPARE(actual, texts);
        if (!labels.isEmpty()) {
            // The text starts 30 pixels left of the plot and 5 below the height it marks, here at
            // (10, 45).
            QCOMPARE(labels.first().origin, QPointF(plot.left() - 30, plot.top() + 5));
            if (labels.size() > 1) // the last label sits on the bottom edge
                QVERIFY(qAbs(labels.last().origin.y() - (plot.bottom() + 5)) < tolerance);
        }
    }

    void gridIsPainted()
    {
        // Grid line 1 of 9 lies at y 64: an anti-aliased dotted line over rows 63 and 64; row 76 is between lines.
        const QRect onLine(45, 63, 430, 2);
        // Row 76 is halfway between the lines at 64 and 88.
        const QRect betweenLines(45, 76, 430, 1);
        QImage image = paintOf(*chart);
        // The band holds 430 x 2 = 860 pixels. More than 100 dark ones prove a line is there;
        // fewer than 700 prove it has gaps.
        QVERIFY(countDark(image, onLine) > 100);
        QVERIFY(countDark(image, onLine) < 700); // dotted, not solid
        QCOMPARE(countDark(image, betweenLines), 0);
        // The border is drawn on the plot's edges.
        QVERIFY(qGray(image.pixel(200, 40)) < 200);
        QVERIFY(qGray(image.pixel(480, 150)) < 200);

        // The same band without ink shows that the dark pixels above came from the grid line
        // alone.
        chart->setShowHLine(false);
        image = paintOf(*chart);
        QCOMPARE(countDark(image, onLine), 0);
    }

    void seriesPoints()
    {
        paintOnce();
        // At this pitch the newest value lies on the right edge and each older one 10 pixels
        // further left.
        chart->setYStep(10);
        chart->setData({50, 100, 0}); // newest first

        // Plot (40, 40, 440, 240): right edge 480, bottom 280, 2.4 pixels per unit.
        const QVector<QPointF> expectedWithBg = {{480, 280}, {480, 160}, {470, 40}, {460, 280}, {450, 280}};
        // A value v lies at y = 280 - 2.4 v, so 50 gives 160, 100 gives 40 and 0 gives 280. The
        // first and last points are the fill's bottom corners; the last lies one pitch beyond the
        // oldest value, at 450.
        QVector<QPointF> points = chart->seriesPoints(1);
        QCOMPARE(points.size(), expectedWithBg.size());
        for (int i = 0; i < points.size(); ++i)
            QVERIFY2((points[i] - expectedWithBg[i]).manhattanLength() < tolerance, qPrintable(QString::number(i)));

        // Without the fill the corners disappear and one point per value remains.
        chart->setShowPointBg(false);
        points = chart->seriesPoints(1);
        QCOMPARE(points.size(), 3);
        QVERIFY((points[0] - QPointF(480, 160)).manhattanLength() < tolerance);
        QVERIFY((points[2] - QPointF(460, 280)).manhattanLength() < tolerance);
        QVERIFY(chart->seriesPoints(2).isEmpty());
    }

    // Single adds to series 5 neither trim nor repaint until it holds 120 values. Code that reads
    // the series must expect it to be longer than the plot can show.
    void series5TrimsOnlyAtItsHundredTwentiethValue()
    {
        chart->setYStep(5); // the plot holds 88 values
        PaintCounter counter;
        chart->installEventFilter(&counter);
        chart->show();
        // Showing only queues the paint; it has to run here so that the plot width is known before
        // values arrive.
        QCoreApplication::processEvents();
        QCOMPARE(chart->getPlotRect().width(), 440.0);
        // Leaves out the paints caused by showing the chart.
        counter.paints = 0;

        for (int i = 1; i <= 119; ++i)
            chart->addData5(i);
        QCoreApplication::processEvents();
        QCOMPARE(chart->getSeries(5).size(), 119);
        QCOMPARE(counter.paints, 0);

        // The 120th value cuts the series to the 88 that fit, 440 / 5, and asks for a single
        // repaint.
        chart->addData5(120);
        QCoreApplication::processEvents();
        QCOMPARE(chart->getSeries(5).size(), 88);
        QCOMPARE(chart->getSeries(5).first(), 120.0);
        QCOMPARE(counter.paints, 1);

        for (int i = 0; i < 5; ++i)
            chart->addData5(i);
        QCoreApplication::processEvents();
        // 88 + 5 = 93 is over the capacity again but under 120, so nothing is trimmed or painted.
        QCOMPARE(chart->getSeries(5).size(), 93);
        QCOMPARE(counter.paints, 1);

        // Another series' new value trims all five.
        chart->addData3(1);
        QCoreApplication::processEvents();
        QCOMPARE(chart->getSeries(5).size(), 88);
        QCOMPARE(counter.paints, 2);
    }

    void clearData()
    {
        // Without this paint the values added below would be trimmed away at once and the test
        // would prove nothing.
        paintOnce();
        chart->addData(1);
        chart->addData2(2);
        chart->addData3(3);
        chart->addData4(4);
        chart->setData5({5, 5});

        // Clearing one series must leave its neighbours alone; clearData() further down empties
        // all five.
        chart->clearData3();
        QCOMPARE(chart->getSeries(3).size(), 0);
        QCOMPARE(chart->getSeries(2).size(), 1);

        chart->clearData();
        for (int series = 1; series <= 5; ++series)
            QVERIFY2(chart->getSeries(series).isEmpty(), qPrintable(QString::number(series)));
    }

    // Blue is series 1 and red is series 2, which has values in every row. With the fill on,
    // series 2 appears only while series 1 has values too; with smoothing on, only series 1 is
    // drawn.
    void curvesPainted_data()
    {
        QTest::addColumn<bool>("series1");
        QTest::addColumn<bool>("showPointBg");
        QTest::addColumn<bool>("smooth");
        QTest::addColumn<bool>("redDrawn");
        QTest::addColumn<bool>("blueDrawn");

        QTest::newRow("both series") << true << true << false << true << true;
        QTest::newRow("series 1 empty, filled") << false << true << false << false << false;
        QTest::newRow("series 1 empty, unfilled") << false << false << false << true << false;
        QTest::newRow("smooth") << true << true << true << false << true;
        QTest::newRow("smooth, unfilled") << true << false << true << false << true;
    }

    void curvesPainted()
    {
        QFETCH(bool, series1);
        QFETCH(bool, showPointBg);
        QFETCH(bool, smooth);
        QFETCH(bool, redDrawn);
        QFETCH(bool, blueDrawn);

        // The dots are painted in the same blue as series 1's line, so they would be counted as a
        // curve.
        chart->setShowPoint(false);
        chart->setShowPointBg(showPointBg);
        chart->setSmooth(smooth);
        paintOnce();
        chart->setYStep(20);
        // Series 2 below series 1, so that its translucent fill does not cover series 1's line.
        if (series1)
            chart->setData({70, 80, 75, 90, 85});
        chart->setData2({20, 30, 25, 40, 20});

        const QImage image = paintOf(*chart);
        // One pixel inside the plot on each side, which keeps the border out of the count.
        const QRect plot(41, 41, 438, 238);
        QCOMPARE(countNear(image, plot, Qt::red, 40) > 0, redDrawn);
        QCOMPARE(countNear(image, plot, QColor(0, 0, 166), 40) > 0, blueDrawn);
    }

    void dotsOnTheBottomEdge()
    {
        paintOnce();
        chart->setYStep(20);
        // 50 lies at y 280 - 50 x 2.4 = 160, and at pitch 20 the three values stand at x 480, 460
        // and 440. The left corner follows one pitch further, at 420.
        chart->setData({50, 50, 50});
        // Series 1's dots: one at each value, and with the fill the two bottom corners (480, 280) and (420, 280).
        const QColor dot(0, 0, 166);
        QImage image = paintOf(*chart);
        QVERIFY(isNear(image.pixelColor(480, 160), dot, 40));
        QVERIFY(isNear(image.pixelColor(440, 160), dot, 40));
        // Two pixels below the bottom edge the sample still hits the dot but no longer the border
        // line.
        QVERIFY(isNear(image.pixelColor(480, 282), dot, 40));
        QVERIFY(isNear(image.pixelColor(420, 282), dot, 40));

        chart->setShowPointBg(false);
        image = paintOf(*chart);
        // The dots on the readings stay; only those at the corners go with the fill.
        QVERIFY(isNear(image.pixelColor(440, 160), dot, 40));
        QVERIFY(!isNear(image.pixelColor(480, 282), dot, 40));
        QVERIFY(!isNear(image.pixelColor(420, 282), dot, 40));
    }

    void emptyValueRangeDrawsNoCurve()
    {
        // Minimum and maximum are equal, so there is no height per unit to place a value with, and
        // the step is zero as well.
        chart->setMinValue(50);
        chart->setMaxValue(50);
        chart->setXStep(0);
        paintOnce();
        chart->setData({50, 60, 40});
        chart->setData2({50, 60, 40});
        // The values are stored all the same; only their drawing is left out.
        QCOMPARE(chart->getSeries(1).size(), 3);
        const QImage image = paintOf(*chart);
        const QRect plot(41, 41, 438, 238);
        // Dots are still switched on here, so a count of zero blue rules them out along with the
        // line.
        QCOMPARE(countNear(image, plot, QColor(0, 0, 166), 40), 0);
        QCOMPARE(countNear(image, plot, Qt::red, 40), 0);
        QCOMPARE(chart->labels().size(), 1);
    }

    // Between two knots the control points lie at the thirds of the straight line: (10, 20) and
    // (20, 40) on the way to (30, 60). In the arch the middle knot (1, 1) lies halfway between its
    // neighbours (2/3, 1) and (4/3, 1), so the two segments join without a kink.
    void smoothCurve_data()
    {
        QTest::addColumn<QVector<QPointF>>("knots");
        QTest::addColumn<QVector<QPointF>>("controls"); // first and second control point of each segment

        QTest::newRow("none") << QVector<QPointF>{} << QVector<QPointF>{};
        QTest::newRow("one") << QVector<QPointF>{{3, 4}} << QVector<QPointF>{};
        QTest::newRow("two: a straight segment")
            << QVector<QPointF>{{0, 0}, {30, 60}} << QVector<QPointF>{{10, 20}, {20, 40}};
        QTest::newRow("three: a symmetric arch")
            << QVector<QPointF>{{0, 0}, {1, 1}, {2, 0}}
            << QVector<QPointF>{{1.0 / 3, 0.5}, {2.0 / 3, 1}, {4.0 / 3, 1}, {5.0 / 3, 0.5}};
    }

    void smoothCurve()
    {
        QFETCH(QVector<QPointF>, knots);
        QFETCH(QVector<QPointF>, controls);

        const QPainterPath path = SmoothCurveCreator::createSmoothCurve(knots);
        // Fewer than two knots make no segment, and the path must not even contain a starting
        // point. Returning here also avoids reading controls that the row does not have.
        if (knots.size() < 2) {
            QVERIFY(path.isEmpty());
            QCOMPARE(path.elementCount(), 0);
            return;
        }
        // moveTo, then one cubic segment (curve element + two data elements) per pair of knots.
        const int segments = int(knots.size()) - 1;
        QCOMPARE(path.elementCount(), 1 + 3 * segments);
        QCOMPARE(QPointF(path.elementAt(0)), knots.first());
        for (int i = 0; i < segments; ++i) {
            // Segment i takes elements 1 + 3i to 3 + 3i, so the second segment is 4, 5 and 6. The
            // first element of each carries the curve type, the next two are its data.
            const QPainterPath::Element first = path.elementAt(1 + 3 * i);
            const QPainterPath::Element second = path.elementAt(2 + 3 * i);
            const QPainterPath::Element end = path.elementAt(3 + 3 * i);
            QVERIFY(first.isCurveTo());
            QVERIFY((QPointF(first) - controls[2 * i]).manhattanLength() < 1e-9);
            QVERIFY((QPointF(second) - controls[2 * i + 1]).manhattanLength() < 1e-9);
            QCOMPARE(QPointF(end), knots[i + 1]);
        }
    }

    void smoothFirstSeriesIsPainted()
    {
        // Two readings with the fill: a smooth path through the two bottom corners and the two readings.
        chart->setShowPoint(false);
        chart->setSmooth(true);
        paintOnce();
        // At pitch 200 the plot has room for two values, 440 / 200 = 2.2, at x 480 and 280. The
        // samples at x 380 lie midway between them.
        chart->setYStep(200);
        chart->setData({50, 50});
        const QImage image = paintOf(*chart);
        // Under the curve at y 160 the translucent fill of the series colour shows.
        const QColor fill = image.pixelColor(380, 220);
        // The plain background has only 6 more blue than red, so a lead of over 40 can only come
        // from the fill.
        QVERIFY2(fill.blue() > fill.red() + 40, qPrintable(fill.name()));
        QVERIFY(qGray(image.pixel(380, 100)) > 230); // above the curve: background
    }
};

VETPCR_TEST_MAIN(TestWaveChart)
#include "tst_wavechart.moc"
