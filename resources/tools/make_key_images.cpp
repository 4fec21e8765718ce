// Draws the input panel's key pictures into inputpanel/image: the arrow of the candidate row (up, down), the
// case key (upper, lower) and the delete, enter and close keys, each in white (dark colour schemes) and black
// (light schemes), named "btn_<word>_<colour>.png". The pictures are committed; run this again only to change them:
//
//   g++ -std=c++17 -fPIC resources/tools/make_key_images.cpp -o /tmp/make_key_images $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_key_images inputpanel/image
#include "ImageToolPainting.h"

#include <QDir>
#include <QGuiApplication>
#include <QPolygonF>
#include <cstdio>

using namespace ImageTool;

namespace {

QString g_dir;

void save(const char *word, const char *colour, int w, int h, const std::function<void(QPainter &)> &draw)
{
    writeImage(QStringLiteral("%1/btn_%2_%3.png").arg(g_dir, QLatin1String(word), QLatin1String(colour)), w, h,
               draw);
}

void chevron(QPainter &p, const QColor &c, bool up)
{
    p.setPen(pen(c, 3.5));
    p.setBrush(Qt::NoBrush);
    const qreal tip = up ? 6 : 18, base = up ? 17 : 7;
    p.drawPolyline(QPolygonF{QPointF(6, base), QPointF(16, tip), QPointF(26, base)});
}

// A shift arrow: outlined for lower case, filled for upper case.
void shift(QPainter &p, const QColor &c, bool filled)
{
    p.setPen(pen(c, 3));
    p.setBrush(filled ? QBrush(c) : QBrush(Qt::NoBrush));
    p.drawPolygon(QPolygonF{QPointF(20, 5), QPointF(36, 21), QPointF(27, 21), QPointF(27, 35), QPointF(13, 35),
                            QPointF(13, 21), QPointF(4, 21)});
}

void backspace(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF{QPointF(3, 20), QPointF(17, 5), QPointF(53, 5), QPointF(53, 35), QPointF(17, 35)});
    p.drawLine(QPointF(27, 13), QPointF(41, 27));
    p.drawLine(QPointF(41, 13), QPointF(27, 27));
}

void enter(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(34, 6), QPointF(34, 26), QPointF(8, 26)});
    p.drawPolyline(QPolygonF{QPointF(16, 17), QPointF(7, 26), QPointF(16, 35)});
}

// The keyboard with a downward arrow: the panel goes away.
void close(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 4, 36, 22), 3, 3);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            p.drawPoint(QPointF(10 + col * 6, 11 + row * 6));
    p.drawLine(QPointF(14, 22), QPointF(30, 22));
    p.drawPolyline(QPolygonF{QPointF(15, 32), QPointF(22, 38), QPointF(29, 32)});
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_dir = outputDir(argc, argv);
    if (g_dir.isEmpty())
        return 2;

    const struct
    {
        const char *name;
        QColor colour;
    } colours[] = {{"white", QColor(0xF3, 0xF3, 0xF3)}, {"black", QColor(0x00, 0x00, 0x02)}};
    for (const auto &c : colours) {
        const QColor colour = c.colour;
        save("up", c.name, 32, 24, [colour](QPainter &p) { chevron(p, colour, true); });
        save("down", c.name, 32, 24, [colour](QPainter &p) { chevron(p, colour, false); });
        save("upper", c.name, 40, 40, [colour](QPainter &p) { shift(p, colour, true); });
        save("lower", c.name, 40, 40, [colour](QPainter &p) { shift(p, colour, false); });
        save("delete", c.name, 56, 40, [colour](QPainter &p) { backspace(p, colour); });
        save("enter", c.name, 40, 40, [colour](QPainter &p) { enter(p, colour); });
        save("close", c.name, 44, 42, [colour](QPainter &p) { close(p, colour); });
    }
    return 0;
}
