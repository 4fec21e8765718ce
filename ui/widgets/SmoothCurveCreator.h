#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QVector>

// Lays one cubic Bezier segment between each pair of neighbouring points so that the curve through them has a
// continuous slope and curvature (natural cubic spline in Bezier form). Stateless: static operations only.
class SmoothCurveCreator
{
public:
    SmoothCurveCreator() = delete;

    // Fewer than two points give an empty path.
    static QPainterPath createSmoothCurve(const QVector<QPointF> &points);

    // Fills the (empty) vectors with one first and one second control point per segment.
    static void calculateControlPoints(const QVector<QPointF> &knots, QVector<QPointF> *firstControlPoints,
                                       QVector<QPointF> *secondControlPoints);

    // Solves the tridiagonal system of the control points for one coordinate. result is allocated here as n
    // doubles (nullptr when n < 1); the caller releases it with delete[].
    static void calculateFirstControlPoints(double *&result, const double *rhs, int n);
};
