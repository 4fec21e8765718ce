// Draws the tile pictures of the main menu and the settings menu into resources/images: each in green for the
// resting tile and in white for the pressed tile, whose background turns green. The pictures are committed; run
// this again only to change them:
//
//   g++ -std=c++17 -fPIC resources/tools/make_menu_images.cpp -o /tmp/make_menu_images $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_menu_images resources/images
#include "ImageToolPainting.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <functional>

using namespace ImageTool;

namespace {

QString g_dir;

using Draw = std::function<void(QPainter &, const QColor &)>;

void save(const QString &name, int w, int h, const QColor &c, const Draw &draw)
{
    writeImage(g_dir + QLatin1Char('/') + name + QStringLiteral(".png"), w, h, [&](QPainter &p) { draw(p, c); });
}

// Both states of one picture: "<base>_unChecked" (or the given resting name) and "<base>_Checked".
void pair(const QString &resting, const QString &pressed, int w, int h, const Draw &draw)
{
    save(resting, w, h, Green, draw);
    save(pressed, w, h, White, draw);
}

void outline(QPainter &p, const QColor &c, qreal w)
{
    p.setPen(pen(c, w));
    p.setBrush(Qt::NoBrush);
}

void letterInCircle(QPainter &p, const QColor &c, const QRectF &box, const QString &letter)
{
    outline(p, c, 4);
    p.drawEllipse(box.adjusted(3, 3, -3, -3));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(box.height() * 0.55));
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, letter);
}

void wrench(QPainter &p, const QColor &c, QPointF from, QPointF to, qreal width)
{
    p.setPen(pen(c, width));
    p.drawLine(from, to);
    // An open jaw at the far end.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(to, width * 1.3, width * 1.3);
    const QPointF dir = (to - from) / qSqrt(QPointF::dotProduct(to - from, to - from));
    p.setBrush(Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(to + dir * width * 0.3 - QPointF(width * 0.45, width * 0.45), QSizeF(width * 0.9, width * 0.9)));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---- main menu: 120 x 150, drawn in the upper 100 px so the tile's text below stays clear ----
void measure(QPainter &p, const QColor &c)
{
    // A reaction tube with its cap and a filled tip.
    outline(p, c, 5);
    p.drawRoundedRect(QRectF(38, 6, 44, 14), 4, 4);
    QPainterPath tube;
    tube.moveTo(42, 22);
    tube.lineTo(78, 22);
    tube.lineTo(70, 78);
    tube.quadTo(60, 100, 50, 78);
    tube.closeSubpath();
    p.drawPath(tube);
    QPainterPath liquid;
    liquid.moveTo(47, 58);
    liquid.lineTo(73, 58);
    liquid.lineTo(68, 77);
    liquid.quadTo(60, 93, 52, 77);
    liquid.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(liquid);
}

void review(QPainter &p, const QColor &c)
{
    // A page with a rising curve, as a result sheet.
    outline(p, c, 5);
    p.drawRoundedRect(QRectF(24, 6, 72, 90), 6, 6);
    p.setPen(pen(c, 4));
    p.drawLine(QPointF(36, 24), QPointF(84, 24));
    p.drawLine(QPointF(36, 36), QPointF(70, 36));
    QPainterPath curve;
    curve.moveTo(36, 82);
    curve.cubicTo(62, 82, 64, 50, 84, 50);
    p.drawPath(curve);
}

void setting(QPainter &p, const QColor &c) { gear(p, QPointF(60, 50), 44, 16, c); }

void qc(QPainter &p, const QColor &c)
{
    outline(p, c, 2);
    p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
    p.drawPolyline(QPolygonF{QPointF(5.5, 10), QPointF(9, 13.5), QPointF(15, 6.5)});
}

// ---- settings menu: 64 x 64 ----
void deviceInfo(QPainter &p, const QColor &c) { letterInCircle(p, c, QRectF(0, 0, 64, 64), QStringLiteral("i")); }
void help(QPainter &p, const QColor &c) { letterInCircle(p, c, QRectF(0, 0, 64, 64), QStringLiteral("?")); }

void dateSet(QPainter &p, const QColor &c)
{
    outline(p, c, 4);
    p.drawRoundedRect(QRectF(6, 10, 52, 48), 5, 5);
    p.drawLine(QPointF(6, 24), QPointF(58, 24));
    p.drawLine(QPointF(20, 4), QPointF(20, 14));
    p.drawLine(QPointF(44, 4), QPointF(44, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(13 + col * 11, 31 + row * 12, 6, 6));
}

void systemSet(QPainter &p, const QColor &c)
{
    // Three sliders.
    p.setPen(pen(c, 4));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(8, 14 + i * 18), QPointF(56, 14 + i * 18));
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    const qreal knobs[] = {20, 42, 30};
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(knobs[i], 14 + i * 18), 7, 7);
}

void dataManage(QPainter &p, const QColor &c)
{
    // A stack of disks.
    outline(p, c, 4);
    p.drawEllipse(QRectF(10, 6, 44, 14));
    p.drawLine(QPointF(10, 13), QPointF(10, 51));
    p.drawLine(QPointF(54, 13), QPointF(54, 51));
    p.drawArc(QRectF(10, 24, 44, 14), 180 * 16, 180 * 16);
    p.drawArc(QRectF(10, 44, 44, 14), 180 * 16, 180 * 16);
}

void communication(QPainter &p, const QColor &c)
{
    // Three joined nodes.
    p.setPen(pen(c, 4));
    const QPointF a(32, 12), b(12, 50), d(52, 50);
    p.drawLine(a, b);
    p.drawLine(a, d);
    p.drawLine(b, d);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (const QPointF &n : {a, b, d})
        p.drawEllipse(n, 8, 8);
}

void instrumentCare(QPainter &p, const QColor &c) { wrench(p, c, QPointF(12, 52), QPointF(46, 18), 7); }

void vendorCare(QPainter &p, const QColor &c)
{
    // A gear with a wrench across it.
    gear(p, QPointF(26, 38), 20, 7, c);
    wrench(p, c, QPointF(30, 58), QPointF(50, 16), 6);
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_dir = outputDir(argc, argv);
    if (g_dir.isEmpty())
        return 2;

    pair("measure_unChecked", "measure_Checked", 120, 150, measure);
    pair("review_unChecked", "review_Checked", 120, 150, review);
    pair("setting_unChecked", "setting_Checked", 120, 150, setting);
    pair("QC_unChecked", "QC_Checked", 20, 20, qc);

    pair("deviceInfo_unChecked", "deviceInfo_Checked", 64, 64, deviceInfo);
    pair("dateSet_unChecked", "dateSet_Checked", 64, 64, dateSet);
    pair("systemSet_unChecked", "systemSet_Checked", 64, 64, systemSet);
    pair("unit_unChecked", "unit_Checked", 64, 64, dataManage);
    pair("refRange_unChecked", "refRange_Checked", 64, 64, communication);
    pair("IM_UnChecked", "IM_Checked", 64, 64, instrumentCare);
    pair("wifiSet_unChecked", "wifiSet_Checked", 64, 64, vendorCare);
    pair("Help_unChecked", "Help_Checked", 64, 64, help);
    return 0;
}
