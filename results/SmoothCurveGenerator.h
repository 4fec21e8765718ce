#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

// A cardinal spline through a series of points: each interval between neighbouring points gets a fixed number
// of Hermite steps, whose end tangents come from the points either side, and the steps are joined by straight
// lines. Stateless.
class SmoothCurveGenerator
{
public:
    SmoothCurveGenerator() = delete;

    // Fewer than two points, or fewer than one segment per interval, give an empty path.
    static QPainterPath generateSmoothCurve(const QList<QPointF> &points, bool closed = false, double tension = 0.5,
                                            int numberOfSegments = 16);
    // The same on the flat list x0, y0, x1, y1, ...
    static QPainterPath generateSmoothCurve(const QList<double> &points, bool closed = false, double tension = 0.5,
                                            int numberOfSegments = 16);
};
