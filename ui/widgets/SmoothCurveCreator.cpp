/*
 * Turns a list of points into a smooth path by solving for the Bezier control points of all
 * segments together. createSmoothCurve asks calculateControlPoints for one pair per segment and
 * strings the segments into a path. The first control points come from a linear system, solved
 * separately for x and y, and the second ones then follow directly from them.
 */
#include "SmoothCurveCreator.h"

#include <memory>

QPainterPath SmoothCurveCreator::createSmoothCurve(const QVector<QPointF> &points)
{
    QPainterPath path;
    if (points.size() < 2)
        return path;

    QVector<QPointF> first;
    QVector<QPointF> second;
    calculateControlPoints(points, &first, &second);

    path.moveTo(points.at(0));
    for (int i = 0; i < points.size() - 1; ++i)
        path.cubicTo(first.at(i), second.at(i), points.at(i + 1));
    return path;
}

void SmoothCurveCreator::calculateControlPoints(const QVector<QPointF> &knots, QVector<QPointF> *firstControlPoints,
                                                QVector<QPointF> *secondControlPoints)
{
    // n counts segments, one fewer than the knots.
    const int n = int(knots.size()) - 1;
    if (n < 1)
        return;

    // The results go into the first n entries; a caller that passes the vectors empty gets exactly those.
    for (int i = 0; i < n; ++i) {
        firstControlPoints->append(QPointF(0, 0));
        secondControlPoints->append(QPointF(0, 0));
    }
    // Taken only after the appends, which may move the vectors' storage.
    QPointF *first = firstControlPoints->data();
    QPointF *second = secondControlPoints->data();

    // Handled apart because the system below needs distinct first and last rows. For knots 0 and 3
    // the control points are 1 and 2.
    if (n == 1) {
        // A single segment is a straight line: the control points sit at its thirds.
        first[0] = (2 * knots[0] + knots[1]) / 3;
        second[0] = 2 * first[0] - knots[0];
        return;
    }

    std::unique_ptr<double[]> rhsX(new double[n]);
    std::unique_ptr<double[]> rhsY(new double[n]);
    rhsX[0] = knots[0].x() + 2 * knots[1].x();
    rhsY[0] = knots[0].y() + 2 * knots[1].y();
    for (int i = 1; i < n - 1; ++i) {
        rhsX[i] = 4 * knots[i].x() + 2 * knots[i + 1].x();
        rhsY[i] = 4 * knots[i].y() + 2 * knots[i + 1].y();
    }
    // The last row is halved so that the number beside its diagonal is 1, as in the other rows;
    // that is where the solver's 3.5 comes from.
    rhsX[n - 1] = (8 * knots[n - 1].x() + knots[n].x()) / 2.0;
    rhsY[n - 1] = (8 * knots[n - 1].y() + knots[n].y()) / 2.0;

    double *rawX = nullptr;
    double *rawY = nullptr;
    calculateFirstControlPoints(rawX, rhsX.get(), n);
    // Each array gets its owner before the next allocation, so it is released even if that one
    // throws.
    std::unique_ptr<double[]> x(rawX);
    calculateFirstControlPoints(rawY, rhsY.get(), n);
    std::unique_ptr<double[]> y(rawY);

    // Each inner second point mirrors the next segment's first point about their shared knot,
    // which keeps the slope continuous. The last segment has no next one and takes the midpoint
    // between its first control point and the end knot.
    for (int i = 0; i < n; ++i) {
        first[i] = QPointF(x[i], y[i]);
        if (i < n - 1)
            second[i] = QPointF(2 * knots[i + 1].x() - x[i + 1], 2 * knots[i + 1].y() - y[i + 1]);
        else
            second[i] = QPointF((knots[n].x() + x[n - 1]) / 2, (knots[n].y() + y[n - 1]) / 2);
    }
}

void SmoothCurveCreator::calculateFirstControlPoints(double *&result, const double *rhs, int n)
{
    result = nullptr;
    if (n < 1)
        return;
    result = new double[n];
    // tmp[0] is never set or read: both loops use indexes 1 to n - 1 only.
    std::unique_ptr<double[]> tmp(new double[n]);

    // Forward elimination of the system with diagonal 2, 4 ... 4, 3.5 and ones beside it.
    double b = 2.0;
    // For knots 0, 1, 2 rhs is 2, 5: elimination gives 1 and (5 - 1) / 3 = 4/3, and back
    // substitution turns the 1 into 1 - 0.5 * 4/3 = 1/3.
    result[0] = rhs[0] / b;
    for (int i = 1; i < n; ++i) {
        tmp[i] = 1 / b;
        b = (i < n - 1 ? 4.0 : 3.5) - tmp[i];
        result[i] = (rhs[i] - result[i - 1]) / b;
    }
    // Back substitution.
    for (int i = 1; i < n; ++i)
        result[n - i - 1] -= tmp[n - i] * result[n - i];
}
