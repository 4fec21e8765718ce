#include "TestEnv.h"

#include "results/SmoothCurveGenerator.h"

#include <QTest>

#include <cmath>

namespace {

// The cardinal spline written out as a Hermite curve per interval, in double precision throughout: P(-1) and
// P(n) are the end points themselves for an open curve; a closed curve runs P(n-1), P0, ..., P(n-1), with the
// last point as its own left neighbour and P0 as the right neighbour of the end.
QList<QPointF> expectedPoints(const QList<QPointF> &p, bool closed, double tension, int s)
{
    QList<QPointF> seq;
    if (closed)
        seq << p.last() << p.last() << p << p.first();
    else
        seq << p.first() << p << p.last();
    QList<QPointF> out;
    for (int k = 1; k + 2 < seq.size(); ++k) {
        const QPointF a = seq[k], b = seq[k + 1];
        const QPointF ta = (seq[k + 1] - seq[k - 1]) * tension;
        const QPointF tb = (seq[k + 2] - seq[k]) * tension;
        for (int t = 0; t <= s; ++t) {
            const double u = double(t) / s;
            const double h00 = 2 * u * u * u - 3 * u * u + 1, h01 = -2 * u * u * u + 3 * u * u;
            const double h10 = u * u * u - 2 * u * u + u, h11 = u * u * u - u * u;
            out << h00 * a + h01 * b + h10 * ta + h11 * tb;
        }
    }
    return out;
}

QPointF at(const QPainterPath &path, int i)
{
    const QPainterPath::Element e = path.elementAt(i);
    return QPointF(e.x, e.y);
}

bool near(const QPointF &a, const QPointF &b, double tolerance = 1e-3)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

bool onPath(const QPainterPath &path, const QPointF &point)
{
    for (int i = 0; i < path.elementCount(); ++i)
        if (near(at(path, i), point))
            return true;
    return false;
}

// The path is the generated points joined in order, all but the last. Each interval starts on the point the
// previous one ended on, and a path keeps no line of zero length, so those repeats appear once.
void compareWithExpected(const QPainterPath &path, const QList<QPointF> &expected)
{
    QList<QPointF> joined;
    for (int i = 0; i + 1 < expected.size(); ++i)
        if (joined.isEmpty() || joined.last() != expected[i])
            joined << expected[i];
    QCOMPARE(path.elementCount(), joined.size());
    QVERIFY(path.elementAt(0).isMoveTo());
    for (int i = 0; i < path.elementCount(); ++i) {
        QVERIFY(i == 0 || path.elementAt(i).isLineTo());
        QVERIFY2(near(at(path, i), joined[i]), qPrintable(QStringLiteral("point %1").arg(i)));
    }
}

} // namespace

class TestSmoothCurveGenerator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoPointsStopOneStepShort()
    {
        const QList<QPointF> points{{10, 200}, {90, 40}};
        const QPainterPath path = SmoothCurveGenerator::generateSmoothCurve(points, false, 0.5, 16);
        const QList<QPointF> expected = expectedPoints(points, false, 0.5, 16);
        QCOMPARE(expected.size(), 17);
        compareWithExpected(path, expected);
        QCOMPARE(at(path, 0), points[0]);
        QCOMPARE(path.elementCount(), 16);
        QVERIFY(!onPath(path, points[1]));
        QVERIFY(near(at(path, path.elementCount() - 1), expected[15]));
    }

    // The curve dialog's case: 40 cycles, 39 intervals of 17 steps.
    void fortyPoints()
    {
        QList<QPointF> points;
        for (int c = 0; c < 40; ++c)
            points << QPointF(100 + c * 566.0 / 39, 315 - 275.0 / (1 + std::exp(-(c - 20) / 2.0)));
        const QList<QPointF> expected = expectedPoints(points, false, 0.5, 16);
        QCOMPARE(expected.size(), 663);
        const QPainterPath path = SmoothCurveGenerator::generateSmoothCurve(points, false, 0.5, 16);
        compareWithExpected(path, expected);
        // Every input point but the last is on the path; 38 of them end one interval and start the next.
        QCOMPARE(path.elementCount(), 662 - 38);
        for (int k = 0; k < 39; ++k)
            QVERIFY(onPath(path, points[k]));
        QVERIFY(!onPath(path, points[39]));
        QVERIFY(near(at(path, path.elementCount() - 1), expected[661]));
    }

    void flatListMatchesPoints()
    {
        const QList<QPointF> points{{0, 0}, {10, 5}, {20, -3}, {35, 8}};
        const QPainterPath a = SmoothCurveGenerator::generateSmoothCurve(points, false, 0.3, 5);
        const QPainterPath b = SmoothCurveGenerator::generateSmoothCurve(QList<double>{0, 0, 10, 5, 20, -3, 35, 8},
                                                                         false, 0.3, 5);
        QCOMPARE(a, b);
        compareWithExpected(a, expectedPoints(points, false, 0.3, 5));
    }

    void collinearPointsStayOnTheirLine()
    {
        const QList<QPointF> points{{0, 1}, {3, 7}, {10, 21}, {11, 23}};
        const QPainterPath path = SmoothCurveGenerator::generateSmoothCurve(points, false, 0.5, 16);
        QCOMPARE(path.elementCount(), 3 * 17 - 1 - 2);
        for (int i = 0; i < path.elementCount(); ++i)
            QVERIFY2(std::abs(at(path, i).y() - (2 * at(path, i).x() + 1)) < 1e-3, qPrintable(QString::number(i)));
    }

    void tensionZeroMeetsInTheMiddle()
    {
        const QList<QPointF> points{{0, 0}, {40, 100}, {50, -20}};
        const QPainterPath path = SmoothCurveGenerator::generateSmoothCurve(points, false, 0.0, 16);
        compareWithExpected(path, expectedPoints(points, false, 0.0, 16));
        QVERIFY(near(at(path, 8), (points[0] + points[1]) / 2));
        QVERIFY(near(at(path, 16 + 8), (points[1] + points[2]) / 2));
    }

    void closedCurveStartsAtTheLastPoint()
    {
        const QList<QPointF> points{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
        const QPainterPath path = SmoothCurveGenerator::generateSmoothCurve(points, true, 0.5, 16);
        const QList<QPointF> expected = expectedPoints(points, true, 0.5, 16);
        QCOMPARE(expected.size(), 4 * 17);
        // The generated points but the last, then the closing line back to the start.
        QCOMPARE(path.elementCount(), 1 + 4 * 16);
        QPainterPath generated;
        for (int i = 0; i < path.elementCount() - 1; ++i)
            i == 0 ? generated.moveTo(at(path, i)) : generated.lineTo(at(path, i));
        compareWithExpected(generated, expected);
        QCOMPARE(at(path, 0), points[3]);
        // Intervals P3-P0, P0-P1, P1-P2, P2-P3, each starting where the previous one ended.
        const QList<QPointF> order{points[3], points[0], points[1], points[2]};
        for (int k = 0; k < 4; ++k)
            QVERIFY(near(at(path, k * 16), order[k]));
        QVERIFY(path.elementAt(path.elementCount() - 1).isLineTo());
        QCOMPARE(at(path, path.elementCount() - 1), points[3]);
        QVERIFY(near(at(path, path.elementCount() - 2), expected[expected.size() - 2]));
    }

    void degenerateInputGivesAnEmptyPath_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("segments");
        QTest::newRow("no point") << QList<QPointF>{} << 16;
        QTest::newRow("one point") << QList<QPointF>{{5, 5}} << 16;
        QTest::newRow("no segment") << QList<QPointF>{{0, 0}, {10, 10}} << 0;
        QTest::newRow("negative segments") << QList<QPointF>{{0, 0}, {10, 10}, {20, 0}} << -3;
    }
    void degenerateInputGivesAnEmptyPath()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, segments);
        for (bool closed : {false, true}) {
            QVERIFY(SmoothCurveGenerator::generateSmoothCurve(points, closed, 0.5, segments).isEmpty());
            QCOMPARE(SmoothCurveGenerator::generateSmoothCurve(points, closed, 0.5, segments).elementCount(), 0);
        }
        // An odd flat list has no whole last point.
        QVERIFY(SmoothCurveGenerator::generateSmoothCurve(QList<double>{1, 2, 3}, false, 0.5, 16).isEmpty());
    }
};

VETPCR_TEST_MAIN(TestSmoothCurveGenerator)
#include "tst_smoothcurvegenerator.moc"
