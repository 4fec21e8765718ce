#include "SmoothCurveGenerator.h"

QPainterPath SmoothCurveGenerator::generateSmoothCurve(const QList<QPointF> &points, bool closed, double tension,
                                                       int numberOfSegments)
{
    QList<double> flat;
    flat.reserve(points.size() * 2);
    for (const QPointF &p : points)
        flat << p.x() << p.y();
    return generateSmoothCurve(flat, closed, tension, numberOfSegments);
}

QPainterPath SmoothCurveGenerator::generateSmoothCurve(const QList<double> &points, bool closed, double tension,
                                                       int numberOfSegments)
{
    QPainterPath path;
    const qsizetype n = points.size() / 2;
    if (n < 2 || numberOfSegments < 1)
        return path;

    // Each end point gets outer neighbours: itself for an open curve; for a closed one the points across the
    // seam, so the curve starts at the last point and runs round back to it.
    QList<double> q;
    q.reserve(points.size() + 4);
    if (closed)
        q << points[2 * n - 2] << points[2 * n - 1] << points[2 * n - 2] << points[2 * n - 1];
    else
        q << points[0] << points[1];
    q.append(points.mid(0, 2 * n));
    if (closed)
        q << points[0] << points[1];
    else
        q << points[2 * n - 2] << points[2 * n - 1];

    QList<double> r;
    r.reserve((q.size() / 2) * (numberOfSegments + 1) * 2);
    for (qsizetype i = 2; i < q.size() - 4; i += 2) {
        const double t1x = (q[i + 2] - q[i - 2]) * tension;
        const double t2x = (q[i + 4] - q[i]) * tension;
        const double t1y = (q[i + 3] - q[i - 1]) * tension;
        const double t2y = (q[i + 5] - q[i + 1]) * tension;
        for (int t = 0; t <= numberOfSegments; ++t) {
            // Powers and weights in single precision, the sums in double.
            const float st = float(t) / float(numberOfSegments);
            const float st2 = st * st;
            const float st3 = st2 * st;
            const float c1 = 2 * st3 - 3 * st2 + 1;
            const float c2 = -2 * st3 + 3 * st2;
            const double c3 = double(st3 - 2 * st2) + double(st);
            const float c4 = st3 - st2;
            r << double(c1) * q[i] + double(c2) * q[i + 2] + c3 * t1x + double(c4) * t2x;
            r << double(c1) * q[i + 1] + double(c2) * q[i + 3] + c3 * t1y + double(c4) * t2y;
        }
    }

    path.moveTo(r[0], r[1]);
    // The last generated point stays unjoined.
    if (r.size() > 4)
        for (qsizetype j = 2; j < r.size() - 2; j += 2)
            path.lineTo(r[j], r[j + 1]);
    if (closed)
        path.closeSubpath();
    return path;
}
