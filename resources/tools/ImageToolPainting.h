#pragma once

// Painting shared by the picture tools: one image written from a drawing, the round-capped pen and the gear
// that both the corner marks and the settings tiles show.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace ImageTool {

// The instrument's colours, the same in every picture.
inline const QColor Teal(0x04, 0x56, 0x5e);
inline const QColor Green(0x00, 0x9b, 0x4d);
inline const QColor Grey(0x9a, 0xa3, 0xa7);
inline const QColor Red(0xd9, 0x3a, 0x3a);
inline const QColor White(Qt::white);

// A transparent, antialiased w x h picture drawn by `draw` and saved as PNG at `path`.
inline void writeImage(const QString &path, int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    if (!image.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// The output folder named on the command line, made if missing; empty, after a usage line, when none is named.
inline QString outputDir(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output dir>\n", argv[0]);
        return QString();
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    return dir;
}

inline QPen pen(const QColor &c, qreal w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

inline void gear(QPainter &p, QPointF c, qreal outer, qreal inner, const QColor &color)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal r = (i % 2 == 0) ? outer : outer * 0.78;
        const qreal a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
        const QPointF p0 = c + QPointF(r * qCos(a0), r * qSin(a0));
        const QPointF p1 = c + QPointF(r * qCos(a1), r * qSin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    path.addEllipse(c, inner, inner);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

} // namespace ImageTool
